#include "shell/AutoSaveTrigger.h"

#include <utility>

namespace pb {

TAutoSaveTrigger::TAutoSaveTrigger(ITimerService& timers, std::function<void()> save)
    : timers_(timers), save_(std::move(save)) {}

TAutoSaveTrigger::~TAutoSaveTrigger() {
    Cancel();
}

void TAutoSaveTrigger::Changed() {
    if (timer_ != 0)
        return;
    // A zero-delay timer fires only when the message loop runs again, after the operation.
    timer_ = timers_.StartTimer(0, false, [this] {
        timer_ = 0;
        save_();
    });
}

void TAutoSaveTrigger::Cancel() {
    if (timer_ != 0)
        timers_.StopTimer(timer_);
    timer_ = 0;
}

}  // namespace pb
