// Undo and redo of the changes made through the control's gestures and dialogs: each change
// is one step, and undoing or redoing it brings back every stored row exactly, record IDs
// and Null values included.
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <stdexcept>

#include "EditingFixture.h"
#include "common/MemoryStream.h"
#include "storage/SchedulerStorageListener.h"
#include "storage/StorageHistory.h"

namespace pb::test {
namespace {

// Counts the storage's reports to the views.
struct TRefreshCounter : ISchedulerStorageListener {
    // Incremented once per change report, so undo and redo refreshes can be counted.
    int count = 0;
    void StorageChanged(TSchedulerStorage&) override { ++count; }
    // Removal reports are not counted.
    void StorageRemoved(TSchedulerStorage&) override {}
};

// A history is attached to the fixture's storage, and refreshes are counted through a listener.
class UndoTest : public EditingTest {
protected:
    std::unique_ptr<TStorageHistory> history;
    TRefreshCounter refreshes;

    void SetUp() override {
        EditingTest::SetUp();
        history = std::make_unique<TStorageHistory>(storage);
        // Added after the base SetUp so the storage already exists.
        storage.AddListener(&refreshes);
    }
    void TearDown() override {
        // The listener is removed first. It is a member of this class, so it is destroyed before
        // the storage in the base class; leaving it registered would leave a dangling pointer.
        storage.RemoveListener(&refreshes);
        history.reset();
        EditingTest::TearDown();
    }
    // A shown copy that must be there: a missing one fails the test, not the process.
    TSchedulerControlEvent& ShownOrThrow(const std::string& caption, TDateTime start) const {
        // Shown returns null when no copy matches, and this caller needs a reference.
        TSchedulerControlEvent* shown = Shown(caption, start);
        if (!shown)
            throw std::runtime_error(caption + " is not shown");
        return *shown;
    }
    // The data file the storage would save now.
    std::vector<std::uint8_t> Saved() {
        TMemoryStream stream;
        // Whole saved bytes are compared, so record IDs and Null values are checked along with the
        // visible fields.
        storage.SaveToStream(stream);
        return stream.Bytes();
    }
    // Runs the change, then undoes it (the saved file as before, one step only), redoes it
    // (as after) and undoes it again; every undo and redo refreshes the views once.
    void ExpectOneStep(const std::function<void()>& change) {
        // Steps from earlier setup must not count toward the one-step check.
        history->Clear();
        const std::vector<std::uint8_t> before = Saved();
        const int eventsBefore = storage.EventCount();
        change();
        const std::vector<std::uint8_t> after = Saved();
        // Guards against a vacuous test in which undo and redo would trivially match.
        ASSERT_NE(before, after) << "the change changed nothing";
        ASSERT_TRUE(history->CanUndo());
        // Reset after the change, so only the refreshes from undo and redo are counted; the count
        // reaches 1 after the undo and 2 after the redo.
        refreshes.count = 0;
        ASSERT_TRUE(history->Undo());
        EXPECT_EQ(Saved(), before);
        // If a second undo were still possible, the change would have been recorded as more than
        // one step.
        EXPECT_FALSE(history->CanUndo()) << "the change took more than one step";
        EXPECT_EQ(refreshes.count, 1);
        ASSERT_TRUE(history->Redo());
        EXPECT_EQ(Saved(), after);
        EXPECT_FALSE(history->CanRedo());
        EXPECT_EQ(refreshes.count, 2);
        // The final undo leaves the storage as before the change, so the next call starts from the
        // same rows.
        ASSERT_TRUE(history->Undo());
        EXPECT_EQ(Saved(), before);
        // What the views show follows the rows.
        EXPECT_EQ(storage.EventCount(), eventsBefore);
    }
};

TEST_F(UndoTest, NewEventEditAndDeleteOfASingleEvent) {
    ShowWeek();
    scheduler->Refresh();
    ExpectOneStep([this] {
        // The editor filling is registered before the call that opens the editor.
        OnEditor([](TfmEventEditor& e) { e.edtSubject->setText("Dentist"); });
        ASSERT_TRUE(scheduler->Operations().NewEvent(At(monday, 14), At(monday, 15)));
    });
    // The first step was left undone, so Dentist is absent when Call is added.
    Add("Call", At(monday, 10), At(monday, 11));
    scheduler->Refresh();
    ExpectOneStep([this] {
        OnEditor([](TfmEventEditor& e) {
            e.edtSubject->setText("Call back");
            e.edtLocation->setText("Desk");
        });
        ASSERT_TRUE(scheduler->Operations().OpenEvent(ShownOrThrow("Call", At(monday, 10))));
    });
    ExpectOneStep([this] {
        scheduler->SelectEvent(Shown("Call", At(monday, 10)));
        Key(Day(), Qt::Key_Delete);
    });
}

TEST_F(UndoTest, DragMoveAndCopyOfEventsAndOccurrences) {
    ShowWeek();
    Add("Call", At(monday, 10), At(monday, 11));
    AddWeeklySeries("Standup", 4);
    scheduler->Refresh();
    ExpectOneStep(
        [this] { Drag(SlotPoint(monday, 10 * 60 + 15), SlotPoint(monday + 1, 11 * 60 + 15)); });
    ExpectOneStep([this] {
        // With Control held, the drag copies instead of moving.
        Drag(SlotPoint(monday, 10 * 60 + 15), SlotPoint(monday + 2, 10 * 60 + 15),
             Qt::ControlModifier);
    });
    // Moving an occurrence stores a changed occurrence; copying one a new single event.
    ExpectOneStep(
        [this] { Drag(SlotPoint(monday, 9 * 60 + 15), SlotPoint(monday + 1, 9 * 60 + 15)); });
    ExpectOneStep([this] {
        Drag(SlotPoint(monday, 9 * 60 + 15), SlotPoint(monday + 3, 13 * 60 + 15),
             Qt::ControlModifier);
    });
}

TEST_F(UndoTest, DeletingASeriesWithExceptionsComesBackWithTheSameIDs) {
    ShowWeek();
    TSchedulerEvent* series = AddWeeklySeries("Standup", 4);
    const TValue seriesId = series->ID();
    scheduler->Refresh();
    // An exception first (a step of its own), then the series with it.
    ExpectOneStep([this] {
        scheduler->SelectEvent(Shown("Standup", At(monday, 9)));
        messages.answers = {"Delete this &occurrence"};
        Key(Day(), Qt::Key_Delete);
    });
    // ExpectOneStep ended with the deleted occurrence undone. Redo applies it again, so the series
    // delete below runs with an exception present.
    ASSERT_TRUE(history->Redo());
    ASSERT_EQ(StoredOfType(etDeletedOccurrence).size(), 1u);
    // The first week's occurrence is now hidden, so the next week's occurrence is deleted.
    scheduler->GoToDate(monday + 7, gcWeek);
    ExpectOneStep([this] {
        scheduler->SelectEvent(Shown("Standup", At(monday + 7, 9)));
        messages.answers = {"Delete the &series"};
        Key(Day(), Qt::Key_Delete);
    });
    // The exception still belongs to the series that came back.
    ASSERT_NE(storage.GetEventByID(seriesId), nullptr);
    const auto deleted = StoredOfType(etDeletedOccurrence);
    ASSERT_EQ(deleted.size(), 1u);
    // After the undo, the exception still points at the series' original ID.
    EXPECT_EQ(deleted[0]->ParentID(), seriesId);
    EXPECT_EQ(Shown("Standup", At(monday, 9)), nullptr);
    EXPECT_NE(Shown("Standup", At(monday + 7, 9)), nullptr);
}

TEST_F(UndoTest, RecurrenceChangeThatDropsExceptionsIsOneStep) {
    ShowWeek();
    AddWeeklySeries("Standup", 4);
    scheduler->Refresh();
    scheduler->SelectEvent(Shown("Standup", At(monday, 9)));
    messages.answers = {"Delete this &occurrence"};
    // The deleted occurrence is made before ExpectOneStep, whose Clear keeps it out of the counted
    // steps.
    Key(Day(), Qt::Key_Delete);
    scheduler->GoToDate(monday + 7, gcWeek);
    ExpectOneStep([this] {
        messages.answers = {"Open the &series", "OK"};
        dialogSteps.push_back([](QDialog& d) {
            auto& e = dynamic_cast<TfmEventEditor&>(d);
            e.btnRecurrence->click();
            return PressAndResult(e, e.btnOk);
        });
        dialogSteps.push_back([](QDialog& d) {
            auto& r = dynamic_cast<TfmRecurrenceDialog&>(d);
            // Changing the interval drops the series' exceptions; the assertion below confirms it
            // before undo.
            r.sbWeeklyInterval->setValue(2);
            return PressAndResult(r, r.btnOk);
        });
        TSchedulerControlEvent* shown = Shown("Standup", At(monday + 7, 9));
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(scheduler->Operations().OpenEvent(*shown));
        ASSERT_EQ(StoredOfType(etDeletedOccurrence).size(), 0u);
    });
    // Undoing the recurrence change restores the dropped exception.
    ASSERT_EQ(StoredOfType(etDeletedOccurrence).size(), 1u);
}

// Each operation from the same calendar: a single event and a series of four Mondays with a
// deleted occurrence (second week) and a changed one (third week, moved to the Tuesday).
TEST_F(UndoTest, EveryKindOfChangeUndoesAndRedoesToTheSameSavedBytes) {
    Add("Call", At(monday, 10), At(monday, 11));
    AddWeeklySeries("Standup", 4);
    // A deleted occurrence is made in the second week, and a changed one in the third week by
    // dragging to Tuesday.
    scheduler->GoToDate(monday + 7, gcWeek);
    scheduler->SelectEvent(Shown("Standup", At(monday + 7, 9)));
    messages.answers = {"Delete this &occurrence"};
    Key(Day(), Qt::Key_Delete);
    scheduler->GoToDate(monday + 14, gcWeek);
    Day().ScrollToMinute(8 * 60);
    Drag(SlotPoint(monday + 14, 9 * 60 + 15), SlotPoint(monday + 15, 9 * 60 + 15));
    ASSERT_EQ(StoredOfType(etDeletedOccurrence).size(), 1u);
    ASSERT_EQ(StoredOfType(etChangedOccurrence).size(), 1u);
    // Back to the first week, where every case acts.
    ShowWeek();
    scheduler->Refresh();

    // Selects the shown copy and sends Delete. `answers` feeds the message boxes the delete
    // raises; an empty list fits a single event.
    auto deleteShown = [this](const std::string& caption, TDateTime start,
                              std::vector<std::string> answers) {
        scheduler->SelectEvent(Shown(caption, start));
        messages.answers.assign(answers.begin(), answers.end());
        Key(Day(), Qt::Key_Delete);
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"insert",
         [&] {
             OnEditor([](TfmEventEditor& e) { e.edtSubject->setText("Dentist"); });
             ASSERT_TRUE(scheduler->Operations().NewEvent(At(monday + 2, 14), At(monday + 2, 15)));
         }},
        {"edit",
         [&] {
             OnEditor([](TfmEventEditor& e) {
                 e.edtSubject->setText("Call back");
                 e.edtLocation->setText("Desk");
             });
             ASSERT_TRUE(scheduler->Operations().OpenEvent(ShownOrThrow("Call", At(monday, 10))));
         }},
        {"move",
         [&] { Drag(SlotPoint(monday, 10 * 60 + 15), SlotPoint(monday + 1, 12 * 60 + 15)); }},
        {"copy",
         [&] {
             Drag(SlotPoint(monday, 10 * 60 + 15), SlotPoint(monday + 2, 10 * 60 + 15),
                  Qt::ControlModifier);
         }},
        {"delete", [&] { deleteShown("Call", At(monday, 10), {}); }},
        {"delete occurrence",
         [&] { deleteShown("Standup", At(monday, 9), {"Delete this &occurrence"}); }},
        {"change occurrence",
         [&] { Drag(SlotPoint(monday, 9 * 60 + 15), SlotPoint(monday + 1, 9 * 60 + 15)); }},
        {"copy occurrence",
         [&] {
             Drag(SlotPoint(monday, 9 * 60 + 15), SlotPoint(monday + 3, 13 * 60 + 15),
                  Qt::ControlModifier);
         }},
        {"recurrence change that drops the exceptions",
         [&] {
             messages.answers = {"Open the &series", "OK"};
             dialogSteps.push_back([](QDialog& d) {
                 auto& e = dynamic_cast<TfmEventEditor&>(d);
                 e.btnRecurrence->click();
                 return PressAndResult(e, e.btnOk);
             });
             dialogSteps.push_back([](QDialog& d) {
                 auto& r = dynamic_cast<TfmRecurrenceDialog&>(d);
                 r.sbWeeklyInterval->setValue(2);
                 return PressAndResult(r, r.btnOk);
             });
             ASSERT_TRUE(scheduler->Operations().OpenEvent(ShownOrThrow("Standup", At(monday, 9))));
             EXPECT_TRUE(StoredOfType(etDeletedOccurrence).empty());
         }},
        {"delete of the series with its exceptions",
         [&] {
             deleteShown("Standup", At(monday, 9), {"Delete the &series"});
             EXPECT_EQ(storage.EventCount(), 1);
         }},
    };
    // Every case ends undone, so each starts from the same calendar. The checks after each case
    // confirm that the calendar was restored in full.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectOneStep(c.change);
        // Shown reads the control's copies, so they are rebuilt from the restored rows first.
        scheduler->Refresh();
        EXPECT_NE(Shown("Call", At(monday, 10)), nullptr);
        EXPECT_NE(Shown("Standup", At(monday, 9)), nullptr);
        EXPECT_EQ(StoredOfType(etDeletedOccurrence).size(), 1u);
        EXPECT_EQ(StoredOfType(etChangedOccurrence).size(), 1u);
    }
}

