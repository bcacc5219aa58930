// The event's typed writes: times on whole minutes, option bits, type and pattern.
#include <cmath>
#include <string>

#include "common/Errors.h"
#include "storage/ResourceIdPacking.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"

namespace pb {

namespace {

// Date-times that are not finite would poison every later comparison and day number.
TDateTime CheckedTime(TDateTime value) {
    // NaN and both infinities are rejected before any field is touched.
    if (!std::isfinite(value))
        throw EConvertError("Invalid date-time value");
    return value;
}

}  // namespace

void TSchedulerEvent::SetResourceID(const TValue& id) {
    SetValue(fiResourceID, PackResourceID(id));
}

// The cache is filled first, so the cached values this write leaves alone stay valid once it is
// marked as holding the new start. The reminder date is recomputed from the new start. The finish
// is not moved.
void TSchedulerEvent::SetStart(TDateTime value) {
    TDateTime start = TruncToMinute(CheckedTime(value));
    if (!CacheValid())
        FillCache();
    cachedStart_ = start;
    cachedStartDay_ = DayNumber(start);
    SetValue(fiStart, TValue::Date(TimeBias() + start));
    SetReminderDate(IncDateTime(start, -ReminderMinutesBeforeStart() / kMinutesPerDay));
}

void TSchedulerEvent::SetFinish(TDateTime value) {
    TDateTime finish = TruncToMinute(CheckedTime(value));
    if (!CacheValid())
        FillCache();
    cachedFinish_ = finish;
    // The stored value carries the storage's time bias; the cached finish does not.
    SetValue(fiFinish, TValue::Date(TimeBias() + finish));
}

void TSchedulerEvent::SetDuration(TDateTime duration) {
    // The finish is relative to the current start and is truncated to the minute by SetFinish.
    SetFinish(IncDateTime(Start(), duration));
}

void TSchedulerEvent::MoveTo(TDateTime start) {
    TEditingGuard editing(*this);
    TDateTime duration = Duration();
    SetStart(start);
    SetDuration(duration);
}

void TSchedulerEvent::SetReminderDate(TDateTime value) {
    SetValue(fiReminderDate, TValue::Date(TimeBias() + CheckedTime(value)));
}

void TSchedulerEvent::SetReminderMinutesBeforeStart(std::int32_t minutes) {
    // The comparison must read the old lead before the write below. The reminder date changes only
    // when the lead does.
    if (minutes != ReminderMinutesBeforeStart())
        SetReminderDate(IncDateTime(Start(), -minutes / kMinutesPerDay));
    SetValue(fiReminderMinutesBeforeStart, TValue(minutes));
}

// Returns whether the bit really flipped. For example, options 0b101 with bit 0b100 turned off
// gives 0b001 and true. cachedOptions_ is updated so Options() reads the new value at once.
bool TSchedulerEvent::SetOptionBit(std::int32_t bit, bool on) {
    std::int32_t options = Options();
    bool changed = ((options & bit) != 0) != on;
    options = on ? (options | bit) : (options & ~bit);
    cachedOptions_ = options;
    SetValue(fiOptions, TValue(options));
    return changed;
}

void TSchedulerEvent::SetAllDayEvent(bool on) {
    if (!SetOptionBit(eoAllDay, on))
        return;
    // For example, 10 Mar 9:00 to 10 Mar 17:00 turned all-day gives 10 Mar 0:00 to 11 Mar 0:00,
    // because the start is not before the finish's date.
    if (on) {
        SetStart(DateOf(Start()));
        if (Start() >= DateOf(Finish()))
            SetFinish(IncDateTime(Start(), 1));
        else
            SetFinish(DateOf(Finish()));
    } else {
        // Turning all-day off sets 8:00 on the start's date and 8:30 on the finish's date. For
        // example, 10 Mar to 11 Mar becomes 10 Mar 8:00 to 11 Mar 8:30.
        SetStart(IncDateTime(DateOf(Start()), 1.0 / 3));
        SetFinish(IncDateTime(DateOf(Finish()), 1.0 / 3 + 1.0 / 48));
    }
}

void TSchedulerEvent::SetEventType(std::int32_t type) {
    // The old type is read before the write. Only a change into single resets the pattern bytes.
    std::int32_t previous = EventType();
    SetValue(fiEventType, TValue(type));
    if (type == etSingle && previous != etSingle)
        ResetRecurrencePattern();
}

void TSchedulerEvent::SetRecurrenceInfoBytes(const std::string& bytes) {
    SetValue(fiRecurrenceInfo, TValue(bytes));
}

void TSchedulerEvent::ResetRecurrencePattern() {
    TRecurrenceData data = TRecurrenceData::Decode(RecurrenceInfoBytes());
    // The decoded data is reset to a weekly pattern anchored at the start's day and the time bias,
    // then encoded back into the field.
    data.ResetToWeekly(DayNumber(Start()), TimeBias());
    SetRecurrenceInfoBytes(data.Encode());
}

TOccurrencePattern TSchedulerEvent::SeriesPattern() const {
    // The fields come from the event's own pattern bytes; the series start and duration from
    // the pattern an occurrence or exception belongs to.
    const TSchedulerEvent* source = this;
    // An event that is not itself a pattern and has no pattern linked uses its own start and
    // duration.
    if (EventType() != etPattern && Pattern() != nullptr)
        source = Pattern();
    const TFormatSettings* format = storage_->Context().Format;
    return TOccurrencePattern::FromData(TRecurrenceData::Decode(RecurrenceInfoBytes()),
                                        source->Start(), source->Duration(), TimeBias(),
                                        format ? format->StartOfWeek : dSunday);
}

}  // namespace pb
