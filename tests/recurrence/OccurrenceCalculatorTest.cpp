// The occurrence walk: the rules' own examples first, then the boundaries, then the patterns
// that cannot advance.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "OccurrenceTestSupport.h"

namespace pb {
namespace {

using test::Series;
using test::Walk;
using test::Ymd;
using Dates = std::vector<std::string>;

// Day-only dates leave hour and minute at their defaults, so they fall at midnight of that day.
TDateTime At(int y, int m, int d, int h = 0, int n = 0) {
    return EncodeDateTime(y, m, d, h, n);
}

// One row for RunCases: the label shown through SCOPED_TRACE, the pattern, how many occurrences to
// ask Walk for, and the dates expected in order.
struct TCase {
    const char* name;
    TOccurrencePattern pattern;
    std::size_t take;  // how many occurrences to look at
    Dates expected;    // fewer than `take` means the series must end there
};

// The default count of -1 gives the series no count end. The tests pass 0 when an EndDate is meant
// to end the series instead.
TOccurrencePattern Daily(TDateTime start, int interval, int count = -1) {
    auto p = Series(rkDaily, start);
    p.DayKind = dkDay;
    p.Interval = interval;
    p.OccurrenceCount = count;
    return p;
}

// Only the day kind is set and Series' defaults are kept. The Saturday example shows the walk
// moving the first date to the following Monday.
TOccurrencePattern EveryWeekday(TDateTime start) {
    auto p = Series(rkDaily, start);
    p.DayKind = dkWeekday;
    return p;
}

// The day set becomes a bit mask. startOfWeek decides which days share a week, and so which weeks
// the interval skips, as the two Sun+Mon cases show.
TOccurrencePattern Weekly(TDateTime start, TDays days, int interval, TDay startOfWeek) {
    auto p = Series(rkWeekly, start);
    p.WeekDays = days.bits;
    p.Interval = interval;
    p.StartOfWeek = startOfWeek;
    return p;
}

// dayKind chooses what dayIndex counts. For dkDayOfMonth it is a day of the month; for the weekday
// kinds it is an ordinal, where 5 acts as "last" in the examples.
TOccurrencePattern Monthly(TDateTime start, std::uint8_t dayKind, int dayIndex, int interval = 1) {
    auto p = Series(rkMonthly, start);
    p.DayKind = dayKind;
    p.DayIndex = dayIndex;
    p.Interval = interval;
    return p;
}

// For yearly patterns Interval holds the month, not a step. The step in years goes into
// YearInterval.
TOccurrencePattern Yearly(TDateTime start, int month, std::uint8_t dayKind, int dayIndex,
                          int yearInterval = 1) {
    auto p = Series(rkYearly, start);
    p.Interval = month;
    p.DayKind = dayKind;
    p.DayIndex = dayIndex;
    p.YearInterval = yearInterval;
    return p;
}

// Each row runs under its own trace label, so a failure names the row. EXPECT_EQ lets the later
// rows run after a mismatch.
void RunCases(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Walk(c.pattern, c.take), c.expected);
    }
}

