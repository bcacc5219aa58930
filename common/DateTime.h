#pragma once
// Date-times are day counts as doubles: day 0 is 30 December 1899, the fraction is the
// time of day, all in local time. A day number is the whole-day part (truncated toward
// zero).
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
// Fractional part (the time of day for dates on or after day 0).
TDateTime TimeOf(TDateTime value);
// Rounds the time of day to the nearest millisecond, then drops seconds and
// milliseconds: integer part + hours/24 + minutes/1440.
TDateTime TruncToMinute(TDateTime value);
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
