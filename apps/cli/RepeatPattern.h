#pragma once
// The --repeat syntax of `add`: the choices of the recurrence dialog, typed in one word.
//
//   daily[/N]               every N days (default 1)
//   weekdays                every weekday (Monday to Friday)
//   weekly[/N][:DAYS]       every N weeks on DAYS, e.g. mon,wed,fri (default: the start's day)
//   monthly[/N][:D]         day D of every N months (default: the start's day of the month)
//   monthly[/N]:ORD-KIND    ORD first|second|third|fourth|last; KIND day|weekday|weekend-day
//                           or a weekday (sun..sat), e.g. monthly:last-fri
//   yearly[:MON-D]          every MON D (jan..dec or 1..12; default: the start's date)
//   yearly:ORD-KIND-MON     e.g. yearly:last-mon-may
//
// followed, after another ":", by the end: count=N (after N occurrences) or until=YYYY-MM-DD
// (the last date); without it the series has no end. Example: weekly/2:mon,fri:count=6.
//
// Numbers are taken as typed, so a pattern that picks no day (monthly:32, daily/0) reaches
// the pattern check, which refuses it with its own message.
#include <string>

#include "common/DateTime.h"
#include "recurrence/RecurrenceData.h"

namespace pb {

// Applies the pattern to `data` (the event's current pattern) the way the recurrence dialog
// writes its choices: the fields a choice does not concern keep their values. `start` gives
// the defaults. EUsageError for text that does not follow the syntax.
void ApplyRepeatPattern(const std::string& pattern, TDateTime start, TRecurrenceData& data);

// The faults of a typed pattern that the pattern check would only call invalid, said
// exactly: an interval of 0, an end before the series' start, a day that no month (or not
// the named month) has. EUsageError naming --repeat.
void CheckRepeatPattern(const std::string& pattern, TDateTime start, const TRecurrenceData& data);

}  // namespace pb
