// Occurrences and exceptions: finding the exception of an occurrence, deleting and editing
// occurrences through their run-time copies, and what happens to the exceptions when the
// series is deleted or loses its recurrence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "queries/SchedulerFilteredEventList.h"
#include "storage/PatternExceptions.h"
#include "storage/SchedulerControlEvent.h"
#include "tests/queries/QueryFixture.h"
#include "tests/storage/StorageFixture.h"
#include "viewcache/EditedCopyWriter.h"

namespace pb::test {
namespace {

// Keeps one filtered list of run-time copies refilled by Fill, and records storage notifications
// into log; the series is kept by ID so that Pattern() looks it up in the storage again each time.
class OccurrenceExceptionsTest : public QueryFixture, public ::testing::Test {
public:
    TSchedulerFilteredEventList list;
    std::vector<std::string> log;
    TValue patternId;

    // A weekly series of four occurrences, Mondays 9:00-10:00 from 7 December.
    TSchedulerEvent* Weekly() {
        // 1.0 / 24 is one hour in days, so each occurrence runs 9:00-10:00; four weekly
        // occurrences give indexes 0 to 3 on the 7th, 14th, 21st and 28th.
        TSchedulerEvent* p = Series("weekly", At(7, 9), 1.0 / 24, [](TRecurrenceData& d) {
            d.RecurrenceKind = rkWeekly;
            d.WeekDays = TDays{dMonday}.bits;
            d.OccurrenceCount = 4;
        });
        patternId = p->ID();
        return p;
    }
    TSchedulerEvent* Pattern() { return storage.GetEventByID(patternId); }
    // Sixty days from the 1st cover all four occurrences and every date the tests move them to.
    void Fill() { storage.GetEvents(list, At(1), At(1) + 60); }
    // Recurrence index of each listed copy in list order; a single event shows -1, as the
    // RemoveRecurrence test expects.
    std::vector<int> Indexes() {
        std::vector<int> result;
        for (int i = 0; i < list.Count(); ++i)
            result.push_back(list.Items(i)->RecurrenceIndex());
        return result;
    }
    // First listed copy with recurrence index k, or nullptr when none is listed.
    TSchedulerControlEvent* Listed(int k) {
        for (int i = 0; i < list.Count(); ++i)
            if (list.Items(i)->RecurrenceIndex() == k)
                return list.Items(i);
        return nullptr;
    }
    // Counts stored rows of one event type, exceptions included.
    int CountOfType(std::int32_t type) {
        int n = 0;
        for (int i = 0; i < storage.EventCount(); ++i)
            n += storage.Events(i).EventType() == type;
        return n;
    }
    void RecordNotifications() { test::RecordNotifications(storage, log); }
};

// Deleting the copy of occurrence 2 adds one stored row, a deleted occurrence whose parent is the
// series, and reports its insertion before a modification of the series; the refilled list skips
// index 2.
TEST_F(OccurrenceExceptionsTest, DeletingAnOccurrenceStoresADeletedOccurrence) {
    Weekly();
    Fill();
    ASSERT_EQ(Indexes(), (std::vector<int>{0, 1, 2, 3}));
    RecordNotifications();
    Listed(2)->Delete();
    EXPECT_EQ(log, (std::vector<std::string>{"inserted:weekly", "modified:weekly"}));
    ASSERT_EQ(storage.EventCount(), 2);
    TSchedulerEvent* deleted = FindException(*Pattern(), 2);
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(deleted->EventType(), etDeletedOccurrence);
    EXPECT_EQ(deleted->ParentID(), patternId);
    EXPECT_EQ(deleted->Pattern(), Pattern());
    Fill();
    EXPECT_EQ(Indexes(), (std::vector<int>{0, 1, 3}));
}

// The first apply of an occurrence's copy writes a new changed-occurrence row and changes the
// copy's type too; moving occurrence 1 (14th, 9:00) by an hour gives 10:00-11:00.
TEST_F(OccurrenceExceptionsTest, MovedOccurrenceIsUpdatedInPlaceThenDeleted) {
    Weekly();
    Fill();
    TSchedulerControlEvent* copy = Listed(1);
    copy->MoveTo(copy->Start() + 1.0 / 24);
    TSchedulerEvent* changed = ApplyEditedCopy(*copy);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(copy->EventType(), etChangedOccurrence);
    // After the refill occurrence 1 is listed from the stored changed occurrence, so the copy is
    // looked up again below.
    Fill();
    changed = FindException(*Pattern(), 1);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->EventType(), etChangedOccurrence);
    EXPECT_EQ(changed->Start(), At(14, 10));
    EXPECT_EQ(changed->Finish(), At(14, 11));
    EXPECT_EQ(changed->ParentID(), patternId);
    EXPECT_EQ(Listed(1)->EventType(), etChangedOccurrence);
    EXPECT_EQ(Listed(1)->Start(), At(14, 10));

