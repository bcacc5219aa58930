#pragma once
// Turns one recurring series into its occurrences, one at a time and in date order. A
// short-lived object: create it, step it, read the current occurrence, drop it.
//
// Occurrence k (from 0) is the k-th occurrence on or after the date of the pattern start,
// whatever period is being looked at; exceptions are matched to occurrences by that k.
#include <cstdint>

#include "common/DateTime.h"
#include "recurrence/OccurrencePattern.h"
#include "recurrence/RecurrenceRule.h"

namespace pb {

class TSchedulerOccurrenceCalculator {
public:
    // The series of a pattern given field by field. The range start is kept but does not
    // limit the expansion; the range finish ends a series that has no end of its own.
    TSchedulerOccurrenceCalculator(const TOccurrencePattern& pattern, TDateTime rangeStart,
                                   TDateTime rangeFinish);
    // The same with the pattern's rule already made (TRecurrenceRule(pattern), kept by a caller
    // that expands one series many times).
    TSchedulerOccurrenceCalculator(const TOccurrencePattern& pattern, const TRecurrenceRule& rule,
                                   TDateTime rangeStart, TDateTime rangeFinish);

    // Advances to the next occurrence. True when there is one; false once the series has
    // ended by its count, by its end date (an occurrence on the end date's day still counts),
    // or, for a series with no end, after the range finish. A false step may still have moved
    // to the first occurrence past the limit. A series that cannot go on (see RecurrenceRule)
    // returns false without moving.
    bool GetNextOccurrence();
    // Restarts the numbering and steps n times from the current occurrence with the finish
    // limit at 31 December 3999 and the count ignored; stops at the first false step.
    void GoToOccurrence(int n);
    // Restarts the numbering with the given finish limit and the count ignored, steps until
    // a step returns false and returns the number of occurrences found.
    // On a fresh calculator both of these jump instead of stepping, with the same result.
    int CountOccurrencesUntil(TDateTime limit);

    // Moves so that the next GetNextOccurrence yields the first occurrence on or after the
    // day of date, with its index, exactly as stepping from the pattern start would, but in
    // time that does not grow with the age of the series. Limits and count stay as they are.
    // The current occurrence is then the one before (or the pattern start when there is
    // none). A period query that must also list occurrences which began earlier and still
    // run seeks to the period start minus the pattern's duration.
    void SeekTo(TDateTime date);
    // Makes occurrence k the current one, as stepping from the pattern start would reach it
    // (limits and count not applied). False, and nothing changes, when the series has no
    // occurrence k.
    bool SeekToIndex(std::int64_t k);

    TDateTime OccurrenceStart() const {
        Materialize();
        return occurrenceStart_;
    }
    TDateTime OccurrenceFinish() const {
        Materialize();
        return occurrenceFinish_;
    }
    int OccurrenceIndex() const { return index_; }

    TDateTime RangeStart() const { return rangeStart_; }
    TDateTime RangeFinish() const { return rangeFinish_; }
    TDateTime FinishLimit() const { return finishLimit_; }
    const TOccurrencePattern& Pattern() const { return pattern_; }
    const TRecurrenceRule& Rule() const { return rule_; }

private:
    bool MayContinue() const;
    void SetCurrent(std::int64_t index, std::int64_t day);
    void SetTimes(std::int64_t day) const;
    void Materialize() const {
        if (dayUnknown_)
            FindCurrentDay();
    }
    void FindCurrentDay() const;
    void Restart();
    int StepFromStart(TDateTime limit, std::int64_t maxSteps);

    TOccurrencePattern pattern_;
    TRecurrenceRule rule_;
    TDateTime rangeStart_;
    TDateTime rangeFinish_;
    // Index of the last occurrence the count allows: -1 ends by the finish limit, -2 has no
    // end (also ends by the finish limit, which is then the range finish).
    std::int64_t lastIndex_;
    TDateTime finishLimit_;
    // Every occurrence keeps the pattern's time of day and duration: its start and finish
    // in milliseconds from the occurrence day's midnight.
    std::int64_t startMs_;
    std::int64_t finishMs_;

    // The current occurrence. After a seek its day is looked up only when asked for: stepping
    // on needs just the index and the fact that the day lies before the seek day.
    mutable std::int64_t day_;
    int index_ = -1;
    mutable TDateTime occurrenceStart_;
    mutable TDateTime occurrenceFinish_;
    mutable bool dayUnknown_ = false;
    std::int64_t dayBefore_ = 0;
    // Still at the state of creation, where stepping and the closed forms start alike.
    bool atStart_ = true;
    // The date of the next occurrence when a seek has already found it.
    bool hasPending_ = false;
    std::int64_t pendingDay_ = 0;
};

}  // namespace pb
