/*
 * Gives wall-clock time, broken into local calendar fields with millisecond precision, and a
 * monotonic millisecond count for measuring intervals.
 */
#include "apps/cli/SystemClock.h"

#include <chrono>
#include <ctime>

namespace pb {

TDateTime TSystemClock::Now() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // A leap second (tm_sec of 60) is clamped to 59 so the encoder always receives a valid second.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                          static_cast<int>(now.tv_nsec / 1000000));
}

std::int64_t TSystemClock::ElapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace pb
