// The view event cache without a user interface: filling, the visible list, the display
// time shift, the resource filter, the selection, dragging with clones, edits, the days
// with events, conflicts and the focus kept across refills.
#include <gtest/gtest.h>

#include <limits>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/PatternExceptions.h"
#include "storage/SchedulerControlEvent.h"
#include "tests/queries/QueryFixture.h"
#include "viewcache/SchedulerCachedEventList.h"
#include "viewcache/SchedulerDateList.h"

namespace pb::test {
namespace {

// Binds a cache to QueryFixture's storage and records every selection-change notification in
// changes, as the caption of the event acted on or "none".
class CachedEventListTest : public QueryFixture, public ::testing::Test {
public:
    TSchedulerCachedEventList cache{storage};
    std::vector<std::string> changes;

    CachedEventListTest() {
        cache.Selection().OnSelectionChanged = [this](TSchedulerControlEvent* e) {
            changes.push_back(e ? e->Caption() : std::string("none"));
        };
    }

    // The week of Monday 7 December, all of it visible.
    void FillWeek() {
        // The visible range runs to 14 while the fetch ends at 13 23:59, so everything fetched is
        // visible.
        cache.SetVisibleStart(At(7));
        cache.SetVisibleFinish(At(14));
        storage.GetEvents(cache, At(7), At(13, 23, 59));
    }
    // A negative k matches any recurrence index; the first match in list order wins, nullptr when
    // there is none.
    TSchedulerControlEvent* Item(const std::string& caption, int k = -1) {
        for (int i = 0; i < cache.Count(); ++i)
            if (cache.Items(i)->Caption() == caption &&
                (k < 0 || cache.Items(i)->RecurrenceIndex() == k))
                return cache.Items(i);
        return nullptr;
    }
    std::vector<std::string> Selected() {
        std::vector<std::string> result;
        for (int i = 0; i < cache.Selection().Count(); ++i)
            result.push_back(cache.Selection().Items(i)->Caption());
        return result;
    }
};

TEST_F(CachedEventListTest, VisibleListHoldsTheItemsInTheVisibleRange) {
    Single("monday", At(7, 9), At(7, 10));
    Single("friday", At(11, 9), At(11, 10));
    // Only days 10 to 12 are visible: monday is fetched, so Count is 2, but only friday enters the
    // visible list.
    cache.SetVisibleStart(At(10));
    cache.SetVisibleFinish(At(12));
    storage.GetEvents(cache, At(7), At(13, 23, 59));
    EXPECT_EQ(cache.Count(), 2);
    ASSERT_EQ(cache.VisibleCount(), 1);
    EXPECT_EQ(cache.VisibleItems(0)->Caption(), "friday");
}

TEST_F(CachedEventListTest, RefillsItselfWhenTheStorageChanges) {
    Single("first", At(8, 9), At(8, 10));
    FillWeek();
    int told = 0;
    // Set after the first fill, so told counts only the refill caused by inserting second.
    cache.OnChanged = [&] { ++told; };
    Single("second", At(9, 9), At(9, 10));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_NE(Item("second"), nullptr);
}

TEST_F(CachedEventListTest, DisplayTimeShiftFollowsTheChosenZone) {
    Single("meeting", At(8, 9), At(8, 10));
    // Zone -1 gives no bias and zone 3 gives 3/24 of a day, so with TimeZone 3 a 9:00 event is
    // listed at 6:00.
    cache.ZoneBias = [](int zone) { return zone == -1 ? 0.0 : zone / 24.0; };
    FillWeek();
    // The display zone is the current one: displayed and stored times are equal.
    EXPECT_EQ(cache.DisplayTimeShift(), 0.0);
    EXPECT_EQ(Item("meeting")->Start(), At(8, 9));
    cache.TimeZone = 3;
    FillWeek();
    EXPECT_EQ(cache.DisplayTimeShift(), 3 / 24.0);
    EXPECT_DOUBLE_EQ(Item("meeting")->Start(), At(8, 6));
}

TEST_F(CachedEventListTest, ResourceFilterShowsVisibleResourcesOnly) {
    Single("nobody's", At(8, 9), At(8, 10));
    // With ResourcesDefined still false, these IDs do not affect the filter.
    Single("room 1", At(8, 9), At(8, 10))->SetResourceID(TValue(std::int32_t{1}));
    Single("room 2", At(8, 9), At(8, 10))->SetResourceID(TValue(std::int32_t{2}));
    FillWeek();
    EXPECT_EQ(cache.Count(), 3);  // no resources defined: everything shows
    cache.ResourcesDefined = true;
    cache.VisibleResources = {TValue(std::int32_t{2})};
    FillWeek();
    EXPECT_NE(Item("nobody's"), nullptr);
    EXPECT_EQ(Item("room 1"), nullptr);
    EXPECT_NE(Item("room 2"), nullptr);
    // nobody's goes as well, leaving room 2 alone.
    cache.ShowEventsWithoutResource = false;
    FillWeek();
    EXPECT_EQ(cache.Count(), 1);
}

TEST_F(CachedEventListTest, SelectWithAndWithoutModifiers) {
    Single("a", At(8, 9), At(8, 10));
    Single("b", At(9, 9), At(9, 10));
    Single("c", At(10, 9), At(10, 10));
    FillWeek();
    cache.Select(Item("a"));
    EXPECT_EQ(Selected(), std::vector<std::string>{"a"});
    // Ctrl on a selected item unselects it, and the change is still reported as "a".
    cache.Select(Item("a"), ssCtrl);
    EXPECT_TRUE(Selected().empty());
    // Shift here selects c alone: had it taken a range from a, the Ctrl on a that follows would
    // leave b selected.
    cache.Select(Item("c"), ssShift);
    cache.Select(Item("a"), ssCtrl);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"a", "c"}));  // list order
    EXPECT_TRUE(cache.IsSelected(*Item("c")));
    EXPECT_FALSE(cache.IsSelected(*Item("b")));
    cache.Select(Item("b"));
    EXPECT_EQ(Selected(), std::vector<std::string>{"b"});
    // Keys sorted by ID whatever the order of selection.
    cache.Select(Item("c"), ssCtrl);
    cache.Select(Item("a"), ssCtrl);
    ASSERT_EQ(cache.Selection().KeyCount(), 3);
    EXPECT_EQ(cache.Selection().Keys(0).ID, TValue(std::int32_t{1}));
    EXPECT_EQ(cache.Selection().Keys(2).ID, TValue(std::int32_t{3}));
    cache.ClearSelection();
    cache.ClearSelection();  // nothing selected: no notification
    // Each call reports the item it acted on; the first ClearSelection reports "none" and the
    // second nothing at all.
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "a", "c", "a", "b", "c", "a", "none"}));
}