TEST_F(UndoTest, ANewChangeDropsTheRedoStepsAndALoadDropsEverything) {
    ShowWeek();
    Add("Call", At(monday, 10), At(monday, 11));
    scheduler->Refresh();
    Drag(SlotPoint(monday, 10 * 60 + 15), SlotPoint(monday + 1, 10 * 60 + 15));
    // Undoing the move makes a redo step available.
    ASSERT_TRUE(history->Undo());
    EXPECT_TRUE(history->CanRedo());
    scheduler->Refresh();
    // A new change made after the undo drops that redo step.
    Drag(SlotPoint(monday, 10 * 60 + 15), SlotPoint(monday + 2, 10 * 60 + 15));
    EXPECT_FALSE(history->CanRedo());
    EXPECT_FALSE(history->Redo());
    EXPECT_TRUE(history->CanUndo());
    // A load replaces every row: no step applies to them any more.
    TMemoryStream file(Saved());
    storage.LoadFromStream(file);
    EXPECT_FALSE(history->CanUndo());
    EXPECT_FALSE(history->Undo());
    // The load keeps the second drag's result, Wednesday 10:00; it does not undo it.
    EXPECT_DOUBLE_EQ(storage.Events(0).Start(), At(monday + 2, 10));
}

}  // namespace
}  // namespace pb::test
