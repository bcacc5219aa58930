#include "common/DateTime.h"

#include <gtest/gtest.h>

#include <climits>

#include "common/Days.h"
#include "common/Errors.h"

namespace pb {
namespace {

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
    for (int n = EncodeDate(1800, 1, 1); n <= EncodeDate(2200, 12, 31); ++n) {
        int y, m, d;
        DecodeDate(n, y, m, d);
        ASSERT_EQ(EncodeDate(y, m, d), n);
    }
}

TEST(DateTime, InvalidDatesAreRefused) {
    int n;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, n));
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, n));
    EXPECT_FALSE(TryEncodeDate(2024, 13, 1, n));
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1, n));
    EXPECT_THROW(EncodeDate(2024, 4, 31), EConvertError);
    int y, m, d;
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
    EXPECT_EQ(DayOfWeek(1), dSunday);
    EXPECT_EQ(DayOfWeek(-6), dSunday);
    // The extremes of the day number range do not overflow.
    EXPECT_EQ(DayOfWeek(INT_MIN + 1), (DayOfWeek(INT_MIN) + 1) % 7);
    EXPECT_EQ(DayOfWeek(INT_MAX), (DayOfWeek(INT_MAX - 7)));
}

TEST(DateTime, TruncToMinuteDropsSecondsAfterRoundingToTheMillisecond) {
    const TDateTime day = EncodeDate(2024, 3, 5);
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
    EXPECT_DOUBLE_EQ(DateOf(-1.25), -1.0);
}

}  // namespace
}  // namespace pb