TEST_F(CachedEventListTest, SelectionSurvivesRefillsButNotDeletion) {
    Single("keep", At(8, 9), At(8, 10));
    TValue goneId = Single("gone", At(9, 9), At(9, 10))->ID();
    Series("daily", At(7, 12), 1.0 / 24);
    FillWeek();
    cache.Select(Item("keep"));
    cache.Select(Item("gone"), ssCtrl);
    cache.Select(Item("daily", 3), ssCtrl);
    // The refill keeps the selection by key, so the same three are found again, occurrence 3 of
    // the series included.
    FillWeek();
    EXPECT_EQ(Selected(), (std::vector<std::string>{"keep", "gone", "daily"}));
    EXPECT_EQ(cache.Selection().Items(2)->RecurrenceIndex(), 3);
    storage.GetEventByID(goneId)->Delete();  // the cache refills itself
    // The deleted event's key goes along with its item, leaving two keys.
    EXPECT_EQ(Selected(), (std::vector<std::string>{"keep", "daily"}));
    EXPECT_EQ(cache.Selection().KeyCount(), 2);
}

TEST_F(CachedEventListTest, DeletingAListedOccurrenceRefillsWithoutIt) {
    TSchedulerEvent* p = Series("daily", At(7, 12), 1.0 / 24);
    FillWeek();
    cache.Select(Item("daily", 3));
    Item("daily", 3)->Delete();  // the copy goes with the refill that follows
    // Deleting a listed occurrence stores a deleted-occurrence exception at index 3 on its
    // pattern.
    EXPECT_EQ(FindException(*p, 3)->EventType(), etDeletedOccurrence);
    EXPECT_EQ(Item("daily", 3), nullptr);
    // Six items remain: the deleted occurrence goes and nothing else is lost.
    EXPECT_EQ(cache.Count(), 6);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(CachedEventListTest, DraggingAnOccurrenceStoresAChangedOccurrence) {
    TSchedulerEvent* p = Series("daily", At(7, 12), 1.0 / 24);
    TValue id = p->ID();
    FillWeek();
    cache.Select(Item("daily", 2));
    // One clone for the one selected item; the clone counts as selected and its source is marked
    // Editing.
    cache.CreateClones();
    ASSERT_EQ(cache.CloneCount(), 1);
    TSchedulerControlEvent* clone = cache.Clones(0);
    EXPECT_TRUE(clone->IsClone);
    EXPECT_TRUE(cache.IsSelected(*clone));
    EXPECT_TRUE(Item("daily", 2)->Editing);
    // While dragging a listed item counts as selected only when the control says so.
    EXPECT_FALSE(cache.IsSelected(*Item("daily", 2)));
    clone->MoveTo(At(11, 16));
    // false moves rather than copies: the storage update is ended, and the clones and the
    // selection are cleared.
    cache.ApplyClones(false);
    EXPECT_FALSE(storage.IsUpdating());
    EXPECT_EQ(cache.CloneCount(), 0);
    EXPECT_TRUE(Selected().empty());
    // The moved occurrence becomes a changed-occurrence exception at index 2 that carries the new
    // start.
    TSchedulerEvent* changed = FindException(*storage.GetEventByID(id), 2);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->EventType(), etChangedOccurrence);
    EXPECT_EQ(changed->Start(), At(11, 16));
    // The cache was refilled: index 2 shows in its new place only.
    std::vector<TDateTime> starts;
    for (int i = 0; i < cache.Count(); ++i)
        if (cache.Items(i)->RecurrenceIndex() == 2)
            starts.push_back(cache.Items(i)->Start());
    EXPECT_EQ(starts, std::vector<TDateTime>{At(11, 16)});
}

