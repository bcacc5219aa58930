#pragma once
// One of the engine's timers: a one-shot timer of the timer service that is re-armed with a
// new interval after every firing, and that knows how late it fired. Lateness is measured on
// both clocks, because a machine that sleeps may stop the elapsed-time clock while the wall
// clock runs on (or run both, and fire the timer hours late on waking).
#include <cstdint>
#include <functional>

#include "common/EngineContext.h"

namespace pb {

class TReminderTimer {
public:
    // The context's timer service may be null: the timer then never fires.
    TReminderTimer(const TEngineContext& context, std::function<void()> onFire);
    ~TReminderTimer() { Stop(); }
    TReminderTimer(const TReminderTimer&) = delete;
    TReminderTimer& operator=(const TReminderTimer&) = delete;

    // Stops the timer and starts it again to fire once after intervalMs.
    void Arm(std::int64_t intervalMs);
    void Stop();
    bool IsArmed() const { return id_ != 0; }
    std::int64_t IntervalMs() const { return intervalMs_; }
    // From inside the callback: how many milliseconds later than armed for the timer fired,
    // the larger of the two clocks' measures.
    std::int64_t LatenessMs() const { return lateness_; }

private:
    void Fired();

    TEngineContext context_;
    std::function<void()> onFire_;
    TTimerId id_ = 0;
    std::int64_t intervalMs_ = 0;
    std::int64_t armedElapsedMs_ = 0;
    TDateTime armedWall_ = 0;
    std::int64_t lateness_ = 0;
};

}  // namespace pb
