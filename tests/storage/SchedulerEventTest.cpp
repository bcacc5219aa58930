/*
 * Exercises one scheduler event at a time on the shared storage fixture, mostly through its Add
 * and AddPattern helpers. The tests cover how fields get their values: the defaults of new events,
 * the defaults of Null fields, minute truncation, reminder dates, all-day switching and recurrence
 * reset. They also cover how changes reach the storage: editing brackets closed by Post,
 * EndEditing or Cancel, copying with Assign, and when the modified handler runs. Further tests
 * cover resource ID packing, bad indices and values, and events whose row disappears while a
 * change is under way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "common/Errors.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/ResourceIdPacking.h"
#include "tests/storage/StorageFixture.h"

using namespace pb;
using namespace pb::test;

namespace {

// Adds a counter of OnEventModified calls. CountModified installs the counter only when called, so
// changes made earlier in a test are not counted.
struct SchedulerEventTest : ::testing::Test, StorageTestBase {
    int modified = 0;
    void CountModified() {
        storage.OnEventModified = [this](TSchedulerStorage&, TSchedulerEvent&, bool&) {
            ++modified;
        };
    }
};

// One minute as a fraction of a day, the unit in which the date-time values here are measured.
constexpr double kMinute = 1.0 / 1440;

TEST_F(SchedulerEventTest, NewEventDefaults) {
    // Setting the reminder default before CreateEvent makes the new event carry eoReminder and a
    // reminder date 15 minutes before its start.
    storage.NewEventDefaults().Reminder = true;
    TSchedulerEvent* e = storage.CreateEvent();
    EXPECT_TRUE(e->IsNewEvent());
    EXPECT_EQ(e->EditingLevel(), 1);
    EXPECT_EQ(e->Start(), EncodeDateTime(2026, 12, 12, 10, 17));
    EXPECT_EQ(e->Finish(), EncodeDateTime(2026, 12, 12, 10, 22));
    EXPECT_EQ(e->State(), esBusy);
    EXPECT_EQ(e->LabelColor(), 0x20000000);
    EXPECT_EQ(e->RecurrenceIndex(), -1);
    EXPECT_EQ(e->Options(), eoReserved2 | eoReminder);
    EXPECT_EQ(e->ReminderMinutesBeforeStart(), 15);
    EXPECT_DOUBLE_EQ(e->ReminderDate(), e->Start() - 15 * kMinute);
    EXPECT_EQ(e->RecurrenceInfoBytes().size(), 40u);
    EXPECT_EQ(e->RecurrenceInfo().RecurrenceKind(), rkWeekly);
    EXPECT_EQ(e->RecurrenceInfo().WeekDays(), (TDays{dSaturday}));
    EXPECT_TRUE(e->GetValue(fiParentID).IsNull());
    EXPECT_TRUE(e->GetValue(fiResourceID).IsNull());
    EXPECT_TRUE(e->GetValue(fiActualStart).IsNull());
    // A new event has no ID until it is posted, so reading the ID throws. After Post the first ID
    // is 1 and the editing level drops back to 0.
    EXPECT_THROW(e->ID(), EInvalidDataControllerOperation);
    e->Post();
    EXPECT_EQ(storage.EventCount(), 1);
    EXPECT_EQ(e->ID(), TValue(1));
    EXPECT_EQ(e->EditingLevel(), 0);
    EXPECT_EQ(storage.GetValue(0, fiOptions), TValue(eoReserved2 | eoReminder));
    EXPECT_EQ(storage.GetValue(0, fiStart).Kind(), vkDate);
}

// A new event made right after another copies that one's defaults unless the clock's minute,
// the new-event defaults, the time bias or a field's type changed in between: whatever
// changed, it must equal an event that ran InitDefaults itself.
TEST_F(SchedulerEventTest, NewEventsMadeInARowEqualOnesThatRanInitDefaults) {
    // Declared outside the cases because the "another type" case changes the field the previous
    // case created, so the cases must keep their order.
    std::unique_ptr<TSchedulerStorageField> custom;
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"nothing changed", [] {}},
        {"seconds passed within the minute", [&] { time.JumpWallClock(5.0 / 86400); }},
        {"the next minute", [&] { time.JumpWallClock(1.0 / 1440); }},
        {"the next day", [&] { time.JumpWallClock(1); }},
        {"a reminder by default", [&] { storage.NewEventDefaults().Reminder = true; }},
        {"another lead time", [&] { storage.NewEventDefaults().MinutesBeforeStart = 40; }},
        {"a time bias", [&] { storage.SetStoreUsingGlobalTime(true, 2.0 / 24); }},
        {"a custom field",
         [&] {
             custom = std::make_unique<TSchedulerStorageField>(storage, "Extra",
                                                               TIntegerValueType::Instance());
         }},
        {"a field of another type", [&] { custom->SetValueType("TcxStringValueType"); }},
        {"a rebuild", [&] { Add("posted"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case leaves this event pending and applies its change. It then creates the event
        // under test and compares it, field by field and kind by kind, with a fresh event that ran
        // InitDefaults after the change.
        storage.CreateEvent();  // the one whose defaults the next may copy
        c.change();
        TSchedulerEvent* made = storage.CreateEvent();
        TSchedulerEvent reference(storage);
        reference.BeginEditing();
        reference.InitDefaults();
        // The made event is still in its creation bracket, one level deep.
        ASSERT_EQ(made->EditingLevel(), 1);
        EXPECT_EQ(made->Modified(), reference.Modified());
        for (int f = 0; f < storage.FieldCount(); ++f) {
            const TValue a = made->GetValue(f), b = reference.GetValue(f);
            EXPECT_EQ(a.Raw().index(), b.Raw().index()) << f;
            EXPECT_EQ(a, b) << f;
        }
        EXPECT_EQ(made->Start(), reference.Start());
        EXPECT_EQ(made->Finish(), reference.Finish());
        EXPECT_EQ(made->Options(), reference.Options());
        EXPECT_TRUE(made->IsDayEvent(DayNumber(reference.Start())));
        made->SetCaption(c.what);
        made->Post();
        TSchedulerEvent* stored = storage.GetEventByID(made->ID());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->Start(), reference.Start());
        EXPECT_EQ(stored->RecurrenceInfoBytes(), reference.RecurrenceInfoBytes());
        // The reference closes its bracket without posting, so it never adds a row.
        reference.Cancel();
    }
    // The update bracket flushes the first event created in each case, which was never posted.
    storage.BeginUpdate();
    storage.EndUpdate();  // posts the events left pending
}

TEST_F(SchedulerEventTest, NullFieldsReadTheirDefaults) {
    // Appending a row directly creates an event whose fields are all Null, so every getter below
    // returns its Null default. Several of these defaults differ from a new event's, such as the
    // state being free rather than busy.
    storage.DataController().AppendRecord();  // a row whose every value is Null
    ASSERT_EQ(storage.EventCount(), 1);
    TSchedulerEvent& e = storage.Events(0);
    EXPECT_EQ(e.Caption(), "");
    EXPECT_EQ(e.EventType(), etSingle);
    EXPECT_EQ(e.Start(), 0.0);
    EXPECT_EQ(e.Finish(), 0.0);
    EXPECT_EQ(e.LabelColor(), 0x20000000);
    EXPECT_EQ(e.Options(), 0);
    EXPECT_EQ(e.ParentID(), TValue(-2));
    EXPECT_EQ(e.RecurrenceIndex(), 0);
    EXPECT_EQ(e.ReminderMinutesBeforeStart(), -2);
    EXPECT_EQ(e.State(), esFree);
    EXPECT_TRUE(e.IsFree());
    EXPECT_TRUE(e.ResourceID().IsNull());
    EXPECT_EQ(e.ActualStart(), 0);
    EXPECT_EQ(e.RecurrenceInfo().OccurrenceCount(), 10) << "absent pattern";
    e.SetStart(EncodeDateTime(2026, 1, 5, 9));
    e.SetValue(fiReminderDate, TValue());
    // A Null reminder date reads the start, not the start minus the lead time.
    EXPECT_EQ(e.ReminderDate(), e.Start()) << "a Null ReminderDate reads the Start";
}

TEST_F(SchedulerEventTest, TimesAreTruncatedToTheMinute) {
    TSchedulerEvent* e = Add("x");
    // Seconds are dropped: 12:00:59 is stored as 12:00 and 13:30:30 as 13:30. That leaves 90
    // minutes, which is 1/16 of a day.
    e->SetStart(EncodeDateTime(2026, 3, 1, 12, 0, 59));
    EXPECT_EQ(e->Start(), EncodeDateTime(2026, 3, 1, 12, 0));
    e->SetFinish(EncodeDateTime(2026, 3, 1, 13, 30, 30));
    EXPECT_EQ(e->Finish(), EncodeDateTime(2026, 3, 1, 13, 30));
    EXPECT_DOUBLE_EQ(e->Duration(), 1.0 / 16);
    // Two hours and 45 seconds after 12:00, with the seconds dropped, gives a finish of 14:00.
    e->SetDuration(2.0 / 24 + 45.0 / 86400);
    EXPECT_EQ(e->Finish(), EncodeDateTime(2026, 3, 1, 14, 0));
    // A NaN start throws EConvertError and leaves the stored start as it was.
    EXPECT_THROW(e->SetStart(std::nan("")), EConvertError);
    EXPECT_EQ(e->Start(), EncodeDateTime(2026, 3, 1, 12, 0));
}

TEST_F(SchedulerEventTest, ReminderDateFollowsStartAndLeadTime) {
    TSchedulerEvent* e = Add("x", EncodeDateTime(2026, 3, 1, 12), 1.0 / 24);
    // With a 12:00 start and a 30-minute lead, the reminder is at 11:30. Moving the start to 08:00
    // the next day moves the reminder to 07:30.
    e->SetReminderMinutesBeforeStart(30);
    EXPECT_DOUBLE_EQ(e->ReminderDate(), EncodeDateTime(2026, 3, 1, 11, 30));
    e->SetStart(EncodeDateTime(2026, 3, 2, 8));
    EXPECT_DOUBLE_EQ(e->ReminderDate(), EncodeDateTime(2026, 3, 2, 7, 30));
    // An explicit reminder date (a snooze) stays until the start or the lead time moves.
    e->SetReminderDate(EncodeDateTime(2026, 3, 2, 7, 45, 30));
    // Setting the lead time to its current 30 minutes counts as no move, so the explicit reminder
    // date stays.
    e->SetReminderMinutesBeforeStart(30);
    EXPECT_DOUBLE_EQ(e->ReminderDate(), EncodeDateTime(2026, 3, 2, 7, 45, 30));
}

TEST_F(SchedulerEventTest, AllDaySwitching) {
    TSchedulerEvent* e = Add("x", EncodeDateTime(2026, 3, 1, 10), 1.0 / 24);
    // Switching to all-day snaps the start to midnight of its day and the finish to the next
    // midnight. Switching back gives 08:00 to 08:30 on the following day, as the checks show.
    e->SetAllDayEvent(true);
    EXPECT_EQ(e->Start(), EncodeDateTime(2026, 3, 1));
    EXPECT_EQ(e->Finish(), EncodeDateTime(2026, 3, 2));
    EXPECT_TRUE(e->AllDayEvent());
    EXPECT_EQ(e->Options() & eoReserved2, eoReserved2) << "other bits are kept";
    e->SetAllDayEvent(false);
    EXPECT_DOUBLE_EQ(e->Start(), EncodeDateTime(2026, 3, 1, 8));
    EXPECT_DOUBLE_EQ(e->Finish(), EncodeDateTime(2026, 3, 2, 8, 30));
    // A multi-day event keeps its last day.
    e->SetFinish(EncodeDateTime(2026, 3, 4, 15));
    // The finish snaps down to midnight of its own day.
    e->SetAllDayEvent(true);
    EXPECT_EQ(e->Finish(), EncodeDateTime(2026, 3, 4));
}

TEST_F(SchedulerEventTest, AllDayToItsCurrentValueRewritesOnlyOptions) {
    TSchedulerEvent* e = Add("x", EncodeDateTime(2026, 3, 1, 10), 1.0 / 24);
    // Options becomes Null, which reads as 0, so switching all-day off changes no times. It still
    // raises one modification, because the Null is written as 0.
    e->SetValue(fiOptions, TValue());
    CountModified();
    e->SetAllDayEvent(false);
    EXPECT_EQ(e->Start(), EncodeDateTime(2026, 3, 1, 10));
    EXPECT_EQ(e->Finish(), EncodeDateTime(2026, 3, 1, 11));
    EXPECT_EQ(modified, 1) << "Null Options became 0";
    EXPECT_EQ(storage.GetValue(e->RecordIndex(), fiOptions), TValue(0));
}

TEST_F(SchedulerEventTest, EqualValueNeitherMarksNorPosts) {
    TSchedulerEvent* e = Add("same");
    storage.DataController().AppendRecord();  // a fresh event, never modified
    TSchedulerEvent& fresh = storage.Events(1);
    fresh.SetValue(fiCaption, TValue("c"));
    CountModified();
    // The caption already holds "c", so writing it again raises no notification.
    fresh.SetCaption("c");
    EXPECT_EQ(modified, 0);
    TSchedulerEvent& untouched = storage.Events(1);
    EXPECT_TRUE(untouched.Modified());
    storage.FullRefresh();
    EXPECT_EQ(e->Caption(), "same");
    // A value of another kind is a change even when it compares equal.
    e->SetValue(fiResourceID, TValue(5));
    EXPECT_EQ(modified, 1);
    e->SetValue(fiResourceID, TValue(5.0));
    EXPECT_EQ(modified, 2);
    e->SetValue(fiResourceID, TValue(5.0));
    EXPECT_EQ(modified, 2);
}

TEST_F(SchedulerEventTest, EditingBracketPostsOnce) {
    TSchedulerEvent* e = Add("x", EncodeDateTime(2026, 3, 1, 10), 1.0 / 24);
    storage.AddListener(&listener);
    CountModified();
    // Inside the bracket, writes are buffered: the row keeps its old caption and nothing is
    // notified. EndEditing then writes everything at once, with one modification and one listener
    // change.
    e->BeginEditing();
    e->SetCaption("y");
    e->SetLocation("room");
    e->MoveTo(EncodeDateTime(2026, 3, 5, 14));
    EXPECT_EQ(storage.GetValue(e->RecordIndex(), fiCaption), TValue("x")) << "not yet written";
    EXPECT_EQ(modified, 0);
    e->EndEditing();
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(listener.changed, 1);
    EXPECT_EQ(e->Caption(), "y");
    EXPECT_EQ(e->Location(), "room");
    EXPECT_EQ(e->Start(), EncodeDateTime(2026, 3, 5, 14));
    // MoveTo shifts both ends, so the one-hour length is kept.
    EXPECT_EQ(e->Finish(), EncodeDateTime(2026, 3, 5, 15)) << "MoveTo keeps the duration";
    EXPECT_EQ(storage.LastEditedEvent(), e);
}

TEST_F(SchedulerEventTest, CancelDiscardsBufferedChanges) {
    TSchedulerEvent* e = Add("x");
    storage.AddListener(&listener);
    const TDateTime start = e->Start(), finish = e->Finish();
    e->BeginEditing();
    e->SetCaption("changed");
    // The times and options, which the event keeps at hand, go back with the rest.
    e->SetStart(start + 40);
    e->SetFinish(start + 41);
    e->SetAllDayEvent(!e->AllDayEvent());
    e->Cancel();
    EXPECT_EQ(e->EditingLevel(), 0);
    EXPECT_FALSE(e->Modified());
    EXPECT_EQ(e->Caption(), "x");
    EXPECT_EQ(e->Start(), start);
    EXPECT_EQ(e->Finish(), finish);
    EXPECT_FALSE(e->AllDayEvent());
    EXPECT_EQ(listener.changed, 1) << "the listeners redraw the unchanged event";
    // A new event that is cancelled is never stored.
    TSchedulerEvent* created = storage.CreateEvent();
    // After a Cancel, Post on a new event stores nothing. DiscardNewEvent then releases the event,
    // which was never added to the list.
    created->Cancel();
    created->Post();
    EXPECT_EQ(storage.EventCount(), 1);
    storage.DiscardNewEvent(*created);
}

TEST_F(SchedulerEventTest, NewEventBracketClosedWithoutPostIsDiscarded) {
    TSchedulerEvent* e = storage.CreateEvent();
    e->SetCaption("draft");
    // Closing a new event's bracket without Post drops its buffered values and stores no row.
    e->EndEditing();
    EXPECT_EQ(e->EditingLevel(), 0);
    EXPECT_EQ(storage.DataController().RecordCount(), 0);
    EXPECT_TRUE(e->Caption().empty());
    storage.DiscardNewEvent(*e);  // the caller may give up an event it never posted
    storage.BeginUpdate();
    storage.EndUpdate();
    EXPECT_EQ(storage.EventCount(), 0);
}

TEST_F(SchedulerEventTest, AssignCopiesEverythingWithoutModifiedNotification) {
    TSchedulerEvent* source = Add("source", EncodeDateTime(2026, 4, 1, 9), 2.0 / 24);
    source->SetLocation("hall");
    source->SetLabelColor(0x008496FC);
    TSchedulerEvent* target = Add("target");
    CountModified();
    // Assign copies the field values, but not the ID, and raises no modification. Only the next
    // ordinary change notifies again.
    target->Assign(*source);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(target->Caption(), "source");
    EXPECT_EQ(target->Location(), "hall");
    EXPECT_EQ(target->LabelColor(), 0x008496FC);
    EXPECT_EQ(target->Start(), source->Start());
    EXPECT_EQ(target->Finish(), source->Finish());
    EXPECT_NE(target->ID(), source->ID());
    target->SetCaption("after");
    EXPECT_EQ(modified, 1) << "the assigning flag is cleared afterwards";
}

TEST_F(SchedulerEventTest, AssignAttributesCopiesTheUsersAttributes) {
    TSchedulerEvent* source = Add("source", EncodeDateTime(2026, 4, 1, 9), 2.0 / 24);
    source->SetMessage("note");
    source->SetState(esOutOfOffice);
    source->SetReminder(true);
    source->SetReminderMinutesBeforeStart(60);
    source->SetLocation("not copied");
    TSchedulerEvent* target = Add("target", EncodeDateTime(2026, 5, 1, 9), 1.0 / 24);
    CountModified();
    // Copies caption, message, state and reminder settings but not location. The times are copied
    // only when the second argument is true. The whole copy raises one modification.
    target->AssignAttributes(*source, false);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(target->Caption(), "source");
    EXPECT_EQ(target->Message(), "note");
    EXPECT_EQ(target->State(), esOutOfOffice);
    EXPECT_TRUE(target->Reminder());
    EXPECT_EQ(target->ReminderMinutesBeforeStart(), 60);
    EXPECT_EQ(target->Location(), "");
    EXPECT_EQ(target->Start(), EncodeDateTime(2026, 5, 1, 9));
    target->AssignAttributes(*source, true);
    EXPECT_EQ(target->Start(), source->Start());
    EXPECT_EQ(target->Finish(), source->Finish());
}

TEST_F(SchedulerEventTest, SwitchingToSingleResetsThePattern) {
    TSchedulerEvent* e = AddPattern("p", 0);
    e->RecurrenceInfo().SetRecurrenceKind(rkMonthly);
    e->RecurrenceInfo().SetInterval(3);
    e->RecurrenceInfo().SetOccurrenceCount(5);
    // Switching a pattern to single resets its recurrence: weekly, interval 1, count -1, and the
    // weekday of the event's start.
    e->SetEventType(etSingle);
    EXPECT_EQ(e->RecurrenceInfo().RecurrenceKind(), rkWeekly);
    EXPECT_EQ(e->RecurrenceInfo().Interval(), 1);
    EXPECT_EQ(e->RecurrenceInfo().OccurrenceCount(), -1);
    EXPECT_EQ(e->RecurrenceInfo().WeekDays(), (TDays{dTuesday}));  // 1 December 2026
    // Staying single does not reset.
    e->RecurrenceInfo().SetInterval(4);
    // Setting single on an event that is already single keeps the recurrence as it is.
    e->SetEventType(etSingle);
    EXPECT_EQ(e->RecurrenceInfo().Interval(), 4);
}

TEST_F(SchedulerEventTest, DayMembership) {
    TSchedulerEvent* e = Add("x");
    const int d = EncodeDate(2026, 6, 10);
    struct Case {
        const char* name;
        double start, finish;
        int day;
        bool expected;
    } cases[] = {
        {"inside", d + 0.4, d + 0.5, d, true},
        {"day before", d + 0.4, d + 0.5, d - 1, false},
        {"ends at midnight", d + 0.5, d + 1.0, d + 1, false},
        {"spans midnight", d + 0.9, d + 1.1, d + 1, true},
        {"zero length at midnight", d + 0.0, d + 0.0, d, true},
        {"zero length inside", d + 0.5, d + 0.5, d, true},
        {"all day", d + 0.0, d + 1.0, d, true},
    };
    // The finish is exclusive: an event ending exactly at midnight is not on the next day. A
    // zero-length event is on the day it sits in, midnight included.
    for (const Case& c : cases) {
        e->SetStart(c.start);
        e->SetFinish(c.finish);
        EXPECT_EQ(e->IsDayEvent(c.day), c.expected) << c.name;
    }
}

TEST_F(SchedulerEventTest, ActualRangeIsWrittenOnlyWhenMaintained) {
    TSchedulerEvent* e = Add("x", EncodeDateTime(2026, 6, 10, 22), 4.0 / 24);
    EXPECT_TRUE(e->GetValue(fiActualStart).IsNull());
    // Before UseActualTimeRange is set, the actual range stays Null and reads as day 0.
    EXPECT_TRUE(e->IntersectsDays(0, 0)) << "Null actual days read 0";
    storage.UseActualTimeRange = true;
    // Once it is set, the next change writes the actual range as day numbers. The event runs from
    // 22:00 for four hours and ends at 02:00, so it covers its own day and the next one.
    e->SetCaption("y");
    EXPECT_EQ(e->ActualStart(), EncodeDate(2026, 6, 10));
    EXPECT_EQ(e->ActualFinish(), EncodeDate(2026, 6, 11));
    EXPECT_TRUE(e->IntersectsDays(EncodeDate(2026, 6, 11), EncodeDate(2026, 6, 20)));
    EXPECT_FALSE(e->IntersectsDays(EncodeDate(2026, 6, 12), EncodeDate(2026, 6, 20)));
    EXPECT_FALSE(e->IntersectsDays(EncodeDate(2026, 6, 1), EncodeDate(2026, 6, 9)));
    // Weekly on Saturdays (the weekday of its creation), starting Tuesday 1 December.
    TSchedulerEvent* p = AddPattern("p", 0);
    p->SetCaption("pp");
    EXPECT_EQ(p->ActualStart(), EncodeDate(2026, 12, 5)) << "its first occurrence";
    EXPECT_EQ(p->ActualFinish(), 767010);
}

TEST_F(SchedulerEventTest, ResourceIdPacking) {
    TSchedulerEvent* e = Add("x");
    TValueList three{TValue(1), TValue("room"), TValue(3.5)};
    // A list of three is packed into a string: an int32 the test calls the marker, then an int32
    // holding the string's total length, then the elements.
    e->SetResourceID(TValue(three));
    TValue stored = e->GetValue(fiResourceID);
    ASSERT_EQ(stored.Kind(), vkString);
    const std::string& bytes = stored.StringRef();
    ASSERT_GT(bytes.size(), 8u);
    std::int32_t marker, length;
    std::memcpy(&marker, bytes.data(), 4);
    std::memcpy(&length, bytes.data() + 4, 4);
    EXPECT_EQ(marker, 8204);
    EXPECT_EQ(length, static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(e->ResourceID(), TValue(three));
    e->SetResourceID(TValue(TValueList{TValue(7)}));
    EXPECT_EQ(e->GetValue(fiResourceID), TValue(7)) << "one element is stored as itself";
    // Strings that only look packed are returned as stored.
    std::string fake = bytes;
    fake[4] ^= 1;
    // Flipping one bit of the length field makes the header disagree with the string's size, so
    // the string is returned unchanged.
    EXPECT_EQ(UnpackResourceID(TValue(fake)), TValue(fake));
    // Keeps the eight-byte header but fills the rest with byte 7, which the unpacker does not
    // accept as a tag.
    std::string broken = bytes.substr(0, 8) + std::string(bytes.size() - 8, '\x07');
    EXPECT_EQ(UnpackResourceID(TValue(broken)), TValue(broken)) << "invalid tag 7";
}

TEST_F(SchedulerEventTest, BadInputRaisesClearErrors) {
    TSchedulerEvent* e = Add("x");
    // A field index outside the field range throws ERangeError, both above the range and below it.
    EXPECT_THROW(e->GetValue(17), ERangeError);
    EXPECT_THROW(e->GetValue(-1), ERangeError);
    EXPECT_THROW(e->SetValue(99, TValue(1)), ERangeError);
    try {
        // A value that cannot be converted throws and changes nothing. No update stays open and no
        // editing bracket is left behind.
        e->SetValue(fiState, TValue("busy"));
        FAIL();
    } catch (const EConvertError&) {
    }
    EXPECT_EQ(e->State(), esBusy) << "a refused value changes nothing";
    EXPECT_FALSE(storage.IsUpdating());
    EXPECT_EQ(e->EditingLevel(), 0);
    EXPECT_THROW(storage.Events(1), ERangeError);
    EXPECT_THROW(storage.Events(-1), ERangeError);
}

TEST_F(SchedulerEventTest, LostRowReadsNullAndDropsWrites) {
    TSchedulerEvent* e = Add("x");
    Add("other");
    // A handler that empties the storage while the change is on its way.
    storage.OnEventModified = [](TSchedulerStorage& s, TSchedulerEvent&, bool&) { s.Clear(); };
    storage.BeginUpdate();
    EXPECT_NO_THROW(e->SetCaption("y"));
    EXPECT_TRUE(e->IsLost());
    EXPECT_TRUE(e->GetValue(fiCaption).IsNull());
    e->SetCaption("z");
    EXPECT_TRUE(e->GetValue(fiCaption).IsNull());
    storage.OnEventModified = nullptr;
    storage.EndUpdate();
    EXPECT_EQ(storage.EventCount(), 0);
}

TEST_F(SchedulerEventTest, LostOnlyWhenItsOwnRowGoes) {
    TSchedulerEvent* a = Add("a");
    TSchedulerEvent* b = Add("b");
    // The handler deletes another event; this event's row stays.
    storage.OnEventModified = [a](TSchedulerStorage&, TSchedulerEvent& e, bool&) {
        if (&e != a)
            a->Delete();
    };
    b->SetCaption("b2");
    EXPECT_FALSE(b->IsLost());
    ASSERT_EQ(storage.EventCount(), 1);
    EXPECT_EQ(&storage.Events(0), b);
    EXPECT_EQ(b->Caption(), "b2");
    storage.OnEventModified = nullptr;
    b->SetCaption("b3");
    EXPECT_EQ(b->Caption(), "b3");
}

}  // namespace
