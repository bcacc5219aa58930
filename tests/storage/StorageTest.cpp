/*
 * Drives a storage on virtual time through its public operations and checks the resulting IDs,
 * list and row indexes, exception chains, notification order and listener calls. Each test gets a
 * fresh storage, log and recording listeners from the fixture. Helpers read the list in order
 * (Ids), walk a pattern's exceptions (Chain) or flatten every chain into row numbers (ChainRows),
 * so expectations compare as plain vectors. Several tests open update brackets by hand to show
 * what changes at once and what waits for the outermost EndUpdate, and others make handlers or
 * listeners throw to show that every bracket still closes.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stdexcept>

#include "common/Errors.h"
#include "common/MemoryStream.h"
#include "storage/SchedulerStorageListener.h"
#include "storage/UpdateGuards.h"
#include "storage/ValueTypes.h"
#include "tests/storage/StorageFixture.h"

using namespace pb;
using namespace pb::test;

namespace {

// Each test constructs its own storage, so IDs start at 1 and no handler carries over from another
// test.
struct StorageTest : ::testing::Test, StorageTestBase {};

// IDs in list order, read through AsInteger.
std::vector<int> Ids(const TSchedulerStorage& s) {
    std::vector<int> ids;
    for (int i = 0; i < s.EventCount(); ++i)
        ids.push_back(s.Events(i).ID().AsInteger());
    return ids;
}

// Captions in chain order, which the tests show is reverse list order for exceptions of one
// pattern.
std::vector<std::string> Chain(const TSchedulerEvent& pattern) {
    std::vector<std::string> captions;
    for (TSchedulerEvent* e = pattern.NextException(); e; e = e->NextException())
        captions.push_back(e->Caption());
    return captions;
}

// A freed ID in the middle is not reused (d gets 4, not 2), but once no rows remain numbering
// restarts at 1, both after deleting every event and after Clear.
TEST_F(StorageTest, RecordIdsOfInsertedEvents) {
    EXPECT_EQ(storage.EventCount(), 0);
    Add("a");
    TSchedulerEvent* b = Add("b");
    Add("c");
    EXPECT_EQ(Ids(storage), (std::vector<int>{1, 2, 3}));
    b->Delete();
    Add("d");
    EXPECT_EQ(Ids(storage), (std::vector<int>{1, 3, 4}));
    while (storage.EventCount() > 0)
        storage.Events(0).Delete();
    Add("e");
    EXPECT_EQ(Ids(storage), (std::vector<int>{1}));
    Add("f");
    storage.Clear();
    EXPECT_EQ(storage.EventCount(), 0);
    Add("g");
    EXPECT_EQ(Ids(storage), (std::vector<int>{1}));
}

TEST_F(StorageTest, NotificationOrderOfTheUsualOperations) {
    storage.AddListener(&listener);
    RecordNotifications();
    TSchedulerEvent* e = storage.CreateEvent();
    e->SetCaption("new");
    // These handlers replace the plain recorders for the first post only, to log the row count and
    // whether the caption is already stored at each notification.
    storage.OnEventModified = [this](TSchedulerStorage& s, TSchedulerEvent& ev, bool&) {
        // The row exists, its values are not written yet.
        log.push_back("modified:" + ev.Caption() +
                      " rows=" + std::to_string(s.DataController().RecordCount()) + " stored=" +
                      (s.GetValue(ev.RecordIndex(), fiCaption).IsNull() ? "null" : "value"));
    };
    storage.OnEventInserted = [this](TSchedulerStorage& s, TSchedulerEvent& ev, bool&) {
        log.push_back("inserted:" + ev.Caption() +
                      " rows=" + std::to_string(s.DataController().RecordCount()));
    };
    // Expected order on a post: inserted before the row exists (rows=0), modified with the row
    // present but its values not yet written, then one StorageChanged to the listener.
    e->Post();
    EXPECT_EQ(log, (std::vector<std::string>{"inserted:new rows=0",
                                             "modified:new rows=1 stored=null", "changed:l"}));
    log.clear();
    // Restores the plain recorders that the custom handlers displaced.
    RecordNotifications();
    e->SetCaption("edited");
    EXPECT_EQ(log, (std::vector<std::string>{"modified:edited", "changed:l"}));
    log.clear();
    e->Delete();
    EXPECT_EQ(log, (std::vector<std::string>{"deleted:edited", "changed:l"}));
}

TEST_F(StorageTest, VetoedDeletionKeepsEventAndRow) {
    TSchedulerEvent* e = Add("keep");
    // Setting handled to true vetoes the deletion: the same object stays at index 0 and its row
    // remains.
    storage.OnEventDeleted = [](TSchedulerStorage&, TSchedulerEvent&, bool& handled) {
        handled = true;
    };
    e->Delete();
    ASSERT_EQ(storage.EventCount(), 1);
    EXPECT_EQ(&storage.Events(0), e);
    EXPECT_EQ(storage.DataController().RecordCount(), 1);
}

TEST_F(StorageTest, VetoedModificationKeepsOldValues) {
    TSchedulerEvent* e = Add("old");
    // A vetoed modification leaves both the stored row value and the event's cached caption
    // unchanged.
    storage.OnEventModified = [](TSchedulerStorage&, TSchedulerEvent&, bool& handled) {
        handled = true;
    };
    e->SetCaption("new");
    EXPECT_EQ(storage.GetValue(e->RecordIndex(), fiCaption), TValue("old"));
    EXPECT_EQ(e->Caption(), "old");
}

TEST_F(StorageTest, VetoedInsertionLeavesNoRow) {
    // A vetoed insertion creates no row; the event is no longer new, and ID throws because there
    // is no row to read it from.
    storage.OnEventInserted = [](TSchedulerStorage&, TSchedulerEvent&, bool& handled) {
        handled = true;
    };
    TSchedulerEvent* e = storage.CreateEvent();
    e->SetCaption("refused");
    e->Post();
    EXPECT_EQ(storage.DataController().RecordCount(), 0);
    // It stays listed, without a row and without an ID, until the next refresh.
    ASSERT_EQ(storage.EventCount(), 1);
    EXPECT_FALSE(e->IsNewEvent());
    EXPECT_THROW(e->ID(), EInvalidDataControllerOperation);
    EXPECT_EQ(storage.GetEventByID(TValue()), nullptr) << "an event without a row has no ID";
    // Clearing the handler lets the next post go through; its refresh drops the rowless event, so
    // only "accepted" is listed and it takes ID 1.
    storage.OnEventInserted = nullptr;
    Add("accepted");
    ASSERT_EQ(storage.EventCount(), 1);
    EXPECT_EQ(storage.Events(0).Caption(), "accepted");
    EXPECT_EQ(storage.Events(0).ID(), TValue(1));
}

TEST_F(StorageTest, DeletingAPatternDeletesItsExceptions) {
    Add("before");
    // List is before, p, p#0, p#1, after: the pattern sits at index 1 and its exceptions at 2 and
    // 3, five rows in all.
    TSchedulerEvent* p = AddPattern("p", 2);
    Add("after");
    RecordNotifications();
    EXPECT_EQ(Chain(*p), (std::vector<std::string>{"p#1", "p#0"})) << "reverse list order";
    EXPECT_EQ(storage.Events(2).Pattern(), p);
    EXPECT_EQ(storage.DataController().RecordCount(), 5);
    // The pattern's deletion is reported first, then its exceptions in chain order, leaving only
    // the two unrelated rows.
    p->Delete();
    EXPECT_EQ(log, (std::vector<std::string>{"deleted:p", "deleted:p#1", "deleted:p#0"}));
    EXPECT_EQ(storage.DataController().RecordCount(), 2);
    ASSERT_EQ(storage.EventCount(), 2);
    EXPECT_EQ(storage.Events(0).Caption(), "before");
    EXPECT_EQ(storage.Events(1).Caption(), "after");
}

TEST_F(StorageTest, ListIndexesStayTrueInsideAnUpdate) {
    // An exception listed before its pattern: deleting the pattern removes an earlier
    // event, and a later deletion in the same update must still hit the right event.
    Add("x");
    TSchedulerEvent* orphan = storage.CreateEvent();
    orphan->SetCaption("exception");
    orphan->SetEventType(etDeletedOccurrence);
    // 3 is the ID the pattern posted next will receive (after x and this event), so the exception
    // is listed before its pattern.
    orphan->SetParentID(TValue(3));
    orphan->Post();
    TSchedulerEvent* p = Add("pattern");
    p->SetEventType(etPattern);
    TSchedulerEvent* y = Add("y");
    // The chain links even though the exception precedes its pattern in the list.
    ASSERT_EQ(Chain(*p), (std::vector<std::string>{"exception"}));
    storage.BeginUpdate();
    // Inside the bracket the deletion takes effect at once, removing both the pattern and the
    // earlier exception, so y moves from index 3 to 1 and its Delete must hit y rather than x.
    p->Delete();
    ASSERT_EQ(storage.EventCount(), 2);
    EXPECT_EQ(y->ListIndex(), 1);
    y->Delete();
    storage.EndUpdate();
    ASSERT_EQ(storage.EventCount(), 1);
    EXPECT_EQ(storage.Events(0).Caption(), "x");
}

TEST_F(StorageTest, DeletedExceptionLeavesItsPatternsChain) {
    TSchedulerEvent* p = AddPattern("p", 3);
    // Within an open update the deleted exception leaves the chain immediately, and the chain
    // stays the same after the update ends.
    storage.BeginUpdate();
    for (int i = 0; i < storage.EventCount(); ++i) {
        if (storage.Events(i).Caption() == "p#1") {
            storage.Events(i).Delete();
            break;
        }
    }
    EXPECT_EQ(Chain(*p), (std::vector<std::string>{"p#2", "p#0"}));
    storage.EndUpdate();
    EXPECT_EQ(Chain(*p), (std::vector<std::string>{"p#2", "p#0"}));
}

TEST_F(StorageTest, OneStorageChangedPerOutermostUpdate) {
    TSchedulerEvent* a = Add("a");
    TSchedulerEvent* b = Add("b");
    TSchedulerEvent* c = Add("c");
    storage.AddListener(&listener);
    storage.BeginUpdate();
    a->SetCaption("a2");
    b->SetCaption("b2");
    c->SetCaption("c2");
    // Changes inside the bracket send nothing until the outermost EndUpdate, which sends exactly
    // one StorageChanged.
    EXPECT_EQ(listener.changed, 0);
    storage.EndUpdate();
    EXPECT_EQ(listener.changed, 1);
    storage.BeginUpdate();
    storage.EndUpdate();
    EXPECT_EQ(listener.changed, 1) << "nothing changed, nothing sent";
}

TEST_F(StorageTest, ListenersAreToldLastRegisteredFirst) {
    storage.AddListener(&listener);
    storage.AddListener(&second);
    // Registering an already registered listener is ignored: it is not told twice and keeps its
    // place after second.
    storage.AddListener(&listener);
    Add("x");
    EXPECT_EQ(log, (std::vector<std::string>{"changed:second", "changed:l"}));
    storage.RemoveListener(&second);
    log.clear();
    // FullRefresh alone sends StorageChanged to the remaining listener.
    storage.FullRefresh();
    EXPECT_EQ(log, (std::vector<std::string>{"changed:l"}));
    log.clear();
    {
        // Destroying a storage sends StorageRemoved to its listeners, last registered first.
        TSchedulerStorage other(context);
        other.AddListener(&listener);
        other.AddListener(&second);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"removed:second", "removed:l"}));
    log.clear();
    // Installing a filter handler counts as a change and notifies listeners.
    storage.SetOnFilterEvent([](TSchedulerStorage&, TSchedulerEvent&, bool&) {});
    EXPECT_EQ(log, (std::vector<std::string>{"changed:l"}));
}

TEST_F(StorageTest, EventObjectsSurviveARebuild) {
    TSchedulerEvent* a = Add("a");
    TSchedulerEvent* b = Add("b");
    TSchedulerEvent* c = Add("c");
    EXPECT_EQ(c->ListIndex(), 2);
    // After the rebuild caused by the deletion, the surviving objects are the same pointers, with
    // list and row indexes renewed and cached values intact.
    a->Delete();
    ASSERT_EQ(storage.EventCount(), 2);
    EXPECT_EQ(&storage.Events(0), b);
    EXPECT_EQ(&storage.Events(1), c);
    EXPECT_EQ(c->ListIndex(), 1);
    EXPECT_EQ(c->RecordIndex(), 1);
    EXPECT_EQ(c->Caption(), "c");
}

TEST_F(StorageTest, RowsOutOfIdOrderStillKeepTheirObjects) {
    for (const char* caption : {"a", "b", "c", "d"})
        Add(caption);
    std::vector<TSchedulerEvent*> before;
    for (int i = 0; i < 4; ++i)
        before.push_back(&storage.Events(i));
    // Reorder the IDs under the rows: 4, 3, 2, 1 (as a loaded file might have them).
    auto& store = storage.DataController();
    storage.BeginUpdate();
    for (int i = 0; i < 4; ++i)
        store.SetRecordId(i, 4 - i);
    storage.EndUpdate();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(storage.Events(i).ID(), TValue(4 - i));
        EXPECT_EQ(&storage.Events(i), before[3 - i]) << "the object of ID " << 4 - i;
    }
    EXPECT_EQ(storage.GetEventByID(TValue(1)), &storage.Events(3));
}

TEST_F(StorageTest, RebuildAfterValueChangesRenewsCachesAndLinks) {
    TSchedulerEvent* e = Add("e", EncodeDateTime(2026, 8, 1, 9), 1.0 / 24);
    EXPECT_EQ(e->Start(), EncodeDateTime(2026, 8, 1, 9));
    // A row written under the event (as a loader does) reaches its cached times.
    storage.DataController().SetValue(e->RecordIndex(), fiStart,
                                      TValue::Date(EncodeDateTime(2026, 8, 2, 7)));
    EXPECT_EQ(e->Start(), EncodeDateTime(2026, 8, 2, 7));
    TSchedulerEvent* p = AddPattern("p", 2);
    TSchedulerEvent* q = Add("q");
    // The event right after the pattern in the list is p#0, the last link of p's chain.
    TSchedulerEvent* first = &storage.Events(p->ListIndex() + 1);
    // An exception moved to another series.
    q->SetEventType(etPattern);
    EXPECT_EQ(q->NextException(), nullptr);
    // Re-parenting moves p#0 from p's chain to q's, leaving p with only p#1.
    first->SetParentID(q->ID());
    EXPECT_EQ(Chain(*p), (std::vector<std::string>{"p#1"}));
    EXPECT_EQ(Chain(*q), (std::vector<std::string>{"p#0"}));
    EXPECT_EQ(first->Pattern(), q);
    // A pattern that stops being one releases its exceptions.
    q->SetEventType(etSingle);
    EXPECT_EQ(first->Pattern(), nullptr);
    EXPECT_EQ(q->NextException(), nullptr);
    // An exception that becomes an ordinary event leaves the chain.
    TSchedulerEvent* second = p->NextException();
    second->SetEventType(etSingle);
    EXPECT_EQ(p->NextException(), nullptr);
    EXPECT_EQ(second->Pattern(), nullptr);
    EXPECT_FALSE(p->HasExceptions());
}

TEST_F(StorageTest, GetEventById) {
    Add("a");
    TSchedulerEvent* b = Add("b");
    Add("c");
    EXPECT_EQ(storage.GetEventByID(TValue(2)), b);
    // Lookup compares numerically: 2, 2.0 and an 8-bit 2 all find b, while 2.5, the string "2",
    // Null and a value far beyond any ID find nothing.
    EXPECT_EQ(storage.GetEventByID(TValue(2.0)), b);
    EXPECT_EQ(storage.GetEventByID(TValue(std::int8_t{2})), b);
    EXPECT_EQ(storage.GetEventByID(TValue(2.5)), nullptr);
    EXPECT_EQ(storage.GetEventByID(TValue("2")), nullptr);
    EXPECT_EQ(storage.GetEventByID(TValue()), nullptr);
    EXPECT_EQ(storage.GetEventByID(TValue(1e12)), nullptr);
    b->Delete();
    EXPECT_EQ(storage.GetEventByID(TValue(2)), nullptr);
    // Posted inside an open update: found before the rebuild too.
    storage.BeginUpdate();
    // Rows with IDs 1 and 3 remain, so d gets 4; the lookup finds it before the bracket's rebuild,
    // and deleting another event inside the bracket does not disturb it.
    TSchedulerEvent* d = Add("d");
    EXPECT_EQ(storage.GetEventByID(TValue(4)), d);
    storage.Events(0).Delete();
    EXPECT_EQ(storage.GetEventByID(TValue(4)), d);
    storage.EndUpdate();
    // Repeated IDs (a file may repeat one): the first in list order.
    storage.DataController().SetRecordId(1, 3);
    EXPECT_EQ(storage.GetEventByID(TValue(3)), &storage.Events(0));
}

TEST_F(StorageTest, PendingEventsArePostedWhenTheUpdateEnds) {
    storage.BeginUpdate();
    TSchedulerEvent* a = storage.CreateEvent();
    a->SetCaption("a");
    TSchedulerEvent* b = storage.CreateEvent();
    b->SetCaption("b");
    b->BeginEditing();  // level 2: cannot be posted, must not stall the update
    // EndUpdate posts the pending event a but skips b, which is still new and is not listed.
    storage.EndUpdate();
    ASSERT_EQ(storage.EventCount(), 1);
    EXPECT_EQ(storage.Events(0).Caption(), "a");
    EXPECT_TRUE(b->IsNewEvent());
    b->EndEditing();
    // Once its editing level is back down, b posts normally and is appended at index 1.
    b->Post();
    ASSERT_EQ(storage.EventCount(), 2);
    EXPECT_EQ(storage.Events(1).Caption(), "b");
}

TEST_F(StorageTest, ChangedOccurrenceKeepsNullForValuesOfItsPattern) {
    TSchedulerEvent* p = AddPattern("p", 1, /*changed=*/true);
    p->SetLocation("room");
    TSchedulerEvent* e = p->NextException();
    ASSERT_NE(e, nullptr);
    // Clearing both values makes the occurrence take them from its pattern.
    e->SetValue(fiCaption, TValue());
    e->SetValue(fiLocation, TValue());
    // Same caption as the pattern: the row keeps Null; another location is stored.
    e->BeginEditing();
    e->SetCaption("p");
    e->SetLocation("hall");
    e->EndEditing();
    // A value equal to the pattern's is kept as Null in the row, while the differing location is
    // stored.
    EXPECT_TRUE(storage.GetValue(e->RecordIndex(), fiCaption).IsNull());
    EXPECT_EQ(storage.GetValue(e->RecordIndex(), fiLocation), TValue("hall"));
    // A stored own value that goes back to the pattern's is written (not left stale).
    e->SetLocation("room");
    EXPECT_EQ(storage.GetValue(e->RecordIndex(), fiLocation), TValue("room"));
    // Not shared: always written.
    e->SetRecurrenceIndex(0);
    EXPECT_EQ(storage.GetValue(e->RecordIndex(), fiRecurrenceIndex), TValue(0));
}

