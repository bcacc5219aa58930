// The period index leaves out exactly the events a period query would pass over: the same
// query with and without it gives the same copies in the same order, over generated
// storages and periods, at exact ends, and after every kind of change of the storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/MemoryStream.h"
#include "queries/SchedulerFilteredEventList.h"
#include "queries/SchedulerPeriodIndex.h"
#include "storage/StorageHistory.h"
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

    // Both queries over one period; returns how many events the full scan listed. The
    // copies' captions come from values the index may keep: they must read as stored now.
    std::size_t ComparePeriod(TDateTime start, TDateTime finish) {
        SCOPED_TRACE("period " + std::to_string(start) + " .. " + std::to_string(finish));
        storage.GetEvents(indexed, start, finish);
        storage.GetEvents(scanned, start, finish);
        const auto expected = RowsOf(scanned);
        EXPECT_EQ(RowsOf(indexed), expected);
        EXPECT_EQ(Captions(indexed), Captions(scanned));
        return expected.size();
    }

    static std::vector<std::string> Captions(const TSchedulerFilteredEventList& list) {
        std::vector<std::string> captions;
        for (int i = 0; i < list.Count(); ++i)
            captions.push_back(list.Items(i)->Caption());
        return captions;
    }

    // A series of any kind and end, with changed occurrences (some moved years away, out of
    // the series' own stretch) and deleted ones.
    TSchedulerEvent* StoreVariedSeries(int i) {
        const int kind = Uniform(0, 3);
        TSchedulerEvent* pattern = Series(
            "varied " + std::to_string(i),
            EncodeDate(2025, 6, 1) + Uniform(0, 600) + Minutes(0, 1439), Minutes(0, 3000),
            [&](TRecurrenceData& d) {
                d.RecurrenceKind = static_cast<std::uint8_t>(kind);
                d.Interval = Uniform(1, 3);
                d.WeekDays = static_cast<std::uint8_t>(Uniform(1, 127));
                d.DayKind = static_cast<std::uint8_t>(kind >= rkMonthly ? Uniform(0, 10) : 0);
                d.DayIndex = Uniform(1, 5);
                switch (Uniform(0, 2)) {
                    case 0:
                        d.OccurrenceCount = -1;
                        break;
                    case 1:
                        d.OccurrenceCount = Uniform(1, 60);
                        break;
                    default:
                        d.OccurrenceCount = 0;
                        d.EndDate = EncodeDate(2026, 1, 1) + Uniform(0, 500) + Minutes(0, 1439);
                        break;
                }
            });
        for (int n = Uniform(0, 3); n > 0; --n)
            StoreException(*pattern);
        return pattern;
    }

    void StoreException(TSchedulerEvent& pattern) {
        const TValue id = pattern.ID();
        if (Chance(30)) {
            Exception(id, Uniform(0, 40), etDeletedOccurrence);
            return;
        }
        const TDateTime start = (Chance(30) ? EncodeDate(2029, 1, 1) : EncodeDate(2026, 1, 1)) +
                                Uniform(0, 500) + Minutes(0, 1439);
        Exception(id, Uniform(0, 40), etChangedOccurrence, start, start + Minutes(0, 600));
    }

    // A random stored event of the given type, or nullptr.
    TSchedulerEvent* AnyOfType(std::int32_t type) {
        std::vector<TSchedulerEvent*> found;
        for (int i = 0; i < storage.EventCount(); ++i)
            if (storage.Events(i).EventType() == type)
                found.push_back(&storage.Events(i));
        if (found.empty())
            return nullptr;
        return found[static_cast<std::size_t>(Uniform(0, static_cast<int>(found.size()) - 1))];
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

// What the index keeps of a series between changes is kept only while the rows it was read
// from read the same: every change of a pattern, of its exceptions, of the series as a
// whole, of the settings it is read with, and the changes of undo and of a load.
TEST_F(PeriodIndexTest, SeriesFollowEveryChangeOfTheirRowsAndSettings) {
    Populate(150, 0);
    for (int i = 0; i < 40; ++i)
        StoreVariedSeries(i);
    TStorageHistory history(storage);
    CollectEnds();
    for (int round = 0; round < 90; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Compare(6);  // the index now holds the series as they are
        TSchedulerEvent* pattern = AnyOfType(etPattern);
        TSchedulerEvent* changed = AnyOfType(etChangedOccurrence);
        TSchedulerEvent* deleted = AnyOfType(etDeletedOccurrence);
        ASSERT_NE(pattern, nullptr);
        switch (round % 15) {
            case 0: {  // another pattern
                TRecurrenceData d = pattern->RecurrenceInfo().GetData();
                d.Interval = Uniform(1, 4);
                if (Chance(50))
                    d.OccurrenceCount = Uniform(1, 30);
                pattern->RecurrenceInfo().SetData(d);
                break;
            }
            case 1:  // moved
                pattern->MoveTo(pattern->Start() + Uniform(-200, 200) + Minutes(0, 600));
                break;
            case 2:  // longer or shorter
                pattern->SetFinish(pattern->Start() + Minutes(0, 4000));
                break;
            case 3:  // a new exception, perhaps far away
                StoreException(*pattern);
                break;
            case 4:  // an exception moved, or made another occurrence's
                if (changed) {
                    if (Chance(50))
                        changed->MoveTo(changed->Start() + Uniform(-400, 400));
                    else
                        changed->SetRecurrenceIndex(Uniform(0, 40));
                }
                break;
            case 5:  // a changed occurrence deleted, a deleted one changed back
                if (changed)
                    changed->SetEventType(etDeletedOccurrence);
                if (deleted)
                    deleted->SetEventType(etChangedOccurrence);
                break;
            case 6:  // an exception's row removed
                if (changed)
                    storage.DataController().DeleteRecords({changed->RecordIndex()});
                break;
            case 7:  // the exceptions dropped, or the whole series
                if (Chance(50))
                    pattern->DeleteExceptions();
                else
                    pattern->Delete();
                break;
            case 8: {  // a single event made a series, and a series a single event
                TSchedulerEvent* single = AnyOfType(etSingle);
                storage.BeginUpdate();
                if (single)
                    single->SetEventType(etPattern);
                pattern->SetEventType(etSingle);
                storage.EndUpdate();
                break;
            }
            case 9:  // new series where others went
                StoreVariedSeries(1000 + round);
                break;
            case 10:  // a value the copies show
                pattern->SetCaption("renamed " + std::to_string(round));
                break;
            case 11:  // the first day of the week, which weekly intervals count from
                format.StartOfWeek = static_cast<TDay>(Uniform(0, 6));
                break;
            case 12:  // the time bias
                storage.SetStoreUsingGlobalTime(!storage.StoreUsingGlobalTime(), 0.375);
                break;
            case 13:  // undone, and made again
                history.Undo();
                if (Chance(50)) {
                    Compare(3);
                    history.Redo();
                }
                break;
            default: {  // loaded again, the events made afresh
                TMemoryStream saved;
                storage.SaveToStream(saved);
                saved.SetPosition(0);
                storage.LoadFromStream(saved);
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

// An index kept up to date from build to build holds what an index built afresh holds: the
// same candidates for every period, the same series entries, and series values that read as
// the patterns do now, after random edits, insertions, deletions, undo and redo, and changes
// made in the rows directly; among them the changes after which only a few events are read
// again: exceptions that move to another series, events that become or stop being series or
// exceptions, and several of those in one update.
TEST_F(PeriodIndexTest, KeptIndexEqualsAFreshOneAfterRandomChanges) {
    Populate(250, 0);
    for (int i = 0; i < 30; ++i)
        StoreVariedSeries(i);
    TStorageHistory history(storage);
    CollectEnds();
    // The candidates and series of the index For gives, and of one made afresh.
    struct TState {
        std::vector<std::vector<int>> candidates;
        std::vector<std::string> series;
    };
    std::vector<std::pair<TDateTime, TDateTime>> periods;
    auto stateOf = [&](TSchedulerPeriodIndex& index) {
        TState state;
        for (const auto& [start, finish] : periods) {
            state.candidates.emplace_back();
            index.Candidates(start, finish, state.candidates.back());
        }
        for (int p = 0; p < storage.EventCount(); ++p) {
            const TIndexedSeries* entry = index.Series(p);
            if (!entry) {
                state.series.push_back("-");
                continue;
            }
            std::string text = std::to_string(entry->bounded) + " " +
                               std::to_string(entry->from) + " " + std::to_string(entry->to);
            for (const auto& [k, e] : entry->exceptions)
                text += " " + std::to_string(k) + ":" + std::to_string(e->RecordIndex());
            state.series.push_back(text);
            if (entry->values) {
                const TSchedulerEvent& pattern = storage.Events(p);
                for (int f = 0; f < storage.FieldCount(); ++f)
                    EXPECT_EQ(entry->values->Get(static_cast<std::size_t>(f)),
                              pattern.GetValue(f))
                        << "position " << p << " field " << f;
            }
        }
        return state;
    };
    auto compare = [&] {
        periods.clear();
        for (int n = 0; n < 12; ++n) {
            TDateTime start = 0, finish = 0;
            RandomPeriod(start, finish);
            periods.emplace_back(start, finish);
        }
        TSchedulerPeriodIndex* kept = TSchedulerPeriodIndex::For(storage);
        ASSERT_NE(kept, nullptr);
        const TState keptState = stateOf(*kept);
        std::unique_ptr<TSchedulerStorageQueryCache> keep = std::move(storage.QueryCache());
        TSchedulerPeriodIndex* fresh = TSchedulerPeriodIndex::For(storage);
        ASSERT_NE(fresh, nullptr);
        const TState freshState = stateOf(*fresh);
        storage.QueryCache() = std::move(keep);
        EXPECT_EQ(keptState.candidates, freshState.candidates);
        EXPECT_EQ(keptState.series, freshState.series);
    };
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Compare(2);  // the kept index holds values of the series listed
        TSchedulerEvent& any = storage.Events(Uniform(0, storage.EventCount() - 1));
        TSchedulerEvent* pattern = AnyOfType(etPattern);
        TSchedulerEvent* changed = AnyOfType(etChangedOccurrence);
        TSchedulerEvent* other = AnyOfType(etPattern);
        switch (Uniform(0, 16)) {
            case 0:
                any.MoveTo(any.Start() + Uniform(-100, 100) + Minutes(0, 600));
                break;
            case 1:
                any.SetFinish(any.Start() + (Chance(20) ? 40 : Minutes(0, 3000)));
                break;
            case 2:
                any.Delete();
                break;
            case 3:
                StoreRandomSingle(3000 + round);
                break;
            case 4:
                if (pattern)
                    StoreException(*pattern);
                break;
            case 5:
                if (changed)
                    changed->MoveTo(changed->Start() + Uniform(-50, 50));
                break;
            case 6:
                if (pattern)
                    pattern->SetCaption("renamed " + std::to_string(round));
                break;
            case 7:
                history.Undo();
                break;
            case 8:
                history.Redo();
                break;
            case 9: {  // straight into the rows, a value and a row
                TSchedulerStorageDataController& rows = storage.DataController();
                rows.BeginUpdate();
                rows.SetValue(Uniform(0, rows.RecordCount() - 1), fiStart,
                              TValue::Date(EncodeDate(2026, 6, 1) + Uniform(0, 300)));
                rows.DeleteRecords({Uniform(0, rows.RecordCount() - 1)});
                rows.EndUpdate();
                break;
            }
            case 10:
                StoreVariedSeries(4000 + round);
                break;
            case 11:  // an exception taken over by another series
                if (changed && other)
                    changed->SetParentID(other->ID());
                break;
            case 12: {  // a single made a series, a series a single, an exception a single
                TSchedulerEvent* single = AnyOfType(etSingle);
                storage.BeginUpdate();
                if (single)
                    single->SetEventType(etPattern);
                if (pattern)
                    pattern->SetEventType(etSingle);
                if (changed)
                    changed->SetEventType(etSingle);
                storage.EndUpdate();
                break;
            }
            case 13: {  // straight into the rows, values only: a type and a parent
                TSchedulerStorageDataController& rows = storage.DataController();
                rows.BeginUpdate();
                const std::int32_t types[] = {etSingle, etPattern, etChangedOccurrence,
                                              etDeletedOccurrence};
                rows.SetValue(Uniform(0, rows.RecordCount() - 1), fiEventType,
                              TValue(types[Uniform(0, 3)]));
                if (other)
                    rows.SetValue(Uniform(0, rows.RecordCount() - 1), fiParentID, other->ID());
                rows.EndUpdate();
                break;
            }
            case 14: {  // several changes in one update
                storage.BeginUpdate();
                for (int n = Uniform(1, 4); n > 0; --n) {
                    TSchedulerEvent& moved = storage.Events(Uniform(0, storage.EventCount() - 1));
                    moved.MoveTo(moved.Start() + Uniform(-20, 20));
                }
                if (pattern)
                    StoreException(*pattern);
                StoreRandomSingle(5000 + round);
                if (changed && other && Chance(50))
                    changed->SetParentID(other->ID());
                storage.EndUpdate();
                break;
            }
            case 15: {  // two patterns under one ID, the later one of which stops and starts
                // being a series: the exceptions of that ID go over to the other one and back
                if (!pattern || !other || pattern == other)
                    break;
                // By row: the events of the rows are made again when an ID changes.
                const int later = std::max(pattern->RecordIndex(), other->RecordIndex());
                const int earlier = std::min(pattern->RecordIndex(), other->RecordIndex());
                TSchedulerStorageDataController& rows = storage.DataController();
                rows.SetRecordId(later, rows.RecordId(earlier));
                compare();
                rows.SetValue(later, fiEventType, TValue(std::int32_t{etSingle}));
                compare();
                rows.SetValue(later, fiEventType, TValue(std::int32_t{etPattern}));
                break;
            }
            default:
                if (pattern) {
                    TRecurrenceData d = pattern->RecurrenceInfo().GetData();
                    d.Interval = Uniform(1, 4);
                    pattern->RecurrenceInfo().SetData(d);
                }
                break;
        }
        CollectEnds();
        compare();
    }
}

// The look-back of every query is the longest span of the indexed events: when the longest
// event becomes short, an index kept up to date looks back no further than a fresh one.
TEST_F(PeriodIndexTest, LookBackShrinksWhenTheLongestEventDoes) {
    storage.BeginUpdate();
    for (int day = 0; day < 40; ++day)
        Single("hour " + std::to_string(day), EncodeDateTime(2026, 3, 1, 9) + day,
               EncodeDateTime(2026, 3, 1, 10) + day);
    storage.EndUpdate();
    TSchedulerEvent* longest =
        Single("long", EncodeDateTime(2026, 3, 1, 9), EncodeDateTime(2026, 3, 21, 9));
    const TDateTime start = EncodeDate(2026, 4, 20), finish = start + 1;
    auto candidates = [&] {
        std::vector<int> positions;
        TSchedulerPeriodIndex* index = TSchedulerPeriodIndex::For(storage);
        EXPECT_NE(index, nullptr);
        if (index)
            index->Candidates(start, finish, positions);
        return positions;
    };
    const std::size_t before = candidates().size();
    longest->SetFinish(EncodeDateTime(2026, 3, 1, 10));
    const std::vector<int> kept = candidates();
    storage.QueryCache().reset();
    EXPECT_EQ(kept, candidates());
    EXPECT_LT(kept.size(), before) << "the look-back shrank";
    ComparePeriod(start, finish);
}

// A list that keeps its copies from fill to fill holds what a list filled afresh holds: the
// same copies of the same events in the same order, with the same values, rows and links,
// after random edits, insertions, deletions, undo and redo, changes made in the rows
// directly, and changes made to the kept copies themselves; and it does keep most of them.
TEST_F(PeriodIndexTest, KeptCopiesEqualFreshOnesAfterRandomChanges) {
    Populate(250, 0);
    for (int i = 0; i < 30; ++i)
        StoreVariedSeries(i);
    TStorageHistory history(storage);
    TSchedulerFilteredEventList kept, fresh;
    kept.ReuseCopies = true;
    const std::pair<TDateTime, TDateTime> periods[] = {
        {EncodeDate(2026, 5, 4), EncodeDate(2026, 5, 11) - 1.0 / 86400},
        {EncodeDate(2026, 9, 1), EncodeDate(2026, 10, 1) - 1.0 / 86400},
        {EncodeDate(2026, 1, 1), EncodeDate(2027, 1, 1)}};
    auto describe = [&](const TSchedulerFilteredEventList& list) {
        std::vector<std::vector<TValue>> copies;
        for (int i = 0; i < list.Count(); ++i) {
            const TSchedulerControlEvent& c = *list.Items(i);
            std::vector<TValue> values;
            for (int f = 0; f < storage.FieldCount(); ++f)
                values.push_back(c.GetValue(f));
            for (const void* link : {static_cast<const void*>(c.Source()),
                                     static_cast<const void*>(c.Pattern()),
                                     static_cast<const void*>(c.NextException())})
                values.emplace_back(static_cast<std::int32_t>(
                    reinterpret_cast<std::uintptr_t>(link) & 0x7fffffff));
            values.emplace_back(c.RecordIndex());
            values.emplace_back(TValue::Date(c.Start()));
            values.emplace_back(TValue::Date(c.Finish()));
            copies.push_back(std::move(values));
        }
        return copies;
    };
    std::size_t takenOver = 0, listed = 0;
    int last = -1;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int period = Uniform(0, 2);
        const auto& [start, finish] = periods[period];
        std::vector<const TSchedulerControlEvent*> before;
        for (int i = 0; i < kept.Count(); ++i)
            before.push_back(kept.Items(i));
        std::sort(before.begin(), before.end());
        storage.GetEvents(kept, start, finish);
        storage.GetEvents(fresh, start, finish);
        ASSERT_EQ(describe(kept), describe(fresh));
        if (period == last) {
            for (int i = 0; i < kept.Count(); ++i)
                takenOver += std::binary_search(before.begin(), before.end(), kept.Items(i));
            listed += static_cast<std::size_t>(kept.Count());
        }
        last = period;

        TSchedulerEvent& any = storage.Events(Uniform(0, storage.EventCount() - 1));
        TSchedulerEvent* pattern = AnyOfType(etPattern);
        TSchedulerEvent* changed = AnyOfType(etChangedOccurrence);
        TSchedulerControlEvent* copy =
            kept.Count() > 0 ? kept.Items(Uniform(0, kept.Count() - 1)) : nullptr;
        switch (Uniform(0, 12)) {
            case 0:
                any.MoveTo(any.Start() + Uniform(-30, 30) + Minutes(0, 600));
                break;
            case 1:
                any.Delete();
                break;
            case 2:
                StoreRandomSingle(3000 + round);
                break;
            case 3:
                if (pattern)
                    StoreException(*pattern);
                break;
            case 4:
                if (changed)
                    changed->MoveTo(changed->Start() + Uniform(-20, 20));
                break;
            case 5:  // a value the occurrences and the unchanged fields of exceptions show
                if (pattern)
                    pattern->SetCaption("renamed " + std::to_string(round));
                break;
            case 6:
                history.Undo();
                break;
            case 7:
                history.Redo();
                break;
            case 8: {  // straight into the rows, a value and a row
                TSchedulerStorageDataController& rows = storage.DataController();
                rows.BeginUpdate();
                rows.SetValue(Uniform(0, rows.RecordCount() - 1), fiCaption, TValue("direct"));
                rows.DeleteRecords({Uniform(0, rows.RecordCount() - 1)});
                rows.EndUpdate();
                break;
            }
            case 9:  // a kept copy changed by its user, then a refill
                if (copy)
                    copy->SetCaption("touched");
                any.SetLabelColor(Uniform(0, 9));
                break;
            case 10:  // a kept copy marked as edited, then a refill
                if (copy)
                    copy->Editing = true;
                any.SetLabelColor(Uniform(0, 9));
                break;
            case 11:
                StoreVariedSeries(4000 + round);
                break;
            default:  // nothing changed at all
                break;
        }
    }
    EXPECT_GT(takenOver, listed / 2) << "most copies are kept from one fill to the next";
}

}  // namespace
}  // namespace pb::test
