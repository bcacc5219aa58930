#pragma once
// Recurrence patterns and RRULEs, both ways. A rule maps only where the RRULE and the
// pattern yield exactly the same dates; where they would differ the functions say no, and
// the caller falls back to single events (never to a simpler pattern).
#include <string>

#include <libical/ical.h>

#include "common/DateTime.h"
#include "common/Days.h"
#include "recurrence/RecurrenceData.h"

namespace pb {

// The RRULE text (without "RRULE:") of a pattern whose first occurrence starts at
// `firstStart` (which becomes DTSTART: an RRULE's DTSTART is always an occurrence, the
// pattern's start need not be). `allDay` writes UNTIL as a date. `dayKindIsDay` is set when
// the RRULE loses the difference between "the n-th day" and "day n" (same dates). False when
// no RRULE gives the pattern's dates.
bool RruleFromPattern(const TRecurrenceData& data, TDay weekStart, bool allDay, std::string& rrule,
                      bool& dayKindIsDay);

// The pattern of an RRULE whose DTSTART (local) is `start`; `untilLocal` is UNTIL in local
// time (ignored when the rule has none). `dayKindIsDay` asks for "the n-th day" where the rule
// picks day 1..4 of the month. False when no pattern gives exactly the rule's dates, DTSTART
// included.
bool PatternFromRrule(const icalrecurrencetype& rule, TDateTime start, TDateTime untilLocal,
                      TDay weekStart, bool dayKindIsDay, TRecurrenceData& data);

}  // namespace pb