TEST(OccurrenceCalculator, ExamplesOfTheRules) {
    // Worked cases. Weekly from Wednesday 3 January, with weeks from Monday: Monday 1 has passed,
    // so Friday 5 comes first, the next week is skipped, and then 15 and 19 follow. With weeks
    // from Sunday, Sunday 7 and Monday 8 share a week, so both are taken. Day 31 falls back to a
    // shorter month's last day.
    RunCases({
        {"every 3 days from Monday 1 January, 4 times",
         Daily(At(2024, 1, 1), 3, 4),
         10,
         {"2024-01-01", "2024-01-04", "2024-01-07", "2024-01-10"}},
        {"every weekday from a Saturday",
         EveryWeekday(At(2024, 1, 6)),
         7,
         {"2024-01-08", "2024-01-09", "2024-01-10", "2024-01-11", "2024-01-12", "2024-01-15",
          "2024-01-16"}},
        {"every 2 weeks Mon+Fri from a Wednesday, weeks from Monday",
         Weekly(At(2024, 1, 3), {dMonday, dFriday}, 2, dMonday),
         3,
         {"2024-01-05", "2024-01-15", "2024-01-19"}},
        {"every 2 weeks Sun+Mon from a Sunday, weeks from Monday",
         Weekly(At(2024, 1, 7), {dSunday, dMonday}, 2, dMonday),
         3,
         {"2024-01-07", "2024-01-15", "2024-01-21"}},
        {"every 2 weeks Sun+Mon from a Sunday, weeks from Sunday",
         Weekly(At(2024, 1, 7), {dSunday, dMonday}, 2, dSunday),
         3,
         {"2024-01-07", "2024-01-08", "2024-01-21"}},
        {"monthly day 31 from 31 January 2024",
         Monthly(At(2024, 1, 31), dkDayOfMonth, 31),
         4,
         {"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30"}},
        {"monthly day 15 from 20 March",
         Monthly(At(2024, 3, 20), dkDayOfMonth, 15),
         2,
         {"2024-04-15", "2024-05-15"}},
        {"monthly last Friday: fifth in March 2024, fourth in April",
         Monthly(At(2024, 3, 1), dkFriday, 5),
         2,
         {"2024-03-29", "2024-04-26"}},
        {"monthly last weekday steps back over a month-end weekend",
         Monthly(At(2024, 3, 1), dkWeekday, 5),
         2,
         {"2024-03-29", "2024-04-30"}},
        {"monthly first weekend day of a month starting on Wednesday",
         Monthly(At(2024, 5, 1), dkWeekendDay, 1),
         1,
         {"2024-05-04"}},
        {"yearly 29 February",
         Yearly(At(2024, 2, 29), 2, dkDayOfMonth, 29),
         5,
         {"2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29"}},
        {"yearly 10 March from 20 March, every 2 years",
         Yearly(At(2024, 3, 20), 3, dkDayOfMonth, 10, 2),
         3,
         {"2025-03-10", "2027-03-10", "2029-03-10"}},
    });
}

// Range arguments of 0 do not limit a counted series. Occurrences fall on 1, 4, 7 and 10 January
// at 09:00, with indexes 0 to 3.
TEST(OccurrenceCalculator, IndexesCountFromTheFirstOccurrenceAndAFifthStepOfFourFails) {
    TSchedulerOccurrenceCalculator c(Daily(At(2024, 1, 1, 9), 3, 4), 0, 0);
    EXPECT_EQ(c.OccurrenceIndex(), -1);
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(c.GetNextOccurrence());
        EXPECT_EQ(c.OccurrenceIndex(), k);
    }
    EXPECT_FALSE(c.GetNextOccurrence());
    // The repeated false shows that an ended series stays ended.
    EXPECT_FALSE(c.GetNextOccurrence());
}

TEST(OccurrenceCalculator, EndDateAdmitsEveryTimeOfItsOwnDay) {
    auto p = Daily(At(2024, 3, 1, 14), 1, 0);
    // The 14:00 occurrence on 5 March is still yielded, so the end date limits by day, not by
    // time.
    p.EndDate = At(2024, 3, 5);  // midnight
    EXPECT_EQ(Walk(p),
              (Dates{"2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04", "2024-03-05"}));
}

TEST(OccurrenceCalculator, NoEndStopsAfterTheRangeFinishAndYieldsNothingBeforeTheStart) {
    // The range finish is 5 March at 08:00, yet the 5 March occurrence at 14:00 is still yielded.
    // The next one, 7 March, is not.
    EXPECT_EQ(Walk(Daily(At(2024, 3, 1, 14), 2), 50, At(2024, 3, 5, 8)),
              (Dates{"2024-03-01", "2024-03-03", "2024-03-05"}));
    // A range finish before the start yields nothing.
    EXPECT_TRUE(Walk(Daily(At(2024, 3, 1, 14), 1), 50, At(2024, 2, 28)).empty());
}

TEST(OccurrenceCalculator, CountIgnoresTheRange) {
    // Three dates are yielded even though the range finish in 2000 lies before the start.
    EXPECT_EQ(Walk(Daily(At(2024, 3, 1), 1, 3), 50, At(2000, 1, 1)).size(), 3u);
}

