// The event editor and the gestures that open it: new events from the selected time,
// opening an occurrence or its series, deleting, the editor's checks and its all-day rule.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "EditingFixture.h"
#include "platform/QtDateTime.h"
#include "storage/SchedulerEventLabels.h"

namespace pb::test {
namespace {

// Selecting Tuesday 11:00-12:30 and pressing Return opens the editor on that range. The reminder
// box starts checked because SetUp turned on reminders in the new-event defaults.
TEST_F(EditingTest, NewEventStartsFromTheSelectedTimeWithTheReminderDefaults) {
    ShowWeek();
    scheduler->SetSelection(At(monday + 1, 11), At(monday + 1, 12, 30));
    OnEditor([](TfmEventEditor& e) {
        EXPECT_FALSE(e.cbAllDay->isChecked());
        EXPECT_TRUE(e.cbReminder->isChecked());
        EXPECT_EQ(e.cbReminderTime->currentText().toStdString(), "15 minutes");
        // Delete is off for an event that has not been stored yet.
        EXPECT_FALSE(e.btnDelete->isEnabled());
        e.edtSubject->setText("Dentist");
        e.edtLocation->setText("Main St");
        // Label index 2 is expected to be stored as kBusiness. The Show time as index is set to
        // the state value itself, checked below as esOutOfOffice.
        e.cbLabel->setCurrentIndex(2);
        e.cbShowTimeAs->setCurrentIndex(esOutOfOffice);
        e.meMessage->setPlainText("bring card\nand forms");
    });
    Key(Day(), Qt::Key_Return);
    // One single row holds every edited field, and the selected range is kept unchanged.
    ASSERT_EQ(storage.EventCount(), 1);
    const TSchedulerEvent& e = storage.Events(0);
    EXPECT_EQ(e.Caption(), "Dentist");
    EXPECT_EQ(e.Location(), "Main St");
    EXPECT_EQ(e.Message(), "bring card\nand forms");
    EXPECT_EQ(e.LabelColor(), kBusiness);
    EXPECT_EQ(e.State(), esOutOfOffice);
    EXPECT_DOUBLE_EQ(e.Start(), At(monday + 1, 11));
    EXPECT_DOUBLE_EQ(e.Finish(), At(monday + 1, 12, 30));
    EXPECT_TRUE(e.Reminder());
    EXPECT_EQ(e.ReminderMinutesBeforeStart(), 15);
    EXPECT_EQ(e.EventType(), etSingle);
    // The new event is selected once the view has refilled.
    ASSERT_EQ(scheduler->SelectedEventCount(), 1);
    EXPECT_EQ(scheduler->SelectedEvents(0)->Caption(), "Dentist");
}

TEST_F(EditingTest, NewEventIsAllDayOnlyForAMidnightToMidnightSelection) {
    struct TCase {
        const char* name;
        TDateTime start, finish;
        bool allDay;
    } cases[] = {
        {"one whole day", At(monday, 0), At(monday + 1, 0), true},
        {"two whole days", At(monday, 0), At(monday + 2, 0), true},
        {"midnight to noon", At(monday, 0), At(monday, 12), false},
        {"a slot", At(monday, 10), At(monday, 10, 30), false},
    };
    // All day is checked only for a selection from midnight to a later midnight. Midnight to noon
    // and a half-hour slot leave it off, and every stored range equals the selection.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        scheduler->SetSelection(c.start, c.finish);
        OnEditor([&c](TfmEventEditor& e) {
            EXPECT_EQ(e.cbAllDay->isChecked(), c.allDay);
            e.edtSubject->setText(c.name);
        });
        ASSERT_TRUE(scheduler->Operations().NewEventAtSelection());
        // Each pass stores one row, so the last row is the one this pass made.
        const TSchedulerEvent& e = storage.Events(storage.EventCount() - 1);
        EXPECT_EQ(e.AllDayEvent(), c.allDay);
        EXPECT_DOUBLE_EQ(e.Start(), c.start);
        EXPECT_DOUBLE_EQ(e.Finish(), c.finish);
    }
}

TEST_F(EditingTest, BadInputInTheEditorIsRefusedWithAMessageAndNothingIsStored) {
    struct TCase {
        const char* name;
        std::function<void(TfmEventEditor&)> spoil;
        const char* message;
    } cases[] = {
        {"end before start",
         [](TfmEventEditor& e) { e.deFinish->setDate(e.deStart->date().addDays(-1)); },
         "The end date you entered occurs before the start date."},
        {"reminder of 99,999,999 minutes",
         [](TfmEventEditor& e) { e.cbReminderTime->setEditText("99999999"); },
         "Enter a reminder time from 0 minutes to 52 weeks."},
        {"reminder that is no time",
         [](TfmEventEditor& e) { e.cbReminderTime->setEditText("soonish"); },
         "The reminder time is not valid. Enter minutes, hours, days or weeks, for example \"15 "
         "minutes\"."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        scheduler->SetSelection(At(monday, 10), At(monday, 11));
        // The step spoils one field and presses OK. PressAndResult reads back its -1 because the
        // refused editor never set a result. Then the step cancels.
        dialogSteps.push_back([&c](QDialog& d) {
            auto& e = dynamic_cast<TfmEventEditor&>(d);
            c.spoil(e);
            // OK is refused: the editor stays open; then the user cancels.
            EXPECT_EQ(PressAndResult(e, e.btnOk), -1);
            return PressAndResult(e, e.btnCancel);
        });
        // The boxes are cleared so that LastText belongs to this pass's refusal.
        messages.boxes.clear();
        EXPECT_FALSE(scheduler->Operations().NewEventAtSelection());
        EXPECT_EQ(storage.EventCount(), 0);
        EXPECT_EQ(messages.LastText(), c.message);
    }
}

// "1.5 hours" is read as 90 minutes, so a 10:00 start gets a reminder date at 8:30.
TEST_F(EditingTest, TypedReminderTimesAreRead) {
    scheduler->SetSelection(At(monday, 10), At(monday, 11));
    OnEditor([](TfmEventEditor& e) { e.cbReminderTime->setEditText("1.5 hours"); });
    ASSERT_TRUE(scheduler->Operations().NewEventAtSelection());
    EXPECT_EQ(storage.Events(0).ReminderMinutesBeforeStart(), 90);
    EXPECT_DOUBLE_EQ(storage.Events(0).ReminderDate(), At(monday, 8, 30));
}

TEST_F(EditingTest, TheAllDaySwitchAppliesTheEventRecordsRules) {
    Add("Talk", At(monday, 10), At(monday, 11));
    scheduler->Refresh();
    // Checking All day shows Monday in both date fields and hides the start time, while turning it
    // off shows the times checked here.
    OnEditor([this](TfmEventEditor& e) {
        e.cbAllDay->setChecked(true);
        EXPECT_EQ(e.deStart->date(), ToQDate(monday));
        EXPECT_EQ(e.deFinish->date(), ToQDate(monday));  // the last day shown
        EXPECT_FALSE(e.teStart->isVisibleTo(&e));
        e.cbAllDay->setChecked(false);
        EXPECT_EQ(e.teStart->time(), QTime(8, 0));
        EXPECT_EQ(e.deFinish->date(), ToQDate(monday + 1));
        EXPECT_EQ(e.teFinish->time(), QTime(8, 30));
        e.cbAllDay->setChecked(true);
    });
    // Left checked at OK, the event is stored as all day from Monday midnight to Tuesday midnight:
    // one day past the last date the editor showed.
    ASSERT_TRUE(scheduler->Operations().OpenEvent(*Shown("Talk", At(monday, 10))));
    const TSchedulerEvent& e = storage.Events(0);
    EXPECT_TRUE(e.AllDayEvent());
    EXPECT_DOUBLE_EQ(e.Start(), monday);
    EXPECT_DOUBLE_EQ(e.Finish(), monday + 1);
}

TEST_F(EditingTest, EditingAnOccurrenceStoresAChangedOccurrence) {
    TSchedulerEvent* series = AddWeeklySeries("Standup");
    const TValue seriesId = series->ID();
    scheduler->GoToDate(monday + 7, gcDay);
    TSchedulerControlEvent* second = Shown("Standup", At(monday + 7, 9));
    ASSERT_NE(second, nullptr);
    // The scripted answer chooses the occurrence button of the recurring-event question.
    messages.answers = {"Open this &occurrence"};
    OnEditor([](TfmEventEditor& e) {
        // For an occurrence the recurrence button is off, yet the label still describes the
        // pattern.
        EXPECT_FALSE(e.btnRecurrence->isEnabled());
        EXPECT_TRUE(e.lblRecurrence->text().startsWith("Occurs every"));
        e.edtSubject->setText("Standup (moved)");
        e.teStart->setTime(QTime(9, 30));
        e.teFinish->setTime(QTime(10, 30));
    });
    ASSERT_TRUE(scheduler->Operations().OpenEvent(*second));
    const auto changed = StoredOfType(etChangedOccurrence);
    ASSERT_EQ(changed.size(), 1u);
    // The second Monday holds occurrence 1. The edit becomes a changed occurrence starting 9:30,
    // and the series keeps its caption.
    EXPECT_EQ(changed[0]->RecurrenceIndex(), 1);
    EXPECT_EQ(changed[0]->ParentID(), seriesId);
    EXPECT_EQ(changed[0]->Caption(), "Standup (moved)");
    EXPECT_DOUBLE_EQ(changed[0]->Start(), At(monday + 7, 9, 30));
    EXPECT_EQ(storage.GetEventByID(seriesId)->Caption(), "Standup");
    EXPECT_EQ(messages.boxes[0].text,
              "\"Standup\" is a recurring event. Do you want to open only this occurrence or "
              "the series?");
}

TEST_F(EditingTest, OpeningTheSeriesEditsThePatternAndCancelChangesNothing) {
    TSchedulerEvent* series = AddWeeklySeries("Standup");
    const TValue seriesId = series->ID();
    scheduler->GoToDate(monday + 14, gcDay);
    // Cancel at the question makes OpenEvent return false before any dialog runs, so dialogsRun
    // stays 0.
    messages.answers = {"Cancel"};
    EXPECT_FALSE(scheduler->Operations().OpenEvent(*Shown("Standup", At(monday + 14, 9))));
    EXPECT_EQ(dialogsRun, 0);
    messages.answers = {"Open the &series"};
    // Opening the series from the third Monday edits the pattern itself.
    OnEditor([this](TfmEventEditor& e) {
        EXPECT_EQ(e.deStart->date(), ToQDate(monday));  // the series' first occurrence
        e.edtSubject->setText("Daily standup");
    });
    ASSERT_TRUE(scheduler->Operations().OpenEvent(*Shown("Standup", At(monday + 14, 9))));
    // There is still one row, and no changed occurrence: the pattern's caption changes and its
    // start stays Monday 9:00.
    EXPECT_EQ(storage.EventCount(), 1);
    EXPECT_EQ(storage.GetEventByID(seriesId)->Caption(), "Daily standup");
    EXPECT_DOUBLE_EQ(storage.GetEventByID(seriesId)->Start(), At(monday, 9));
}

TEST_F(EditingTest, ReadOnlyEditorChangesNothing) {
    Add("Fixed", At(monday, 10), At(monday, 11));
    scheduler->Refresh();
    scheduler->ReadOnly = true;
    OnEditor([](TfmEventEditor& e) {
        EXPECT_FALSE(e.edtSubject->isEnabled());
        EXPECT_FALSE(e.btnDelete->isEnabled());
        EXPECT_FALSE(e.btnRecurrence->isEnabled());
        e.edtSubject->setText("Changed");
    });
    // The text set on the disabled subject field is not stored, and the call with true returns
    // false.
    EXPECT_FALSE(scheduler->Operations().OpenEvent(*Shown("Fixed", At(monday, 10)), true));
    EXPECT_EQ(storage.Events(0).Caption(), "Fixed");
}

TEST_F(EditingTest, DeleteKeyDeletesSinglesAndAsksForOccurrences) {
    ShowWeek();
    Add("Lunch", At(monday, 12), At(monday, 13));
    TSchedulerEvent* series = AddWeeklySeries("Standup");
    const TValue seriesId = series->ID();
    scheduler->Refresh();

    scheduler->SelectEvent(Shown("Lunch", At(monday, 12)));
    // A single is deleted with no answer scripted.
    Key(Day(), Qt::Key_Delete);
    EXPECT_EQ(storage.EventCount(), 1);

    // Cancel keeps everything.
    scheduler->SelectEvent(Shown("Standup", At(monday, 9)));
    messages.answers = {"Cancel"};
    // Cancel at the question keeps the series row.
    Key(Day(), Qt::Key_Delete);
    EXPECT_EQ(storage.EventCount(), 1);

    scheduler->SelectEvent(Shown("Standup", At(monday, 9)));
    messages.answers = {"Delete this &occurrence"};
    // Deleting one occurrence stores a deleted-occurrence row for index 0, and that occurrence is
    // no longer shown.
    Key(Day(), Qt::Key_Delete);
    const auto deleted = StoredOfType(etDeletedOccurrence);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]->RecurrenceIndex(), 0);
    EXPECT_EQ(deleted[0]->ParentID(), seriesId);
    EXPECT_EQ(Shown("Standup", At(monday, 9)), nullptr);