TEST_F(StorageTest, ExceptionOptionsDefaultToThePatterns) {
    TSchedulerEvent* p = AddPattern("p", 1);
    p->SetReminder(true);
    TSchedulerEvent* e = p->NextException();
    // With its own options Null, the exception takes its pattern's options once the refresh
    // rereads the rows.
    e->SetValue(fiOptions, TValue());
    storage.FullRefresh();
    EXPECT_EQ(e->Options(), p->Options());
    EXPECT_TRUE(e->Reminder());
}

TEST_F(StorageTest, DeletingOccurrencesAndRemovingRecurrence) {
    TSchedulerEvent* p = AddPattern("p", 2, /*changed=*/true);
    TSchedulerEvent* changed = p->NextException();
    RecordNotifications();
    // Deleting a changed occurrence turns it into a deleted occurrence through a modification, so
    // the event stays and the count stays 3.
    changed->Delete();
    EXPECT_EQ(changed->EventType(), etDeletedOccurrence);
    EXPECT_EQ(log, (std::vector<std::string>{"modified:p#1"}));
    EXPECT_EQ(storage.EventCount(), 3);
    log.clear();
    // Its exceptions are deleted in chain order, p#1 (now a deleted occurrence) then p#0, before
    // the pattern event is written twice.
    p->RemoveRecurrence();
    // The type, then the reset pattern: two writes of the pattern event.
    EXPECT_EQ(log,
              (std::vector<std::string>{"deleted:p#1", "deleted:p#0", "modified:p", "modified:p"}));
    ASSERT_EQ(storage.EventCount(), 1);
    EXPECT_EQ(p->EventType(), etSingle);
    EXPECT_EQ(p->NextException(), nullptr);
}

