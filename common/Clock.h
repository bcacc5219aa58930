#pragma once
#include <cstdint>

#include "common/DateTime.h"

namespace pb {

// The engine's view of the clock. Wall-clock time is local and may jump (clock set,
// daylight-saving change); elapsed time only moves forward.
class IClock {
public:
    virtual ~IClock() = default;
    // Current local date-time.
    virtual TDateTime Now() const = 0;
    // Milliseconds of a monotonic clock, for measuring how late a timer fired.
    virtual std::int64_t ElapsedMs() const = 0;
};

}  // namespace pb
