#include "recurrence/PatternActualRange.h"

#include <algorithm>

#include "recurrence/SchedulerOccurrenceCalculator.h"

namespace pb {

void PatternActualRange(const TOccurrencePattern& pattern, TDateTime& s, TDateTime& f) {
    TSchedulerOccurrenceCalculator calculator(pattern, DateOf(pattern.Start), kFarFutureDay);
    s = calculator.GetNextOccurrence() ? calculator.OccurrenceStart() : kFarFutureDay;
    f = kFarFutureDay;
    const TOccurrencePattern& p = calculator.Pattern();
    if (p.OccurrenceCount == 0) {
        f = p.EndDate;
    } else if (p.OccurrenceCount > 0) {
        // A counted series ignores the range: its last occurrence is number N - 1, or the
        // last one the series has when it ends earlier (after the year 9999).
        std::int64_t total, date;
        calculator.Rule().FirstOnOrAfter(static_cast<std::int64_t>(kMaxDayNumber) + 1, total, date);
        const std::int64_t last = std::min<std::int64_t>(p.OccurrenceCount, total) - 1;
        if (last >= 0 && calculator.SeekToIndex(last))
            f = calculator.OccurrenceFinish();
    }
}

}  // namespace pb
