#pragma once
// TReminderCheckSchedule: when the reminder engine checks. It keeps the engine's three timers
// and the wall-clock arithmetic around them:
//   the period timer  fires at a wall-clock target (a refill of the candidates); one that
//                     fires before its target because the clock went back waits for the
//                     rest, so the refill for a new day happens at local midnight;
//   the update timer  fires at a wall-clock target (a refresh pass) and tells whether it
//                     fired late (the machine slept, the process was stopped, the clock
//                     jumped ahead);
//   the start timer   one check 100 ms after a rebuild of the storage's events, not renewed
//                     while one is pending, so a burst of changes costs one check.
// Nothing is armed and nothing fires while the engine is inactive.
#include <cstdint>
#include <functional>

#include "common/DateTime.h"
#include "common/EngineContext.h"
#include "reminders/ReminderTimer.h"

namespace pb {

// Times of the reminder engine compare to the millisecond, so a reminder time computed as
// Start minus a lead time is not missed by a rounding error of the last bit.
std::int64_t ReminderMs(TDateTime value);
bool IsReminderTimeLater(TDateTime a, TDateTime b);

class TReminderCheckSchedule {
public:
    struct THandlers {
        std::function<void()> periodDue;
        std::function<void()> updateDue;
        std::function<void()> checkAfterRebuild;
    };
    // `active` is the engine's master switch, read at every arm and firing.
    TReminderCheckSchedule(const TEngineContext& context, const bool& active, THandlers handlers);
    ~TReminderCheckSchedule() { StopAll(); }
    TReminderCheckSchedule(const TReminderCheckSchedule&) = delete;
    TReminderCheckSchedule& operator=(const TReminderCheckSchedule&) = delete;

    // Local wall-clock time to the millisecond.
    TDateTime Now() const;

    // Arms the timer to fire at the wall-clock target (at once for a target passed).
    void ArmPeriod(TDateTime target);
    void ArmUpdate(TDateTime target);
    // Stops the period and update timers.
    void Stop();
    // Stops the start timer too.
    void StopAll();
    // Starts the one check after a rebuild unless one is pending (or there are no timers).
    void CheckAfterRebuild();

    // From inside updateDue: the update timer fired much later than it was armed for.
    bool UpdateFiredLate() const;
    bool PeriodArmed() const { return periodTimer_.IsArmed(); }
    bool UpdateArmed() const { return updateTimer_.IsArmed(); }
    std::int64_t UpdateIntervalMs() const { return updateTimer_.IntervalMs(); }

private:
    void PeriodFired();

    TEngineContext context_;
    const bool& active_;
    THandlers handlers_;
    TReminderTimer periodTimer_;
    TReminderTimer updateTimer_;
    // The one-shot check after a rebuild; 0 when none is pending.
    TTimerId startTimer_ = 0;
    // Wall-clock time the period timer is armed for.
    TDateTime periodTarget_ = 0;
};

}  // namespace pb
