#pragma once
// TAutoSaveTrigger: one automatic save per storage operation, run once the operation has
// completed. The storage tells its owner of a change before the change reaches its rows, and
// one operation may tell several (a series deleted with its exceptions): the trigger
// collects them and saves when control is back in the message loop.
#include <functional>

#include "common/TimerService.h"

namespace pb {

class TAutoSaveTrigger {
public:
    // `save` runs the save. The timer service is not owned and outlives the trigger.
    TAutoSaveTrigger(ITimerService& timers, std::function<void()> save);
    ~TAutoSaveTrigger();
    TAutoSaveTrigger(const TAutoSaveTrigger&) = delete;
    TAutoSaveTrigger& operator=(const TAutoSaveTrigger&) = delete;

    // A change was told: a save follows once the running operation has completed.
    void Changed();
    // Drops a save that has not run yet (the save at close, or a load, takes its place).
    void Cancel();
    bool Pending() const { return timer_ != 0; }

private:
    ITimerService& timers_;
    std::function<void()> save_;
    TTimerId timer_ = 0;
};

}  // namespace pb
