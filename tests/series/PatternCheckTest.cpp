// The pattern operations on stored events: the check, the move to the first occurrence, the
// displayed last date, and the actual date range written on posting.
#include <gtest/gtest.h>

#include <climits>

#include "common/Errors.h"
#include "recurrence/SchedulerOccurrenceCalculator.h"
#include "tests/series/PatternFixture.h"

namespace pb {
namespace {

class PatternCheckTest : public test::PatternFixture, public testing::Test {};

using TSetup = std::function<void(TRecurrenceData&)>;

// Returns a setup that makes the pattern daily. The default count of -1 leaves the series without
// an end, which DisplayFinish reports as kFarPast. The tests pair a count of 0 with an EndDate
// when the series should end by date.
TSetup Daily(std::uint8_t dayKind, int interval, int count = -1) {
    return [=](TRecurrenceData& d) {
        d.RecurrenceKind = rkDaily;
        d.DayKind = dayKind;
        d.Interval = interval;
        d.OccurrenceCount = count;
    };
}

// Sets only the weekday bits and the interval, so DayKind and DayIndex keep the values the stored
// pattern already had.
TSetup Weekly(TDays days, int interval = 1) {
    return [=](TRecurrenceData& d) {
        d.RecurrenceKind = rkWeekly;
        d.WeekDays = days.bits;
        d.Interval = interval;
    };
}

// With dkDayOfMonth, dayIndex is a day number. With a weekday kind it is an ordinal, and the cases
// use 5 for "last".
TSetup Monthly(std::uint8_t dayKind, int dayIndex, int interval = 1) {
    return [=](TRecurrenceData& d) {
        d.RecurrenceKind = rkMonthly;
        d.DayKind = dayKind;
        d.DayIndex = dayIndex;
        d.Interval = interval;
    };
}

// A yearly pattern keeps its month in Interval. The kind parameter lets a case store an unknown
// kind such as 7 and have it checked like a yearly one.
TSetup Yearly(int month, std::uint8_t dayKind, int dayIndex, std::uint8_t kind = rkYearly) {
    return [=](TRecurrenceData& d) {
        d.RecurrenceKind = kind;
        d.Interval = month;
        d.DayKind = dayKind;
        d.DayIndex = dayIndex;
    };
}

// Runs a first and then b, so b can override fields a set or add ones a leaves alone, such as
// EndDate.
TSetup Then(TSetup a, std::function<void(TRecurrenceData&)> b) {
    return [=](TRecurrenceData& d) {
        a(d);
        b(d);
    };
}

const TDateTime kMonday10 = EncodeDateTime(2024, 1, 1, 10);
// TDateTime counts in days, so an hour is 1/24 and 13 * kHour is 13/24 of a day.
constexpr TDateTime kHour = 1.0 / 24;

TEST_F(PatternCheckTest, StatusesByFields) {
    struct Case {
        const char* name;
        TSetup setup;
        TRecurrencePatternStatus expected;
    };
    // Day-of-month patterns from 29 to 31 get psShortMonths rather than psInvalid, because only
    // some months lack those days. Yearly patterns check the day against their own month, so 29
    // February is valid while 30 February and 31 April are invalid.
    const Case cases[] = {
        {"every day", Daily(dkDay, 1), psValid},
        {"every 0 days", Daily(dkDay, 0), psInvalid},
        {"every weekday", Daily(dkWeekday, 1), psValid},
        {"every weekday, interval 2", Daily(dkWeekday, 2), psInvalid},
        {"daily by weekend day", Daily(dkWeekendDay, 1), psInvalid},
        {"daily by day of month", Daily(dkDayOfMonth, 1), psInvalid},
        {"weekly Mon+Fri", Weekly({dMonday, dFriday}, 2), psValid},
        {"weekly without days", Weekly(TDays{}), psInvalid},
        {"weekly only bit 7", Weekly(TDays{0x80}), psInvalid},
        {"weekly every 0 weeks", Weekly({dMonday}, 0), psInvalid},
        {"monthly day 28", Monthly(dkDayOfMonth, 28), psValid},
        {"monthly day 29", Monthly(dkDayOfMonth, 29), psShortMonths},
        {"monthly day 31", Monthly(dkDayOfMonth, 31), psShortMonths},
        {"monthly day 32", Monthly(dkDayOfMonth, 32), psInvalid},
        {"monthly day 0", Monthly(dkDayOfMonth, 0), psInvalid},
        {"monthly day 15 every 0 months", Monthly(dkDayOfMonth, 15, 0), psInvalid},
        {"monthly last Friday", Monthly(dkFriday, 5), psValid},
        {"monthly first weekday every 0 months", Monthly(dkWeekday, 1, 0), psInvalid},
        // The ordinal is not checked, but such a series has no occurrence.
        {"monthly sixth Friday", Monthly(dkFriday, 6), psDurationTooLong},
        {"yearly 29 February", Yearly(2, dkDayOfMonth, 29), psValid},
        {"yearly 30 February", Yearly(2, dkDayOfMonth, 30), psInvalid},
        {"yearly 31 April", Yearly(4, dkDayOfMonth, 31), psInvalid},
        {"yearly month 13", Yearly(13, dkDay, 1), psInvalid},
        {"yearly month 0", Yearly(0, dkDayOfMonth, 1), psInvalid},
        {"yearly last weekend day of June", Yearly(6, dkWeekendDay, 5), psValid},
        // An unknown kind is checked like a yearly one; it yields only its start date.
        {"kind 7 as yearly", Yearly(6, dkDayOfMonth, 1, 7), psDurationTooLong},
        {"kind 7 with a bad month", Yearly(13, dkDayOfMonth, 1, 7), psInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case stores a fresh pattern from Monday 10:00 lasting one hour, so no case here
        // fails on overlap.
        TSchedulerEvent* e = Store(kMonday10, kHour, c.setup);
        EXPECT_EQ(e->RecurrenceInfo().CheckPattern(), c.expected);
    }
}

TEST_F(PatternCheckTest, OverlapComparesDaysAndLetsAnAllDayEventEndAtTheNextStart) {
    struct Case {
        const char* name;
        TDateTime duration;
        TSetup setup;
        bool allDay;
        TRecurrencePatternStatus expected;
    };
    // Overlap is judged by day. 13 hours from 10:00 ends at 23:00 the same day, but 15 hours ends
    // at 01:00 on the next occurrence's day. 25 hours every 2 days ends on day 2, before day 3's
    // start. A one-day Mon+Tue event ends at Tuesday 10:00, Tuesday's own day, and is too long. An
    // all-day one may end exactly at Tuesday's start, but two all-day days run into Tuesday.
    const Case cases[] = {
        {"daily, 13 hours", 13 * kHour, Daily(dkDay, 1), false, psValid},
        {"daily, ends on the next occurrence's day", 15 * kHour, Daily(dkDay, 1), false,
         psDurationTooLong},
        {"every 2 days, 25 hours", 25 * kHour, Daily(dkDay, 2), false, psValid},
        {"Mon+Tue, a whole day", 1.0, Weekly({dMonday, dTuesday}), false, psDurationTooLong},
        {"Mon+Tue, all day", 1.0, Weekly({dMonday, dTuesday}), true, psValid},
        {"Mon+Tue, all day for two days", 2.0, Weekly({dMonday, dTuesday}), true,
         psDurationTooLong},
        {"one occurrence only: no overlap possible", 3.0, Daily(dkDay, 1, 1), false, psValid},
        {"ends by date: the second is not asked for", 3.0,
         Then(Daily(dkDay, 1, 0), [](TRecurrenceData& d) { d.EndDate = kMonday10 + 30; }), false,
         psValid},
        {"monthly day 31, 40 days", 40.0, Monthly(dkDayOfMonth, 31), false, psDurationTooLong},
        {"two occurrences, the second overlapping", 1.0, Daily(dkDay, 1, 2), false,
         psDurationTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSchedulerEvent* e = Store(kMonday10, c.duration, c.setup);
        // The all-day flag is set after Store has applied the pattern, just before the check.
        if (c.allDay)
            e->SetAllDayEvent(true);
        EXPECT_EQ(e->RecurrenceInfo().CheckPattern(), c.expected);
    }
}

TEST_F(PatternCheckTest, SeriesWithoutOccurrenceIsTooLongAndASingleEventIsValid) {
    // The end date lies three days before the start, so this series yields no occurrence at all.
    auto ended = Then(Daily(dkDay, 1, 0), [](TRecurrenceData& d) { d.EndDate = kMonday10 - 3; });
    EXPECT_EQ(Store(kMonday10, kHour, ended)->RecurrenceInfo().CheckPattern(), psDurationTooLong);
    // The last argument stores a single event rather than a pattern, so its empty weekday set and
    // five-day length are never checked.
    EXPECT_EQ(Store(kMonday10, 5.0, Weekly(TDays{}), true)->RecurrenceInfo().CheckPattern(),
              psValid);
}

TEST_F(PatternCheckTest, MoveToFirstOccurrenceKeepsTheDuration) {
    // 3 January 2024 is a Wednesday, so the first Friday occurrence is 5 January. The 1.5-hour
    // length moves with it, giving a finish of 11:30.
    TSchedulerEvent* e = Store(EncodeDateTime(2024, 1, 3, 10), 1.5 * kHour, Weekly({dFriday}));
    e->RecurrenceInfo().MoveToFirstOccurrence();
    EXPECT_EQ(e->Start(), EncodeDateTime(2024, 1, 5, 10));
    EXPECT_EQ(e->Finish(), EncodeDateTime(2024, 1, 5, 11, 30));

    // A ninth Friday never exists. The move throws EScheduler and leaves the event's start where
    // it was.
    TSchedulerEvent* none = Store(EncodeDateTime(2024, 1, 3, 10), kHour, Monthly(dkFriday, 9));
    try {
        none->RecurrenceInfo().MoveToFirstOccurrence();
        FAIL() << "expected EScheduler";
    } catch (const EScheduler& error) {
        EXPECT_STREQ(error.what(), "The recurrence pattern is not valid.");
    }
    EXPECT_EQ(none->Start(), EncodeDateTime(2024, 1, 3, 10));
}

TEST_F(PatternCheckTest, DisplayFinishByHowTheSeriesEnds) {
    // Four occurrences every 3 days at 23:00 for two hours: the last ends on 11 January.
    TSchedulerEvent* counted = Store(EncodeDateTime(2024, 1, 1, 23), 2 * kHour, Daily(dkDay, 3, 4));
    // Occurrences fall on 1, 4, 7 and 10 January. DisplayFinish returns only the date of the last
    // finish, dropping its 01:00 time.
    EXPECT_EQ(counted->RecurrenceInfo().DisplayFinish(), EncodeDate(2024, 1, 11));

    TSchedulerEvent* byDate = Store(kMonday10, kHour, Then(Daily(dkDay, 1, 0), [](auto& d) {
                                        d.EndDate = EncodeDateTime(2024, 2, 1, 12);
                                    }));
    // A series ending by date shows its EndDate exactly, keeping the 12:00 time.
    EXPECT_EQ(byDate->RecurrenceInfo().DisplayFinish(), EncodeDateTime(2024, 2, 1, 12));

    EXPECT_EQ(Store(kMonday10, kHour, Daily(dkDay, 1, -1))->RecurrenceInfo().DisplayFinish(),
              kFarPast);

    // A count beyond 31 December 3999 stops on the first occurrence past it.
    TSchedulerEvent* huge = Store(EncodeDateTime(3999, 12, 30, 8), kHour, Daily(dkDay, 1, INT_MAX));
    // Occurrences on 30 and 31 December stay within the limit. The one on 1 January 4000 is the
    // first past it, so its date is returned instead of the count running toward INT_MAX.
    EXPECT_EQ(huge->RecurrenceInfo().DisplayFinish(), EncodeDate(4000, 1, 1));
}

TEST_F(PatternCheckTest, CalculatorOfAnExceptionUsesItsPatternsStartAndDuration) {
    // The occurrences are every 2 days from 1 January at 09:00, each lasting one hour.
    TSchedulerEvent* pattern = Store(EncodeDateTime(2024, 1, 1, 9), kHour, Daily(dkDay, 2));
    TSchedulerEvent* exception = storage.CreateEvent();
    exception->SetStart(EncodeDateTime(2024, 1, 3, 15));
    exception->SetDuration(3 * kHour);
    exception->SetEventType(etChangedOccurrence);
    exception->SetParentID(pattern->ID());
    exception->SetRecurrenceInfoBytes(pattern->RecurrenceInfoBytes());
    exception->SetRecurrenceIndex(1);
    exception->Post();
    // The posted exception is read back by ID before its link to the pattern is checked.
    exception = storage.GetEventByID(exception->ID());
    ASSERT_EQ(exception->Pattern(), pattern);

    // The exception's own 15:00 start and 3-hour length are ignored. SeriesPattern hands over the
    // pattern, so index 1 falls two days after 1 January, at 09:00, and ends at 10:00.
    TSchedulerOccurrenceCalculator c(exception->SeriesPattern(), 0, EncodeDate(2024, 1, 10));
    ASSERT_TRUE(c.GetNextOccurrence());
    ASSERT_TRUE(c.GetNextOccurrence());
    EXPECT_EQ(c.OccurrenceIndex(), 1);
    EXPECT_EQ(c.OccurrenceStart(), EncodeDateTime(2024, 1, 3, 9));
    EXPECT_EQ(c.OccurrenceFinish(), EncodeDateTime(2024, 1, 3, 10));
}

TEST_F(PatternCheckTest, CalculatorTakesTheWeekStartFromTheFormatSettings) {
    auto sundayMonday = Weekly({dSunday, dMonday}, 2);
    // 7 January 2024 is a Sunday. The pattern is every second week on Sunday and Monday.
    TSchedulerEvent* e = Store(EncodeDateTime(2024, 1, 7, 9), kHour, sundayMonday);
    for (TDay start : {dMonday, dSunday}) {
        // The format settings are shared through the storage's context, so changing them before
        // the calculator is built changes how weeks are split.
        format.StartOfWeek = start;
        TSchedulerOccurrenceCalculator c(e->SeriesPattern(), 0, kFarFutureDay);
        ASSERT_TRUE(c.GetNextOccurrence());
        ASSERT_TRUE(c.GetNextOccurrence());
        // With Monday as the week start, Sunday 7 January ends the first week, so Monday 8 January
        // falls in the skipped week and the second occurrence is the 15th. With Sunday as the week
        // start, the 7th and 8th share a week.
        EXPECT_EQ(DayNumber(c.OccurrenceStart()),
                  start == dMonday ? EncodeDate(2024, 1, 15) : EncodeDate(2024, 1, 8));
    }
}

class ActualRangeTest : public PatternCheckTest {
protected:
    // The flag is set before any event is stored, so every post in these tests writes ActualStart
    // and ActualFinish.
    void SetUp() override { storage.UseActualTimeRange = true; }
};

TEST_F(ActualRangeTest, PatternsSpanTheirSeries) {
    struct Case {
        const char* name;
        TDateTime start, duration;
        TSetup setup;
        int actualStart, actualFinish;
    };
    // With no end, the finish is kFarFutureDay from the first Friday. With an EndDate, the finish
    // is its day. A 23:00 two-hour third occurrence on 3 January ends on 4 January. A count that
    // runs past the calendar stops at kMaxDayNumber. When nothing falls within reach, both ends
    // are kFarFutureDay.
    const Case cases[] = {
        {"no end: first occurrence to the far future", EncodeDateTime(2024, 1, 3, 10), kHour,
         Weekly({dFriday}), EncodeDate(2024, 1, 5), kFarFutureDay},
        {"ends by date", kMonday10, kHour,
         Then(Daily(dkDay, 1, 0),
              [](TRecurrenceData& d) { d.EndDate = EncodeDateTime(2024, 3, 5, 18); }),
         EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 5)},
        {"three occurrences, the last crossing midnight", EncodeDateTime(2024, 1, 1, 23), 2 * kHour,
         Daily(dkDay, 1, 3), EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 4)},
        {"a count beyond the year 9999 ends with the last day there is",
         EncodeDateTime(2024, 1, 1, 8), kHour, Daily(dkDay, 1, INT_MAX), EncodeDate(2024, 1, 1),
         kMaxDayNumber},
        {"no end, starting after the far future day: nothing within reach",
         EncodeDateTime(5000, 6, 1, 8), kHour, Yearly(6, dkDayOfMonth, 1, rkYearly), kFarFutureDay,
         kFarFutureDay},
        {"no occurrence at all", kMonday10, kHour, Weekly(TDays{}), kFarFutureDay, kFarFutureDay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSchedulerEvent* e = Store(c.start, c.duration, c.setup);
        // Store posted before setup changed the pattern. This further change writes the range
        // again with the pattern fields in place.
        e->SetCaption("posted again with the pattern in place");
        EXPECT_EQ(e->ActualStart(), c.actualStart);
        EXPECT_EQ(e->ActualFinish(), c.actualFinish);
    }
}

TEST_F(ActualRangeTest, CountedSeriesEndsAtItsLastOccurrenceWithoutWalking) {
    // 2,000,000 daily occurrences would take that many steps; the last one is found directly.
    TSchedulerEvent* e = Store(EncodeDateTime(2024, 1, 1, 8), kHour, Daily(dkDay, 1, 2000000));
    e->SetCaption("again");
    // The first occurrence is index 0 on 1 January, so the 2,000,000th is 1,999,999 days later.
    EXPECT_EQ(e->ActualFinish(), EncodeDate(2024, 1, 1) + 1999999);
}

// With a time bias the stored dates are shifted; the series itself is reckoned in local time
// and its range is stored shifted like every other date.
TEST_F(ActualRangeTest, TimeBiasShiftsTheStoredRangeNotTheSeries) {
    // Dates are stored shifted by half a day. The 20:00 start on 1 January is stored as 08:00 on 2
    // January. The 18:00 end date on 5 March becomes 06:00 on 6 March, which gives the expected
    // range.
    storage.SetStoreUsingGlobalTime(true, 0.5);
    TSchedulerEvent* e = Store(EncodeDateTime(2024, 1, 1, 20), kHour, Daily(dkDay, 1, 0));
    e->RecurrenceInfo().SetEndDate(EncodeDateTime(2024, 3, 5, 18));
    EXPECT_EQ(e->ActualStart(), EncodeDate(2024, 1, 2));
    EXPECT_EQ(e->ActualFinish(), EncodeDate(2024, 3, 6));

    TSchedulerOccurrenceCalculator c(e->SeriesPattern(), 0, 0);
    // The count works in local days: 31 in January, 29 in February and 5 in March make 65.
    EXPECT_EQ(c.CountOccurrencesUntil(EncodeDate(2024, 3, 5)), 65);
    TSchedulerOccurrenceCalculator walk(e->SeriesPattern(), 0, 0);
    int days = 0;
    // Once GetNextOccurrence returns false, the calculator still holds the first occurrence it
    // rejected: index 65 on 6 March.
    while (walk.GetNextOccurrence())
        ++days;
    EXPECT_EQ(days, 65);  // 1 January to 5 March 2024
    EXPECT_EQ(walk.OccurrenceIndex(), 65);
    EXPECT_EQ(DayNumber(walk.OccurrenceStart()), EncodeDate(2024, 3, 6));
}

TEST_F(ActualRangeTest, SingleEventsKeepTheirOwnDays) {
    // The last argument makes this a single event, so the weekday set is not used. 22:00 plus 4
    // hours ends at 02:00 on 2 January, and the range spans both days.
    TSchedulerEvent* e = Store(EncodeDateTime(2024, 1, 1, 22), 4 * kHour, Weekly(TDays{}), true);
    e->SetCaption("again");
    EXPECT_EQ(e->ActualStart(), EncodeDate(2024, 1, 1));
    EXPECT_EQ(e->ActualFinish(), EncodeDate(2024, 1, 2));
}

}  // namespace
}  // namespace pb
