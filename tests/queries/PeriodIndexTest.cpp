// The period index leaves out exactly the events a period query would pass over: the same
// query with and without it gives the same copies in the same order, over generated
// storages and periods, at exact ends, and after every kind of change of the storage.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/MemoryStream.h"
#include "queries/SchedulerFilteredEventList.h"
#include "tests/queries/QueryFixture.h"
#include "tests/queries/QueryReference.h"

namespace pb::test {
namespace {

class PeriodIndexTest : public QueryFixture, public ::testing::Test {
public:
    std::mt19937 rng{13022026};
    TSchedulerFilteredEventList indexed, scanned;
    // Finishes and starts of the stored events: the exact ends the periods are cut at.
    std::vector<TDateTime> ends;

    PeriodIndexTest() { scanned.UsePeriodIndex = false; }

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }
    TDateTime Minutes(int lo, int hi) { return Uniform(lo, hi) / kMinutesPerDay; }

    // Starts fall in 2026 and 2027 (a few before 1900, where the time line runs against the
    // stored values); the lengths are zero, minutes, all day, days, months and years.
    void StoreRandomSingle(int i) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption("single " + std::to_string(i));
        const int from = Chance(3) ? 1899 : 2026;
        TDateTime start = EncodeDate(from, 1, 1) + Uniform(0, 700) + Minutes(0, 1439);
        TDateTime length;
        switch (Uniform(0, 6)) {
            case 0:
                length = 0;
                break;
            case 1:
                e->SetAllDayEvent(true);
                start = DateOf(start);
                length = Uniform(1, 3);
                break;
            case 2:
                length = Uniform(20, 95) + Minutes(0, 1439);  // spans months
                break;
            case 3:
                length = Chance(50) ? 31.0 : 400.0;  // at and past the longest indexed span
                break;
            default:
                length = Minutes(1, 600);
                break;
        }
        e->SetStart(start);
        e->SetFinish(IncDateTime(start, length));
        e->SetReminder(Chance(30));
        e->Post();
    }

    void StoreRandomSeries(int i) {
        TSchedulerEvent* pattern =
            Series("series " + std::to_string(i),
                   EncodeDate(2026, 1, 1) + Uniform(0, 500) + Minutes(0, 1439), Minutes(0, 300),
                   [&](TRecurrenceData& d) {
                       d.Interval = Uniform(1, 9);
                       d.OccurrenceCount = Chance(50) ? Uniform(1, 40) : -1;
                   });
        if (Chance(50))
            Exception(pattern->ID(), Uniform(0, 10), etChangedOccurrence,
                      EncodeDate(2026, 1, 1) + Uniform(0, 600), EncodeDate(2027, 9, 1));
    }

    void CollectEnds() {
        ends.clear();
        for (int i = 0; i < storage.EventCount(); ++i) {
            ends.push_back(storage.Events(i).Start());
            ends.push_back(storage.Events(i).Finish());
        }
    }

    // A period: between two stored ends now and then, otherwise a day, week, month or
    // year from a random moment; zero length at times.
    void RandomPeriod(TDateTime& start, TDateTime& finish) {
        if (!ends.empty() && Chance(50)) {
            start = ends[static_cast<std::size_t>(Uniform(0, static_cast<int>(ends.size()) - 1))];
            finish =
                Chance(30)
                    ? start
                    : ends[static_cast<std::size_t>(Uniform(0, static_cast<int>(ends.size()) - 1))];
            if (finish < start)
                std::swap(start, finish);
            return;
        }
        start = EncodeDate(Chance(5) ? 1899 : 2026, 1, 1) + Uniform(0, 700) +
                (Chance(50) ? 0 : Minutes(0, 1439));
        const TDateTime lengths[] = {0, 1 - 1.0 / 86400, 7 - 1.0 / 86400, 31, 366};
        finish = start + lengths[Uniform(0, 4)];
    }

    // Both queries over one period; returns how many events the full scan listed.
    std::size_t ComparePeriod(TDateTime start, TDateTime finish) {
        SCOPED_TRACE("period " + std::to_string(start) + " .. " + std::to_string(finish));
        storage.GetEvents(indexed, start, finish);
        storage.GetEvents(scanned, start, finish);
        const auto expected = RowsOf(scanned);
        EXPECT_EQ(RowsOf(indexed), expected);
        return expected.size();
    }

