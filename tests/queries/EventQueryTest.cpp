// The period query and the reminder query: which events and occurrences a fill lists, in
// which order, and with which values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "queries/SchedulerFilteredEventList.h"
#include "storage/SchedulerControlEvent.h"
#include "tests/queries/QueryFixture.h"

namespace pb::test {
namespace {

class EventQueryTest : public QueryFixture, public ::testing::Test {
public:
    TSchedulerFilteredEventList list;

    std::vector<std::string> Captions() const {
        std::vector<std::string> result;
        for (int i = 0; i < list.Count(); ++i)
            result.push_back(list.Items(i)->Caption());
        return result;
    }
    std::vector<int> Indexes() const {
        std::vector<int> result;
        for (int i = 0; i < list.Count(); ++i)
            result.push_back(list.Items(i)->RecurrenceIndex());
        return result;
    }
};

TEST_F(EventQueryTest, PeriodEndsAreInclusive) {
    struct Case {
        const char* name;
        TDateTime start, finish;
        bool listed;
    } cases[] = {
        {"finishes at the period start", At(8, 9), At(8, 10), true},
        {"starts at the period finish", At(8, 11), At(8, 12), true},
        {"finishes a minute before", At(8, 8), At(8, 9, 59), false},
        {"starts a minute after", At(8, 11, 1), At(8, 12), false},
        {"spans the period", At(7), At(9), true},
    };
    for (const Case& c : cases)
        Single(c.name, c.start, c.finish);
    EXPECT_TRUE(storage.GetEvents(list, At(8, 10), At(8, 11)));
    std::vector<std::string> expected;
    for (const Case& c : cases)
        if (c.listed)
            expected.push_back(c.name);
    EXPECT_EQ(Captions(), expected);
    EXPECT_FALSE(list.ReminderMode());
}

TEST_F(EventQueryTest, AllDayEventOfYesterdayIsListedToday) {
    TSchedulerEvent* e = Single("yesterday", At(11, 9), At(11, 10));
    e->SetAllDayEvent(true);
    ASSERT_EQ(e->Finish(), At(12));
    EXPECT_TRUE(storage.GetEvents(list, At(12), At(12, 23, 59)));
    EXPECT_EQ(Captions(), std::vector<std::string>{"yesterday"});
}

TEST_F(EventQueryTest, EmptyResultIsFalseAndRefillFreesThePreviousCopies) {
    Single("a", At(8, 9), At(8, 10));
    EXPECT_TRUE(storage.GetEvents(list, At(8), At(9)));
    EXPECT_FALSE(storage.GetEvents(list, At(20), At(21)));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(EventQueryTest, OccurrenceCopyCarriesThePatternValuesAndItsIndex) {
    TSchedulerEvent* p = Series("daily", At(7, 9), 1.0 / 24);
    storage.GetEvents(list, At(9), At(9, 23, 59));
    ASSERT_EQ(list.Count(), 1);
    TSchedulerControlEvent* o = list.Items(0);
    EXPECT_EQ(o->EventType(), etOccurrence);
    EXPECT_EQ(o->RecurrenceIndex(), 2);
    EXPECT_EQ(o->ParentID(), p->ID());
    EXPECT_EQ(o->ID(), p->ID());
    EXPECT_EQ(o->Caption(), "daily");
    EXPECT_EQ(o->Start(), At(9, 9));
    EXPECT_EQ(o->Finish(), At(9, 10));
    EXPECT_EQ(o->Pattern(), p);
    EXPECT_EQ(o->Source(), p);
    EXPECT_EQ(o->ReminderDate(), p->ReminderDate());
    // The copy is detached: editing it leaves the pattern alone.
    o->SetCaption("edited");
    EXPECT_EQ(p->Caption(), "daily");
}

TEST_F(EventQueryTest, ExceptionOfAnIndexReplacesOrHidesItsOccurrence) {
    TSchedulerEvent* p = Series("daily", At(7, 9), 1.0 / 24);
    TValue id = p->ID();
    Exception(id, 2, etDeletedOccurrence);
    EXPECT_FALSE(storage.GetEvents(list, At(9), At(9, 23, 59)));

    TSchedulerEvent* deleted = storage.GetEventByID(TValue(std::int32_t{2}));
    deleted->SetEventType(etChangedOccurrence);
    deleted->MoveTo(At(9, 15));
    deleted = nullptr;
    storage.GetEvents(list, At(9), At(9, 23, 59));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->EventType(), etChangedOccurrence);
    EXPECT_EQ(list.Items(0)->Start(), At(9, 15));
    EXPECT_EQ(list.Items(0)->Pattern(), p);
}

TEST_F(EventQueryTest, MovedChangedOccurrenceIsListedOnlyWhenTheWalkReachesItsIndex) {
    TSchedulerEvent* p = Series("daily", At(7, 9), 1.0 / 24);
    // Saturday's occurrence (index 5) moved to Wednesday afternoon.
    Exception(p->ID(), 5, etChangedOccurrence, At(9, 15), At(9, 16), "moved");
    storage.GetEvents(list, At(9), At(9, 23, 59));
    EXPECT_EQ(Captions(), std::vector<std::string>{"daily"});
    storage.GetEvents(list, At(7), At(12, 23, 59));
    EXPECT_EQ(Indexes(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list.Items(5)->Caption(), "moved");
    // A series with an end is walked to its end, so the same move is seen from Wednesday.
    TRecurrenceData data = p->RecurrenceInfo().GetData();
    data.OccurrenceCount = 10;
    p->RecurrenceInfo().SetData(data);
    storage.GetEvents(list, At(9), At(9, 23, 59));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"daily", "moved"}));
}

