#pragma once
// TSystemClock: the machine's clock as the engine sees it (local wall-clock time).
#include "common/Clock.h"

namespace pb {

class TSystemClock : public IClock {
public:
    // Local time of the process's time zone, to the millisecond.
    TDateTime Now() const override;
    std::int64_t ElapsedMs() const override;
};

}  // namespace pb
