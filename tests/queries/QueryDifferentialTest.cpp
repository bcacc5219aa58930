// Randomized differential check: the fast period and reminder queries against the plain
// walk of the rules (QueryReference.h), over generated storages with every kind of series,
// exceptions moved before and after the occurrence they replace, deleted occurrences,
// several exceptions for one index and exceptions whose pattern does not exist.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/Value.h"
#include "storage/SchedulerControlEvent.h"
#include "tests/queries/QueryFixture.h"
#include "tests/queries/QueryReference.h"

namespace pb::test {
namespace {

// Adds a fixed-seed random source to the query fixture. Generate refills the storage with random
// singles, series and exceptions, and the test compares each fast query on it with
// TReferenceQuery.
class QueryDifferentialTest : public QueryFixture, public ::testing::Test {
public:
    // The fixed seed makes every run generate the same storages and queries, so a failing round
    // and query named by SCOPED_TRACE can be reproduced.
    std::mt19937 rng{20261212};

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }
    TDateTime Minutes(int lo, int hi) { return Uniform(lo, hi) / kMinutesPerDay; }

    TDateTime RandomStart(int fromYear, int toYear) {
        // The day offset uses 365 days per year, so 2025 to 2027 adds 0 to 1094 days to 1 January
        // 2025; the minute part adds a time of day.
        return EncodeDateTime(fromYear, 1, 1) + Uniform(0, (toYear - fromYear + 1) * 365 - 1) +
               Minutes(0, 1439);
    }

    // Takes the event's current data, so any field not drawn here keeps the value it already had.
    TRecurrenceData RandomPattern(TRecurrenceData data) {
        data.RecurrenceKind = static_cast<std::uint8_t>(Uniform(0, 3));
        data.Interval = Uniform(1, 3);
        data.YearInterval = Chance(80) ? 1 : Uniform(2, 3);
        switch (data.RecurrenceKind) {
            case rkDaily:
                data.DayKind = static_cast<std::uint8_t>(Uniform(1, 3));
                // Daily kinds other than dkDay always get Interval 1, so only plain day series use
                // intervals 2 and 3.
                if (data.DayKind != dkDay)
                    data.Interval = 1;
                break;
            case rkWeekly:
                data.WeekDays = static_cast<std::uint8_t>(Uniform(1, 127));
                break;
            case rkMonthly:
                data.DayKind = static_cast<std::uint8_t>(Uniform(0, 10));
                // Day-of-month kinds draw a day from 1 to 31, which also gives days beyond a short
                // month's end; every other kind draws an index from 1 to 5.
                data.DayIndex = data.DayKind == dkDayOfMonth ? Uniform(1, 31) : Uniform(1, 5);
                break;
            case rkYearly:
                data.DayKind = static_cast<std::uint8_t>(Uniform(0, 10));
                // Yearly series redraw Interval from 1 to 12 instead of keeping the 1 to 3 drawn
                // above.
                data.Interval = Uniform(1, 12);
                data.DayIndex = data.DayKind == dkDayOfMonth ? Uniform(1, 31) : Uniform(1, 5);
                break;
        }
        // Picks one of three ends: OccurrenceCount -1, a count from 1 to 60, or count 0 with an
        // end date in 2025 to 2027.
        switch (Uniform(0, 2)) {
            case 0:
                data.OccurrenceCount = -1;
                break;
            case 1:
                data.OccurrenceCount = Uniform(1, 60);
                break;
            default:
                data.OccurrenceCount = 0;
                data.EndDate = RandomStart(2025, 2027);
                break;
        }
        data.RemindAfter = Chance(30) ? DayNumber(RandomStart(2025, 2027)) : 0;
        return data;
    }

