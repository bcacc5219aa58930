#pragma once
// A clock and timer service for tests: time moves only when the test says so, and timers
// fire in order as it advances. Wall-clock time can be made to jump without elapsed time
// passing (a clock set by the user, a daylight-saving change), and elapsed time can pass
// without timers firing (a machine asleep).
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "common/Clock.h"
#include "common/TimerService.h"

namespace pb {

class TVirtualTime : public IClock, public ITimerService {
public:
    explicit TVirtualTime(TDateTime start = 0.0) : wall_(start) {}

    TDateTime Now() const override { return wall_; }
    std::int64_t ElapsedMs() const override { return elapsedMs_; }

    TTimerId StartTimer(std::int64_t intervalMs, bool repeating,
                        std::function<void()> callback) override;
    void StopTimer(TTimerId id) override;

    // Moves time forward by ms, firing every timer that comes due, in due order (ties in the
    // order the timers were started). Wall-clock time moves with elapsed time.
    void Advance(std::int64_t ms);
    // Advances to the given wall-clock time (no-op when it is not later than Now).
    void AdvanceTo(TDateTime wall);
    // Sets the wall clock by delta days without elapsed time passing and without firing.
    void JumpWallClock(double deltaDays) { wall_ += deltaDays; }
    // A machine asleep for ms: both clocks move, no timer fires. Timers that came due fire,
    // late, on the next Advance (as a resumed process sees them).
    void Sleep(std::int64_t ms);
    // A daylight-saving change: when a later Advance reaches the wall-clock moment `at`
    // (reckoned from now at the pace of elapsed time), the wall clock jumps by deltaDays
    // without elapsed time passing. Timers due at that same moment fire after the jump.
    void ScheduleWallClockJump(TDateTime at, double deltaDays);

    std::size_t ActiveTimerCount() const { return timers_.size(); }
    bool IsActive(TTimerId id) const { return timers_.count(id) != 0; }
    // Elapsed-time moment at which a timer is due next, or -1 when it is not active.
    std::int64_t DueAt(TTimerId id) const;

private:
    struct Timer {
        std::int64_t due;
        std::int64_t interval;
        bool repeating;
        std::uint64_t order;
        std::function<void()> callback;
    };
    TDateTime wall_;
    std::int64_t elapsedMs_ = 0;
    TTimerId nextId_ = 1;
    std::uint64_t nextOrder_ = 0;
    std::map<TTimerId, Timer> timers_;
    // Scheduled wall-clock jumps: elapsed-time moment -> days, in moment order.
    std::multimap<std::int64_t, double> jumps_;

    // The timer due first at or before limit, or 0.
    TTimerId NextDue(std::int64_t limit) const;
    void MoveTo(std::int64_t elapsed);
};

}  // namespace pb
