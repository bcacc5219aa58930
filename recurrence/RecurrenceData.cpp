#include "recurrence/RecurrenceData.h"

#include <cstring>

namespace pb {

namespace {

// Byte offsets of the packed record.
constexpr std::size_t kOccurrenceCountAt = 0, kDayIndexAt = 4, kDayKindAt = 8, kEndDateAt = 9,
                      kWeekDaysAt = 17, kIntervalAt = 18, kRecurrenceKindAt = 22, kReserved1At = 23,
                      kYearIntervalAt = 31, kReserved2At = 35, kRemindAfterAt = 36;

template <typename T>
T Get(const std::string& s, std::size_t at) {
    std::uint8_t raw[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        raw[i] = static_cast<std::uint8_t>(s[at + i]);
    // Stored little-endian; assemble into an unsigned integer of the same width first.
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<std::uint64_t>(raw[i]) << (8 * i);
    T out;
    if constexpr (sizeof(T) == 8) {
        std::memcpy(&out, &bits, 8);
    } else if constexpr (sizeof(T) == 4) {
        std::uint32_t b = static_cast<std::uint32_t>(bits);
        std::memcpy(&out, &b, 4);
    } else {
        out = static_cast<T>(bits);
    }
    return out;
}

template <typename T>
void Put(std::string& s, std::size_t at, T value) {
    std::uint64_t bits = 0;
    if constexpr (sizeof(T) == 8) {
        std::memcpy(&bits, &value, 8);
    } else if constexpr (sizeof(T) == 4) {
        std::uint32_t b;
        std::memcpy(&b, &value, 4);
        bits = b;
    } else {
        bits = static_cast<std::uint8_t>(value);
    }
    for (std::size_t i = 0; i < sizeof(T); ++i)
        s[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

}  // namespace

TRecurrenceData TRecurrenceData::Decode(const std::string& bytes) {
    TRecurrenceData d;
    if (bytes.size() != kRecurrenceDataSize)
        return d;
    d.OccurrenceCount = Get<std::int32_t>(bytes, kOccurrenceCountAt);
    d.DayIndex = Get<std::int32_t>(bytes, kDayIndexAt);
    d.DayKind = Get<std::uint8_t>(bytes, kDayKindAt);
    d.EndDate = Get<double>(bytes, kEndDateAt);
    d.WeekDays = Get<std::uint8_t>(bytes, kWeekDaysAt);
    d.Interval = Get<std::int32_t>(bytes, kIntervalAt);
    d.RecurrenceKind = Get<std::uint8_t>(bytes, kRecurrenceKindAt);
    for (std::size_t i = 0; i < d.Reserved1.size(); ++i)
        d.Reserved1[i] = static_cast<std::uint8_t>(bytes[kReserved1At + i]);
    d.YearInterval = Get<std::int32_t>(bytes, kYearIntervalAt);
    d.Reserved2 = Get<std::uint8_t>(bytes, kReserved2At);
    d.RemindAfter = Get<std::int32_t>(bytes, kRemindAfterAt);
    return d;
}

std::string TRecurrenceData::Encode() const {
    std::string s(kRecurrenceDataSize, '\0');
    Put(s, kOccurrenceCountAt, OccurrenceCount);
    Put(s, kDayIndexAt, DayIndex);
    Put(s, kDayKindAt, DayKind);
    Put(s, kEndDateAt, EndDate);
    Put(s, kWeekDaysAt, WeekDays);
    Put(s, kIntervalAt, Interval);
    Put(s, kRecurrenceKindAt, RecurrenceKind);
    for (std::size_t i = 0; i < Reserved1.size(); ++i)
        s[kReserved1At + i] = static_cast<char>(Reserved1[i]);
    Put(s, kYearIntervalAt, YearInterval);
    Put(s, kReserved2At, Reserved2);
    Put(s, kRemindAfterAt, RemindAfter);
    return s;
}

}  // namespace pb