TEST(OccurrenceCalculator, EveryOccurrenceKeepsTimeOfDayAndDurationAcrossMidnight) {
    auto p = Weekly(At(2024, 1, 1, 23), {dMonday, dThursday}, 1, dMonday);
    p.Duration = 2.0 / 24;
    TSchedulerOccurrenceCalculator c(p, 0, At(2024, 12, 31));
    int seen = 0;
    while (c.GetNextOccurrence()) {
        ++seen;
        EXPECT_NEAR(TimeOf(c.OccurrenceStart()), 23.0 / 24, 1e-9);
        EXPECT_NEAR(c.OccurrenceFinish() - c.OccurrenceStart(), 2.0 / 24, 1e-9);
        EXPECT_EQ(DayNumber(c.OccurrenceFinish()), DayNumber(c.OccurrenceStart()) + 1);
    }
    // 2024 begins on a Monday and has 366 days, so it has 53 Mondays and 52 Thursdays: 105
    // occurrences.
    EXPECT_EQ(seen, 105);
}

TEST(OccurrenceCalculator, DailyWithAnotherDayKindStartsOnTheStartThenTakesWorkDays) {
    // Only "day" steps by the interval; any other day kind steps over work days, and only the
    // two day classes move the first date.
    RunCases({
        {"day of month kind from a Saturday",
         [] {
             // The first date stays Saturday 6, because this kind does not move it. After that
             // come work days 8 and 9, and the interval of 5 is ignored.
             auto p = Daily(At(2024, 1, 6), 5);
             p.DayKind = dkDayOfMonth;
             return p;
         }(),
         3,
         {"2024-01-06", "2024-01-08", "2024-01-09"}},
        {"weekend days from a Wednesday",
         [] {
             // Weekend days move the first date from Wednesday 3 to Saturday 6, then Sunday 7,
             // then Saturday 13.
             auto p = Daily(At(2024, 1, 3), 1);
             p.DayKind = dkWeekendDay;
             return p;
         }(),
         3,
         {"2024-01-06", "2024-01-07", "2024-01-13"}},
    });
}

TEST(OccurrenceCalculator, GoToOccurrenceTakesTheNthAndIgnoresTheCount) {
    TSchedulerOccurrenceCalculator c(Monthly(At(2024, 1, 31, 10), dkDayOfMonth, 31, 1), 0, 0);
    // The third occurrence is 31 March, after 31 January and 29 February, and its index is 2.
    c.GoToOccurrence(3);
    EXPECT_EQ(Ymd(DayNumber(c.OccurrenceStart())), "2024-03-31");
    EXPECT_EQ(c.OccurrenceIndex(), 2);

    auto counted = Daily(At(2024, 1, 1), 1, 2);
    TSchedulerOccurrenceCalculator d(counted, 0, 0);
    // The count of 2 is ignored, so the tenth daily date, 10 January, is reached with index 9.
    d.GoToOccurrence(10);
    EXPECT_EQ(Ymd(DayNumber(d.OccurrenceStart())), "2024-01-10");
    EXPECT_EQ(d.OccurrenceIndex(), 9);
}

TEST(OccurrenceCalculator, GoToOccurrencePastTheFarFutureStopsOnTheFirstOccurrenceBeyondIt) {
    TSchedulerOccurrenceCalculator c(Yearly(At(3998, 6, 1), 6, dkDayOfMonth, 1), 0, 0);
    // The years 3998, 3999 and 4000 give indexes 0 to 2. The move stops on the 4000 occurrence,
    // the first past the far-future day, instead of reaching the fifth.
    c.GoToOccurrence(5);
    EXPECT_EQ(Ymd(DayNumber(c.OccurrenceStart())), "4000-06-01");
    EXPECT_EQ(c.OccurrenceIndex(), 2);
    EXPECT_FALSE(c.GetNextOccurrence());
}