TEST_F(StorageTest, FailuresCloseEveryBracket) {
    TSchedulerEvent* a = Add("a");
    TSchedulerEvent* p = AddPattern("p", 1);
    storage.AddListener(&listener);
    storage.OnEventModified = [](TSchedulerStorage&, TSchedulerEvent&, bool&) {
        throw std::runtime_error("modified failed");
    };
    // The handler's error reaches the caller, with no update left open, the editing level back at
    // 0 and the old caption kept.
    EXPECT_THROW(a->SetCaption("x"), std::runtime_error);
    EXPECT_FALSE(storage.IsUpdating());
    EXPECT_EQ(a->EditingLevel(), 0);
    EXPECT_EQ(a->Caption(), "a");
    storage.OnEventModified = nullptr;
    int calls = 0;
    storage.OnEventDeleted = [&calls](TSchedulerStorage&, TSchedulerEvent&, bool&) {
        // The throw comes on the second notification, the first exception, partway through the
        // pattern's cascade.
        if (++calls == 2)
            throw std::runtime_error("deleted failed");
    };
    EXPECT_THROW(p->Delete(), std::runtime_error);
    EXPECT_FALSE(storage.IsUpdating());
    EXPECT_FALSE(storage.IsLocked());
    storage.OnEventDeleted = nullptr;
    // The deleting flag was cleared: a later deletion works.
    int count = storage.EventCount();
    storage.Events(0).Delete();
    EXPECT_EQ(storage.EventCount(), count - 1);
    // A listener that fails during the refresh: the error reaches the caller, unlocked.
    struct TFailing : ISchedulerStorageListener {
        void StorageChanged(TSchedulerStorage&) override { throw std::runtime_error("draw"); }
        void StorageRemoved(TSchedulerStorage&) override {}
    } failing;
    storage.AddListener(&failing);
    // A listener that throws while being notified passes its error through FullRefresh, and the
    // storage is unlocked afterwards.
    EXPECT_THROW(storage.FullRefresh(), std::runtime_error);
    EXPECT_FALSE(storage.IsLocked());
    storage.RemoveListener(&failing);
}

