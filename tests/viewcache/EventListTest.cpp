// The plain event list, the copy list, the standard event order and the date list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "queries/CompareEvents.h"
#include "queries/SchedulerEventCopyList.h"
#include "queries/SchedulerEventList.h"
#include "storage/SchedulerControlEvent.h"
#include "tests/queries/QueryFixture.h"
#include "viewcache/SchedulerDateList.h"

namespace pb::test {
namespace {

// Gets storage, Single and At from QueryFixture; the events made with Single are stored there, and
// the plain lists under test hold pointers to them.
class EventListTest : public QueryFixture, public ::testing::Test {
public:
    // Reads the captions in list order, so one EXPECT_EQ checks both the content and the order of
    // a whole list.
    std::vector<std::string> Captions(const TSchedulerEventList& list) const {
        std::vector<std::string> result;
        for (int i = 0; i < list.Count(); ++i)
            result.push_back(list.Items(i)->Caption());
        return result;
    }
};

TEST_F(EventListTest, AddRemoveDeleteAndIndexOf) {
    TSchedulerEventList list;
    TSchedulerEvent* a = Single("a", At(1, 9), At(1, 10));
    TSchedulerEvent* b = Single("b", At(1, 9), At(1, 10));
    TSchedulerEvent* c = Single("c", At(1, 9), At(1, 10));
    EXPECT_EQ(list.Last(), nullptr);
    // Add appends and returns the new item's index: 0, 1 and 2 here.
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(list.Add(b), 1);
    EXPECT_EQ(list.Add(c), 2);
    EXPECT_EQ(list.Last(), c);
    EXPECT_EQ(list.IndexOf(b), 1);
    // Remove returns the index the item had (b sat at 1); removing it again finds nothing and
    // gives -1.
    EXPECT_EQ(list.Remove(b), 1);
    EXPECT_EQ(list.Remove(b), -1);
    EXPECT_EQ(list.IndexOf(b), -1);
    // After b is gone the list is a, c, so deleting index 0 leaves c alone; index 1 is then past
    // the end and throws.
    list.Delete(0);
    EXPECT_EQ(Captions(list), std::vector<std::string>{"c"});
    EXPECT_THROW(list.Delete(1), ERangeError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clearing and freeing the list leave the stored events alone.
    EXPECT_EQ(storage.EventCount(), 3);
}

TEST_F(EventListTest, AssignCombinesLists) {
    TSchedulerEvent* e[4];
    for (int i = 0; i < 4; ++i)
        e[i] = Single(std::string(1, static_cast<char>('a' + i)), At(1, 9), At(1, 10));
    // Each case starts from dest a, b, c and source b, c, d; the table fixes each result, e.g.
    // laAnd keeps b and c, laXor keeps a and d, while laSrcUnique keeps a and laDestUnique keeps
    // d.
    struct Case {
        TListAssignOp op;
        std::vector<std::string> expected;
    } cases[] = {
        {laCopy, {"b", "c", "d"}}, {laAnd, {"b", "c"}},  {laOr, {"a", "b", "c", "d"}},
        {laXor, {"a", "d"}},       {laSrcUnique, {"a"}}, {laDestUnique, {"d"}},
    };
    for (const Case& c : cases) {
        // Fresh lists for each case, since Assign rewrites dest.
        TSchedulerEventList dest, source;
        dest.Add(e[0]);
        dest.Add(e[1]);
        dest.Add(e[2]);
        source.Add(e[1]);
        source.Add(e[2]);
        source.Add(e[3]);
        dest.Assign(source, c.op);
        EXPECT_EQ(Captions(dest), c.expected) << "operation " << c.op;
    }
}

// The copy list takes its copies as unique_ptr; they never enter the storage, which still holds
// only a.
TEST_F(EventListTest, ClearingACopyListFreesItsCopies) {
    TSchedulerEvent* a = Single("a", At(1, 9), At(1, 10));
    TSchedulerEventCopyList list;
    list.Add(std::make_unique<TSchedulerControlEvent>(*a));
    list.Add(std::make_unique<TSchedulerControlEvent>(*a));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(storage.EventCount(), 1);
}

// Expected: the day-long and all-day events first, then the short ones; at an equal 9:00 start the
// later finish (9-12) comes first, and the two equal 9-10 events keep the order they were stored
// in.
TEST_F(EventListTest, CompareEventsPutsLongEventsFirstThenByTimesThenByRow) {
    // Stored in an order that differs from the expected one.
    Single("short 9-10 second row", At(9, 9), At(9, 10));
    Single("short january", EncodeDateTime(2026, 1, 5, 9), EncodeDateTime(2026, 1, 5, 10));
    Single("short 9-10 first row", At(9, 9), At(9, 10));
    Single("short 9-12", At(9, 9), At(9, 12));
    TSchedulerEvent* allDay = Single("all-day december", At(20, 9), At(20, 10));
    // The all-day flag alone moves this one-hour event in among the long ones, after the day-long
    // event.
    allDay->SetAllDayEvent(true);
    Single("day-long june", EncodeDateTime(2026, 6, 1, 9), EncodeDateTime(2026, 6, 2, 9));
    Single("short 8-9", At(9, 8), At(9, 9));
    TSchedulerEventList list;
    for (int i = 0; i < storage.EventCount(); ++i)
        list.Add(&storage.Events(i));
    list.Sort(CompareEvents);
    EXPECT_EQ(Captions(list), (std::vector<std::string>{
                                  "day-long june", "all-day december", "short january", "short 8-9",
                                  "short 9-12", "short 9-10 second row", "short 9-10 first row"}));
    EXPECT_EQ(CompareEvents(list.Items(0), list.Items(0)), 0);
    // Items(2) (short january) against Items(1) (all-day december) is positive: the first argument
    // sorts later.
    EXPECT_GT(CompareEvents(list.Items(2), list.Items(1)), 0);
}

// Add cuts each value to its whole day and keeps the list sorted: 45000.75 becomes 45000, and
// 44999.25 becomes 44999 ahead of it.
TEST(SchedulerDateListTest, KeepsWholeDaysSortedAndTracksChanges) {
    TSchedulerDateList days;
    EXPECT_FALSE(days.Changed());
    days.Add(45000.75);
    days.Add(44999.25);
    days.Add(45000.1);  // the same day again is added again
    ASSERT_EQ(days.Count(), 3);
    EXPECT_EQ(days.Items(0), 44999.0);
    EXPECT_EQ(days.Items(1), 45000.0);
    EXPECT_EQ(days.Items(2), 45000.0);
    EXPECT_TRUE(days.Changed());
    // Any time on the day matches; of the two 45000 entries the first, index 1, is found.
    EXPECT_EQ(days.IndexOf(45000.9), 1);
    EXPECT_TRUE(days.Exists(44999.0));
    EXPECT_FALSE(days.Exists(45001.0));
    days.ResetChanged();
    // 45010.5 is cut to 45010 but stays at index 0, ahead of the smaller days, and Changed stays
    // false until Delete.
    days.SetItems(0, 45010.5);  // not re-sorted, and not an addition
    EXPECT_EQ(days.Items(0), 45010.0);
    EXPECT_FALSE(days.Changed());
    days.Delete(0);
    EXPECT_TRUE(days.Changed());
    EXPECT_THROW(days.Items(5), ERangeError);
}

}  // namespace
}  // namespace pb::test