TEST(OccurrenceCalculator, GoToOccurrenceContinuesFromTheCurrentOccurrence) {
    TSchedulerOccurrenceCalculator c(Daily(At(2024, 1, 1), 2), 0, At(2030, 1, 1));
    ASSERT_TRUE(c.GetNextOccurrence());
    ASSERT_TRUE(c.GetNextOccurrence());  // 3 January
    c.GoToOccurrence(2);                 // the first step starts a new first date: 3 January again
    EXPECT_EQ(Ymd(DayNumber(c.OccurrenceStart())), "2024-01-05");
    // The index is counted from the current occurrence, so it is 1 here rather than the series' 2.
    EXPECT_EQ(c.OccurrenceIndex(), 1);
}

TEST(OccurrenceCalculator, CountOccurrencesUntilCountsTheLimitsDay) {
    TSchedulerOccurrenceCalculator c(Daily(At(2024, 1, 1, 15), 3, 2), 0, 0);
    // The limit is midnight on 10 January, yet the 15:00 occurrence on 10 January counts. That
    // gives 1, 4, 7 and 10 January, and the count of 2 is ignored.
    EXPECT_EQ(c.CountOccurrencesUntil(At(2024, 1, 10)), 4);
    // A fresh calculator is used because counting moves the state of the first one.
    TSchedulerOccurrenceCalculator d(Daily(At(2024, 1, 1, 15), 3, 2), 0, 0);
    EXPECT_EQ(d.CountOccurrencesUntil(At(2023, 12, 31)), 0);
}

// Patterns that as stored would repeat one date or search forever: each ends, yielding what
// it yields up to the point where it cannot advance.
TEST(OccurrenceCalculator, PatternsThatCannotAdvanceEnd) {
    const TDateTime monday = At(2024, 1, 1, 9);
    // Monday 1 January 09:00 starts every row. Bit 7 alone counts as no weekday. A monthly day
    // already passed in a month that cannot advance yields nothing. Unknown recurrence kinds yield
    // only their start.
    RunCases({
        {"daily interval 0", Daily(monday, 0), 5, {"2024-01-01"}},
        {"daily interval -3", Daily(monday, -3), 5, {"2024-01-01"}},
        {"weekly without days", Weekly(monday, TDays{}, 1, dMonday), 5, {}},
        {"weekly without days (bit 7 only)", Weekly(monday, TDays{0x80}, 1, dMonday), 5, {}},
        {"weekly interval 0 finishes its first week",
         Weekly(monday, {dMonday, dWednesday, dFriday}, 0, dMonday),
         5,
         {"2024-01-01", "2024-01-03", "2024-01-05"}},
        {"weekly interval -1", Weekly(monday, {dTuesday}, -1, dMonday), 5, {"2024-01-02"}},
        {"monthly interval 0, day ahead", Monthly(monday, dkDayOfMonth, 15, 0), 5, {"2024-01-15"}},
        {"monthly interval 0, day behind", Monthly(At(2024, 1, 20), dkDayOfMonth, 15, 0), 5, {}},
        {"monthly interval -2", Monthly(monday, dkDayOfMonth, 15, -2), 5, {"2024-01-15"}},
        {"yearly every 0 years", Yearly(monday, 3, dkDayOfMonth, 10, 0), 5, {"2024-03-10"}},
        {"yearly every -1 years", Yearly(monday, 3, dkDayOfMonth, 10, -1), 5, {"2024-03-10"}},
        {"yearly month 0", Yearly(monday, 0, dkDayOfMonth, 10), 5, {}},
        {"yearly month 13", Yearly(monday, 13, dkDayOfMonth, 10), 5, {}},
        {"kind 4 keeps its start date", Series(4, monday), 5, {"2024-01-01"}},
        {"kind 255 keeps its start date", Series(255, monday), 5, {"2024-01-01"}},
        {"monthly weekday ordinal 0", Monthly(monday, dkWeekday, 0), 5, {}},
        {"monthly weekend day ordinal -1", Monthly(monday, dkWeekendDay, -1), 5, {}},
        {"monthly Friday ordinal -7", Monthly(monday, dkFriday, -7), 5, {}},
        {"monthly day of month 0", Monthly(monday, dkDayOfMonth, 0), 5, {}},
        {"monthly day 0", Monthly(monday, dkDay, 0), 5, {}},
        {"monthly unknown day kind 11", Monthly(monday, 11, 1), 5, {}},
        {"yearly unknown day kind 200", Yearly(monday, 3, 200, 1), 5, {}},
    });
}