TEST_F(StorageTest, CustomFields) {
    TSchedulerStorageField& priority =
        storage.CustomFields().Add("Priority", "TcxIntegerValueType");
    EXPECT_EQ(priority.Index(), 17);
    EXPECT_EQ(storage.FieldCount(), 18);
    EXPECT_EQ(storage.DataController().ColumnCount(), 18);
    // Name lookup ignores case but needs the whole name, so a prefix finds nothing.
    EXPECT_EQ(storage.CustomFields().FindFieldByName("PRIORITY"), &priority);
    EXPECT_EQ(storage.CustomFields().FindFieldByName("Prio"), nullptr);
    EXPECT_EQ(storage.Fields(fiCaption).Name(), "Caption");
    EXPECT_EQ(storage.Fields(fiRecurrenceInfo).ValueType(), "TcxVariantValueType");
    TSchedulerEvent* e = Add("x");
    // The string is converted by the field's integer value type, so it reads back as the integer
    // 3.
    e->SetValue(17, TValue("3"));
    EXPECT_EQ(e->GetValue(17), TValue(3));
    // A value type the custom fields refuse raises EConvertError.
    EXPECT_THROW(storage.CustomFields().Add("Bad", "TcxBlobValueType"), EConvertError);
    // Deleting the field makes index 17 out of range for both the event and the storage.
    storage.CustomFields().Delete(0);
    EXPECT_EQ(storage.FieldCount(), 17);
    EXPECT_THROW(e->GetValue(17), ERangeError);
    EXPECT_THROW(storage.Fields(17), ERangeError);
}

}  // namespace

