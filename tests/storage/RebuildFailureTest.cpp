// A rebuild of the events that runs out of memory partway: every allocation of it is made to
// fail in turn. The events stay as they were (same objects, rows, positions and pattern
// links), nothing is leaked, and the next rebuild that succeeds binds every row.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "tests/storage/AllocationProbe.h"
#include "tests/storage/StorageFixture.h"

namespace pb::test {
namespace {

// Snapshot of one event as the test compares it: the object's address, its row and list positions,
// and its two links. Equal snapshots mean the same objects sit in the same places with the same
// links.
struct TEventState {
    const TSchedulerEvent* event;
    int recordIndex;
    int listIndex;
    const TSchedulerEvent* pattern;
    const TSchedulerEvent* nextException;
    bool operator==(const TEventState&) const = default;
};

// Lets gtest print a snapshot in a failure message instead of raw bytes. gtest finds it by
// argument-dependent lookup, so it must stay in this namespace.
void PrintTo(const TEventState& s, std::ostream* os) {
    *os << "{" << s.event << " row " << s.recordIndex << " at " << s.listIndex << " pattern "
        << s.pattern << " next " << s.nextException << "}";
}

// Takes one snapshot per event, in list order. Two results are equal only when the count, the
// order and every field match.
std::vector<TEventState> StateOf(const TSchedulerStorage& storage) {
    std::vector<TEventState> state;
    for (int i = 0; i < storage.EventCount(); ++i) {
        const TSchedulerEvent& e = storage.Events(i);
        state.push_back({&e, e.RecordIndex(), e.ListIndex(), e.Pattern(), e.NextException()});
    }
    return state;
}

// Every row has its event, at its position, under the row's ID, patterns linked.
void ExpectBoundToRows(TSchedulerStorage& storage) {
    const auto& records = storage.DataController();
    // The counts are checked with ASSERT so that the loop below never asks for an event past the
    // end of the list.
    ASSERT_EQ(storage.EventCount(), records.RecordCount());
    for (int row = 0; row < records.RecordCount(); ++row) {
        TSchedulerEvent& e = storage.Events(row);
        EXPECT_EQ(e.RecordIndex(), row);
        EXPECT_EQ(e.ListIndex(), row);
        EXPECT_EQ(e.Caption(), records.GetValue(row, fiCaption).AsString());
        EXPECT_EQ(storage.GetEventByID(e.ID()), &e);
        // Only deleted occurrences are checked for a link. Theirs must point at the event whose ID
        // is the row's parent ID.
        if (e.EventType() == etDeletedOccurrence) {
            ASSERT_NE(e.Pattern(), nullptr) << e.Caption();
            EXPECT_EQ(e.Pattern()->ID(), e.ParentID());
        }
    }
}

class RebuildFailureTest : public ::testing::Test, public StorageTestBase {};

TEST_F(RebuildFailureTest, ARebuildThatFailsLeavesTheEventsAsTheyWere) {
    struct Case {
        const char* name;
        // Changes the rows inside the record store's update bracket.
        std::function<void(TSchedulerStorageDataController&)> change;
    } cases[] = {
        {"rows added",
         [](TSchedulerStorageDataController& records) {
             for (const char* caption : {"new 1", "new 2", "new 3"})
                 records.SetValue(records.AppendRecord(), fiCaption, TValue(caption));
         }},
        {"a row deleted under its event",
         [](TSchedulerStorageDataController& records) { records.DeleteRecords({1}); }},
        {"rows out of ID order", [](TSchedulerStorageDataController& records) {
             const std::int32_t first = records.RecordId(0);
             records.SetRecordId(0, records.RecordId(1));
             records.SetRecordId(1, first);
         }},
        {"an exception moved to another series", [](TSchedulerStorageDataController& records) {
             records.SetValue(0, fiEventType, TValue(std::int32_t{etPattern}));
             records.SetValue(4, fiParentID, TValue(records.RecordId(0)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool warmedUp = false;
        // Each pass lets a number of allocations succeed and makes a later one fail. The loop ends
        // on the first counted pass where no failure fired, which means the whole rebuild fit
        // within the allowance.
        for (long long allowed = 0;; ++allowed) {
            SCOPED_TRACE("allocation " + std::to_string(allowed));
            // The byte count is taken before the storage is built. After the storage's scope
            // closes, the count must be back to this value; the check runs on counted passes only.
            const long long heldBefore = HeldBytes();
            bool fired = false;
            {
                TSchedulerStorage s(context);
                for (const char* caption : {"a", "b", "c"}) {
                    TSchedulerEvent* e = s.CreateEvent();
                    e->SetCaption(caption);
                    e->Post();
                }
                // The third event becomes the pattern. The two deleted occurrences posted next
                // become its exceptions, and the assert checks that its exception chain starts at
                // the fifth event.
                TSchedulerEvent* pattern = &s.Events(2);
                pattern->SetEventType(etPattern);
                for (int k = 0; k < 2; ++k) {
                    TSchedulerEvent* e = s.CreateEvent();
                    e->SetCaption("x" + std::to_string(k));
                    e->SetEventType(etDeletedOccurrence);
                    e->SetParentID(pattern->ID());
                    e->SetRecurrenceIndex(k);
                    e->Post();
                }
                ASSERT_EQ(pattern->NextException(), &s.Events(4));
                const std::vector<TEventState> before = StateOf(s);
                auto& records = s.DataController();
                // The change is made inside the update bracket, so the rebuild runs at EndUpdate.
                // That call is the only one made while the allocation failure is in place.
                records.BeginUpdate();
                c.change(records);
                bool failed = false;
                {
                    // The warm-up pass passes -1 instead of a count.
                    TAllocationFailure failure(warmedUp ? allowed : -1);
                    try {
                        records.EndUpdate();
                    } catch (const std::bad_alloc&) {
                        failed = true;
                    }
                    fired = failure.Fired();
                }
                // Whether EndUpdate returned or threw, the storage must not be left locked.
                EXPECT_FALSE(s.IsLocked());
                if (failed) {
                    // A failed rebuild must leave every snapshot unchanged. FullRefresh then
                    // rebuilds with no failure in place, so the binding check below tests the
                    // rebuild that follows the failed one.
                    EXPECT_EQ(StateOf(s), before);
                    s.FullRefresh();
                }
                ExpectBoundToRows(s);
            }
            if (!warmedUp) {
                // The first run made what lives as long as the program (types, tables).
                warmedUp = true;
                // Set to -1 so that the loop's increment starts the counted passes at 0 allowed
                // allocations.
                allowed = -1;
                continue;
            }
            EXPECT_EQ(HeldBytes(), heldBefore) << "nothing leaked";
            // Stops once a pass finished without the failure firing. It also stops as soon as any
            // check has failed, so one fault is not reported again for every later allocation.
            if (!fired || HasFailure())
                break;
        }
    }
}

}  // namespace
}  // namespace pb::test
