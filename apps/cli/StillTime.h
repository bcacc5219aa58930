#pragma once
// A clock that stands at one moment, with timers that never fire: the reminder engine then
// does exactly what one check at that moment does, and nothing after it.
#include "common/Clock.h"
#include "common/TimerService.h"

namespace pb {

class TStillTime : public IClock, public ITimerService {
public:
    explicit TStillTime(TDateTime at) : at_(at) {}

    TDateTime Now() const override { return at_; }
    std::int64_t ElapsedMs() const override { return 0; }
    TTimerId StartTimer(std::int64_t, bool, std::function<void()>) override { return ++lastId_; }
    void StopTimer(TTimerId) override {}

private:
    TDateTime at_;
    TTimerId lastId_ = 0;
};

}  // namespace pb