namespace pb::test {
namespace {

// Rows that share one ID each keep an event of their own through a rebuild: every old event
// is bound to one row and none twice (the binding once walked every earlier row of the ID).
TEST_F(StorageTest, RowsSharingAnIdKeepOneEventEach) {
    for (int i = 0; i < 2000; ++i)
        Add("e" + std::to_string(i));
    auto& records = storage.DataController();
    // The 2000 ID writes are batched in one data controller update.
    records.BeginUpdate();
    for (int row = 0; row < records.RecordCount(); ++row)
        records.SetRecordId(row, 7);
    records.EndUpdate();
    std::vector<TSchedulerEvent*> before;
    for (int i = 0; i < storage.EventCount(); ++i)
        before.push_back(&storage.Events(i));
    // This post rebuilds the list, rebinding all 2000 rows that share ID 7 to their old events.
    Add("one more");
    ASSERT_EQ(storage.EventCount(), 2001);
    std::set<TSchedulerEvent*> distinct;
    for (int i = 0; i < storage.EventCount(); ++i) {
        EXPECT_EQ(storage.Events(i).RecordIndex(), i);
        distinct.insert(&storage.Events(i));
    }
    EXPECT_EQ(distinct.size(), 2001u);
    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ(&storage.Events(i), before[i]) << "row " << i << " kept its event";
    EXPECT_EQ(storage.Events(1999).Caption(), "e1999");
}

// The update bracket ends also when its closing step fails, and the step's error reaches the
// caller; an error of the bracketed work is not replaced by one of the closing step.
TEST_F(StorageTest, UpdateBracketEndsWhateverFails) {
    struct Case {
        bool workFails, stepFails;
        const char* seen;
    } cases[] = {{false, true, "step"}, {true, false, "work"}, {true, true, "work"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seen);
        std::string seen = "none";
        try {
            // The guard opens an update now; the lambda is the step it runs while closing, when
            // the scope is left normally or by an exception.
            TStorageUpdateGuard update(storage, [&] {
                if (c.stepFails)
                    throw std::runtime_error("step");
            });
            EXPECT_TRUE(storage.IsUpdating());
            if (c.workFails)
                throw std::runtime_error("work");
        } catch (const std::exception& e) {
            seen = e.what();
        }
        EXPECT_EQ(seen, c.seen);
        EXPECT_FALSE(storage.IsUpdating());
    }
}

}  // namespace
}  // namespace pb::test

