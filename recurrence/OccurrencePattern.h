#pragma once
// What the occurrence calculation needs to know about one recurring series, independent of
// where it is stored.
#include <cstdint>

#include "common/DateTime.h"
#include "common/Days.h"
#include "recurrence/RecurrenceData.h"

namespace pb {

struct TOccurrencePattern {
    // Start of the pattern event: the series begins on its date, and every occurrence keeps
    // its time of day.
    TDateTime Start = 0.0;
    // Length of every occurrence (the pattern event's Duration, whole minutes).
    TDateTime Duration = 0.0;

    // Pattern fields as stored; kinds stay raw bytes because stored data may hold any value.
    std::uint8_t RecurrenceKind = rkDaily;
    std::uint8_t DayKind = dkDay;
    std::int32_t DayIndex = 1;
    std::uint8_t WeekDays = 0;
    std::int32_t Interval = 1;
    std::int32_t YearInterval = 1;
    std::int32_t OccurrenceCount = -1;  // <0 no end, 0 ends by EndDate, N>0 after N
    TDateTime EndDate = -1.0;           // local time: the storage's time bias already removed

    // The locale's first day of the week; weekly intervals count whole weeks from it.
    TDay StartOfWeek = dSunday;

    // Fills the pattern fields from a stored record; timeBias is subtracted from EndDate.
    static TOccurrencePattern FromData(const TRecurrenceData& data, TDateTime start,
                                       TDateTime duration, TDateTime timeBias, TDay startOfWeek) {
        TOccurrencePattern p;
        p.Start = start;
        p.Duration = duration;
        p.RecurrenceKind = data.RecurrenceKind;
        p.DayKind = data.DayKind;
        p.DayIndex = data.DayIndex;
        p.WeekDays = data.WeekDays;
        p.Interval = data.Interval;
        p.YearInterval = data.YearInterval;
        p.OccurrenceCount = data.OccurrenceCount;
        p.EndDate = data.EndDate - timeBias;
        p.StartOfWeek = startOfWeek;
        return p;
    }
};

}  // namespace pb