TEST_F(CachedEventListTest, CopyDragStoresASingleEventAndLeavesTheSeries) {
    TSchedulerEvent* p = Series("daily", At(7, 12), 1.0 / 24);
    TSchedulerEvent* single = Single("single", At(8, 9), At(8, 10));
    FillWeek();
    cache.Select(Item("daily", 2));
    cache.Select(Item("single"), ssCtrl);
    cache.CreateClones();
    for (int i = 0; i < cache.CloneCount(); ++i)
        cache.Clones(i)->MoveTo(cache.Clones(i)->Start() + 1);
    // true copies: the sources stay as they were, and each moved clone is appended as a new single
    // event, occurrence 2 going from 9 12:00 to 10 12:00 and the single event from 8 9:00 to 9
    // 9:00.
    cache.ApplyClones(true);
    EXPECT_FALSE(p->HasExceptions());
    EXPECT_EQ(single->Start(), At(8, 9));
    // The pattern, the single event and the two copies.
    ASSERT_EQ(storage.EventCount(), 4);
    EXPECT_EQ(storage.Events(2).EventType(), etSingle);
    EXPECT_EQ(storage.Events(2).Start(), At(10, 12));
    EXPECT_EQ(storage.Events(3).Start(), At(9, 9));
}

TEST_F(CachedEventListTest, MoveDragUpdatesSingleEventsAndChangedOccurrences) {
    TSchedulerEvent* p = Series("daily", At(7, 12), 1.0 / 24);
    TSchedulerEvent* changed = Exception(p->ID(), 1, etChangedOccurrence, At(8, 14), At(8, 15));
    TSchedulerEvent* single = Single("single", At(9, 9), At(9, 10));
    FillWeek();
    cache.Select(Item("changed", 1));
    cache.Select(Item("single"), ssCtrl);
    cache.CreateClones();
    for (int i = 0; i < cache.CloneCount(); ++i)
        cache.Clones(i)->MoveTo(cache.Clones(i)->Start() + 1.0 / 24);
    // Moved an hour, the changed occurrence is updated in place from 14:00-15:00 to 15:00-16:00
    // and stays a changed occurrence; the single event goes from 9:00 to 10:00, and no event is
    // added.
    cache.ApplyClones(false);
    EXPECT_EQ(storage.EventCount(), 3);
    EXPECT_EQ(changed->EventType(), etChangedOccurrence);
    EXPECT_EQ(changed->Start(), At(8, 15));
    EXPECT_EQ(changed->Finish(), At(8, 16));
    EXPECT_EQ(single->Start(), At(9, 10));
}

