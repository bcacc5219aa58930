/*
 * A view that reads and writes an event's stored recurrence bytes. Every getter decodes the whole
 * TRecurrenceData from the event. Every setter decodes it, changes one field and encodes it back
 * through Modify, so nothing is cached and each change reaches the event at once. The end date is
 * stored with the event's TimeBias added and read back with it subtracted.
 */
#include "series/SchedulerEventRecurrenceInfo.h"

#include <cmath>

#include "storage/SchedulerEvent.h"

namespace pb {

TSchedulerEventRecurrenceInfo TSchedulerEvent::RecurrenceInfo() const {
    // The view writes through the event; a const event hands out a view like any other.
    return TSchedulerEventRecurrenceInfo(const_cast<TSchedulerEvent&>(*this));
}

TRecurrenceData TSchedulerEventRecurrenceInfo::GetData() const {
    return TRecurrenceData::Decode(event_.RecurrenceInfoBytes());
}

void TSchedulerEventRecurrenceInfo::SetData(const TRecurrenceData& data) {
    event_.SetRecurrenceInfoBytes(data.Encode());
}

// This is a read-modify-write of all the bytes. Consecutive setters each see the previous one's
// result.
template <typename F>
void TSchedulerEventRecurrenceInfo::Modify(F change) {
    TRecurrenceData data = GetData();
    change(data);
    SetData(data);
}

TDateTime TSchedulerEventRecurrenceInfo::EndDate() const {
    // This undoes the bias that SetEndDate adds.
    return GetData().EndDate - event_.TimeBias();
}

TDateTime TSchedulerEventRecurrenceInfo::Start() const {
    // Only the date part of the event's start is returned, without its time.
    return DateOf(event_.Start());
}

void TSchedulerEventRecurrenceInfo::SetOccurrenceCount(std::int32_t value) {
    Modify([&](TRecurrenceData& d) { d.OccurrenceCount = value; });
}

void TSchedulerEventRecurrenceInfo::SetDayIndex(std::int32_t value) {
    Modify([&](TRecurrenceData& d) { d.DayIndex = value; });
}

void TSchedulerEventRecurrenceInfo::SetDayKind(TDayKind value) {
    Modify([&](TRecurrenceData& d) { d.DayKind = value; });
}

void TSchedulerEventRecurrenceInfo::SetEndDate(TDateTime value) {
    // The value is truncated to the minute before the bias is added, so a read-back returns whole
    // minutes.
    double stored = TruncToMinute(value) + event_.TimeBias();
    Modify([&](TRecurrenceData& d) { d.EndDate = stored; });
}

void TSchedulerEventRecurrenceInfo::SetWeekDays(TDays value) {
    Modify([&](TRecurrenceData& d) { d.WeekDays = value.bits; });
}

void TSchedulerEventRecurrenceInfo::SetInterval(std::int32_t value) {
    Modify([&](TRecurrenceData& d) { d.Interval = value; });
}

void TSchedulerEventRecurrenceInfo::SetRecurrenceKind(TRecurrenceKind value) {
    Modify([&](TRecurrenceData& d) { d.RecurrenceKind = value; });
}

void TSchedulerEventRecurrenceInfo::SetYearInterval(std::int32_t value) {
    Modify([&](TRecurrenceData& d) { d.YearInterval = value; });
}

void TSchedulerEventRecurrenceInfo::SetRemindAfter(TDateTime value) {
    // Day numbers outside int32 cannot be stored; they clamp to the nearest storable day
    // instead of overflowing.
    double day = std::trunc(value);
    // The negated comparison also sends NaN to the minimum.
    if (!(day >= -2147483648.0))
        day = -2147483648.0;
    if (day > 2147483647.0)
        day = 2147483647.0;
    Modify([&](TRecurrenceData& d) { d.RemindAfter = static_cast<std::int32_t>(day); });
}

void TSchedulerEventRecurrenceInfo::ResetPattern() {
    event_.ResetRecurrencePattern();
}

void TSchedulerEventRecurrenceInfo::Assign(const TSchedulerEventRecurrenceInfo& source) {
    // A self-assignment keeps the bytes as they are.
    if (&source == this)
        return;
    std::string bytes = source.event_.RecurrenceInfoBytes();
    // Source bytes of any size other than kRecurrenceDataSize are replaced by an empty string
    // rather than copied.
    event_.SetRecurrenceInfoBytes(bytes.size() == kRecurrenceDataSize ? bytes : std::string());
}

}  // namespace pb
