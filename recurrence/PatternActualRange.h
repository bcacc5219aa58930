#pragma once
#include "common/DateTime.h"
#include "recurrence/OccurrencePattern.h"

namespace pb {

// The days a recurring series occupies, for the stored ActualStart/ActualFinish of a pattern
// event (local time, before the time bias is added):
//   s: the start of the first occurrence, or day 767010 (31 December 3999) when it has none;
//   f: day 767010 for a series with no end, the end date for one that ends by date, the
//      finish of the last occurrence for one that ends after N occurrences (767010 when it
//      produces none).
// The cost does not grow with the length of the series.
void PatternActualRange(const TOccurrencePattern& pattern, TDateTime& s, TDateTime& f);

}  // namespace pb
