// The description text the event editor shows under "Recurrence:".
#include "series/RecurrenceDescription.h"

#include <gtest/gtest.h>

#include "tests/series/PatternFixture.h"

namespace pb {
namespace {

class RecurrenceDescriptionTest : public test::PatternFixture, public testing::Test {
protected:
    // The text starts as "stale" to show that the description always overwrites it, even with an
    // empty result. The call goes through the replaceable GetRecurrenceDescriptionProc pointer, so
    // a test that swaps it sees its own function used.
    std::string Describe(TSchedulerEvent* e, bool full) {
        std::string text = "stale";
        TSchedulerEventRecurrenceInfo info = e->RecurrenceInfo();
        GetRecurrenceDescriptionProc(&info, full, text);
        return text;
    }
};

using TSetup = std::function<void(TRecurrenceData&)>;

// Sets all five pattern fields at once. For a yearly kind, Interval carries the month.
TSetup Fields(std::uint8_t kind, int interval, std::uint8_t dayKind = dkDay, int dayIndex = 1,
              TDays days = {}) {
    return [=](TRecurrenceData& d) {
        d.RecurrenceKind = kind;
        d.Interval = interval;
        d.DayKind = dayKind;
        d.DayIndex = dayIndex;
        d.WeekDays = days.bits;
    };
}

// Wednesday 3 January 2024, 10:00 to 11:00.
const TDateTime kStart = EncodeDateTime(2024, 1, 3, 10);
constexpr TDateTime kHour = 1.0 / 24;

TEST_F(RecurrenceDescriptionTest, PatternTextsByKind) {
    struct Case {
        const char* name;
        TSetup setup;
        const char* expected;
    };
    // Weekdays are listed Sunday to Saturday whatever order they were given in. Two are joined by
    // "and"; more get commas and a final "and". An ordinal of 5 reads "last". An unknown ordinal,
    // day kind or month leaves an empty word, which produces the double spaces. An unknown kind
    // gives an empty pattern text, but the time part is still added.
    const Case cases[] = {
        {"every weekday", Fields(rkDaily, 1, dkWeekday), "every weekday"},
        {"every day", Fields(rkDaily, 1), "every day"},
        {"every 3 days", Fields(rkDaily, 3), "every 3 days"},
        {"weekly one day", Fields(rkWeekly, 1, dkDay, 1, {dMonday}), "every Monday"},
        {"weekly two days", Fields(rkWeekly, 1, dkDay, 1, {dFriday, dMonday}),
         "every Monday and Friday"},
        {"weekly three days", Fields(rkWeekly, 1, dkDay, 1, {dMonday, dWednesday, dFriday}),
         "every Monday, Wednesday and Friday"},
        {"weekly four days, Sunday first",
         Fields(rkWeekly, 1, dkDay, 1, {dSaturday, dMonday, dWednesday, dSunday}),
         "every Sunday, Monday, Wednesday and Saturday"},
        {"every 2 weeks", Fields(rkWeekly, 2, dkDay, 1, {dMonday, dFriday}),
         "every 2 weeks on Monday and Friday"},
        {"monthly day", Fields(rkMonthly, 1, dkDayOfMonth, 15), "day 15 of every month"},
        {"every 2 months day", Fields(rkMonthly, 2, dkDayOfMonth, 31), "day 31 of every 2 months"},
        {"monthly last Friday", Fields(rkMonthly, 1, dkFriday, 5),
         "the last Friday of every month"},
        {"every 3 months first weekend day", Fields(rkMonthly, 3, dkWeekendDay, 1),
         "the first weekend day of every 3 months"},
        {"monthly unknown ordinal", Fields(rkMonthly, 1, dkWeekday, 7),
         "the  weekday of every month"},
        {"monthly unknown day kind", Fields(rkMonthly, 1, 12, 2), "the second  of every month"},
        {"yearly day", Fields(rkYearly, 2, dkDayOfMonth, 29), "every February 29"},
        {"yearly ordinal", Fields(rkYearly, 3, dkTuesday, 2), "the second Tuesday of March"},
        {"yearly fourth day", Fields(rkYearly, 12, dkDay, 4), "the fourth day of December"},
        {"yearly unknown month", Fields(rkYearly, 14, dkDayOfMonth, 1), "every  1"},
        {"unknown kind", Fields(9, 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSchedulerEvent* e = Store(kStart, kHour, c.setup);
        // The short form always ends with the time span, here " from 10:00 to 11:00".
        EXPECT_EQ(Describe(e, false), std::string(c.expected) + " from 10:00 to 11:00");
    }
}

TEST_F(RecurrenceDescriptionTest, FullSentenceWithStartAndEnd) {
    TSchedulerEvent* e = Store(kStart, kHour, Fields(rkWeekly, 2, dkDay, 1, {dMonday, dFriday}));
    // The full form adds "Occurs", "effective" with the start date in the default short date
    // format, and a final full stop.
    EXPECT_EQ(
        Describe(e, true),
        "Occurs every 2 weeks on Monday and Friday effective 03.01.2024 from 10:00 to 11:00.");

    // Counted from Wednesday 3 January, the week of 8 January is skipped by the two-week interval,
    // so the third occurrence, and the "until" date, is 19 January.
    e->RecurrenceInfo().SetOccurrenceCount(3);  // 5, 15 and 19 January
    EXPECT_EQ(Describe(e, true),
              "Occurs every 2 weeks on Monday and Friday effective 03.01.2024 until 19.01.2024 "
              "from 10:00 to 11:00.");

    // A count of 0 hands the end over to EndDate. Only its date appears, without the 12:00 time.
    e->RecurrenceInfo().SetOccurrenceCount(0);
    e->RecurrenceInfo().SetEndDate(EncodeDateTime(2024, 6, 30, 12));
    EXPECT_EQ(Describe(e, true),
              "Occurs every 2 weeks on Monday and Friday effective 03.01.2024 until 30.06.2024 "
              "from 10:00 to 11:00.");
}

TEST_F(RecurrenceDescriptionTest, TimeTexts) {
    struct Case {
        const char* name;
        TDateTime start, duration;
        bool allDay;
        const char* expected;
    };
    // Spans shorter than a day show an end time, even across midnight. Longer ones show "for" with
    // a length: 25 hours stays in hours, 14 days becomes 2 weeks, and 1.5 days keeps its fraction.
    // An all-day event of exactly one day shows no time at all, while two all-day days start "from
    // 00:00".
    const Case cases[] = {
        {"across midnight", EncodeDateTime(2024, 1, 3, 23), 2 * kHour, false,
         "every day from 23:00 to 01:00"},
        {"a day and a half", kStart, 1.5, false, "every day from 10:00 for 1.5 days"},
        {"exactly a day", kStart, 1.0, false, "every day from 10:00 for 1 day"},
        {"two weeks", kStart, 14.0, false, "every day from 10:00 for 2 weeks"},
        {"25 hours", kStart, 25 * kHour, false, "every day from 10:00 for 25 hours"},
        {"all day", TDateTime(EncodeDate(2024, 1, 3)), 1.0, true, "every day"},
        {"all day, two days", TDateTime(EncodeDate(2024, 1, 3)), 2.0, true,
         "every day from 00:00 for 2 days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSchedulerEvent* e = Store(c.start, c.duration, Fields(rkDaily, 1));
        if (c.allDay)
            e->SetAllDayEvent(true);
        EXPECT_EQ(Describe(e, false), c.expected);
    }
}

TEST_F(RecurrenceDescriptionTest, UsesTheLocale) {
    // The decimal separator gives "1,5". The DateSeparator replaces the slash in ShortDateFormat,
    // giving 2024-01-01. The AM/PM time format applies to both start and end times.
    format.DecimalSeparator = ',';
    format.ShortDateFormat = "yyyy/mm/dd";
    format.DateSeparator = '-';
    format.ShortTimeFormat = "h:nn AM/PM";
    format.LongDayNames[dMonday] = "lundi";
    // Month 2 reads LongMonthNames[1], so the month names are indexed from zero.
    format.LongMonthNames[1] = "février";
    TSchedulerEvent* weekly =
        Store(EncodeDateTime(2024, 1, 1, 14, 5), 1.5, Fields(rkWeekly, 1, dkDay, 1, {dMonday}));
    EXPECT_EQ(Describe(weekly, true),
              "Occurs every lundi effective 2024-01-01 from 2:05 PM for 1,5 days.");
    TSchedulerEvent* yearly = Store(kStart, kHour, Fields(rkYearly, 2, dkMonday, 1));
    EXPECT_EQ(Describe(yearly, false), "the first lundi of février from 10:00 AM to 11:00 AM");
}

TEST_F(RecurrenceDescriptionTest, EmptyForNoPatternOrAnEventThatDoesNotRecur) {
    TSchedulerEvent* single = Store(kStart, kHour, Fields(rkDaily, 1), true);
    // An event stored as single gives empty text even though its pattern fields are set.
    EXPECT_EQ(Describe(single, true), "");
    std::string text = "stale";
    // A null info clears the text instead of leaving "stale".
    GetRecurrenceDescription(nullptr, true, text);
    EXPECT_EQ(text, "");
}

TEST_F(RecurrenceDescriptionTest, TheEditorsReferenceCanBeReplaced) {
    TSchedulerEvent* e = Store(kStart, kHour, Fields(rkDaily, 1));
    const TRecurrenceDescriptionFunc saved = GetRecurrenceDescriptionProc;
    GetRecurrenceDescriptionProc = [](const TSchedulerEventRecurrenceInfo*, bool full,
                                      std::string& text) { text = full ? "mine, full" : "mine"; };
    EXPECT_EQ(Describe(e, true), "mine, full");
    // The saved function is restored so later tests see the default, and the next expectation
    // confirms the default is back.
    GetRecurrenceDescriptionProc = saved;
    EXPECT_EQ(Describe(e, false), "every day from 10:00 to 11:00");
}

}  // namespace
}  // namespace pb
