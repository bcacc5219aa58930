#pragma once
// How far an event's start lies from a given moment, and the due-in text made from it
// ("45 minutes", "1 hour", "2 days overdue", "Now").
#include <cstdint>
#include <string>

#include "common/DateTime.h"

namespace pb {

enum class TSchedulerReminderDueDirection : std::uint8_t {
    Now = 0,      // less than one whole minute either way
    Overdue = 1,  // the start has passed
    Ahead = 2     // the start is in the future
};

enum class TSchedulerReminderDueTimeUnit : std::uint8_t { Minute = 0, Hour = 1, Day = 2, Week = 3 };

struct TSchedulerReminderDueTimeInfo {
    TSchedulerReminderDueDirection Direction = TSchedulerReminderDueDirection::Now;
    TSchedulerReminderDueTimeUnit TimeUnit = TSchedulerReminderDueTimeUnit::Minute;
    // Whole units.
    std::int32_t Amount = 0;
    // Absolute whole minutes between now and the start.
    std::int32_t Minutes = 0;
};

// Whole minutes from now to start, truncated toward zero. The difference is taken in whole
// milliseconds first, so that two minute-exact times never lose a minute to rounding.
std::int64_t WholeMinutesUntil(TDateTime start, TDateTime now);

// 1-59 minutes in minutes, up to a day in hours, up to a week in days, beyond in weeks.
TSchedulerReminderDueTimeInfo GetDueTimeInfo(TDateTime start, TDateTime now);

// "Now", "%d %s%s" or "%d %s%s overdue" with the unit word and a plural "s".
std::string FormatDueTimeText(const TSchedulerReminderDueTimeInfo& info);

}  // namespace pb
