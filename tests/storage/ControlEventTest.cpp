/*
 * Checks the event label table and the state captions. The rest checks TSchedulerControlEvent, the
 * detached copy of a stored event that keeps its own values without touching the storage. The copy
 * falls back to its pattern for shared fields, and layers occurrence values between the pattern's
 * and later edits. Deleting an occurrence stores a deleted-occurrence row, and identity keys are
 * compared. It finally checks that TPackedEventValues, the packed value array a copy reads,
 * returns each value with its kind and bits intact.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "storage/PackedEventValues.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerControlEventID.h"
#include "storage/SchedulerEventLabels.h"
#include "tests/storage/StorageFixture.h"

using namespace pb;
using namespace pb::test;

namespace {

// The fixture combines a gtest test with StorageTestBase, which supplies the storage, the Add and
// AddPattern helpers and the notification log used below.
struct ControlEventTest : ::testing::Test, StorageTestBase {};

TEST(EventLabelsTest, TableAndColorLookUp) {
    const TSchedulerEventLabels& labels = EventLabels();
    // There are eleven built-in labels, indexed 0 to 10, so index 11 is past the end and throws
    // ERangeError.
    ASSERT_EQ(labels.Count(), 11);
    EXPECT_EQ(labels.Items(0).Caption(), "None");
    EXPECT_EQ(labels.Items(10).Caption(), "Phone Call");
    EXPECT_EQ(labels.Items(7).Color(), 0x0084CED4);
    EXPECT_EQ(labels.IndexOfColor(0x20000000), 0);
    EXPECT_EQ(labels.IndexOfColor(0x00F4A6C4), 8);
    // A colour that no label carries gives -1 instead of throwing.
    EXPECT_EQ(labels.IndexOfColor(0x00123456), -1);
    EXPECT_THROW(labels.Items(11), ERangeError);
    TSchedulerEventLabels own;
    // The resolver makes every system colour resolve to one fixed value, and that value is label
    // 2's colour in the table.
    own.ResolveSystemColor = [](std::int32_t) { return 0x00E49E84; };
    EXPECT_EQ(own.IndexOfColor(static_cast<std::int32_t>(0x80000005)), 2)
        << "a system colour compares by its current value";
    // Add appends after the eleven built-in labels, so the new one takes index 11.
    own.Add("Extra", 0x00010203);
    EXPECT_EQ(own.IndexOfColor(0x00010203), 11);
}

TEST(EventStatesTest, Captions) {
    EXPECT_STREQ(EventStateCaption(esFree), "Free");
    EXPECT_STREQ(EventStateCaption(esTentative), "Tentative");
    EXPECT_STREQ(EventStateCaption(esBusy), "Busy");
    EXPECT_STREQ(EventStateCaption(esOutOfOffice), "Out of office");
    // A state outside the four known ones gives an empty caption rather than an error.
    EXPECT_STREQ(EventStateCaption(4), "");
}

TEST_F(ControlEventTest, CopyHoldsItsOwnValues) {
    TSchedulerEvent* e = Add("stored", EncodeDateTime(2026, 7, 1, 9), 1.0 / 24);
    // A copy taken from a stored event shares its ID and points back to it as its source, but it
    // stays unmodified until something is set on it.
    TSchedulerControlEvent copy(*e);
    EXPECT_EQ(copy.Caption(), "stored");
    EXPECT_EQ(copy.ID(), e->ID());
    EXPECT_EQ(copy.Start(), e->Start());
    EXPECT_EQ(copy.Source(), e);
    EXPECT_FALSE(copy.Modified());
    int modified = 0;
    // Any storage notification would bump the counter, so a count of zero shows that the copy's
    // edits stay local.
    storage.OnEventModified = [&](TSchedulerStorage&, TSchedulerEvent&, bool&) { ++modified; };
    copy.SetCaption("copy");
    // MoveTo keeps the one-hour length: a move to 09:00 on 2 July puts the finish at 10:00.
    copy.MoveTo(EncodeDateTime(2026, 7, 2, 9));
    EXPECT_TRUE(copy.Modified());
    EXPECT_EQ(copy.Caption(), "copy");
    EXPECT_EQ(copy.Finish(), EncodeDateTime(2026, 7, 2, 10));
    EXPECT_EQ(e->Caption(), "stored");
    EXPECT_EQ(modified, 0) << "nothing reaches the storage";
    // A wrong kind in the copy's own values: a clear error on the typed read.
    copy.SetValue(fiState, TValue("busy"));
    EXPECT_THROW(copy.State(), EConvertError);
}

TEST_F(ControlEventTest, SharedFieldsFallBackToThePattern) {
    TSchedulerEvent* p = AddPattern("pattern", 0);
    p->SetLocation("room");
    TSchedulerControlEvent occurrence(*p);
    // Marking the copy as an occurrence makes Pattern() resolve to the source pattern, and ID()
    // gives the pattern's ID.
    occurrence.SetEventType(etOccurrence);
    EXPECT_EQ(occurrence.Pattern(), p);
    EXPECT_EQ(occurrence.ID(), p->ID());
    // A Null value set on the copy reads through to the pattern for shared fields. ParentID is not
    // shared, and the test expects -2 for it.
    occurrence.SetValue(fiCaption, TValue());
    occurrence.SetValue(fiLocation, TValue());
    occurrence.SetValue(fiParentID, TValue());
    EXPECT_EQ(occurrence.Caption(), "pattern") << "shared field";
    EXPECT_EQ(occurrence.Location(), "room");
    EXPECT_EQ(occurrence.ParentID(), TValue(-2)) << "not shared";
    // A copy of a copy keeps the pattern link.
    TSchedulerControlEvent again(occurrence);
    // A copy built from another control event reports that its source is a copy, yet it still
    // reaches the same pattern.
    EXPECT_TRUE(again.SourceIsCopy());
    EXPECT_EQ(again.Pattern(), p);
    EXPECT_EQ(again.ID(), p->ID());
}

// An occurrence's values take the place of the pattern's as they were read; values set on
// the copy later take theirs, a Null one falling back to the pattern for a shared field; a
// copy of the occurrence carries all of them.
TEST_F(ControlEventTest, OccurrenceValuesLayerOverThePatternsAndUnderLaterOnes) {
    TSchedulerEvent* p = AddPattern("pattern", 0);
    p->SetReminder(true);
    TSchedulerControlEvent occurrence(*p);
    // This earlier value on fiStart is meant to be replaced when SetOccurrence lays the occurrence
    // values over it.
    occurrence.SetValue(fiStart, TValue::Date(1));
    TSchedulerControlEvent::TOccurrenceValues values;
    values.start = EncodeDateTime(2026, 7, 8, 9);
    values.finish = EncodeDateTime(2026, 7, 8, 10);
    values.reminderDate = EncodeDateTime(2026, 7, 8, 8, 45);
    values.recurrenceIndex = 7;
    values.parentID = 41;
    values.hasParentID = true;
    // SetOccurrence marks the copy modified and makes it an occurrence. Fields it does not supply,
    // such as the caption and the reminder flag, still come from the pattern.
    occurrence.SetOccurrence(values);
    EXPECT_TRUE(occurrence.Modified());
    EXPECT_EQ(occurrence.EventType(), etOccurrence);
    EXPECT_EQ(occurrence.Start(), values.start) << "an earlier set value gives way";
    EXPECT_EQ(occurrence.Finish(), values.finish);
    EXPECT_EQ(occurrence.GetValue(fiStart).Kind(), vkDate);
    EXPECT_EQ(occurrence.ReminderDate(), values.reminderDate);
    EXPECT_EQ(occurrence.RecurrenceIndex(), 7);
    EXPECT_EQ(occurrence.ParentID(), TValue(41));
    EXPECT_EQ(occurrence.Caption(), "pattern");
    EXPECT_TRUE(occurrence.Reminder());

    occurrence.SetCaption("moved");
    // The move keeps the occurrence's one-hour span from 09:00 to 10:00, so 14:00 ends at 15:00.
    occurrence.MoveTo(EncodeDateTime(2026, 7, 9, 14));
    // Setting these to Null splits them: the reminder date is shared and falls back to the
    // pattern's, while the recurrence index is not and reads 0.
    occurrence.SetValue(fiReminderDate, TValue());
    occurrence.SetValue(fiRecurrenceIndex, TValue());
    EXPECT_EQ(occurrence.Start(), EncodeDateTime(2026, 7, 9, 14));
    EXPECT_EQ(occurrence.Finish(), EncodeDateTime(2026, 7, 9, 15));
    EXPECT_EQ(occurrence.ReminderDate(), p->ReminderDate()) << "shared: the pattern's";
    EXPECT_EQ(occurrence.RecurrenceIndex(), 0) << "not shared: Null";
    EXPECT_EQ(occurrence.EventType(), etOccurrence);

    // The second copy takes every layer, including the later edits and the occurrence's parent ID.
    TSchedulerControlEvent again(occurrence);
    EXPECT_EQ(again.Caption(), "moved");
    EXPECT_EQ(again.Start(), EncodeDateTime(2026, 7, 9, 14));
    EXPECT_EQ(again.ParentID(), TValue(41));
    EXPECT_EQ(again.EventType(), etOccurrence);

    TSchedulerControlEvent unowned(*p);
    values.hasParentID = false;
    // With hasParentID false, the occurrence keeps the parent ID read from the pattern instead of
    // 41.
    unowned.SetOccurrence(values);
    EXPECT_EQ(unowned.ParentID(), p->ParentID()) << "without a pattern ID: the one read";
}

// An occurrence copy knows its times without reading them back; what it answers must be what
// a fresh reading of its values gives, whatever its time bias and wherever its options come
// from.
TEST_F(ControlEventTest, OccurrenceTimesAnswerAsAFreshReading) {
    const struct {
        const char* name;
        double bias;
        bool allDayPattern;
        // Set on the copy before it becomes an occurrence: -1 none, else the options value.
        int setOptions;
    } cases[] = {
        {"plain", 0, false, -1},
        {"time bias", 2.0 / 24, false, -1},
        {"all-day pattern", -5.0 / 24, true, -1},
        {"options set on the copy", 1.0 / 24, false, eoAllDay | eoReminder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSchedulerEvent* p = AddPattern(c.name, 0);
        p->SetAllDayEvent(c.allDayPattern);
        TSchedulerControlEvent::TOccurrenceValues values;
        // The occurrence runs from 23:30 on 8 December to 00:30 on 9 December, across midnight, so
        // the IsDayEvent answers for both dates exercise the day boundary.
        values.start = EncodeDateTime(2026, 12, 8, 23, 30);
        values.finish = EncodeDateTime(2026, 12, 9, 0, 30);
        values.reminderDate = values.start;
        values.recurrenceIndex = 1;
        // This constructor primes the copy's times from the values directly. With a bias of 2/24,
        // the expected start is 23:30 minus two hours, which is 21:30 on 8 December.
        TSchedulerControlEvent copy(*p, nullptr, values, c.bias);
        if (c.setOptions >= 0) {
            // The options value is set on the layered copy itself, so after Assign and
            // SetOccurrence the copy's options come from its own values and not from the pattern.
            TSchedulerControlEvent layered(*p);
            layered.SetTimeBias(c.bias);
            layered.SetValue(fiOptions, TValue(std::int32_t{c.setOptions}));
            layered.SetOccurrence(values);
            copy.Assign(layered);
            copy.SetOccurrence(values);
        }
        // All five answers are gathered as doubles, so one vector comparison checks them together.
        const auto answers = [](const TSchedulerEvent& e) {
            return std::vector<double>{e.Start(),
                                       e.Finish(),
                                       static_cast<double>(e.Options()),
                                       static_cast<double>(e.IsDayEvent(EncodeDate(2026, 12, 8))),
                                       static_cast<double>(e.IsDayEvent(EncodeDate(2026, 12, 9)))};
        };
        const std::vector<double> primed = answers(copy);
        EXPECT_EQ(primed[0], values.start - c.bias);
        // Setting the same bias again only makes the copy read its values afresh.
        copy.SetTimeBias(copy.TimeBias());
        EXPECT_EQ(answers(copy), primed);
    }
}

TEST_F(ControlEventTest, DeletingAnOccurrenceStoresADeletedOccurrence) {
    TSchedulerEvent* p = AddPattern("pattern", 0);
    // The log is started after the pattern exists, and the expected log holds one insertion and
    // one modification, both under the caption pattern.
    RecordNotifications();
    TSchedulerControlEvent occurrence(*p);
    occurrence.SetEventType(etOccurrence);
    occurrence.SetRecurrenceIndex(4);
    // Deleting an occurrence removes nothing. It adds a second row that names the pattern as its
    // parent, keeps recurrence index 4, and is chained as the pattern's next exception.
    occurrence.Delete();
    EXPECT_EQ(log, (std::vector<std::string>{"inserted:pattern", "modified:pattern"}));
    ASSERT_EQ(storage.EventCount(), 2);
    TSchedulerEvent& exception = storage.Events(1);
    EXPECT_EQ(exception.EventType(), etDeletedOccurrence);
    EXPECT_EQ(exception.ParentID(), p->ID());
    EXPECT_EQ(exception.RecurrenceIndex(), 4);
    EXPECT_EQ(exception.Pattern(), p);
    EXPECT_EQ(p->NextException(), &exception);
}

TEST_F(ControlEventTest, DeletingACopyDeletesItsSource) {
    TSchedulerEvent* e = Add("x");
    TSchedulerControlEvent copy(*e);
    // A copy of a plain event deletes its source row, which leaves the storage empty.
    copy.Delete();
    EXPECT_EQ(storage.EventCount(), 0);
}

TEST_F(ControlEventTest, NewCopyHasDefaultsAndNoId) {
    // A copy made from the storage alone has no source row, so it holds default values, and asking
    // for its ID throws.
    TSchedulerControlEvent fresh(storage);
    EXPECT_EQ(fresh.State(), esBusy);
    EXPECT_EQ(fresh.Start(), EncodeDateTime(2026, 12, 12, 10, 17));
    EXPECT_THROW(fresh.ID(), EInvalidDataControllerOperation);
    // The key of such a copy holds Null IDs and a recurrence index of -1.
    TSchedulerControlEventID key(fresh);
    EXPECT_TRUE(key.ID.IsNull());
    EXPECT_TRUE(key.ParentID.IsNull());
    EXPECT_EQ(key.RecurrenceIndex, -1);
}

TEST_F(ControlEventTest, IdentityKeys) {
    // The pattern gets one exception, reached through NextException, which gives a second row to
    // compare keys against.
    TSchedulerEvent* p = AddPattern("pattern", 1);
    TSchedulerEvent* exception = p->NextException();
    TSchedulerControlEventID patternKey(*p);
    EXPECT_EQ(patternKey.ID, p->ID());
    // The pattern's key carries -2 as its parent ID, and it matches the pattern but not the
    // pattern's exception.
    EXPECT_EQ(patternKey.ParentID, TValue(-2));
    EXPECT_TRUE(patternKey.Matches(*p));
    EXPECT_FALSE(patternKey.Matches(*exception));
    TSchedulerControlEvent occurrence(*p);
    occurrence.SetEventType(etOccurrence);
    occurrence.SetRecurrenceIndex(3);
    TSchedulerControlEventID occurrenceKey(occurrence);
    // The two keys share the pattern's ID but differ in recurrence index, so they are not equal.
    EXPECT_FALSE(occurrenceKey == patternKey) << "same ID, another occurrence";
    occurrence.SetRecurrenceIndex(-1);
    EXPECT_FALSE(occurrenceKey.Matches(occurrence)) << "the key keeps the values it was made with";
    EXPECT_TRUE(TSchedulerControlEventID(*exception) == TSchedulerControlEventID(*exception));
}

// A copy of a stored event reads every field as the event itself does, kind included, for
// rows of every sort: the copy's values are read from the columns of the row in one go.
TEST_F(ControlEventTest, CopyReadsEveryFieldAsTheEventDoes) {
    // There is one custom field of each value type. Their indices serve as field numbers, after
    // the built-in fields.
    const int text = storage.CustomFields().Add("Note", "TcxStringValueType").Index();
    const int number = storage.CustomFields().Add("Priority", "TcxIntegerValueType").Index();
    const int date = storage.CustomFields().Add("Due", "TcxDateTimeValueType").Index();
    const int variant = storage.CustomFields().Add("Extra", "TcxVariantValueType").Index();
    struct TCase {
        const char* name;
        std::function<TSchedulerEvent*()> make;
    };
    const std::vector<TCase> cases = {
        {"every field set",
         [&] {
             // The long caption makes sure texts beyond a short length are read back in full.
             TSchedulerEvent* e = Add("a caption far longer than a short text",
                                      EncodeDateTime(2026, 7, 1, 9), 1.0 / 24);
             e->SetLocation("room 4");
             e->SetMessage("bring the notes");
             e->SetLabelColor(0x00123456);
             e->SetState(esBusy);
             e->SetReminder(true);
             e->SetResourceID(TValue(TValueList{TValue(1), TValue(2)}));
             e->SetValue(fiActualStart, TValue::Date(46000));
             e->SetValue(fiActualFinish, TValue::Date(46001));
             e->SetValue(text, TValue("note"));
             e->SetValue(number, TValue(-7));
             e->SetValue(date, TValue::Date(46002.5));
             // A wide text has no packed form, so it checks the fallback path of the copy's
             // values.
             e->SetValue(variant, TValue(std::u16string(u"wide \u00e9")));
             e->Post();
             return e;
         }},
        {"bare event: the fields at the end read Null", [&] { return Add("bare"); }},
        {"empty texts and Null between set fields",
         [&] {
             // The empty caption and location must read back as empty texts and not as Null. The
             // Date(0) and the double in the variant field sit between set fields.
             TSchedulerEvent* e = Add("", EncodeDateTime(2026, 7, 2, 0), 1);
             e->SetLocation("");
             e->SetValue(date, TValue::Date(0));
             e->SetValue(variant, TValue(2.5));
             e->Post();
             return e;
         }},
        {"series with its pattern bytes", [&] { return AddPattern("weekly", 2, true); }},
        {"changed occurrence",
         [&] { return AddPattern("with change", 1, true)->NextException(); }},
        {"being edited: the edited values",
         [&] {
             TSchedulerEvent* e = Add("before", EncodeDateTime(2026, 7, 3, 9), 1.0 / 24);
             // The edit is left open without Post, so the values read must be the edited ones. It
             // is closed at the end of the loop.
             e->BeginEditing();
             e->SetCaption("after");
             e->SetValue(number, TValue(12));
             return e;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSchedulerEvent* e = c.make();
        ASSERT_NE(e, nullptr);
        // The expected count stops at the last non-Null field: trailing Null fields are not held,
        // so a bare event gives a shorter array.
        std::size_t used = static_cast<std::size_t>(storage.FieldCount());
        while (used > 0 && e->GetValue(static_cast<int>(used) - 1).IsNull())
            --used;
        const TSharedEventValues read = TSchedulerControlEvent::ReadValues(*e);
        ASSERT_EQ(read->Count(), used);
        for (int field = 0; field < storage.FieldCount(); ++field) {
            const TValue expected = e->GetValue(field);
            const TValue got = read->Get(static_cast<std::size_t>(field));
            // Kind and raw bits are compared separately, so a value that converts equal but has
            // another kind still fails.
            EXPECT_EQ(int(got.Kind()), int(expected.Kind())) << "field " << field;
            EXPECT_TRUE(got.Raw() == expected.Raw()) << "field " << field;
        }
        const TSchedulerControlEvent copy(*e);
        EXPECT_EQ(copy.Caption(), e->Caption());
        EXPECT_EQ(copy.GetValue(variant).Kind(), e->GetValue(variant).Kind());
        // Closes the edit that the last case left open.
        if (e->EditingLevel() > 0)
            e->EndEditing();
    }
}

// A copy reads back every value exactly as its source held it: the same kind, the same bits
// (a Single stays a Single, a date a date, an empty text is not Null), texts of any length and
// values without a packed form (lists, wide texts) alike.
TEST(PackedEventValuesTest, EveryKindReadsBackAsItWasGiven) {
    // The list starts and ends with Null. Its count must still be 21, so the packed form keeps a
    // trailing Null where ReadValues trims it.
    const std::vector<TValue> values = {
        TValue(),
        TValue::Empty(),
        TValue(std::int8_t{-7}),
        TValue(std::int16_t{-30000}),
        TValue(std::int32_t{-2147483647 - 1}),
        TValue(std::uint8_t{255}),
        TValue(std::uint16_t{65535}),
        TValue(std::uint32_t{4294967295u}),
        TValue(std::int64_t{-9007199254740993}),
        TValue(1.5f),
        TValue(46000.123456789),
        TValue::Currency(-123456789),
        TValue::Date(-693593.75),
        TValue(std::string()),
        TValue(std::string("caption with \0 inside", 21)),
        TValue(std::string(70000, 'x')),
        TValue(std::u16string(u"wide \u00e9")),
        TValue(true),
        TValue(false),
        TValue(TValueList{TValue(1), TValue("a"), TValue(TValueList{TValue(2.5)})}),
        TValue(),
    };
    const TPackedEventValues packed(values);
    ASSERT_EQ(packed.Count(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const TValue got = packed.Get(i);
        EXPECT_EQ(got.Kind(), values[i].Kind()) << "field " << i;
        EXPECT_TRUE(got.Raw() == values[i].Raw()) << "field " << i;
        EXPECT_EQ(packed.IsNull(i), values[i].IsNull()) << "field " << i;
    }
    // Any index past the packed values reads Null instead of being out of range.
    EXPECT_TRUE(packed.Get(values.size()).IsNull()) << "fields beyond the packed ones read Null";
    EXPECT_TRUE(packed.IsNull(values.size() + 5));
    // An empty list packs to zero values, and even index 0 then reads Null.
    const TPackedEventValues none({});
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_TRUE(none.Get(0).IsNull());
}

}  // namespace
