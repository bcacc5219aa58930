/*
 * Walks the occurrences of one pattern as a cursor. index_ is the current occurrence (-1 before
 * the first) and day_ its day; the occurrence times come from the pattern's time of day and
 * duration. GetNextOccurrence steps with the rule's FirstDate and NextDate, stopping at the
 * occurrence count or the finish limit. The seek, count and go-to methods use the rule's closed
 * forms to land on an occurrence without stepping. SeekTo may leave the current day unknown and a
 * pending next day, which GetNextOccurrence later consumes.
 */
#include "recurrence/SchedulerOccurrenceCalculator.h"

#include <cmath>
#include <limits>

namespace pb {

namespace {

// The first day past a finish limit: occurrences on days before it are within the limit
// (the limit is a date-time, compared with whole days).
std::int64_t FirstDayAfter(TDateTime limit) {
    // A limit of 45000.75 gives 45001. NaN fails the comparison and gives kMaxDayNumber + 1.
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
    : TSchedulerOccurrenceCalculator(pattern, TRecurrenceRule(pattern), rangeStart, rangeFinish) {}

TSchedulerOccurrenceCalculator::TSchedulerOccurrenceCalculator(const TOccurrencePattern& pattern,
                                                               const TRecurrenceRule& rule,
                                                               TDateTime rangeStart,
                                                               TDateTime rangeFinish)
    : pattern_(pattern), rule_(rule), rangeStart_(rangeStart), rangeFinish_(rangeFinish) {
    // A count N above 0 allows indices 0..N-1. A count of 0 or below makes this negative, so
    // MayContinue limits by date instead.
    lastIndex_ = static_cast<std::int64_t>(pattern.OccurrenceCount) - 1;
    finishLimit_ = pattern.OccurrenceCount == 0 ? pattern.EndDate : rangeFinish;
    // Bounding the duration keeps the millisecond product well inside what llround can return.
    if (IsCalendarDateTime(pattern.Start) && std::isfinite(pattern.Duration) &&
        std::fabs(pattern.Duration) < kMaxDayNumber - kMinDayNumber) {
        startMs_ = DateTimeToMilliseconds(TimeOf(pattern.Start));
        finishMs_ = startMs_ + std::llround(pattern.Duration * kMillisecondsPerDay);
    } else {
        startMs_ = finishMs_ = 0;
    }
    Restart();
}

void TSchedulerOccurrenceCalculator::Restart() {
    // -1 means no occurrence has been produced yet, so the next step uses FirstDate.
    index_ = -1;
    day_ = rule_.StartDay();
    occurrenceStart_ = pattern_.Start;
    occurrenceFinish_ = IncDateTime(pattern_.Start, pattern_.Duration);
    atStart_ = true;
    hasPending_ = false;
    dayUnknown_ = false;
}

void TSchedulerOccurrenceCalculator::SetTimes(std::int64_t day) const {
    // Computed from the pattern each time, so no rounding piles up along a long series, and
    // in the one canonical form, so a finish equals the same minute typed as a period end.
    const std::int64_t midnight = day * static_cast<std::int64_t>(kMillisecondsPerDay);
    occurrenceStart_ = MillisecondsToDateTime(midnight + startMs_);
    occurrenceFinish_ = MillisecondsToDateTime(midnight + finishMs_);
}

void TSchedulerOccurrenceCalculator::SetCurrent(std::int64_t index, std::int64_t day) {
    index_ = static_cast<int>(index);
    day_ = day;
    SetTimes(day);
    atStart_ = false;
    hasPending_ = false;
    dayUnknown_ = false;
}

void TSchedulerOccurrenceCalculator::FindCurrentDay() const {
    std::int64_t day;
    if (!rule_.DateOfIndex(index_, day))
        return;
    day_ = day;
    SetTimes(day);
    dayUnknown_ = false;
}

bool TSchedulerOccurrenceCalculator::MayContinue() const {
    // index_ is still the previous occurrence here, so this admits the new one while its index is
    // at most lastIndex_.
    if (lastIndex_ >= 0)
        return lastIndex_ > index_;
    // A current day not looked up yet lies before the seek day.
    if (dayUnknown_ && static_cast<double>(dayBefore_ - 1) <= finishLimit_)
        return true;
    Materialize();
    return static_cast<double>(day_) <= finishLimit_;
}

bool TSchedulerOccurrenceCalculator::GetNextOccurrence() {
    if (!rule_.HasStart() || !MayContinue())
        return false;
    std::int64_t day;
    if (hasPending_) {
        // The day already found by SeekTo is used without walking.
        day = pendingDay_;
    } else {
        Materialize();
        day = day_;
        bool first = index_ == -1;
        // Dates before the pattern start are skipped.
        do {
            std::int64_t next;
            if (!(first ? rule_.FirstDate(day, next) : rule_.NextDate(day, next)))
                return false;
            first = false;
            day = next;
        } while (day < rule_.StartDay());
    }
    const int index = index_;
    SetCurrent(index, day);
    const bool result = MayContinue();
    // With a count of 3 (lastIndex_ 2), the fourth call enters with index_ 2 and stops. The
    // occurrence is still made current even when the result is false.
    index_ = index + 1;
    return result;
}

int TSchedulerOccurrenceCalculator::StepFromStart(TDateTime limit, std::int64_t maxSteps) {
    // Stepping from the start with no count stops at the first occurrence past the limit,
    // which it leaves as the current one, or stays on the last occurrence the series has.
    if (maxSteps <= 0 || !rule_.HasStart() || !(static_cast<double>(day_) <= limit))
        return 0;
    std::int64_t within, date;
    const bool past = rule_.FirstOnOrAfter(FirstDayAfter(limit), within, date);
    // within is the number of occurrences on days up to the limit.
    if (maxSteps <= within) {
        std::int64_t day;
        rule_.DateOfIndex(maxSteps - 1, day);
        SetCurrent(maxSteps - 1, day);
        return static_cast<int>(maxSteps);
    }
    if (past) {
        // This matches the walk, which leaves the first occurrence past the limit current, with
        // index within.
        SetCurrent(within, date);
    } else if (within > 0) {
        std::int64_t day;
        rule_.DateOfIndex(within - 1, day);
        SetCurrent(within - 1, day);
    }
    return static_cast<int>(within);
}

void TSchedulerOccurrenceCalculator::GoToOccurrence(int n) {
    Materialize();
    const bool atStart = atStart_;
    hasPending_ = false;
    index_ = -1;
    finishLimit_ = kFarFutureDay;
    lastIndex_ = -1;
    if (atStart) {
        // The count and date limits are dropped, so only n bounds the steps.
        StepFromStart(finishLimit_, n);
        return;
    }
    // Since index_ is -1, this walk starts again with FirstDate from the current day.
    for (int i = 0; i < n; ++i)
        if (!GetNextOccurrence())
            break;
}

int TSchedulerOccurrenceCalculator::CountOccurrencesUntil(TDateTime limit) {
    Materialize();
    const bool atStart = atStart_;
    hasPending_ = false;
    finishLimit_ = limit;
    index_ = -1;
    lastIndex_ = -1;
    if (atStart)
        return StepFromStart(limit, std::numeric_limits<std::int64_t>::max());
    int count = 0;
    while (GetNextOccurrence())
        ++count;
    return count;
}

void TSchedulerOccurrenceCalculator::SeekTo(TDateTime date) {
    Restart();
    if (!rule_.HasStart() || std::isnan(date))
        return;
    // floor(date - 1) + 1 is date's own day, so occurrences on that day count as at or after it.
    const std::int64_t x = FirstDayAfter(date - 1.0);
    std::int64_t index, next;
    const bool found = rule_.FirstOnOrAfter(x, index, next);
    if (index > 0) {
        // The occurrence before x becomes current without looking up its day.
        index_ = static_cast<int>(index - 1);
        dayUnknown_ = true;
        dayBefore_ = x;
        atStart_ = false;
    }
    if (found) {
        pendingDay_ = next;
        hasPending_ = true;
    }
}

bool TSchedulerOccurrenceCalculator::SeekToIndex(std::int64_t k) {
    std::int64_t day;
    if (!rule_.HasStart() || !rule_.DateOfIndex(k, day))
        return false;
    SetCurrent(k, day);
    return true;
}

}  // namespace pb
