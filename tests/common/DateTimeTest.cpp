/*
 * Tests the day-number calendar: a date is a whole count of days from 30 December 1899, and the
 * time of day is the fraction. Valid dates run from year 1 to 9999. The tests check known dates,
 * complete round trips, the refusal of impossible dates, weekday arithmetic at negative and
 * extreme day numbers, and rounding to the minute and the millisecond. They also check a
 * millisecond time line that values beyond the calendar must neither wrap on nor stop.
 */
#include "common/DateTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "common/Days.h"
#include "common/Errors.h"

namespace pb {
namespace {

// The expected encoding of one date: its day number and its weekday constant.
struct DateCase {
    const char* name;
    int year, month, day;
    int dayNumber;
    int weekday;
};

// Known day numbers: day 0 is 30 December 1899 (a Saturday).
const DateCase kDates[] = {
    {"epoch", 1899, 12, 30, 0, dSaturday},
    {"before epoch", 1899, 12, 29, -1, dFriday},
    {"first day of year 1", 1, 1, 1, kMinDayNumber, dMonday},
    {"last day of 9999", 9999, 12, 31, kMaxDayNumber, dFriday},
    {"far future day", 3999, 12, 31, kFarFutureDay, dFriday},
    {"leap day 2024", 2024, 2, 29, 45351, dThursday},
    {"leap day 2000", 2000, 2, 29, 36585, dTuesday},
    {"new year 2026", 2026, 1, 1, 46023, dThursday},
};

TEST(DateTime, EncodeDecodeAndWeekdayOfKnownDates) {
    for (const auto& c : kDates) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.dayNumber);
        int y, m, d;
        DecodeDate(c.dayNumber, y, m, d);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
        EXPECT_EQ(DayOfWeek(c.dayNumber), c.weekday);
    }
}

TEST(DateTime, EncodeDecodeRoundTripOverEveryDayOfFourCenturies) {
    // These are about 146,500 days. ASSERT stops at the first mismatch, so a broken round trip
    // reports once.
    for (int n = EncodeDate(1800, 1, 1); n <= EncodeDate(2200, 12, 31); ++n) {
        int y, m, d;
        DecodeDate(n, y, m, d);
        ASSERT_EQ(EncodeDate(y, m, d), n);
    }
}

TEST(DateTime, InvalidDatesAreRefused) {
    int n;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, n));
    // 1900 is divisible by 100 but not by 400, so it has no 29 February.
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, n));
    EXPECT_FALSE(TryEncodeDate(2024, 13, 1, n));
    // Year 10000 lies beyond kMaxDayNumber, which is 31 December 9999.
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1, n));
    EXPECT_THROW(EncodeDate(2024, 4, 31), EConvertError);
    int y, m, d;
    // TryDecodeDate returns false for a day out of range, while DecodeDate throws EConvertError.
    EXPECT_FALSE(TryDecodeDate(kMaxDayNumber + 1, y, m, d));
    EXPECT_THROW(DecodeDate(kMinDayNumber - 1, y, m, d), EConvertError);
}

TEST(DateTime, DaysPerMonthFollowTheGregorianRule) {
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
}

TEST(DateTime, WeekdayRuleHoldsForNegativeDays) {
    // Seven consecutive days before the epoch run through every weekday once.
    for (int n = -14; n < 14; ++n)
        EXPECT_EQ(DayOfWeek(n + 7), DayOfWeek(n));
    // Day 1 is 31 December 1899, the day after the Saturday epoch; -6 is seven days before it.
    EXPECT_EQ(DayOfWeek(1), dSunday);
    EXPECT_EQ(DayOfWeek(-6), dSunday);
    // The extremes of the day number range do not overflow.
    EXPECT_EQ(DayOfWeek(INT_MIN + 1), (DayOfWeek(INT_MIN) + 1) % 7);
    EXPECT_EQ(DayOfWeek(INT_MAX), (DayOfWeek(INT_MAX - 7)));
}