namespace {

// Every chain as the rows of its pattern and exceptions, in chain order.
std::vector<std::vector<int>> ChainRows(const TSchedulerStorage& s) {
    // For an event in a chain the entry is its list index, its pattern's row or -1, then the rows
    // of the chain after it. A pattern at 1 with exceptions at rows 3 and 2 yields {1,-1,3,2},
    // {3,1,2} and {2,1}.
    std::vector<std::vector<int>> chains;
    for (int i = 0; i < s.EventCount(); ++i) {
        const TSchedulerEvent& e = s.Events(i);
        // Events in no chain add no entry, so unlinked events do not affect the comparison.
        if (!e.NextException() && !e.Pattern())
            continue;
        std::vector<int> rows{i, e.Pattern() ? e.Pattern()->RecordIndex() : -1};
        for (const TSchedulerEvent* x = e.NextException(); x; x = x->NextException())
            rows.push_back(x->RecordIndex());
        chains.push_back(std::move(rows));
    }
    return chains;
}

}  // namespace

// Exceptions posted one by one, or a few in one update, after events already linked: the
// chains are those of the same rows loaded afresh, also where patterns share an ID (the last
// one in the list takes the exceptions), where the parent is no pattern or a negative ID, and
// where a single event becomes an exception.
TEST_F(StorageTest, ExceptionsAddedLaterLinkAsALoadLinksThem) {
    std::mt19937 random(13122026);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 6; ++i)
        AddPattern("p" + std::to_string(i), pick(3), pick(2) == 0);
    for (int i = 0; i < 10; ++i)
        Add("s" + std::to_string(i));
    auto& records = storage.DataController();
    // Two patterns under the ID of a third.
    std::vector<int> patternRows;
    for (int i = 0; i < storage.EventCount(); ++i)
        if (storage.Events(i).EventType() == etPattern)
            patternRows.push_back(i);
    ASSERT_GE(patternRows.size(), 3u);
    // Pattern rows 0 and 1 take pattern 2's ID, so three patterns share one ID.
    records.SetRecordId(patternRows[0], records.RecordId(patternRows[2]));
    records.SetRecordId(patternRows[1], records.RecordId(patternRows[2]));
    // Reloaded from a save of the storage after every step, as the reference the incrementally
    // built chains must match.
    TSchedulerStorage fresh(context);
    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const bool batch = pick(3) == 0;
        if (batch)
            storage.BeginUpdate();
        for (int n = batch ? 1 + pick(3) : 1; n > 0; --n) {
            const int count = storage.EventCount();
            // In one draw of six the last event, if it is single, is re-parented and turned into a
            // changed occurrence; otherwise a new exception is created instead.
            if (pick(6) == 0) {  // a single event at the end made an exception
                TSchedulerEvent& last = storage.Events(count - 1);
                if (last.EventType() == etSingle) {
                    last.SetParentID(storage.Events(pick(count)).ID());
                    last.SetEventType(etChangedOccurrence);
                    continue;
                }
            }
            TSchedulerEvent* e = storage.CreateEvent();
            e->SetCaption("x" + std::to_string(step));
            e->SetEventType(pick(2) == 0 ? etDeletedOccurrence : etChangedOccurrence);
            // In one draw of eight the parent is -3, an ID no row holds, so the exception stays
            // unlinked.
            e->SetParentID(pick(8) == 0 ? TValue(-3) : storage.Events(pick(count)).ID());
            e->Post();
        }
        if (batch)
            storage.EndUpdate();
        TMemoryStream saved;
        storage.SaveToStream(saved);
        saved.SetPosition(0);
        fresh.LoadFromStream(saved);
        ASSERT_EQ(ChainRows(storage), ChainRows(fresh));
    }
    int linked = 0;
    for (const auto& chain : ChainRows(storage))
        linked += static_cast<int>(chain.size()) - 2;
    EXPECT_GT(linked, 20) << "most exceptions found a pattern";
}