TEST_F(EventQueryTest, ChangedOccurrenceMovedIntoThePeriodComesInIndexOrder) {
    TSchedulerEvent* p = Series("daily", At(1, 9), 1.0 / 24);
    // Occurrence 0 (1 December) moved into Wednesday 9 December, after the regular one.
    Exception(p->ID(), 0, etChangedOccurrence, At(9, 18), At(9, 19), "from the 1st");
    Single("single", At(9, 12), At(9, 13));
    storage.GetEvents(list, At(9), At(9, 23, 59));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"from the 1st", "daily", "single"}));
}

TEST_F(EventQueryTest, LaterStoredExceptionOfAnIndexWins) {
    TSchedulerEvent* p = Series("daily", At(7, 9), 1.0 / 24);
    Exception(p->ID(), 2, etChangedOccurrence, At(9, 15), At(9, 16), "first");
    Exception(p->ID(), 2, etDeletedOccurrence);
    EXPECT_FALSE(storage.GetEvents(list, At(9), At(9, 23, 59)));
    Exception(p->ID(), 2, etChangedOccurrence, At(9, 17), At(9, 18), "third");
    storage.GetEvents(list, At(9), At(9, 23, 59));
    EXPECT_EQ(Captions(), std::vector<std::string>{"third"});
}

TEST_F(EventQueryTest, ExceptionWithoutItsPatternIsNeverListed) {
    TSchedulerEvent* p = Series("daily", At(7, 9), 1.0 / 24);
    Exception(TValue(std::int32_t{999}), 2, etChangedOccurrence, At(9, 15), At(9, 16), "orphan");
    storage.GetEvents(list, At(9), At(9, 23, 59));
    EXPECT_EQ(Captions(), std::vector<std::string>{"daily"});
    TValue patternId = p->ID();
    Exception(patternId, 2, etChangedOccurrence, At(9, 15), At(9, 16), "own");
    storage.GetEventByID(patternId)->Delete();  // takes its exception along
    p = nullptr;
    EXPECT_FALSE(storage.GetEvents(list, kFarPast, At(31)));
}

