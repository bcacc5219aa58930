#pragma once
// Brackets that close on every path. When an error is already on its way, a failure while
// closing is dropped so that the first error reaches the caller.
#include <exception>
#include <functional>

#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

class TEditingGuard {
public:
    explicit TEditingGuard(TSchedulerEvent& event)
        : event_(event), exceptions_(std::uncaught_exceptions()) {
        event_.BeginEditing();
    }
    ~TEditingGuard() noexcept(false) {
        if (std::uncaught_exceptions() > exceptions_) {
            try {
                event_.EndEditing();
            } catch (...) {
            }
        } else {
            event_.EndEditing();
        }
    }
    TEditingGuard(const TEditingGuard&) = delete;
    TEditingGuard& operator=(const TEditingGuard&) = delete;

private:
    TSchedulerEvent& event_;
    int exceptions_;
};

// BeginUpdate now, EndUpdate on leaving the scope, after an optional closing step.
class TStorageUpdateGuard {
public:
    explicit TStorageUpdateGuard(TSchedulerStorage& storage, std::function<void()> beforeEnd = {})
        : storage_(storage),
          beforeEnd_(std::move(beforeEnd)),
          exceptions_(std::uncaught_exceptions()) {
        storage_.BeginUpdate();
    }
    ~TStorageUpdateGuard() noexcept(false) {
        bool unwinding = std::uncaught_exceptions() > exceptions_;
        try {
            if (beforeEnd_)
                beforeEnd_();
        } catch (...) {
            storage_.EndUpdate();
            throw;
        }
        if (unwinding) {
            try {
                storage_.EndUpdate();
            } catch (...) {
            }
        } else {
            storage_.EndUpdate();
        }
    }
    TStorageUpdateGuard(const TStorageUpdateGuard&) = delete;
    TStorageUpdateGuard& operator=(const TStorageUpdateGuard&) = delete;

private:
    TSchedulerStorage& storage_;
    std::function<void()> beforeEnd_;
    int exceptions_;
};

}  // namespace pb