    // Both queries over `periods` random periods; returns how many listed anything.
    int Compare(int periods) {
        int nonEmpty = 0;
        for (int p = 0; p < periods; ++p) {
            TDateTime start = 0, finish = 0;
            RandomPeriod(start, finish);
            nonEmpty += ComparePeriod(start, finish) > 0;
        }
        return nonEmpty;
    }

    void Populate(int singles, int series) {
        storage.BeginUpdate();
        for (int i = 0; i < singles; ++i)
            StoreRandomSingle(i);
        storage.EndUpdate();
        for (int i = 0; i < series; ++i)
            StoreRandomSeries(i);
        CollectEnds();
    }
};

TEST_F(PeriodIndexTest, ListsWhatTheFullScanListsOverRandomPeriods) {
    Populate(600, 12);
    EXPECT_GT(Compare(400), 300);
}

TEST_F(PeriodIndexTest, FollowsEveryChangeOfTheStorage) {
    Populate(300, 6);
    for (int round = 0; round < 48; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Compare(5);  // the index is now built for the current events
        TSchedulerEvent& e = storage.Events(Uniform(0, storage.EventCount() - 1));
        switch (round % 8) {
            case 0:  // moved far away, one field at a time
                e.SetStart(e.Start() + Uniform(-300, 300));
                break;
            case 1: {  // moved in one edit
                TDateTime start = e.Start() + Uniform(-300, 300) + Minutes(0, 1439);
                e.BeginEditing();
                e.SetStart(start);
                e.SetFinish(start + Minutes(0, 300));
                e.EndEditing();
                break;
            }
            case 2:
                e.Delete();
                break;
            case 3:
                StoreRandomSingle(1000 + round);
                break;
            case 4:  // made long enough to leave the index's look-back
                e.SetFinish(e.Start() + 45);
                break;
            case 5: {  // several changes in one update; the last position gets a new event
                storage.BeginUpdate();
                e.SetStart(e.Start() + Uniform(-30, 30));
                storage.Events(storage.EventCount() - 1).Delete();
                TSchedulerEvent& other = storage.Events(Uniform(0, storage.EventCount() - 1));
                other.SetFinish(other.Finish() + 2);
                StoreRandomSingle(2000 + round);
                storage.EndUpdate();
                break;
            }
            case 6:  // a single event made a series, which every query is offered
                if (e.EventType() == etSingle)
                    e.SetEventType(etPattern);
                break;
            default: {  // the time bias moves every stored time
                storage.SetStoreUsingGlobalTime(!storage.StoreUsingGlobalTime(), 0.25);
                break;
            }
        }
        CollectEnds();
        Compare(10);
    }
}

TEST_F(PeriodIndexTest, FollowsLoadsClearsAndOpenEdits) {
    Populate(200, 4);
    Compare(5);
    // While an event is being edited it reads its edit buffer: moved into any period.
    TSchedulerEvent& edited = *Single("edited", EncodeDate(1899, 3, 1), EncodeDate(1899, 3, 2));
    Compare(5);
    const TDateTime moved = EncodeDateTime(2031, 5, 5, 10);
    const std::size_t atMoved = ComparePeriod(moved, moved);
    const std::size_t onDay = ComparePeriod(DateOf(moved), DateOf(moved) + 1);
    edited.BeginEditing();
    edited.SetStart(moved);
    edited.SetFinish(moved + Minutes(1, 60));
    EXPECT_EQ(ComparePeriod(moved, moved), atMoved + 1);
    EXPECT_EQ(ComparePeriod(DateOf(moved), DateOf(moved) + 1), onDay + 1);
    Compare(10);
    edited.Cancel();
    EXPECT_EQ(ComparePeriod(moved, moved), atMoved);
    Compare(10);

    TMemoryStream saved;
    storage.SaveToStream(saved);
    storage.Clear();
    EXPECT_EQ(Compare(10), 0);
    saved.SetPosition(0);
    storage.LoadFromStream(saved);
    CollectEnds();
    EXPECT_GT(Compare(40), 10);

    // An update that is still open: rows changed, the events not rebuilt yet.
    storage.BeginUpdate();
    storage.Events(1).SetStart(EncodeDate(2026, 3, 3));
    StoreRandomSingle(5000);
    Compare(10);
    storage.EndUpdate();
    CollectEnds();
    Compare(10);
}

}  // namespace
}  // namespace pb::test
