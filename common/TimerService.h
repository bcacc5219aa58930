#pragma once
#include <cstdint>
#include <functional>

namespace pb {

using TTimerId = std::uint64_t;

// One-shot and repeating timers that call back on the one user-interface thread. Intervals
// are elapsed time, not wall-clock time. A callback may start and stop timers, its own
// included.
class ITimerService {
public:
    virtual ~ITimerService() = default;
    // Starts a timer; returns an id that is never 0 and never reused.
    virtual TTimerId StartTimer(std::int64_t intervalMs, bool repeating,
                                std::function<void()> callback) = 0;
    // Stops a timer; unknown or already stopped ids are ignored.
    virtual void StopTimer(TTimerId id) = 0;
};

}  // namespace pb