    // Moving it again updates the same record.
    copy = Listed(1);
    // MoveTo keeps the one-hour length, so 8:00 gives 9:00; the copy now is of a changed
    // occurrence, so the apply rewrites the same row and the count stays 2.
    copy->MoveTo(At(15, 8));
    EXPECT_EQ(ApplyEditedCopy(*copy), changed);
    EXPECT_EQ(storage.EventCount(), 2);
    EXPECT_EQ(changed->Start(), At(15, 8));
    EXPECT_EQ(changed->Finish(), At(15, 9));

    Fill();
    // Deleting the changed occurrence's copy turns its row into a deleted occurrence instead of
    // adding one.
    Listed(1)->Delete();
    EXPECT_EQ(storage.EventCount(), 2);
    EXPECT_EQ(FindException(*Pattern(), 1)->EventType(), etDeletedOccurrence);
    Fill();
    EXPECT_EQ(Indexes(), (std::vector<int>{0, 2, 3}));
}

// The changed occurrence took the series caption when it was written, so a later rename of the
// series reaches only the plain occurrences.
TEST_F(OccurrenceExceptionsTest, ChangedOccurrenceKeepsItsOwnCaption) {
    Weekly();
    Fill();
    ApplyEditedCopy(*Listed(1));
    Pattern()->SetCaption("renamed series");
    Fill();
    EXPECT_EQ(Listed(0)->Caption(), "renamed series");
    EXPECT_EQ(Listed(1)->Caption(), "weekly");
}

// A duplicate is written as a new single event and adds no exception; the series still lists all
// four occurrences, and the duplicate, listed last, carries the index 2 it was copied from.
TEST_F(OccurrenceExceptionsTest, DuplicateOfAnOccurrenceIsAnOrdinaryEvent) {
    Weekly();
    Fill();
    TSchedulerControlEvent* copy = Listed(2);
    copy->MoveTo(At(22, 15));
    TSchedulerEvent* single = ApplyCopyAsDuplicate(*copy);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->EventType(), etSingle);
    EXPECT_EQ(single->Start(), At(22, 15));
    EXPECT_EQ(single->Caption(), "weekly");
    EXPECT_FALSE(Pattern()->HasExceptions());
    Fill();
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(Indexes(), (std::vector<int>{0, 1, 2, 3, 2}));
    EXPECT_EQ(list.Items(4)->EventType(), etSingle);
    EXPECT_EQ(list.Items(4)->Start(), At(22, 15));
}

// A single event's copy has the stored event as its source, so applying it rewrites that event
// rather than adding a row.
TEST_F(OccurrenceExceptionsTest, EditedSingleEventUpdatesItsSource) {
    TSchedulerEvent* e = Single("single", At(9, 9), At(9, 10));
    Fill();
    ASSERT_EQ(list.Count(), 1);
    list.Items(0)->SetCaption("renamed");
    list.Items(0)->MoveTo(At(10, 9));
    EXPECT_EQ(ApplyEditedCopy(*list.Items(0)), e);
    EXPECT_EQ(e->Caption(), "renamed");
    EXPECT_EQ(e->Start(), At(10, 9));
    EXPECT_EQ(storage.EventCount(), 1);
}

// Two exceptions share index 1 and the one stored later, second, is returned; an index with none
// gives nullptr, as does asking an exception for its own index.
TEST_F(OccurrenceExceptionsTest, LaterStoredExceptionOfAnIndexIsFound) {
    Weekly();
    Exception(patternId, 1, etDeletedOccurrence, 0, 0, "first");
    Exception(patternId, 1, etChangedOccurrence, At(14, 12), At(14, 13), "second");
    Exception(patternId, 3, etDeletedOccurrence, 0, 0, "other");
    EXPECT_EQ(FindException(*Pattern(), 1)->Caption(), "second");
    EXPECT_EQ(FindException(*Pattern(), 3)->Caption(), "other");
    EXPECT_EQ(FindException(*Pattern(), 2), nullptr);
    EXPECT_EQ(FindException(*FindException(*Pattern(), 3), 3), nullptr);
}