TEST(DateTime, TruncToMinuteDropsSecondsAfterRoundingToTheMillisecond) {
    const TDateTime day = EncodeDate(2024, 3, 5);
    // 12:00:59.999 rounds to the same millisecond, which stays below 12:01, so dropping the
    // seconds gives 12:00.
    EXPECT_DOUBLE_EQ(TruncToMinute(day + EncodeTime(12, 0, 59, 999)), day + EncodeTime(12, 0));
    EXPECT_DOUBLE_EQ(TruncToMinute(day + EncodeTime(10, 17, 45)), day + EncodeTime(10, 17));
    // Just below a whole minute by less than half a millisecond: rounds up into that minute.
    TDateTime almost = day + EncodeTime(10, 18) - 0.0004 / kMillisecondsPerDay;
    EXPECT_DOUBLE_EQ(TruncToMinute(almost), day + EncodeTime(10, 18));
    // Just below midnight by less than half a millisecond: carries into the next day.
    EXPECT_DOUBLE_EQ(TruncToMinute(day + 1 - 0.0004 / kMillisecondsPerDay), day + 1);
    EXPECT_DOUBLE_EQ(TruncToMinute(day), day);
}

TEST(DateTime, DateOfAndTimeOfSplitADateTime) {
    const TDateTime t = EncodeDateTime(2024, 3, 5, 18, 30);
    EXPECT_DOUBLE_EQ(DateOf(t), EncodeDate(2024, 3, 5));
    EXPECT_NEAR(TimeOf(t), 18.5 / 24, 1e-9);
    EXPECT_EQ(DayNumber(-0.5), 0);  // truncation toward zero
    // -1.25 is 29 December 06:00. Its day part stays -1, and the fraction counts forward into that
    // day.
    EXPECT_DOUBLE_EQ(DateOf(-1.25), -1.0);
}

}  // namespace
}  // namespace pb

