#pragma once
// TSchedulerEventRecurrenceInfo: field-by-field access to the recurrence pattern an event
// keeps in its RecurrenceInfo field. It keeps no copy: every read decodes the event's current
// 40-byte value (a value of any other length reads as the absent pattern) and every write
// re-encodes the whole value into the field, keeping the reserved bytes as they were.
#include <cstdint>

#include "common/DateTime.h"
#include "common/Days.h"
#include "recurrence/PatternStatus.h"
#include "recurrence/RecurrenceData.h"

namespace pb {

class TSchedulerEvent;

class TSchedulerEventRecurrenceInfo {
public:
    explicit TSchedulerEventRecurrenceInfo(TSchedulerEvent& event) : event_(event) {}
    TSchedulerEventRecurrenceInfo(const TSchedulerEventRecurrenceInfo&) = delete;
    TSchedulerEventRecurrenceInfo& operator=(const TSchedulerEventRecurrenceInfo&) = delete;

    TSchedulerEvent& Event() const { return event_; }

    // The decoded pattern, and the whole pattern written back in one field change.
    TRecurrenceData GetData() const;
    void SetData(const TRecurrenceData& data);

    std::int32_t OccurrenceCount() const { return GetData().OccurrenceCount; }
    std::int32_t DayIndex() const { return GetData().DayIndex; }
    TDayKind DayKind() const { return static_cast<TDayKind>(GetData().DayKind); }
    // Local time: the stored value minus the storage's time bias.
    TDateTime EndDate() const;
    TDays WeekDays() const { return TDays(GetData().WeekDays); }
    std::int32_t Interval() const { return GetData().Interval; }
    TRecurrenceKind RecurrenceKind() const {
        return static_cast<TRecurrenceKind>(GetData().RecurrenceKind);
    }
    std::int32_t YearInterval() const { return GetData().YearInterval; }
    // A whole day as a date-time; 0 = none.
    TDateTime RemindAfter() const { return GetData().RemindAfter; }
    // The series starts on the date of the event's Start (not stored in the pattern).
    TDateTime Start() const;

    // Each setter rewrites only its field's bytes (starting from the absent pattern when the
    // stored value is not 40 bytes long).
    void SetOccurrenceCount(std::int32_t value);
    void SetDayIndex(std::int32_t value);
    void SetDayKind(TDayKind value);
    // Truncated to the minute, stored with the time bias added.
    void SetEndDate(TDateTime value);
    void SetWeekDays(TDays value);
    void SetInterval(std::int32_t value);
    void SetRecurrenceKind(TRecurrenceKind value);
    void SetYearInterval(std::int32_t value);
    // Stores the whole-day part (truncation toward zero).
    void SetRemindAfter(TDateTime value);

    // Weekly, every week on the weekday of the event's start, no end; the reserved bytes and
    // RemindAfter keep their values.
    void ResetPattern();
    // Copies the source event's stored pattern bytes (or their absence).
    void Assign(const TSchedulerEventRecurrenceInfo& source);

    // The check the recurrence dialog runs before storing the pattern: psValid for an event
    // that is not recurring; psInvalid for fields that pick no series; psDurationTooLong when
    // the series has no occurrence or its first two occurrences overlap by day;
    // psShortMonths for a valid monthly day 29..31.
    TRecurrencePatternStatus CheckPattern() const;
    // Moves the event to its first occurrence, keeping its duration; EScheduler "The
    // recurrence pattern is not valid." when there is none.
    void MoveToFirstOccurrence();
    // The last date of the series as the dialog shows it: the date of the last occurrence's
    // finish for a counted series, the end date for one that ends by date, the far past
    // (never shown) for one with no end.
    TDateTime DisplayFinish() const;

private:
    template <typename F>
    void Modify(F change);

    TSchedulerEvent& event_;
};

}  // namespace pb