TEST_F(CachedEventListTest, FailedApplyStillEndsTheUpdateAndDropsTheClones) {
    Single("single", At(9, 9), At(9, 10));
    FillWeek();
    cache.Select(Item("single"));
    cache.CreateClones();
    // The insert made by the copy throws, as a failing write would.
    storage.OnEventInserted = [](TSchedulerStorage&, TSchedulerEvent&, bool&) {
        throw std::runtime_error("disk full");
    };
    EXPECT_THROW(cache.ApplyClones(true), std::runtime_error);
    // Even after the throw the update is ended, the clones are dropped, nothing is selected and
    // the original record is the only one.
    EXPECT_FALSE(storage.IsUpdating());
    EXPECT_FALSE(cache.ClonesPresent());
    EXPECT_EQ(cache.CloneCount(), 0);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(storage.DataController().RecordCount(), 1);
}

TEST_F(CachedEventListTest, ClonesWidenThePeriodAndTheVisibleRange) {
    Single("single", At(9, 9), At(9, 10));
    FillWeek();
    cache.Select(Item("single"));
    cache.CreateClones();
    // This move is thrown away: the next CreateClones starts again from the selected event at 9
    // 9:00.
    cache.Clones(0)->MoveTo(At(20, 9));
    cache.CreateClones();  // clones are rebuilt from the selection
    EXPECT_EQ(cache.Clones(0)->Start(), At(9, 9));
    storage.GetEvents(cache, At(14), At(15));
    // Refilled for another week while dragging: the dragged event stays listed.
    EXPECT_LE(cache.PeriodStart(), At(9, 9));
    EXPECT_NE(Item("single"), nullptr);
    EXPECT_EQ(cache.CloneCount(), 1);
    cache.SetVisibleStart(At(14));
    // While a clone exists, the visible start is held at the dragged event's start instead of the
    // requested 14; after DeleteClones the requested value stands.
    EXPECT_EQ(cache.VisibleStart(), At(9, 9));
    cache.DeleteClones();
    cache.SetVisibleStart(At(14));
    EXPECT_EQ(cache.VisibleStart(), At(14));
}

