#pragma once
// The 40-byte stored form of a recurrence pattern, kept in an event's RecurrenceInfo field.
#include <array>
#include <cstdint>
#include <string>

#include "common/Days.h"

namespace pb {

enum TRecurrenceKind : std::uint8_t { rkDaily = 0, rkWeekly = 1, rkMonthly = 2, rkYearly = 3 };

enum TDayKind : std::uint8_t {
    dkDayOfMonth = 0,
    dkDay = 1,
    dkWeekday = 2,
    dkWeekendDay = 3,
    dkSunday = 4,
    dkMonday = 5,
    dkTuesday = 6,
    dkWednesday = 7,
    dkThursday = 8,
    dkFriday = 9,
    dkSaturday = 10
};

inline constexpr std::size_t kRecurrenceDataSize = 40;

// Field values as stored. Kinds and day kinds are kept as raw bytes: stored data may hold
// values outside the enumerations, and they must survive a rewrite.
struct TRecurrenceData {
    std::int32_t OccurrenceCount = 10;  // <0 no end, 0 ends by EndDate, N>0 after N
    std::int32_t DayIndex = 1;
    std::uint8_t DayKind = dkDayOfMonth;
    double EndDate = -1.0;  // storage time; -1.0 = not set
    std::uint8_t WeekDays = 0;
    std::int32_t Interval = 1;
    std::uint8_t RecurrenceKind = rkDaily;
    std::array<std::uint8_t, 8> Reserved1{};  // preserved byte for byte, never interpreted
    std::int32_t YearInterval = 1;
    std::uint8_t Reserved2 = 0;    // preserved as read
    std::int32_t RemindAfter = 0;  // day number; 0 = none

    // The absent pattern: what every read yields for a value that is not exactly 40 bytes.
    static TRecurrenceData Absent() { return TRecurrenceData{}; }

    // Decodes a stored value; any length other than 40 reads as the absent pattern.
    static TRecurrenceData Decode(const std::string& bytes);
    // The 40 bytes, little-endian, packed.
    std::string Encode() const;
    // Weekly, every week on the weekday of startDay, no end; the reserved bytes and
    // RemindAfter keep their values. timeBias is the storage's (the unset end date is stored
    // with it added).
    void ResetToWeekly(std::int64_t startDay, double timeBias);

    bool operator==(const TRecurrenceData&) const = default;
};

}  // namespace pb