// Deleting the series also deletes both its exceptions, reported after the series in reverse order
// of storing; the unrelated single event stays.
TEST_F(OccurrenceExceptionsTest, DeletingThePatternTakesItsExceptionsAlong) {
    Weekly();
    Exception(patternId, 1, etDeletedOccurrence, 0, 0, "deleted");
    Exception(patternId, 2, etChangedOccurrence, At(21, 12), At(21, 13), "changed");
    Single("other", At(9, 9), At(9, 10));
    RecordNotifications();
    Pattern()->Delete();
    EXPECT_EQ(log,
              (std::vector<std::string>{"deleted:weekly", "deleted:changed", "deleted:deleted"}));
    ASSERT_EQ(storage.EventCount(), 1);
    EXPECT_EQ(storage.Events(0).Caption(), "other");
}

// RemoveRecurrence deletes both exceptions and leaves the series as one single event at its first
// occurrence, the 7th 9:00-10:00.
TEST_F(OccurrenceExceptionsTest, RemoveRecurrenceLeavesOneOrdinaryEvent) {
    Weekly();
    Exception(patternId, 1, etDeletedOccurrence);
    Exception(patternId, 2, etChangedOccurrence, At(21, 12), At(21, 13));
    Pattern()->RemoveRecurrence();
    ASSERT_EQ(storage.EventCount(), 1);
    TSchedulerEvent& e = storage.Events(0);
    EXPECT_EQ(e.EventType(), etSingle);
    EXPECT_EQ(e.Start(), At(7, 9));
    EXPECT_EQ(e.Finish(), At(7, 10));
    // The pattern bytes are back to their defaults: weekly on the start's weekday, no end.
    EXPECT_EQ(e.RecurrenceInfo().OccurrenceCount(), -1);
    Fill();
    EXPECT_EQ(Indexes(), std::vector<int>{-1});
}

// Only exceptions whose parent is this series go; the one with parent 999 stays, so the series and
// it remain.
TEST_F(OccurrenceExceptionsTest, DeleteExceptionsEmptiesTheChainAndKeepsTheSeries) {
    Weekly();
    Exception(patternId, 1, etDeletedOccurrence);
    Exception(patternId, 2, etChangedOccurrence, At(21, 12), At(21, 13));
    Exception(TValue(std::int32_t{999}), 1, etDeletedOccurrence);  // not this series'
    Pattern()->DeleteExceptions();
    EXPECT_FALSE(Pattern()->HasExceptions());
    EXPECT_EQ(Pattern()->EventType(), etPattern);
    EXPECT_EQ(storage.EventCount(), 2);
    EXPECT_EQ(CountOfType(etDeletedOccurrence), 1);
    Fill();
    EXPECT_EQ(Indexes(), (std::vector<int>{0, 1, 2, 3}));
    // Nothing to do for a single event or a series without exceptions.
    TSchedulerEvent* single = Single("single", At(9, 9), At(9, 10));
    // The count of 3 is the series, the foreign exception and this single event: neither call
    // removes anything.
    single->DeleteExceptions();
    Pattern()->DeleteExceptions();
    EXPECT_EQ(storage.EventCount(), 3);
}

// A copy of the series added by hand is expanded with the stored exceptions, so deleted occurrence
// 1 is left out; with EditedSeries set they are ignored and all four occurrences appear.
TEST_F(OccurrenceExceptionsTest, EditedSeriesCopyIsExpandedWithoutItsExceptions) {
    Weekly();
    Exception(patternId, 1, etDeletedOccurrence);
    TSchedulerControlEvent copy(*Pattern());
    // Init starts the list over, which is why the second expansion shows four indexes and not
    // seven.
    list.Init(storage, At(1), At(1) + 60);
    list.AddEvent(copy, TValue());
    EXPECT_EQ(Indexes(), (std::vector<int>{0, 2, 3}));
    copy.EditedSeries = true;
    list.Init(storage, At(1), At(1) + 60);
    list.AddEvent(copy, TValue());
    EXPECT_EQ(Indexes(), (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace pb::test