TEST_F(CachedEventListTest, ApplyEditWritesBackOrCreatesAndSelects) {
    TSchedulerEvent* p = Series("daily", At(7, 12), 1.0 / 24);
    FillWeek();
    TSchedulerControlEvent* occurrence = Item("daily", 4);
    occurrence->SetCaption("edited occurrence");
    occurrence->Editing = true;
    // With Editing set, ApplyEdit writes the occurrence back as an exception at index 4, and the
    // refilled list shows the new caption there.
    cache.ApplyEdit(*occurrence);
    EXPECT_EQ(FindException(*p, 4)->Caption(), "edited occurrence");
    EXPECT_NE(Item("edited occurrence", 4), nullptr);

    // An event drawn in the view has no source: it becomes a new event, selected once the
    // cache has refilled.
    TSchedulerControlEvent drawn(storage);
    drawn.SetCaption("drawn");
    drawn.SetStart(At(10, 15));
    drawn.SetFinish(At(10, 16));
    // The storage now holds the pattern, the exception and the drawn event.
    cache.ApplyEdit(drawn);
    EXPECT_EQ(storage.EventCount(), 3);
    EXPECT_EQ(Selected(), std::vector<std::string>{"drawn"});
    // The pending event to select is cleared once it has been selected.
    EXPECT_EQ(cache.NewEventToSelect(), nullptr);
}

TEST_F(CachedEventListTest, DaysWithEvents) {
    Single("two days", At(7, 10), At(8, 10));
    Single("until midnight", At(9, 22), At(10));
    Single("zero length at midnight", At(12), At(12));
    FillWeek();
    TSchedulerDateList days;
    // At(1) does not appear in the result, so GetDaysWithEvents replaces what the list held.
    days.Add(At(1));
    cache.GetDaysWithEvents(days);
    std::vector<int> got;
    for (int i = 0; i < days.Count(); ++i)
        got.push_back(DayNumber(days.Items(i)) - DayNumber(At(1)) + 1);
    // Seven and eight come from an event running 7 10:00 to 8 10:00; until midnight ends at 10
    // 0:00 and so adds 9 only; the zero-length event at midnight still adds 12.
    EXPECT_EQ(got, (std::vector<int>{7, 8, 9, 12}));
}

TEST_F(CachedEventListTest, Conflicts) {
    Single("a", At(8, 9), At(8, 11));
    Single("b", At(8, 10), At(8, 12));
    // a runs 9-11 and b 10-12, which overlap; adjacent, 11-13, meets a at 11 without overlapping
    // it, but overlaps b.
    Single("adjacent", At(8, 11), At(8, 13));
    TSchedulerEvent* free = Single("free", At(8, 9), At(8, 11));
    free->SetState(esFree);
    Single("elsewhere", At(8, 10), At(8, 12))->SetResourceID(TValue(std::int32_t{5}));
    Single("room 6", At(8, 10), At(8, 12))->SetResourceID(TValue(std::int32_t{6}));
    FillWeek();
    cache.Select(Item("elsewhere"));
    cache.Select(Item("room 6"), ssCtrl);
    EXPECT_FALSE(cache.HasConflicts(true));  // different resources
    cache.Select(Item("a"), ssCtrl);
    EXPECT_TRUE(cache.HasConflicts(true));
    cache.Select(Item("free"));
    EXPECT_FALSE(cache.HasConflicts(true));  // free time never conflicts
    cache.Select(Item("adjacent"));
    EXPECT_TRUE(cache.HasConflicts(true));  // with b, which overlaps it
    cache.Select(Item("a"));
    cache.CreateClones();
    // The clone overlaps its own source, which is skipped unless asked otherwise.
    cache.Clones(0)->MoveTo(At(9, 9));
    // Moved to 9 9:00, and then to 8 20:00, the two-hour clone overlaps nothing; at 8 12:00-14:00
    // it overlaps adjacent.
    EXPECT_FALSE(cache.HasConflicts(false));
    cache.Clones(0)->MoveTo(At(8, 20));
    EXPECT_FALSE(cache.HasConflicts(false));
    cache.Clones(0)->MoveTo(At(8, 12));
    EXPECT_TRUE(cache.HasConflicts(false));
    cache.Clones(0)->MoveTo(At(8, 7, 30));
    // At 7:30-9:30 it overlaps only free time and its own source a, so the result depends only on
    // whether the source is skipped.
    EXPECT_FALSE(cache.HasConflicts(false, true));
    EXPECT_TRUE(cache.HasConflicts(false, false));
}

