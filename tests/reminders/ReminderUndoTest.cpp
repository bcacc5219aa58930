// The reminder engine follows the rows that an undo or a redo brings back or takes away;
// its own dismissals and snoozes are no undo step, and the user's steps keep them.
#include <gtest/gtest.h>

#include "storage/EventFields.h"
#include "storage/StorageHistory.h"
#include "tests/reminders/ReminderFixture.h"

namespace pb::test {
namespace {

TEST_F(ReminderTest, UndoAndRedoOfADeletionBringBackAndTakeAwayItsReminder) {
    // The history records each storage change as an undo step from here on.
    TStorageHistory history(storage);
    // Its 8:45 reminder time on day 10 has passed, so the reminder is due at the first check.
    AddEvent("Dentist", At(10, 9));  // yesterday: overdue, reminded at once
    AddEvent("Later", At(11, 12));
    Settle();
    ASSERT_EQ(Pending(), (std::vector<std::string>{"Dentist"}));
    // Events(0) is Dentist, the first row inserted.
    storage.Events(0).Delete();
    Settle();
    ASSERT_TRUE(Pending().empty());
    // The row comes back with its reminder still on, so the next check reminds it again.
    ASSERT_TRUE(history.Undo());
    Settle();
    EXPECT_EQ(Pending(), (std::vector<std::string>{"Dentist"}));
    ASSERT_TRUE(history.Redo());
    Settle();
    EXPECT_TRUE(Pending().empty());
}

// Every stored value of every row, the reminder time left out when asked.
std::vector<TRecordImage> StoredRows(const TSchedulerStorage& storage, bool withReminderDate) {
    const TSchedulerStorageDataController& rows = storage.DataController();
    std::vector<TRecordImage> images;
    for (int r = 0; r < rows.RecordCount(); ++r) {
        TRecordImage image{rows.RecordId(r), rows.HasValueBuffer(r), {}};
        for (int c = 0; c < rows.ColumnCount(); ++c)
            image.values.push_back(c == fiReminderDate && !withReminderDate ? TValue()
                                                                            : rows.GetValue(r, c));
        images.push_back(std::move(image));
    }
    return images;
}

TEST_F(ReminderTest, UndoAfterASnoozeTakesBackTheEditBeforeItAndKeepsTheSnooze) {
    TStorageHistory history(storage);
    AddEvent("Other", At(14, 9));
    TSchedulerEvent* e = AddEvent("Dentist", At(12, 9));
    const auto beforeEdit = StoredRows(storage, false);
    // Editing between BeginEditing and EndEditing makes the caption and start change a single undo
    // step.
    e->BeginEditing();
    e->SetCaption("Dentist, bring the card");
    // The new start is 8:10, so with the 15-minute lead the reminder time is 7:55, already past at
    // 8:00.
    e->SetStart(At(11, 8, 10));  // its reminder time moves with it: due at once
    e->EndEditing();
    const auto afterEdit = StoredRows(storage, false);
    Settle();
    ASSERT_EQ(Pending(), (std::vector<std::string>{"Dentist, bring the card"}));
    engine.Items(0)->Snooze(10 * kMinute);
    Settle();
    ASSERT_TRUE(Pending().empty());
    const TDateTime snoozed = At(11, 8, 10);
    ASSERT_EQ(storage.GetEventByID(e->ID())->ReminderDate(), snoozed);

    // The snooze added no step, so the top of the history is the edit.
    ASSERT_TRUE(history.Undo()) << "the edit, not the snooze";
    EXPECT_EQ(StoredRows(storage, false), beforeEdit);
    TSchedulerEvent* back = storage.GetEventByID(e->ID());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Caption(), "Dentist");
    // The start is back on day 12, but the reminder time stays the snoozed 8:10 on day 11.
    EXPECT_EQ(back->ReminderDate(), snoozed) << "the snooze stays";
    Settle();
    EXPECT_TRUE(Pending().empty()) << "the snoozed reminder does not come back early";
    // One second after the snoozed time, the restored event is reminded under its old caption.
    time.AdvanceTo(snoozed + kSecond);
    EXPECT_EQ(Pending(), (std::vector<std::string>{"Dentist"}));

    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(StoredRows(storage, false), afterEdit);
    EXPECT_EQ(storage.GetEventByID(e->ID())->ReminderDate(), snoozed);
    // The three undos take back the edit, Dentist's insertion and Other's insertion, leaving an
    // empty storage.
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(storage.EventCount(), 0);
    EXPECT_FALSE(history.CanUndo()) << "three edits, three steps";
}

TEST_F(ReminderTest, ADeletedEventComesBackAsItsReminderWasLeft) {
    TStorageHistory history(storage);
    AddEvent("Later", At(14, 9));
    TSchedulerEvent* e = AddEvent("Dentist", At(10, 9));  // overdue
    const TValue id = e->ID();
    Settle();
    ASSERT_EQ(Pending(), (std::vector<std::string>{"Dentist"}));
    // Dismissing clears the event's Reminder flag in storage, and the snapshot records that state,
    // reminder time included.
    engine.Items(0)->Dismiss();
    Settle();
    ASSERT_FALSE(storage.GetEventByID(id)->Reminder());
    const auto dismissed = StoredRows(storage, true);
    storage.GetEventByID(id)->Delete();
    Settle();

    // Undoing the deletion brings the row back with the values it had when deleted, so the
    // dismissal comes back too.
    ASSERT_TRUE(history.Undo()) << "the deletion";
    EXPECT_EQ(StoredRows(storage, true), dismissed);
    Settle();
    EXPECT_TRUE(Pending().empty()) << "the dismissed reminder stays dismissed";
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(storage.EventCount(), 1);

    // The insertion itself, taken back and made again, brings the dismissed row too.
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    ASSERT_EQ(storage.EventCount(), 1);
    // Redoing the insertion restores the row as it was last stored, dismissed, not as it was first
    // inserted.
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(StoredRows(storage, true), dismissed);
    Settle();
    EXPECT_TRUE(Pending().empty());
}

TEST_F(ReminderTest, UndoOfARecurrenceChangeKeepsTheDismissalOfAnOccurrence) {
    TStorageHistory history(storage);
    TSchedulerEvent* pattern = AddDaily("Daily", At(4, 9));
    const TValue id = pattern->ID();
    {
        // Limiting the series to 30 occurrences is recorded as one undo step.
        TRecurrenceData data = pattern->RecurrenceInfo().GetData();
        data.OccurrenceCount = 30;
        pattern->RecurrenceInfo().SetData(data);
    }
    time.AdvanceTo(At(11, 8, 45, 1));
    ASSERT_EQ(engine.Count(), 1);
    // Dismissing sets RemindAfter to midnight after today, so every occurrence through today stays
    // quiet.
    engine.Items(0)->Dismiss();
    ASSERT_EQ(storage.GetEventByID(id)->RecurrenceInfo().RemindAfter(), At(12, 0));

    ASSERT_TRUE(history.Undo());
    const TRecurrenceData undone = storage.GetEventByID(id)->RecurrenceInfo().GetData();
    // The undo reverts the recurrence data to an endless series but does not restore the older
    // RemindAfter.
    EXPECT_EQ(undone.OccurrenceCount, -1) << "the change is taken back";
    EXPECT_EQ(storage.GetEventByID(id)->RecurrenceInfo().RemindAfter(), At(12, 0))
        << "the dismissal stays";
    Settle();
    EXPECT_EQ(engine.Count(), 0);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(storage.GetEventByID(id)->RecurrenceInfo().GetData().OccurrenceCount, 30);
    EXPECT_EQ(storage.GetEventByID(id)->RecurrenceInfo().RemindAfter(), At(12, 0));
}

TEST_F(ReminderTest, DismissAllIsNoUndoStep) {
    TStorageHistory history(storage);
    // Start 8:00 gives a 7:45 reminder time, and b's is 7:50, so both are due at the first check.
    AddEvent("a", At(11, 8));
    AddEvent("b", At(11, 8, 5));
    Settle();
    ASSERT_EQ(engine.Count(), 2);
    // DismissAll adds no undo step, so the next undo takes back b's insertion instead.
    engine.DismissAll();
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(storage.EventCount(), 1) << "the last insertion is taken back";
    EXPECT_FALSE(storage.Events(0).Reminder()) << "a stays dismissed";
    Settle();
    EXPECT_EQ(engine.Count(), 0);
}

}  // namespace
}  // namespace pb::test
