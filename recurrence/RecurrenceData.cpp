/*
 * Converts a recurrence record to and from a fixed-length packed byte string, and resets a record
 * to a plain weekly pattern. Decode reads each field at its fixed offset and Encode writes the
 * same layout back, so the two round-trip. Get and Put move each value's bits through an unsigned
 * integer of the same width, least significant byte first.
 */
#include "recurrence/RecurrenceData.h"

#include <cstring>
#include <type_traits>

namespace pb {

namespace {

// Byte offsets of the packed record.
constexpr std::size_t kOccurrenceCountAt = 0, kDayIndexAt = 4, kDayKindAt = 8, kEndDateAt = 9,
                      kWeekDaysAt = 17, kIntervalAt = 18, kRecurrenceKindAt = 22, kReserved1At = 23,
                      kYearIntervalAt = 31, kReserved2At = 35, kRemindAfterAt = 36;

// The unsigned integer of T's width, for moving T's bits in and out of the byte string.
template <typename T>
using TBitsOf = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                   std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint8_t>>;

// Little-endian in the stored bytes, whatever the machine's order.
template <typename T>
T Get(const std::string& s, std::size_t at) {
    // Byte i lands at bits 8*i upward; for example, bytes 01 02 00 00 read as an int32 give 0x0201
    // = 513.
    TBitsOf<T> bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<TBitsOf<T>>(static_cast<std::uint8_t>(s[at + i])) << (8 * i);
    T out;
    // Copying the bits rather than casting the value keeps a double's exact bit pattern.
    std::memcpy(&out, &bits, sizeof(T));
    return out;
}

template <typename T>
void Put(std::string& s, std::size_t at, T value) {
    TBitsOf<T> bits;
    std::memcpy(&bits, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        s[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

}  // namespace

TRecurrenceData TRecurrenceData::Decode(const std::string& bytes) {
    TRecurrenceData d;
    // Any other length, an empty string included, gives the default record unchanged.
    if (bytes.size() != kRecurrenceDataSize)
        return d;
    d.OccurrenceCount = Get<std::int32_t>(bytes, kOccurrenceCountAt);
    d.DayIndex = Get<std::int32_t>(bytes, kDayIndexAt);
    d.DayKind = Get<std::uint8_t>(bytes, kDayKindAt);
    d.EndDate = Get<double>(bytes, kEndDateAt);
    d.WeekDays = Get<std::uint8_t>(bytes, kWeekDaysAt);
    d.Interval = Get<std::int32_t>(bytes, kIntervalAt);
    d.RecurrenceKind = Get<std::uint8_t>(bytes, kRecurrenceKindAt);
    // The reserved bytes are kept as read so that Encode writes them back unchanged.
    for (std::size_t i = 0; i < d.Reserved1.size(); ++i)
        d.Reserved1[i] = static_cast<std::uint8_t>(bytes[kReserved1At + i]);
    d.YearInterval = Get<std::int32_t>(bytes, kYearIntervalAt);
    d.Reserved2 = Get<std::uint8_t>(bytes, kReserved2At);
    d.RemindAfter = Get<std::int32_t>(bytes, kRemindAfterAt);
    return d;
}

std::string TRecurrenceData::Encode() const {
    // Zero-filled first, so any byte that no field covers stays zero.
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

void TRecurrenceData::ResetToWeekly(std::int64_t startDay, double timeBias) {
    // In 64 bits: a start far outside the calendar must not overflow the weekday rule.
    const int weekday = static_cast<int>(((startDay - 1) % 7 + 7) % 7);
    OccurrenceCount = -1;
    DayIndex = 1;
    DayKind = dkDayOfMonth;
    // Stored with the time bias added, which TOccurrencePattern::FromData subtracts again.
    EndDate = -1.0 + timeBias;
    WeekDays = static_cast<std::uint8_t>(1u << weekday);
    Interval = 1;
    RecurrenceKind = rkWeekly;
    YearInterval = 1;
}

}  // namespace pb