TEST_F(CachedEventListTest, FocusFollowsTheEditedOccurrenceAcrossRefills) {
    TSchedulerEvent* p = Series("daily", At(7, 12), 1.0 / 24);
    TSchedulerEvent* single = Single("single", At(8, 9), At(8, 10));
    FillWeek();
    // Remembered with true, the occurrence is marked Editing and keeps the focus across the refill
    // caused by renaming single.
    cache.RememberFocus(*Item("daily", 3), true);
    EXPECT_TRUE(Item("daily", 3)->Editing);
    single->SetCaption("renamed");  // the last edited event is now a single one; refill
    TSchedulerControlEvent* focus = cache.FindFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->Caption(), "daily");
    EXPECT_EQ(focus->RecurrenceIndex(), 3);

    // Remembered with false, the focus goes to an item of the event changed afterwards: the series
    // here, the single event below.
    cache.RememberFocus(*Item("renamed"), false);
    p->SetCaption("series");  // the last edited event is the series
    focus = cache.FindFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->Source(), p);
    cache.RememberFocus(*Item("renamed"), false);
    single->SetCaption("single");
    focus = cache.FindFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->Source(), single);
}

TEST_F(CachedEventListTest, KeysOfOccurrencesSortByParentAndIndex) {
    Series("daily", At(7, 12), 1.0 / 24);
    Single("single", At(8, 9), At(8, 10));
    FillWeek();
    cache.Select(Item("daily", 4));
    cache.Select(Item("single"), ssCtrl);
    cache.Select(Item("daily", 1), ssCtrl);
    const TSchedulerEventSelection& s = cache.Selection();
    ASSERT_EQ(s.KeyCount(), 3);
    // Occurrences carry their pattern's ID (1); the single event has ID 2.
    EXPECT_EQ(s.Keys(0).RecurrenceIndex, 1);
    EXPECT_EQ(s.Keys(1).RecurrenceIndex, 4);
    EXPECT_EQ(s.Keys(2).ID, TValue(std::int32_t{2}));
    for (int i = 0; i + 1 < s.KeyCount(); ++i)
        EXPECT_TRUE(KeyLess(s.Keys(i), s.Keys(i + 1)));
}

TEST(CachedEventListLifetimeTest, StorageGoingFirstLeavesAnEmptyCache) {
    // The storage is held in a unique_ptr so that it can be destroyed while the cache lives on.
    TVirtualTime time{EncodeDateTime(2026, 12, 12, 10)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    auto storage = std::make_unique<TSchedulerStorage>(context);
    TSchedulerCachedEventList cache(*storage);
    TSchedulerEvent* e = storage->CreateEvent();
    e->SetStart(EncodeDateTime(2026, 12, 12, 9));
    e->Post();
    storage->GetEvents(cache, EncodeDateTime(2026, 12, 12), EncodeDateTime(2026, 12, 13));
    cache.Select(cache.Items(0));
    ASSERT_EQ(cache.Count(), 1);
    // Once the storage is gone the cache is empty, its selection included, and refers to no
    // storage.
    storage.reset();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Selection().Count(), 0);
    EXPECT_EQ(cache.Storage(), nullptr);
}

}  // namespace
}  // namespace pb::test

namespace pb::test {
namespace {

// An open end (an infinite finish) once made the day count overflow an int.
TEST_F(CachedEventListTest, DaysWithEventsOfAnOpenPeriod) {
    Single("one", At(8, 10), At(8, 11));
    // Fetched over the whole time line, with both ends infinite and no visible range set; only day
    // 8 comes back.
    storage.GetEvents(cache, -std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::infinity());
    TSchedulerDateList days;
    cache.GetDaysWithEvents(days);
    ASSERT_EQ(days.Count(), 1);
    EXPECT_EQ(DayNumber(days.Items(0)), DayNumber(At(8)));
}

}  // namespace
}  // namespace pb::test
