// Undo and redo of the changes made through the control's gestures and dialogs: each change
// is one step, and undoing or redoing it brings back every stored row exactly, record IDs
// and Null values included.
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <map>
#include <memory>

#include "EditingFixture.h"
#include "storage/SchedulerStorageDataController.h"
#include "storage/StorageHistory.h"

namespace pb::test {
namespace {

using TRows = std::map<std::int32_t, std::vector<TValue>>;

class UndoTest : public EditingTest {
protected:
    std::unique_ptr<TStorageHistory> history;
    int notifications = 0;

    void SetUp() override {
        EditingTest::SetUp();
        history = std::make_unique<TStorageHistory>(storage);
        storage.OnEventInserted = [this](TSchedulerStorage&, TSchedulerEvent&, bool&) {
            ++notifications;
            history->NotingInsert();
        };
        storage.OnEventModified = [this](TSchedulerStorage&, TSchedulerEvent& e, bool&) {
            ++notifications;
            history->NotingChange(e);
        };
        storage.OnEventDeleted = storage.OnEventModified;
    }
    void TearDown() override {
        history.reset();
        EditingTest::TearDown();
    }
    // Every stored row by record ID, each with all its values as stored.
    TRows Rows() const {
        const TSchedulerStorageDataController& rows = storage.DataController();
        TRows out;
        for (int r = 0; r < rows.RecordCount(); ++r) {
            std::vector<TValue> values;
            for (int c = 0; c < rows.ColumnCount(); ++c)
                values.push_back(rows.GetValue(r, c));
            out[rows.RecordId(r)] = values;
        }
        return out;
    }
    // Runs the change, then undoes it (rows as before, one step only), redoes it (rows as
    // after) and undoes it again; every undo and redo tells the owner through notifications
    // and the views through a refill.
    void ExpectOneStep(const std::function<void()>& change) {
        history->Clear();
        const TRows before = Rows();
        change();
        const TRows after = Rows();
        ASSERT_NE(before, after) << "the change changed nothing";
        ASSERT_TRUE(history->CanUndo());
        notifications = 0;
        ASSERT_TRUE(history->Undo());
        EXPECT_EQ(Rows(), before);
        EXPECT_FALSE(history->CanUndo()) << "the change took more than one step";
        EXPECT_GT(notifications, 0);
        ASSERT_TRUE(history->Redo());
        EXPECT_EQ(Rows(), after);
        EXPECT_FALSE(history->CanRedo());
        ASSERT_TRUE(history->Undo());
        EXPECT_EQ(Rows(), before);
        // What the views show follows the rows.
        EXPECT_EQ(storage.EventCount(), static_cast<int>(before.size()));
    }
};

TEST_F(UndoTest, NewEventEditAndDeleteOfASingleEvent) {
    ShowWeek();
    scheduler->Refresh();
    ExpectOneStep([this] {
        OnEditor([](TfmEventEditor& e) { e.edtSubject->setText("Dentist"); });
        ASSERT_TRUE(scheduler->Operations().NewEvent(At(monday, 14), At(monday, 15)));
    });
    Add("Call", At(monday, 10), At(monday, 11));
    scheduler->Refresh();
    ExpectOneStep([this] {
        OnEditor([](TfmEventEditor& e) {
            e.edtSubject->setText("Call back");
            e.edtLocation->setText("Desk");
        });
        ASSERT_TRUE(scheduler->Operations().OpenEvent(*Shown("Call", At(monday, 10))));
    });
    ExpectOneStep([this] {
        scheduler->SelectEvent(Shown("Call", At(monday, 10)));
        Key(Day(), Qt::Key_Delete);
    });
}

TEST_F(UndoTest, DISABLED_DragMoveAndCopyOfEventsAndOccurrences) {
    ShowWeek();
    Add("Call", At(monday, 10), At(monday, 11));
    AddWeeklySeries("Standup", 4);
    scheduler->Refresh();
    ExpectOneStep(
        [this] { Drag(SlotPoint(monday, 10 * 60 + 15), SlotPoint(monday + 1, 11 * 60 + 15)); });
    ExpectOneStep([this] {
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

TEST_F(UndoTest, DISABLED_DeletingASeriesWithExceptionsComesBackWithTheSameIDs) {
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
    ASSERT_TRUE(history->Redo());
    ASSERT_EQ(StoredOfType(etDeletedOccurrence).size(), 1u);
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
    EXPECT_EQ(deleted[0]->ParentID(), seriesId);
    EXPECT_EQ(Shown("Standup", At(monday, 9)), nullptr);
    EXPECT_NE(Shown("Standup", At(monday + 7, 9)), nullptr);
}

TEST_F(UndoTest, DISABLED_RecurrenceChangeThatDropsExceptionsIsOneStep) {
    ShowWeek();
    AddWeeklySeries("Standup", 4);
    scheduler->Refresh();
    scheduler->SelectEvent(Shown("Standup", At(monday, 9)));
    messages.answers = {"Delete this &occurrence"};
    Key(Day(), Qt::Key_Delete);
    ExpectOneStep([this] {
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
        ASSERT_TRUE(scheduler->Operations().OpenEvent(*Shown("Standup", At(monday + 7, 9))));
        ASSERT_EQ(StoredOfType(etDeletedOccurrence).size(), 0u);
    });
    ASSERT_EQ(StoredOfType(etDeletedOccurrence).size(), 1u);
}

TEST_F(UndoTest, ANewChangeDropsTheRedoStepsAndALoadDropsEverything) {
    ShowWeek();
    Add("Call", At(monday, 10), At(monday, 11));
    scheduler->Refresh();
    Drag(SlotPoint(monday, 10 * 60 + 15), SlotPoint(monday + 1, 10 * 60 + 15));
    ASSERT_TRUE(history->Undo());
    EXPECT_TRUE(history->CanRedo());
    scheduler->Refresh();
    Drag(SlotPoint(monday, 10 * 60 + 15), SlotPoint(monday + 2, 10 * 60 + 15));
    EXPECT_FALSE(history->CanRedo());
    EXPECT_FALSE(history->Redo());
    EXPECT_TRUE(history->CanUndo());
    history->Clear();
    EXPECT_FALSE(history->Undo());
    EXPECT_DOUBLE_EQ(storage.Events(0).Start(), At(monday + 2, 10));
}

}  // namespace
}  // namespace pb::test
