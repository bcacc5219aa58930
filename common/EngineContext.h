#pragma once
#include "common/Clock.h"
#include "common/FormatSettings.h"
#include "common/TimerService.h"

namespace pb {

// What the engine gets from the outside world. The program fills it with the platform's
// implementations, tests with TVirtualTime. Not owned.
struct TEngineContext {
    IClock* Clock = nullptr;
    ITimerService* Timers = nullptr;
    const TFormatSettings* Format = nullptr;
};

}  // namespace pb
