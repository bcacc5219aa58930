// Editing in the month view: dragging events by whole days (moving, copying, an occurrence,
// cancelling) and a double click on an empty day.
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include "EditingFixture.h"
#include "platform/QtDateTime.h"
#include "scheduler/SchedulerMonthView.h"

namespace pb::test {
namespace {

class MonthEditingTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        scheduler->GoToDate(monday, gcMonth);
    }
    TSchedulerMonthView& Month() const { return scheduler->MonthView(); }
    // A point inside the bar of the shown event with this caption on this day.
    QPoint BarOf(const std::string& caption, int day) const {
        for (const auto& cell : Month().EventCells())
            if (cell.event->Caption() == caption && DateOf(cell.event->Start()) == day)
                return cell.rect.center();
        ADD_FAILURE() << caption << " is not shown";
        return {};
    }
    // A point of the day's cell below its bars.
    QPoint EmptyPartOf(int day) const {
        const QRect r = Month().DayRect(day);
        return QPoint(r.center().x(), r.bottom() - 3);
    }
};

TEST_F(MonthEditingTest, DraggingMovesOrCopiesByWholeDaysAndEscapeCancels) {
    Add("Call", At(monday, 10), At(monday, 11, 30));
    AddWeeklySeries("Standup", 4);
    scheduler->Refresh();

    DragOn(Month(), BarOf("Call", monday), EmptyPartOf(monday + 2));
    ASSERT_EQ(storage.EventCount(), 2);
    TSchedulerEvent* call = &storage.Events(0);
    EXPECT_DOUBLE_EQ(call->Start(), At(monday + 2, 10));
    EXPECT_DOUBLE_EQ(call->Finish(), At(monday + 2, 11, 30));

    DragOn(Month(), BarOf("Call", monday + 2), EmptyPartOf(monday + 10), Qt::ControlModifier);
    ASSERT_EQ(storage.EventCount(), 3);
    EXPECT_DOUBLE_EQ(storage.Events(0).Start(), At(monday + 2, 10));
    EXPECT_DOUBLE_EQ(storage.Events(2).Start(), At(monday + 10, 10));

    // An occurrence moved becomes a changed occurrence of its series.
    DragOn(Month(), BarOf("Standup", monday + 7), EmptyPartOf(monday + 8));
    const auto changed = StoredOfType(etChangedOccurrence);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_DOUBLE_EQ(changed[0]->Start(), At(monday + 8, 9));

    // Escape while the button is still down: nothing is stored, the bar is back.
    DragOn(Month(), BarOf("Call", monday + 2), EmptyPartOf(monday + 4), Qt::NoModifier, false);
    EXPECT_TRUE(Month().Dragging());
    QTest::keyClick(&Month(), Qt::Key_Escape);
    QTest::mouseRelease(&Month(), Qt::LeftButton, Qt::NoModifier, EmptyPartOf(monday + 4));
    EXPECT_FALSE(Month().Dragging());
    EXPECT_DOUBLE_EQ(storage.Events(0).Start(), At(monday + 2, 10));
    EXPECT_EQ(storage.EventCount(), 4);
    EXPECT_NE(BarOf("Call", monday + 2), QPoint());
}

TEST_F(MonthEditingTest, DoubleClickOnAnEmptyDayStartsAnAllDayEventOnIt) {
    Add("Call", At(monday, 10), At(monday, 11));
    scheduler->Refresh();
    OnEditor([this](TfmEventEditor& e) {
        EXPECT_EQ(e.deStart->date(), ToQDate(monday + 3));
        EXPECT_TRUE(e.cbAllDay->isChecked());
        e.edtSubject->setText("Holiday");
    });
    QTest::mouseDClick(&Month(), Qt::LeftButton, Qt::NoModifier, EmptyPartOf(monday + 3));
    ASSERT_EQ(storage.EventCount(), 2);
    EXPECT_EQ(storage.Events(1).Caption(), "Holiday");
    EXPECT_TRUE(storage.Events(1).AllDayEvent());
    EXPECT_DOUBLE_EQ(storage.Events(1).Start(), monday + 3);
    EXPECT_DOUBLE_EQ(storage.Events(1).Finish(), monday + 4);

    // On an event it opens the event.
    OnEditor([](TfmEventEditor& e) { EXPECT_EQ(e.edtSubject->text(), "Call"); }, false);
    QTest::mouseDClick(&Month(), Qt::LeftButton, Qt::NoModifier, BarOf("Call", monday));
    EXPECT_EQ(storage.EventCount(), 2);
}

}  // namespace
}  // namespace pb::test
