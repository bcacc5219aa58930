#pragma once
// Date-times are day counts as doubles: day 0 is 30 December 1899, all in local time. The
// integer part (truncated toward zero) is the day number and the magnitude of the fraction
// the time of day, whatever the sign: -1.25 is 29 December 1899 06:00. So before day 0 the
// doubles do not run in time order within a day; arithmetic and comparisons across that
// range go through the time line below.
//
// The same date and time is the same double on every path: whatever computes a date-time
// from parts or from an offset goes through MillisecondsToDateTime, which rounds to the
// millisecond in one way, so both-ends-inclusive comparisons hold exactly.
#include <cstdint>

namespace pb {

using TDateTime = double;

// 31 December 3999: the far end of every open-ended expansion.
inline constexpr int kFarFutureDay = 767010;
// The far past used as an open start.
inline constexpr TDateTime kFarPast = -700000.0;

inline constexpr double kMinutesPerDay = 1440.0;
inline constexpr double kMillisecondsPerDay = 86400000.0;

// Whole-day part as a date-time (truncation toward zero).
TDateTime DateOf(TDateTime value);
// Time of day: the magnitude of the fractional part.
TDateTime TimeOf(TDateTime value);
// Rounds the time of day to the nearest millisecond, then drops seconds and
// milliseconds. The sign is kept, so a span between -1 and 0 days stays negative.
TDateTime TruncToMinute(TDateTime value);

// The time line: milliseconds since day 0 00:00, growing with time for every date. Rounds
// to the millisecond. Values beyond 100 million days either way (and NaN, at the far past)
// take the line's nearest end; the rounding, adding and span functions below leave such
// values to plain double arithmetic instead.
std::int64_t DateTimeToMilliseconds(TDateTime value);
// The one canonical date-time of a point on the time line.
TDateTime MillisecondsToDateTime(std::int64_t milliseconds);
// The canonical form of a date-time (rounded to the millisecond).
TDateTime RoundToMillisecond(TDateTime value);
// `value` moved by `span` days along the time line (a span is a plain difference of times,
// not a date-time), in canonical form.
TDateTime IncDateTime(TDateTime value, TDateTime span);
// Days from `from` to `to` along the time line, to the millisecond.
TDateTime DateTimeSpan(TDateTime from, TDateTime to);
// A key that orders date-times by time: the value itself from day 0 on, day + time of day
// before it. For comparisons only.
inline TDateTime TimeLine(TDateTime value) {
    if (value >= 0 || !(value > -1e9))
        return value;
    double whole = static_cast<double>(static_cast<std::int64_t>(value));
    return whole + (whole - value);
}
// Whether the date-time lies within 1 January 1 00:00 .. 31 December 9999 23:59:59.999.
bool IsCalendarDateTime(TDateTime value);
// Day number of a date-time: its integer part, truncated toward zero.
int DayNumber(TDateTime value);

bool IsLeapYear(int year);
// Days in the month by the Gregorian leap-year rule; month is 1..12.
int DaysInMonth(int year, int month);

// Weekday of a day number as 0 = Sunday .. 6 = Saturday: (d - 1) mod 7 as 0..6.
int DayOfWeek(int dayNumber);

// Converts a calendar date to its day number. Returns false when the date does not exist
// (month outside 1..12, day outside the month, year outside 1..9999).
bool TryEncodeDate(int year, int month, int day, int& dayNumber);
// As TryEncodeDate, throwing EConvertError for a date that does not exist.
int EncodeDate(int year, int month, int day);
// Splits a day number into year, month and day. Returns false (and leaves the outputs
// unchanged) for a day outside 1 January 1 .. 31 December 9999.
bool TryDecodeDate(int dayNumber, int& year, int& month, int& day);
// As TryDecodeDate, throwing EConvertError for a day outside the supported years.
void DecodeDate(int dayNumber, int& year, int& month, int& day);

// Time of day as a fraction of a day; hour 0..23, minute 0..59, second 0..59, ms 0..999.
TDateTime EncodeTime(int hour, int minute, int second = 0, int millisecond = 0);
// Splits the time of day (rounded to the millisecond) into its parts.
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);

// Convenience: EncodeDate + EncodeTime.
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);

// Lowest and highest day numbers that have a calendar date (1 January 1 and
// 31 December 9999).
inline constexpr int kMinDayNumber = -693593;
inline constexpr int kMaxDayNumber = 2958465;

}  // namespace pb