TEST_F(EventQueryTest, FilterAndResourceDecideForEventsAndOccurrences) {
    Single("keep", At(9, 9), At(9, 10));
    Single("drop", At(9, 9), At(9, 10));
    Series("series", At(7, 9), 1.0 / 24);
    std::vector<std::string> asked;
    storage.SetOnFilterEvent([&](TSchedulerStorage&, TSchedulerEvent& e, bool& accept) {
        asked.push_back(e.Caption());
        accept = e.Caption() != "drop" && e.RecurrenceIndex() != 2;
    });
    storage.GetEvents(list, At(8), At(10, 23, 59));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"keep", "series", "series"}));
    EXPECT_EQ(Indexes(), (std::vector<int>{-1, 1, 3}));
    storage.SetOnFilterEvent({});

    TSchedulerEvent* mine = Single("mine", At(9, 9), At(9, 10));
    mine->SetResourceID(TValue(std::int32_t{7}));
    TSchedulerEvent* shared = Single("shared", At(9, 9), At(9, 10));
    shared->SetResourceID(TValue(TValueList{TValue(std::int32_t{3}), TValue(std::int32_t{7})}));
    storage.GetEvents(list, At(9), At(9, 23, 59), TValue(std::int32_t{7}));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"mine", "shared"}));
    storage.GetEvents(list, At(9), At(9, 23, 59), TValue(std::int32_t{3}));
    EXPECT_EQ(Captions(), std::vector<std::string>{"shared"});
}

TEST_F(EventQueryTest, ActualTimeRangePreFilterSkipsEventsOutsideTheDays) {
    // Posted while the ranges were not kept: no stored range, so the pre-filter skips it.
    Single("no range", At(9, 9), At(9, 10));
    storage.UseActualTimeRange = true;
    Single("inside", At(9, 9), At(9, 10));
    Single("next day", At(10, 9), At(10, 10));
    Series("series", At(1, 9), 1.0 / 24);
    storage.GetEvents(list, At(9), At(9, 23, 59));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"inside", "series"}));
    storage.UseActualTimeRange = false;
    storage.GetEvents(list, At(9), At(9, 23, 59));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"no range", "inside", "series"}));
}

TEST_F(EventQueryTest, ReminderModeKeepsTheLatestPastOccurrenceAndTodaysOnes) {
    // Now is Saturday 12 December 10:17; a daily series at 9:00 and 20:00 from the 5th,
    // never dismissed.
    auto withReminder = [](TSchedulerEvent* e) {
        e->SetReminder(true);
        return e;
    };
    withReminder(Series("morning", At(5, 9), 1.0 / 24));
    withReminder(Series("evening", At(5, 20), 1.0 / 24));
    Series("silent", At(5, 9), 1.0 / 24);
    withReminder(Single("single due", At(12, 11), At(12, 12)));
    withReminder(Single("single later", At(14, 11), At(14, 12)));
    EXPECT_TRUE(storage.GetReminderEvents(list, At(13)));
    EXPECT_TRUE(list.ReminderMode());
    EXPECT_EQ(list.PeriodStart(), kFarPast);
    std::vector<std::string> got;
    for (int i = 0; i < list.Count(); ++i) {
        TDateTime s = list.Items(i)->Start();
        got.push_back(list.Items(i)->Caption() + "@" +
                      std::to_string(DayNumber(s) - DayNumber(At(1)) + 1));
    }
    // Yesterday's and today's occurrence of each series; the single event whose reminder
    // comes after the period finish is left out.
    EXPECT_EQ(got, (std::vector<std::string>{"morning@11", "morning@12", "evening@11", "evening@12",
                                             "single due@12"}));
}

TEST_F(EventQueryTest, ReminderModeHonoursRemindAfterAndChangedOccurrences) {
    TSchedulerEvent* p = Series("daily", At(5, 9), 1.0 / 24);
    p->SetReminder(true);
    // Dismissed on Saturday the 12th: yesterday's occurrence is no candidate any more.
    p->RecurrenceInfo().SetRemindAfter(At(12));
    TValue id = p->ID();
    TSchedulerEvent* changed = Exception(id, 1, etChangedOccurrence, At(12, 8), At(12, 9), "moved");
    changed->SetReminder(true);
    changed->SetReminderDate(At(12, 7, 45));
    storage.GetReminderEvents(list, At(13));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"moved", "daily"}));
    EXPECT_EQ(Indexes(), (std::vector<int>{1, 7}));
    // A RemindAfter of today's midnight drops the occurrence starting at that midnight too.
    p->MoveTo(At(5));
    storage.GetReminderEvents(list, At(13));
    EXPECT_EQ(Indexes(), (std::vector<int>{1}));
}

}  // namespace
}  // namespace pb::test