namespace pb {
namespace {

// Every date from year 1 to 9999, at a time of day that varies with the day: encoding,
// decoding and the time line agree, whatever the sign of the day count.
TEST(DateTime, EveryDateAndTimeRoundTripsFromYear1To9999) {
    // Failures are counted rather than asserted, so the millions of days checked here do not
    // produce one message each.
    int failures = 0;
    std::int64_t previous = INT64_MIN;
    for (int dayNumber = kMinDayNumber; dayNumber <= kMaxDayNumber; ++dayNumber) {
        int y, m, d;
        DecodeDate(dayNumber, y, m, d);
        // Multiplying by 7919 moves the minute from day to day. The product is taken in long long,
        // and adding 1440 before the second remainder keeps negative day numbers within 0 to 1439.
        const int minuteOfDay =
            static_cast<int>((static_cast<long long>(dayNumber) * 7919) % 1440 + 1440) % 1440;
        const TDateTime value = EncodeDateTime(y, m, d, minuteOfDay / 60, minuteOfDay % 60);
        int h, n, s, ms, y2, m2, d2;
        DecodeTime(value, h, n, s, ms);
        // Every way back must agree: the same day, the same calendar date, the same minute with
        // zero seconds, and both roundings leaving the value unchanged.
        const bool ok = DayNumber(value) == dayNumber &&
                        TryDecodeDate(DayNumber(value), y2, m2, d2) && y2 == y && m2 == m &&
                        d2 == d && h * 60 + n == minuteOfDay && s == 0 && ms == 0 &&
                        TruncToMinute(value) == value && RoundToMillisecond(value) == value &&
                        IsCalendarDateTime(value);
        const std::int64_t line = DateTimeToMilliseconds(value);
        // The millisecond line must rise strictly, convert back exactly, and equal (day * 1440 +
        // minute) * 60000. For example, day 1 at 00:00 gives 86,400,000.
        if (!ok || line <= previous || MillisecondsToDateTime(line) != value ||
            line != (std::int64_t{dayNumber} * 1440 + minuteOfDay) * 60000)
            ++failures;
        previous = line;
    }
    EXPECT_EQ(failures, 0);
}

TEST(DateTime, TimeLineArithmeticBeforeAndAcrossDayZero) {
    const TDateTime before = EncodeDateTime(1899, 12, 29, 10, 0);
    // Before the epoch the fraction is subtracted: 29 December 1899 at 10:00 is -1 - 10/24, about
    // -1.4167.
    EXPECT_DOUBLE_EQ(before, -1 - 10.0 / 24);
    // IncDateTime steps along the time line, so 30 minutes leads to 10:30. The raw sum, about
    // -1.3958, would read as 09:30.
    EXPECT_EQ(IncDateTime(before, 30 / kMinutesPerDay), EncodeDateTime(1899, 12, 29, 10, 30));
    EXPECT_EQ(IncDateTime(before, 1), EncodeDateTime(1899, 12, 30, 10, 0));
    // 45 minutes after 23:30 on 29 December is 00:15 on the 30th, where the encoding turns from
    // negative to positive.
    EXPECT_EQ(IncDateTime(EncodeDateTime(1899, 12, 29, 23, 30), 45 / kMinutesPerDay),
              EncodeDateTime(1899, 12, 30, 0, 15));
    EXPECT_EQ(IncDateTime(EncodeDateTime(1899, 12, 30, 0, 15), -45 / kMinutesPerDay),
              EncodeDateTime(1899, 12, 29, 23, 30));
    // From 29 December 10:00 to 31 December 09:00 is two days less one hour.
    EXPECT_DOUBLE_EQ(DateTimeSpan(before, EncodeDateTime(1899, 12, 31, 9, 0)), 2 - 1.0 / 24);
    EXPECT_LT(TimeLine(before), TimeLine(EncodeDateTime(1899, 12, 29, 11, 0)));
    EXPECT_NEAR(TimeOf(before), 10.0 / 24, 1e-12);
    // A span between -1 and 0 keeps its sign.
    EXPECT_DOUBLE_EQ(TruncToMinute(-0.25), -0.25);
}

TEST(DateTime, CalendarDateTimesEndAtYears1And9999) {
    EXPECT_TRUE(IsCalendarDateTime(EncodeDateTime(1, 1, 1)));
    EXPECT_TRUE(IsCalendarDateTime(EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)));
    // Five minutes after 23:59 on 31 December 9999 lies outside the calendar, and so do 15 minutes
    // before 00:05 on 1 January of year 1.
    EXPECT_FALSE(
        IsCalendarDateTime(IncDateTime(EncodeDateTime(9999, 12, 31, 23, 59), 5 / kMinutesPerDay)));
    EXPECT_FALSE(
        IsCalendarDateTime(IncDateTime(EncodeDateTime(1, 1, 1, 0, 5), -15 / kMinutesPerDay)));
    EXPECT_FALSE(IsCalendarDateTime(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(IsCalendarDateTime(std::numeric_limits<double>::quiet_NaN()));
}

// A broken file can hold any double: values far beyond the calendar neither wrap around the
// millisecond line (where 1e12 days would round to a day near 1900) nor stop it growing.
TEST(DateTime, ValuesBeyondTheTimeLineKeepTheirOwnArithmetic) {
    // first and last bound the millisecond values of calendar date-times; far values must land
    // outside them.
    const std::int64_t first = DateTimeToMilliseconds(EncodeDateTime(1, 1, 1));
    const std::int64_t last = DateTimeToMilliseconds(EncodeDateTime(9999, 12, 31, 23, 59));
    for (double far : {1e300, -1e300, 1e12, -1e12, 2e8, -2e8}) {
        SCOPED_TRACE(far);
        // Far values pass through rounding and addition unchanged: they neither wrap around nor
        // stop at a limit.
        EXPECT_EQ(RoundToMillisecond(far), far);
        EXPECT_EQ(IncDateTime(far, 1), far + 1);
        EXPECT_EQ(IncDateTime(EncodeDateTime(2026, 12, 13), far),
                  EncodeDateTime(2026, 12, 13) + far);
        EXPECT_EQ(DateTimeSpan(far, 0), -far);
        EXPECT_FALSE(IsCalendarDateTime(far));
        if (far > 0)
            EXPECT_GT(DateTimeToMilliseconds(far), last);
        else
            EXPECT_LT(DateTimeToMilliseconds(far), first);
    }
    EXPECT_TRUE(std::isnan(RoundToMillisecond(std::nan(""))));
    // NaN maps below the first calendar millisecond.
    EXPECT_LT(DateTimeToMilliseconds(std::nan("")), first);
}

}  // namespace
}  // namespace pb
