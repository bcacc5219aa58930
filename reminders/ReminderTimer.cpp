/*
 * Wraps one service timer. Arm records both clocks before starting it, and Fired compares them
 * with the clocks at firing.
 */
#include "reminders/ReminderTimer.h"

#include <algorithm>
#include <cmath>

namespace pb {

TReminderTimer::TReminderTimer(const TEngineContext& context, std::function<void()> onFire)
    : context_(context), onFire_(std::move(onFire)) {}

void TReminderTimer::Arm(std::int64_t intervalMs) {
    Stop();
    if (!context_.Timers)
        return;
    intervalMs_ = std::max<std::int64_t>(intervalMs, 0);
    armedElapsedMs_ = context_.Clock->ElapsedMs();
    armedWall_ = context_.Clock->Now();
    id_ = context_.Timers->StartTimer(intervalMs_, false, [this] { Fired(); });
}

void TReminderTimer::Stop() {
    if (id_ != 0 && context_.Timers)
        context_.Timers->StopTimer(id_);
    id_ = 0;
}

void TReminderTimer::Fired() {
    // Cleared before the callback, so IsArmed is false inside it and the callback may re-arm.
    id_ = 0;
    std::int64_t elapsedLate = context_.Clock->ElapsedMs() - armedElapsedMs_ - intervalMs_;
    double wallMs = (context_.Clock->Now() - armedWall_) * kMillisecondsPerDay;
    std::int64_t wallLate = static_cast<std::int64_t>(std::llround(wallMs)) - intervalMs_;
    // Example: a timer armed for 1000 ms that fires after 1000 elapsed ms but 3601000 wall-clock
    // ms gets a lateness of 3600000.
    lateness_ = std::max(elapsedLate, wallLate);
    onFire_();
}

}  // namespace pb