    scheduler->GoToDate(monday + 7, gcWeek);
    scheduler->SelectEvent(Shown("Standup", At(monday + 7, 9)));
    messages.answers = {"Delete the &series"};
    Key(Day(), Qt::Key_Delete);
    // Deleting the series from the next week removes the pattern and its deleted-occurrence row
    // together.
    EXPECT_EQ(storage.EventCount(), 0);  // the pattern with its exception
}

TEST_F(EditingTest, DoubleClickOpensAnEventAndOnAnEmptySlotStartsOne) {
    ShowWeek();
    Add("Review", At(monday + 2, 14), At(monday + 2, 15));
    scheduler->Refresh();
    // With ok false, OnEditor presses Cancel after the fill, so this step would return Cancel's
    // result even though the fill had pressed Delete.
    OnEditor(
        [](TfmEventEditor& e) {
            EXPECT_EQ(e.edtSubject->text(), "Review");
            PressAndResult(e, e.btnDelete);
        },
        false);
    // The step pressed Delete: the editor ended with the delete result, not Cancel.
    dialogSteps.back() = [](QDialog& d) {
        auto& e = dynamic_cast<TfmEventEditor&>(d);
        EXPECT_EQ(e.edtSubject->text(), "Review");
        return PressAndResult(e, e.btnDelete);
    };
    // A double click ten minutes into the Wednesday 14:00 box opens Review, and the step's Delete
    // removes the only row.
    QTest::mouseDClick(&Day(), Qt::LeftButton, Qt::NoModifier, SlotPoint(monday + 2, 14 * 60 + 10));
    EXPECT_EQ(storage.EventCount(), 0);

    OnEditor([this](TfmEventEditor& e) {
        EXPECT_EQ(e.deStart->date(), ToQDate(monday + 3));
        EXPECT_EQ(e.teStart->time(), QTime(16, 0));
        e.edtSubject->setText("Made by double click");
    });
    // On the empty Thursday 16:00 slot a double click starts an event from 16:00 to 16:30, one
    // half-hour slot.
    QTest::mouseDClick(&Day(), Qt::LeftButton, Qt::NoModifier, SlotPoint(monday + 3, 16 * 60));
    ASSERT_EQ(storage.EventCount(), 1);
    EXPECT_DOUBLE_EQ(storage.Events(0).Start(), At(monday + 3, 16));
    EXPECT_DOUBLE_EQ(storage.Events(0).Finish(), At(monday + 3, 16, 30));
}

}  // namespace
}  // namespace pb::test
