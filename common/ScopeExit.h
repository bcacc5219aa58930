#pragma once
// Runs an action when the scope ends, on every path. The action must not throw: it runs from
// a destructor, also while an error is on its way.
#include <utility>

namespace pb {

template <typename F>
class TScopeExit {
public:
    explicit TScopeExit(F action) : action_(std::move(action)) {}
    ~TScopeExit() { action_(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F action_;
};

}  // namespace pb
