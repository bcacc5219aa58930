// The pattern operations that need the expansion: the check, the move to the first
// occurrence and the displayed last date.
#include "common/Errors.h"
#include "recurrence/SchedulerOccurrenceCalculator.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/SchedulerEvent.h"

namespace pb {

namespace {

// The fields alone: whether they describe a series the dialog can store.
TRecurrencePatternStatus CheckFields(const TRecurrenceData& d) {
    const bool ok = [&] {
        switch (d.RecurrenceKind) {
            case rkDaily:
                return (d.DayKind == dkDay && d.Interval > 0) ||
                       (d.DayKind == dkWeekday && d.Interval == 1);
            case rkWeekly:
                return d.Interval > 0 && !TDays(d.WeekDays).Empty();
            case rkMonthly:
                if (d.DayKind == dkDayOfMonth)
                    return d.Interval > 0 && d.DayIndex >= 1 && d.DayIndex <= 31;
                return d.Interval > 0;
            default:
                // Yearly, and every unknown kind: Interval is the month. February allows 29.
                if (d.Interval < 1 || d.Interval > 12)
                    return false;
                if (d.DayKind == dkDayOfMonth)
                    return d.DayIndex >= 1 && d.DayIndex <= DaysInMonth(2000, d.Interval);
                return true;
        }
    }();
    if (!ok)
        return psInvalid;
    if (d.RecurrenceKind == rkMonthly && d.DayKind == dkDayOfMonth && d.DayIndex >= 29)
        return psShortMonths;
    return psValid;
}

}  // namespace

TRecurrencePatternStatus TSchedulerEventRecurrenceInfo::CheckPattern() const {
    if (!event_.IsRecurring())
        return psValid;
    const TRecurrenceData data = GetData();
    const TRecurrencePatternStatus status = CheckFields(data);
    if (status == psInvalid)
        return psInvalid;

    TSchedulerOccurrenceCalculator calculator(event_.SeriesPattern(), DateOf(event_.Start()),
                                              kFarFutureDay);
    if (!calculator.GetNextOccurrence())
        return psDurationTooLong;
    if (data.OccurrenceCount == 0 || data.OccurrenceCount == 1)
        return status;
    const TDateTime firstFinish = DateOf(calculator.OccurrenceFinish());
    if (!calculator.GetNextOccurrence())
        return psDurationTooLong;
    // Days, not times: an all-day event may end at the midnight the next one starts.
    const TDateTime secondStart = DateOf(calculator.OccurrenceStart());
    const bool overlaps =
        event_.AllDayEvent() ? firstFinish > secondStart : firstFinish >= secondStart;
    return overlaps ? psDurationTooLong : status;
}

void TSchedulerEventRecurrenceInfo::MoveToFirstOccurrence() {
    TSchedulerOccurrenceCalculator calculator(event_.SeriesPattern(), DateOf(event_.Start()),
                                              kFarFutureDay);
    if (!calculator.GetNextOccurrence())
        throw EScheduler(kInvalidPattern);
    event_.MoveTo(calculator.OccurrenceStart());
}

TDateTime TSchedulerEventRecurrenceInfo::DisplayFinish() const {
    const std::int32_t count = OccurrenceCount();
    if (count == 0)
        return EndDate();
    if (count < 0)
        return kFarPast;
    TSchedulerOccurrenceCalculator calculator(event_.SeriesPattern(), Start(), kFarFutureDay);
    calculator.GoToOccurrence(count);
    return DateOf(calculator.OccurrenceFinish());
}

}  // namespace pb
