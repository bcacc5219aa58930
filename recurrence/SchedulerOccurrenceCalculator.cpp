#include "recurrence/SchedulerOccurrenceCalculator.h"

#include <cmath>
#include <limits>

namespace pb {

namespace {

// The first day past a finish limit: occurrences on days before it are within the limit
// (the limit is a date-time, compared with whole days).
std::int64_t FirstDayAfter(TDateTime limit) {
    const double next = std::floor(limit) + 1.0;
    if (!(next <= static_cast<double>(kMaxDayNumber) + 1.0))
        return static_cast<std::int64_t>(kMaxDayNumber) + 1;
    if (next < kMinDayNumber)
        return kMinDayNumber;
    return static_cast<std::int64_t>(next);
}

}  // namespace

TSchedulerOccurrenceCalculator::TSchedulerOccurrenceCalculator(const TOccurrencePattern& pattern,
                                                               TDateTime rangeStart,
                                                               TDateTime rangeFinish)
    : fPattern(pattern), fRule(pattern), fRangeStart(rangeStart), fRangeFinish(rangeFinish) {
    fLastIndex = static_cast<std::int64_t>(pattern.OccurrenceCount) - 1;
    fFinishLimit = pattern.OccurrenceCount == 0 ? pattern.EndDate : rangeFinish;
    if (IsCalendarDateTime(pattern.Start) && std::isfinite(pattern.Duration) &&
        std::fabs(pattern.Duration) < kMaxDayNumber - kMinDayNumber) {
        fStartMs = DateTimeToMilliseconds(TimeOf(pattern.Start));
        fFinishMs = fStartMs + std::llround(pattern.Duration * kMillisecondsPerDay);
    } else {
        fStartMs = fFinishMs = 0;
    }
    Restart();
}

void TSchedulerOccurrenceCalculator::Restart() {
    fIndex = -1;
    fDay = fRule.StartDay();
    fOccurrenceStart = fPattern.Start;
    fOccurrenceFinish = IncDateTime(fPattern.Start, fPattern.Duration);
    fAtStart = true;
    fHasPending = false;
    fDayUnknown = false;
}

void TSchedulerOccurrenceCalculator::SetTimes(std::int64_t day) const {
    // Computed from the pattern each time, so no rounding piles up along a long series, and
    // in the one canonical form, so a finish equals the same minute typed as a period end.
    const std::int64_t midnight = day * static_cast<std::int64_t>(kMillisecondsPerDay);
    fOccurrenceStart = MillisecondsToDateTime(midnight + fStartMs);
    fOccurrenceFinish = MillisecondsToDateTime(midnight + fFinishMs);
}

void TSchedulerOccurrenceCalculator::SetCurrent(std::int64_t index, std::int64_t day) {
    fIndex = static_cast<int>(index);
    fDay = day;
    SetTimes(day);
    fAtStart = false;
    fHasPending = false;
    fDayUnknown = false;
}

void TSchedulerOccurrenceCalculator::FindCurrentDay() const {
    std::int64_t day;
    if (!fRule.DateOfIndex(fIndex, day))
        return;
    fDay = day;
    SetTimes(day);
    fDayUnknown = false;
}

bool TSchedulerOccurrenceCalculator::MayContinue() const {
    if (fLastIndex >= 0)
        return fLastIndex > fIndex;
    // A current day not looked up yet lies before the seek day.
    if (fDayUnknown && static_cast<double>(fDayBefore - 1) <= fFinishLimit)
        return true;
    Materialize();
    return static_cast<double>(fDay) <= fFinishLimit;
}

bool TSchedulerOccurrenceCalculator::GetNextOccurrence() {
    if (!fRule.HasStart() || !MayContinue())
        return false;
    std::int64_t day;
    if (fHasPending) {
        day = fPendingDay;
    } else {
        Materialize();
        day = fDay;
        bool first = fIndex == -1;
        // Dates before the pattern start are skipped.
        do {
            std::int64_t next;
            if (!(first ? fRule.FirstDate(day, next) : fRule.NextDate(day, next)))
                return false;
            first = false;
            day = next;
        } while (day < fRule.StartDay());
    }
    const int index = fIndex;
    SetCurrent(index, day);
    const bool result = MayContinue();
    fIndex = index + 1;
    return result;
}

int TSchedulerOccurrenceCalculator::StepFromStart(TDateTime limit, std::int64_t maxSteps) {
    // Stepping from the start with no count stops at the first occurrence past the limit,
    // which it leaves as the current one, or stays on the last occurrence the series has.
    if (maxSteps <= 0 || !fRule.HasStart() || !(static_cast<double>(fDay) <= limit))
        return 0;
    std::int64_t within, date;
    const bool past = fRule.FirstOnOrAfter(FirstDayAfter(limit), within, date);
    if (maxSteps <= within) {
        std::int64_t day;
        fRule.DateOfIndex(maxSteps - 1, day);
        SetCurrent(maxSteps - 1, day);
        return static_cast<int>(maxSteps);
    }
    if (past) {
        SetCurrent(within, date);
    } else if (within > 0) {
        std::int64_t day;
        fRule.DateOfIndex(within - 1, day);
        SetCurrent(within - 1, day);
    }
    return static_cast<int>(within);
}

void TSchedulerOccurrenceCalculator::GoToOccurrence(int n) {
    Materialize();
    const bool atStart = fAtStart;
    fHasPending = false;
    fIndex = -1;
    fFinishLimit = kFarFutureDay;
    fLastIndex = -1;
    if (atStart) {
        StepFromStart(fFinishLimit, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        if (!GetNextOccurrence())
            break;
}

int TSchedulerOccurrenceCalculator::CountOccurrencesUntil(TDateTime limit) {
    Materialize();
    const bool atStart = fAtStart;
    fHasPending = false;
    fFinishLimit = limit;
    fIndex = -1;
    fLastIndex = -1;
    if (atStart)
        return StepFromStart(limit, std::numeric_limits<std::int64_t>::max());
    int count = 0;
    while (GetNextOccurrence())
        ++count;
    return count;
}

void TSchedulerOccurrenceCalculator::SeekTo(TDateTime date) {
    Restart();
    if (!fRule.HasStart() || std::isnan(date))
        return;
    const std::int64_t x = FirstDayAfter(date - 1.0);
    std::int64_t index, next;
    const bool found = fRule.FirstOnOrAfter(x, index, next);
    if (index > 0) {
        fIndex = static_cast<int>(index - 1);
        fDayUnknown = true;
        fDayBefore = x;
        fAtStart = false;
    }
    if (found) {
        fPendingDay = next;
        fHasPending = true;
    }
}

bool TSchedulerOccurrenceCalculator::SeekToIndex(std::int64_t k) {
    std::int64_t day;
    if (!fRule.HasStart() || !fRule.DateOfIndex(k, day))
        return false;
    SetCurrent(k, day);
    return true;
}

}  // namespace pb
