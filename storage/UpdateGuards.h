#pragma once
// The editing and update brackets of events and the storage, closed on every path (the
// first error wins, see TScopeExit).
#include <functional>

#include "common/ScopeExit.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

// BeginEditing now, EndEditing on leaving the scope.
class TEditingGuard {
public:
    explicit TEditingGuard(TSchedulerEvent& event) : end_(Begin(event)) {}

private:
    struct TEnd {
        TSchedulerEvent* event;
        void operator()() const { event->EndEditing(); }
    };
    static TEnd Begin(TSchedulerEvent& event) {
        event.BeginEditing();
        return {&event};
    }
    TScopeExit<TEnd> end_;
};

// BeginUpdate now, EndUpdate on leaving the scope, after an optional closing step; when
// that step fails, the update still ends.
class TStorageUpdateGuard {
public:
    explicit TStorageUpdateGuard(TSchedulerStorage& storage, std::function<void()> beforeEnd = {})
        : end_(Begin(storage)), beforeEnd_(TStep{std::move(beforeEnd)}) {}

private:
    struct TEnd {
        TSchedulerStorage* storage;
        void operator()() const { storage->EndUpdate(); }
    };
    // Held as it came: wrapping it in another function object would cost an allocation on
    // every update, most of which have no closing step at all.
    struct TStep {
        std::function<void()> step;
        void operator()() const {
            if (step)
                step();
        }
    };
    static TEnd Begin(TSchedulerStorage& storage) {
        storage.BeginUpdate();
        return {&storage};
    }
    // Members end in reverse order: the closing step first, then the update.
    TScopeExit<TEnd> end_;
    TScopeExit<TStep> beforeEnd_;
};

// The values written in the scope are no undo step of their own (see TStorageHistory).
class TUnrecordedChangesGuard {
public:
    explicit TUnrecordedChangesGuard(TSchedulerStorage& storage) : end_(Begin(storage)) {}

private:
    struct TEnd {
        TSchedulerStorage* storage;
        void operator()() const { storage->DataController().EndUnrecorded(); }
    };
    static TEnd Begin(TSchedulerStorage& storage) {
        storage.DataController().BeginUnrecorded();
        return {&storage};
    }
    TScopeExit<TEnd> end_;
};

}  // namespace pb