// An ordinal above "last" names no day of a month: such a series has no occurrence, rather
// than days that spill into the next month.
TEST(OccurrenceCalculator, OrdinalAboveFiveSelectsNoDay) {
    const TDateTime start = At(2024, 1, 1);
    for (std::uint8_t kind : {dkWeekday, dkWeekendDay, dkSunday, dkFriday, dkSaturday})
        for (int n : {6, 7, 100, INT_MAX}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " ordinal " << n);
            // Both monthly and yearly (May) forms are checked. The ordinals run from just above
            // five up to INT_MAX.
            EXPECT_TRUE(Walk(Monthly(start, kind, n), 3).empty());
            EXPECT_TRUE(Walk(Yearly(start, 5, kind, n), 3).empty());
        }
}

// "The n-th day" beyond the fifth reads as that day of the month and, like a day of the
// month, falls on the last day of a shorter month instead of spilling into the next.
TEST(OccurrenceCalculator, NthDayAboveFiveStaysInItsMonth) {
    // Day 30 falls back to 29 February in 2024 and returns to the 30th in March.
    EXPECT_EQ(Walk(Monthly(At(2024, 1, 1), dkDay, 30), 3),
              (Dates{"2024-01-30", "2024-02-29", "2024-03-30"}));
    EXPECT_EQ(Walk(Monthly(At(2024, 1, 1), dkDay, 12), 2), (Dates{"2024-01-12", "2024-02-12"}));
}

TEST(OccurrenceCalculator, SeriesStopBeforeTheYear10000) {
    // Even with a count of INT_MAX, the daily series ends after 31 December 9999.
    EXPECT_EQ(Walk(Daily(At(9999, 12, 30, 8), 1, INT_MAX)), (Dates{"9999-12-30", "9999-12-31"}));
    EXPECT_EQ(Walk(Yearly(At(9998, 1, 1), 1, dkDayOfMonth, 1), 10, 1e9),
              (Dates{"9998-01-01", "9999-01-01"}));
    EXPECT_EQ(Walk(Monthly(At(9999, 11, 5), dkDayOfMonth, 1, 1), 10, 1e9), (Dates{"9999-12-01"}));
    // An interval of INT_MAX gives only the starting month.
    EXPECT_EQ(Walk(Monthly(At(9999, 1, 1), dkDayOfMonth, 1, INT_MAX), 10, 1e9),
              (Dates{"9999-01-01"}));
    auto weekly = Weekly(At(9999, 12, 31), {dMonday}, INT_MAX, dSunday);
    EXPECT_TRUE(Walk(weekly, 10, 1e9).empty());

    TSchedulerOccurrenceCalculator c(Daily(At(9999, 12, 1), 1), 0, 0);
    // Counting with no finite limit gives the 31 December days of 9999.
    EXPECT_EQ(c.CountOccurrencesUntil(std::numeric_limits<double>::infinity()), 31);
}

TEST(OccurrenceCalculator, StartsThatAreNoDateYieldNothing) {
    for (double start :
         {std::nan(""), 1e300, -1e300, double(kMaxDayNumber) + 1, double(kMinDayNumber) - 1})
        for (std::uint8_t kind : {rkDaily, rkWeekly, rkMonthly, rkYearly}) {
            auto p = Series(kind, start);
            // All seven low day bits are set, so the weekly kind has days to choose from.
            p.WeekDays = 0x7F;
            p.Interval = 1;
            EXPECT_TRUE(Walk(p, 3, 1e12).empty());
        }
}

TEST(OccurrenceCalculator, AnyNegativeCountMeansNoEnd) {
    // INT_MIN acts as no count, so the range finish of 3 January alone gives 1, 2 and 3 January.
    EXPECT_EQ(Walk(Daily(At(2024, 1, 1), 1, INT_MIN), 50, At(2024, 1, 3)).size(), 3u);
}

}  // namespace
}  // namespace pb