    // Singles and series are stored before exceptions because each non-orphan exception takes its
    // parent from the IDs collected in patterns.
    void Generate() {
        storage.BeginUpdate();
        std::vector<TValue> patterns;
        const int singles = Uniform(0, 30);
        for (int i = 0; i < singles; ++i) {
            TSchedulerEvent* e = storage.CreateEvent();
            e->SetCaption("single" + std::to_string(i));
            e->SetStart(RandomStart(2025, 2027));
            // One duration in five is a whole 1 to 3 days; the rest are up to 600 minutes.
            e->SetDuration(Chance(20) ? Uniform(1, 3) : Minutes(0, 600));
            e->SetReminder(Chance(60));
            if (Chance(20))
                e->SetResourceID(TValue(static_cast<std::int32_t>(Uniform(1, 2))));
            e->Post();
        }
        const int series = Uniform(1, 15);
        for (int i = 0; i < series; ++i) {
            TSchedulerEvent* e = storage.CreateEvent();
            e->SetCaption("series" + std::to_string(i));
            // Now and then a series decades old, whose walk from the start is long.
            e->SetStart(Chance(5) ? RandomStart(1990, 1995) : RandomStart(2024, 2026));
            e->SetDuration(Chance(15) ? Uniform(1, 2) + Minutes(0, 600) : Minutes(0, 600));
            e->SetEventType(etPattern);
            e->RecurrenceInfo().SetData(RandomPattern(e->RecurrenceInfo().GetData()));
            e->SetReminder(Chance(70));
            if (Chance(20))
                e->SetResourceID(TValue(static_cast<std::int32_t>(Uniform(1, 2))));
            e->Post();
            patterns.push_back(e->ID());
        }
        const int exceptions = Uniform(0, 40);
        for (int i = 0; i < exceptions; ++i) {
            TSchedulerEvent* e = storage.CreateEvent();
            e->SetCaption("exception" + std::to_string(i));
            // About one exception in ten gets parent ID 99999, which none of the shown code
            // assigns to a generated series.
            const bool orphan = Chance(10);
            TValue parent = orphan ? TValue(std::int32_t{99999})
                                   : patterns[Uniform(0, static_cast<int>(patterns.size()) - 1)];
            const TSchedulerEvent* pattern = orphan ? nullptr : storage.GetEventByID(parent);
            // Moved anywhere from before the series start to well after it, or into the
            // years the queries look at.
            TDateTime start = pattern && Chance(50)
                                  ? pattern->Start() + Uniform(-30, 700) + Minutes(0, 1439)
                                  : RandomStart(2025, 2027);
            e->SetStart(start);
            e->SetDuration(Minutes(0, 600));
            e->SetEventType(Chance(60) ? etChangedOccurrence : etDeletedOccurrence);
            e->SetParentID(parent);
            // Indexes run up to 80 while counted series stop at 60, so some exceptions name
            // occurrences a series never reaches; -1 appears as well.
            e->SetRecurrenceIndex(Chance(5) ? -1 : Uniform(0, 80));
            e->SetReminder(Chance(60));
            if (Chance(20))
                e->SetResourceID(TValue(static_cast<std::int32_t>(Uniform(1, 2))));
            e->Post();
            // Another exception for the same index, stored later.
            if (Chance(15)) {
                // The twin copies the parent and index of e and is posted after it, so two
                // exceptions compete for one occurrence.
                TSchedulerEvent* twin = storage.CreateEvent();
                twin->SetCaption("twin" + std::to_string(i));
                twin->SetStart(RandomStart(2025, 2027));
                twin->SetDuration(Minutes(0, 600));
                twin->SetEventType(Chance(50) ? etChangedOccurrence : etDeletedOccurrence);
                twin->SetParentID(parent);
                twin->SetRecurrenceIndex(e->RecurrenceIndex());
                twin->Post();
            }
        }
        storage.EndUpdate();
    }
};

TEST_F(QueryDifferentialTest, FastQueriesListWhatThePlainWalkLists) {
    TSchedulerFilteredEventList list;
    int compared = 0, nonEmpty = 0;
    for (int round = 0; round < 150; ++round) {
        // Each round starts from an empty storage, so earlier rounds' events cannot leak into the
        // comparison.
        storage.Clear();
        storage.FullRefresh();
        Generate();
        const bool filtered = Chance(25);
        storage.SetOnFilterEvent(
            filtered ? TSchedulerFilterEventEvent([](TSchedulerStorage&, TSchedulerEvent& e,
                                                     bool& accept) {
                // Rejects index 3, 8, 13 and so on, and captions whose length leaves remainder 1
                // when divided by 4. For example, "twin1" has 5 characters and is rejected, while
                // "series1" has 7 and is kept.
                accept = (e.RecurrenceIndex() % 5 != 3) && e.Caption().size() % 4 != 1;
            })
                     : TSchedulerFilterEventEvent());
        for (int query = 0; query < 12; ++query) {
            SCOPED_TRACE("round " + std::to_string(round) + " query " + std::to_string(query));
            if (Chance(40)) {
                // The reminder query, with today anywhere in the generated years.
                time.JumpWallClock(RandomStart(2025, 2027) - time.Now());
                const TDateTime until =
                    Chance(80) ? DateOf(time.Now()) + 1 : time.Now() + Uniform(-40, 40);
                storage.GetReminderEvents(list, until);
                // The reminder reference starts at kFarPast because the reminder query has no
                // lower bound.
                auto expected = TReferenceQuery(storage, kFarPast, until, true, time.Now()).Run();
                // ASSERT_EQ ends the test at the first mismatch, and PrintTo from QueryReference.h
                // prints the differing rows.
                ASSERT_EQ(RowsOf(list), expected);
                nonEmpty += !expected.empty();
            } else {
                const TDateTime start = Chance(5) ? kFarPast : DateOf(RandomStart(2024, 2027));
                const int lengths[] = {0, 1, 7, 31, 120};
                // With kFarPast, the finish is built from a fresh random date. For example, start
                // 1 March 2025, length 7 and 90 minutes gives a finish of 8 March at 01:30.
                const TDateTime finish =
                    (start == kFarPast ? DateOf(RandomStart(2024, 2027)) : start) +
                    lengths[Uniform(0, 4)] + Minutes(0, 1439);
                TValue resource =
                    Chance(15) ? TValue(static_cast<std::int32_t>(Uniform(1, 2))) : TValue();
                storage.GetEvents(list, start, finish, resource);
                auto expected =
                    TReferenceQuery(storage, start, finish, false, time.Now(), resource).Run();
                ASSERT_EQ(RowsOf(list), expected);
                nonEmpty += !expected.empty();
            }
            ++compared;
        }
    }
    // The generated cases must exercise the rules, not compare empty lists.
    EXPECT_GT(nonEmpty, compared / 2);
}

}  // namespace
}  // namespace pb::test
