#include "common/DateTime.h"

#include <cmath>

#include "common/Errors.h"

namespace pb {

namespace {

// Days from 1 January 1 (day 1 of year 1) to 30 December 1899.
constexpr int kDelta = 693594;

bool SplitTime(TDateTime value, double& wholeDays, std::int64_t& milliseconds) {
    wholeDays = std::trunc(value);
    double fraction = std::fabs(value - wholeDays);
    milliseconds = static_cast<std::int64_t>(std::llround(fraction * kMillisecondsPerDay));
    return std::isfinite(value);
}

// Whole days the millisecond time line holds, with room to add a span of the same size
// without overflow: about 270,000 years either way, far beyond the calendar.
constexpr double kTimeLineDays = 1.0e8;

// Whether the value has a place on the time line; values beyond it (a broken file's
// 1e300) keep their own arithmetic in doubles instead of wrapping around in milliseconds.
bool OnTimeLine(TDateTime value) {
    return value > -kTimeLineDays && value < kTimeLineDays;
}

}  // namespace

TDateTime DateOf(TDateTime value) {
    return std::trunc(value);
}

TDateTime TimeOf(TDateTime value) {
    return std::fabs(value - std::trunc(value));
}

int DayNumber(TDateTime value) {
    double whole = std::trunc(value);
    if (!(whole > -2147483648.0))
        return -2147483647 - 1;
    if (!(whole < 2147483647.0))
        return 2147483647;
    return static_cast<int>(whole);
}

TDateTime TruncToMinute(TDateTime value) {
    double wholeDays;
    std::int64_t ms;
    if (!SplitTime(value, wholeDays, ms))
        return value;
    // A fraction that rounds up to a whole day carries into the next day. The same
    // division as MillisecondsToDateTime, so a whole minute has one double.
    double fraction = static_cast<double>(ms - ms % 60000) / kMillisecondsPerDay;
    return value < 0 ? wholeDays - fraction : wholeDays + fraction;
}

std::int64_t DateTimeToMilliseconds(TDateTime value) {
    if (!OnTimeLine(value))
        value = value > 0 ? kTimeLineDays : -kTimeLineDays;  // NaN goes to the far past too
    double wholeDays;
    std::int64_t ms;
    SplitTime(value, wholeDays, ms);
    const auto day = static_cast<std::int64_t>(wholeDays);
    constexpr auto kDayMs = static_cast<std::int64_t>(kMillisecondsPerDay);
    // Before day 0 the time of day still runs forward from the day's midnight.
    return day * kDayMs + ms;
}

TDateTime MillisecondsToDateTime(std::int64_t milliseconds) {
    constexpr auto kDayMs = static_cast<std::int64_t>(kMillisecondsPerDay);
    std::int64_t day = milliseconds / kDayMs;
    std::int64_t ms = milliseconds % kDayMs;
    if (ms < 0) {
        --day;
        ms += kDayMs;
    }
    const double fraction = static_cast<double>(ms) / kMillisecondsPerDay;
    const auto whole = static_cast<double>(day);
    return day < 0 ? whole - fraction : whole + fraction;
}

TDateTime RoundToMillisecond(TDateTime value) {
    if (!OnTimeLine(value))
        return value;
    return MillisecondsToDateTime(DateTimeToMilliseconds(value));
}

TDateTime IncDateTime(TDateTime value, TDateTime span) {
    if (!OnTimeLine(value) || !OnTimeLine(span))
        return value + span;
    return MillisecondsToDateTime(DateTimeToMilliseconds(value) +
                                  std::llround(span * kMillisecondsPerDay));
}

TDateTime DateTimeSpan(TDateTime from, TDateTime to) {
    if (!OnTimeLine(from) || !OnTimeLine(to))
        return to - from;
    return static_cast<double>(DateTimeToMilliseconds(to) - DateTimeToMilliseconds(from)) /
           kMillisecondsPerDay;
}

bool IsCalendarDateTime(TDateTime value) {
    // Beyond these the day number alone is out of range; the bounds also keep the
    // millisecond arithmetic far from overflow.
    if (!(value > kMinDayNumber - 1.0 && value < kMaxDayNumber + 1.0))
        return false;
    const std::int64_t ms = DateTimeToMilliseconds(value);
    constexpr auto kDayMs = static_cast<std::int64_t>(kMillisecondsPerDay);
    return ms >= kMinDayNumber * kDayMs && ms < (kMaxDayNumber + std::int64_t{1}) * kDayMs;
}

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        throw EConvertError("Invalid month");
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int DayOfWeek(int dayNumber) {
    // In 64 bits: the lowest day number minus one does not fit in an int.
    int r = static_cast<int>((static_cast<long long>(dayNumber) - 1) % 7);
    return r < 0 ? r + 7 : r;
}

bool TryEncodeDate(int year, int month, int day, int& dayNumber) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return false;
    static constexpr int kCumulative[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int dayOfYear = kCumulative[month - 1] + day + (month > 2 && IsLeapYear(year) ? 1 : 0);
    int y = year - 1;
    dayNumber = y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear - kDelta;
    return true;
}

int EncodeDate(int year, int month, int day) {
    int result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError("Invalid argument to date encode");
    return result;
}

bool TryDecodeDate(int dayNumber, int& year, int& month, int& day) {
    if (dayNumber < kMinDayNumber || dayNumber > kMaxDayNumber)
        return false;
    // Days since 1 January 1, zero-based.
    int t = dayNumber + kDelta - 1;
    constexpr int kD400 = 146097, kD100 = 36524, kD4 = 1461;
    int y = 1;
    y += (t / kD400) * 400;
    t %= kD400;
    int c = t / kD100;
    if (c == 4)
        c = 3;
    y += c * 100;
    t -= c * kD100;
    y += (t / kD4) * 4;
    t %= kD4;
    int i = t / 365;
    if (i == 4)
        i = 3;
    y += i;
    t -= i * 365;
    int m = 1;
    while (true) {
        int dim = DaysInMonth(y, m);
        if (t < dim)
            break;
        t -= dim;
        ++m;
    }
    year = y;
    month = m;
    day = t + 1;
    return true;
}

void DecodeDate(int dayNumber, int& year, int& month, int& day) {
    if (!TryDecodeDate(dayNumber, year, month, day))
        throw EConvertError("Invalid argument to date decode");
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        throw EConvertError("Invalid argument to time encode");
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) /
           kMillisecondsPerDay;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
    double wholeDays;
    std::int64_t ms;
    SplitTime(value, wholeDays, ms);
    ms %= static_cast<std::int64_t>(kMillisecondsPerDay);
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    millisecond = static_cast<int>(ms % 1000);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
    const std::int64_t dayNumber = EncodeDate(year, month, day);
    const std::int64_t ms =
        std::llround(EncodeTime(hour, minute, second, millisecond) * kMillisecondsPerDay);
    return MillisecondsToDateTime(dayNumber * static_cast<std::int64_t>(kMillisecondsPerDay) + ms);
}

}  // namespace pb
