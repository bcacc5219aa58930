#pragma once
// Runs an action when the scope ends, on every path. An error of the action reaches the
// caller, unless another error is already on its way: then the action's own error is
// dropped, so that the first error is the one the caller sees.
#include <exception>
#include <utility>

namespace pb {

template <typename F>
class TScopeExit {
public:
    explicit TScopeExit(F action)
        : action_(std::move(action)), exceptions_(std::uncaught_exceptions()) {}
    ~TScopeExit() noexcept(false) {
        if (std::uncaught_exceptions() > exceptions_) {
            try {
                action_();
            } catch (...) {
            }
        } else {
            action_();
        }
    }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F action_;
    int exceptions_;
};

}  // namespace pb
