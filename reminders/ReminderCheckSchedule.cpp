#include "reminders/ReminderCheckSchedule.h"

#include <algorithm>
#include <cmath>

namespace pb {

namespace {

constexpr std::int64_t kCheckAfterRebuildMs = 100;
// A timer that fires this much later than it was armed for means the program did not run
// for a while (sleep, a stopped process, a clock set without notice) or the wall clock
// jumped ahead (a daylight-saving change): catch up.
constexpr std::int64_t kLateTimerToleranceMs = 5000;

}  // namespace

std::int64_t ReminderMs(TDateTime value) {
    return static_cast<std::int64_t>(std::llround(value * kMillisecondsPerDay));
}

bool IsReminderTimeLater(TDateTime a, TDateTime b) {
    return ReminderMs(a) > ReminderMs(b);
}

TReminderCheckSchedule::TReminderCheckSchedule(const TEngineContext& context, const bool& active,
                                               THandlers handlers)
    : context_(context),
      active_(active),
      handlers_(std::move(handlers)),
      periodTimer_(context, [this] { PeriodFired(); }),
      updateTimer_(context, [this] {
          if (active_)
              handlers_.updateDue();
      }) {}

TDateTime TReminderCheckSchedule::Now() const {
    return static_cast<double>(ReminderMs(context_.Clock->Now())) / kMillisecondsPerDay;
}

void TReminderCheckSchedule::ArmPeriod(TDateTime target) {
    if (!active_)
        return;
    periodTarget_ = target;
    // Rounded up: a period check that ran a fraction before midnight would collect the old
    // day again.
    double waitMs = std::ceil((target - Now()) * kMillisecondsPerDay - 1e-6);
    std::int64_t wait = waitMs < 0 ? 0 : static_cast<std::int64_t>(std::min<double>(waitMs, 4e18));
    periodTimer_.Arm(wait);
}

void TReminderCheckSchedule::ArmUpdate(TDateTime target) {
    if (!active_)
        return;
    // In the due test's milliseconds: the pass armed for a reminder time finds it due.
    const std::int64_t waitMs = ReminderMs(target) - ReminderMs(Now());
    updateTimer_.Arm(std::max<std::int64_t>(waitMs, 0));
}

void TReminderCheckSchedule::Stop() {
    periodTimer_.Stop();
    updateTimer_.Stop();
}

void TReminderCheckSchedule::StopAll() {
    if (startTimer_ && context_.Timers)
        context_.Timers->StopTimer(startTimer_);
    startTimer_ = 0;
    Stop();
}

void TReminderCheckSchedule::CheckAfterRebuild() {
    if (!active_ || startTimer_ != 0 || !context_.Timers)
        return;
    ITimerService& timers = *context_.Timers;
    startTimer_ = timers.StartTimer(kCheckAfterRebuildMs, false, [this, &timers] {
        TTimerId id = startTimer_;
        startTimer_ = 0;
        timers.StopTimer(id);
        if (active_)
            handlers_.checkAfterRebuild();
    });
}

bool TReminderCheckSchedule::UpdateFiredLate() const {
    return updateTimer_.LatenessMs() > kLateTimerToleranceMs;
}

void TReminderCheckSchedule::PeriodFired() {
    if (!active_)
        return;
    if (ReminderMs(Now()) < ReminderMs(periodTarget_) &&
        periodTimer_.LatenessMs() <= kLateTimerToleranceMs) {
        // Early by the wall clock, which went back meanwhile (the autumn daylight-saving
        // change): wait for the rest, so the new day's refill happens at local midnight.
        ArmPeriod(periodTarget_);
        return;
    }
    handlers_.periodDue();
}

}  // namespace pb
