#pragma once
// Conversions between libical's times and the engine's local date-times.
//
// The engine's times carry no zone: they are the local wall-clock time. They are written as
// floating times (no TZID, no Z), which is what they are, so a reader anywhere sees the same
// wall-clock times and a weekly 9:00 stays at 9:00 across daylight-saving changes, as it does
// here. Read times in UTC or with a TZID become the machine's local time (the process's zone).
#include <libical/ical.h>

#include "common/DateTime.h"

namespace pb {

// A floating date-time (is_date false), seconds and milliseconds dropped.
icaltimetype IcalFloating(TDateTime value);
// A DATE value of the day of the date-time.
icaltimetype IcalDate(TDateTime value);

// The local date-time of a libical time: floating and DATE values as they stand, UTC and
// zoned values converted to the local zone. `zone` is the zone a TZID named (nullptr for
// none). False when the time lies outside the calendar's years.
bool LocalFromIcal(const icaltimetype& time, const icaltimezone* zone, TDateTime& result);

}  // namespace pb
