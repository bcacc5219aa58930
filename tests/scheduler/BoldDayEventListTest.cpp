// The navigator's cache: the days it reports as holding events are those of a cache of every
// event of the period, while a busy period costs it a copy per day rather than per event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scheduler/BoldDayEventList.h"
#include "tests/queries/QueryFixture.h"
#include "viewcache/SchedulerDateList.h"

namespace pb::test {
namespace {

class BoldDayEventListTest : public QueryFixture, public ::testing::Test {
protected:
    TBoldDayEventList bold{storage};
    TSchedulerCachedEventList full{storage};

    static std::vector<int> Days(const TSchedulerDateList& list) {
        std::vector<int> days;
        for (int i = 0; i < list.Count(); ++i)
            days.push_back(static_cast<int>(list.Items(i)));
        return days;
    }
    // Fills both caches for the period and compares their days.
    void ExpectSameDays(TDateTime start, TDateTime finish, const std::string& what) {
        storage.GetEvents(full, start, finish);
        storage.GetEvents(bold, start, finish);
        TSchedulerDateList expected, actual;
        full.GetDaysWithEvents(expected);
        bold.GetDaysWithEvents(actual);
        EXPECT_EQ(Days(actual), Days(expected)) << what;
    }

    // Series and single events of every awkward shape, over November to January.
    void StoreMix() {
        Single("zero length at midnight", At(3), At(3));
        Single("ends at midnight", At(4, 22), At(5));
        Single("spans two weeks", At(20, 9), At(31, 18));
        Single("zero length", At(9, 10), At(9, 10));
        Single("before the period", EncodeDateTime(2026, 10, 1, 9),
               EncodeDateTime(2026, 10, 1, 10));
        TSchedulerEvent* weekly = Series("weekly", At(1, 9), 1.0 / 24, [](TRecurrenceData& d) {
            d.RecurrenceKind = rkWeekly;
            d.WeekDays = 0x12;  // two days a week
        });
        Exception(weekly->ID(), 1, etDeletedOccurrence);
        Exception(weekly->ID(), 2, etChangedOccurrence, At(13, 23), At(14, 1), "moved overnight");
        TSchedulerEvent* everyThird =
            Series("every third day", At(2, 18), 0.5, [](TRecurrenceData& d) {
                d.Interval = 3;
                d.OccurrenceCount = 12;
            });
        Exception(everyThird->ID(), 0, etDeletedOccurrence);
        Series("no end, evenings", EncodeDateTime(2026, 11, 20, 23), 2.0 / 24,
               [](TRecurrenceData& d) { d.Interval = 5; });
    }
};

TEST_F(BoldDayEventListTest, ReportsTheDaysOfAFullCache) {
    StoreMix();
    struct Case {
        const char* what;
        TDateTime start, finish;
    } cases[] = {
        {"one day", At(3), At(3, 23, 59)},
        {"a week", At(7), At(13, 23, 59)},
        {"the navigator's months", TDateTime(EncodeDate(2026, 10, 26)),
         EncodeDate(2027, 3, 7) - 1.0 / 86400},
        {"a period without events", TDateTime(EncodeDate(2025, 1, 1)),
         TDateTime(EncodeDate(2025, 2, 1))},
    };
    for (const Case& c : cases)
        ExpectSameDays(c.start, c.finish, c.what);
}

TEST_F(BoldDayEventListTest, ABusyMonthCostsACopyPerDayNotPerEvent) {
    // Forty daily series, stored first, and a hundred events a day: once the first series
    // holds every day, nothing more is copied.
    for (int i = 0; i < 40; ++i)
        Series("daily " + std::to_string(i), At(1, 8 + i % 10), 1.0 / 48);
    for (int day = 1; day <= 31; ++day)
        for (int i = 0; i < 100; ++i)
            Single("busy", At(day, 8, i % 60), At(day, 9, i % 60));
    const TDateTime start = At(1), finish = At(31, 23, 59);
    ExpectSameDays(start, finish, "busy month");
    EXPECT_LE(bold.Count(), 31);
    EXPECT_GE(full.Count(), 31 * 140);
}

TEST_F(BoldDayEventListTest, WithAFilterHandlerOnlyAcceptedEventsMakeADayBold) {
    StoreMix();
    // Turns away the weekly series and the two-week event, which come before other events on
    // their days: a refused copy must neither make a day bold nor hide the events after it.
    storage.SetOnFilterEvent([](TSchedulerStorage&, TSchedulerEvent& e, bool& accept) {
        accept = e.Caption() != "weekly" && e.Caption() != "spans two weeks";
    });
    ExpectSameDays(EncodeDate(2026, 10, 26), EncodeDate(2027, 3, 7) - 1.0 / 86400, "filtered");
}

}  // namespace
}  // namespace pb::test