namespace pb::test {
namespace {

// An occurrence's finish and the same minute typed as a period end must be one double, or
// the inclusive ends fail in the last bit. Each series' sum of time of day and duration is
// inexact in binary; the periods start at an occurrence's finish or end at its start.
TEST_F(EventQueryTest, OccurrencesTouchingAPeriodEndAreListedExactly) {
    struct Case {
        const char* name;
        int hour, minute, durationMinutes;
        int lastYear;  // occurrences checked up to this year, once a year
    } cases[] = {
        {"23:30 + 5 min", 23, 30, 5, 2027},
        {"18:04 + 2000 min over 100 years", 18, 4, 2000, 2126},
        {"09:00 + 50 min", 9, 0, 50, 2040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage.Clear();
        const TDateTime start = EncodeDateTime(2026, 1, 1, c.hour, c.minute);
        const double duration = c.durationMinutes / kMinutesPerDay;
        // Every third day: the occurrences never overlap.
        Series("series", start, duration, [](TRecurrenceData& d) { d.Interval = 3; });
        int failures = 0, checks = 0;
        for (int year = 2026; year <= c.lastYear; ++year) {
            for (int month : {1, 6, 12}) {
                // The first occurrence of that month, found as the plain walk finds it.
                const TDateTime from = EncodeDateTime(year, month, 1);
                storage.GetEvents(list, from, IncDateTime(from, 3));
                if (list.Count() == 0)
                    continue;
                const TDateTime occurrenceStart = list.Items(list.Count() - 1)->Start();
                int y, m, d, h, n, s, ms;
                DecodeDate(DayNumber(occurrenceStart), y, m, d);
                DecodeTime(occurrenceStart, h, n, s, ms);
                const TDateTime typedStart = EncodeDateTime(y, m, d, h, n);
                const TDateTime finish = IncDateTime(typedStart, duration);
                DecodeDate(DayNumber(finish), y, m, d);
                DecodeTime(finish, h, n, s, ms);
                const TDateTime typedFinish = EncodeDateTime(y, m, d, h, n);
                // A period that starts at the occurrence's finish, one that ends at its start.
                for (auto [a, b] :
                     {std::pair{typedFinish, typedFinish}, std::pair{typedStart - 1, typedStart}}) {
                    storage.GetEvents(list, a, b);
                    ++checks;
                    bool found = false;
                    for (int i = 0; i < list.Count(); ++i)
                        found = found || list.Items(i)->Start() == typedStart;
                    failures += found ? 0 : 1;
                }
            }
        }
        EXPECT_GT(checks, 10);
        EXPECT_EQ(failures, 0) << "of " << checks << " periods touching an occurrence";
    }
}

// Before 30 December 1899 the time of day is the fraction's magnitude: a series and a
// single event there keep their date, time and length, and the inclusive ends hold.
TEST_F(EventQueryTest, EventsBefore1900KeepTheirTimesAndOrder) {
    const TDateTime start = EncodeDateTime(1850, 5, 5, 10, 0);
    Single("single", start, IncDateTime(start, 30 / kMinutesPerDay));
    Series("series", EncodeDateTime(1850, 5, 1, 23, 30), 5 / kMinutesPerDay,
           [](TRecurrenceData& d) { d.OccurrenceCount = 10; });
    TSchedulerEvent& single = storage.Events(0);
    EXPECT_DOUBLE_EQ(single.Duration(), 30 / kMinutesPerDay);
    EXPECT_EQ(single.Finish(), EncodeDateTime(1850, 5, 5, 10, 30));

    storage.GetEvents(list, EncodeDateTime(1850, 5, 5, 10, 30), EncodeDateTime(1850, 5, 5, 23, 30));
    ASSERT_EQ(Captions(), (std::vector<std::string>{"single", "series"}));
    EXPECT_EQ(list.Items(1)->Start(), EncodeDateTime(1850, 5, 5, 23, 30));
    EXPECT_EQ(list.Items(1)->Finish(), EncodeDateTime(1850, 5, 5, 23, 35));
    // A period that starts at 4 May's occurrence's finish lists that occurrence alone.
    storage.GetEvents(list, EncodeDateTime(1850, 5, 4, 23, 35), EncodeDateTime(1850, 5, 4, 23, 35));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->RecurrenceIndex(), 3);
    storage.GetEvents(list, EncodeDateTime(1850, 5, 5, 10, 31), EncodeDateTime(1850, 5, 5, 23, 29));
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace pb::test
