// Mouse gestures on the day view's week: moving and copying events and occurrences by
// dragging, resizing by an edge, Escape, the conflict frame while dragging; and Go to Date.
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>

#include "EditingFixture.h"
#include "platform/QtDateTime.h"
#include "scheduler/GoToDateForm.h"

namespace pb::test {
namespace {

// The first drag has no modifier. The second holds Ctrl only at the release, because Drag passes
// dropModifiers to the release alone and presses and moves with none. This pins the copy decision
// to the drop.
TEST_F(EditingTest, DraggingMovesASingleEventAndCtrlAtTheDropCopiesIt) {
    ShowWeek();
    TSchedulerEvent* e = Add("Call", At(monday, 10), At(monday, 11));
    const TValue id = e->ID();
    scheduler->Refresh();
    // One day to the right and one hour down.
    Drag(SlotPoint(monday, 10 * 60 + 15), SlotPoint(monday + 1, 11 * 60 + 15));
    // A plain move keeps one stored row with the same ID and shifts both ends by the same offset,
    // so Monday 10:00-11:00 becomes Tuesday 11:00-12:00 and keeps its hour.
    ASSERT_EQ(storage.EventCount(), 1);
    EXPECT_DOUBLE_EQ(storage.GetEventByID(id)->Start(), At(monday + 1, 11));
    EXPECT_DOUBLE_EQ(storage.GetEventByID(id)->Finish(), At(monday + 1, 12));
    // No clone is left in the shown list once the drop is over.
    EXPECT_EQ(scheduler->Events().CloneCount(), 0);

    // The press at 11:15 on Tuesday picks up the event where the first drag left it.
    Drag(SlotPoint(monday + 1, 11 * 60 + 15), SlotPoint(monday + 2, 11 * 60 + 15),
         Qt::ControlModifier);
    // With Ctrl at the drop the original stays on Tuesday. A second row, index 1, is stored on
    // Wednesday at the same hour with the same caption.
    ASSERT_EQ(storage.EventCount(), 2);
    EXPECT_DOUBLE_EQ(storage.GetEventByID(id)->Start(), At(monday + 1, 11));
    EXPECT_DOUBLE_EQ(storage.Events(1).Start(), At(monday + 2, 11));
    EXPECT_EQ(storage.Events(1).Caption(), "Call");
}

TEST_F(EditingTest, DraggingAnOccurrenceMovesItAloneAndCopyingMakesASingleEvent) {
    ShowWeek();
    TSchedulerEvent* series = AddWeeklySeries("Standup", 4);
    const TValue seriesId = series->ID();
    scheduler->Refresh();
    // Only occurrence 0 of the series, Monday 9:00, is dragged to Tuesday.
    Drag(SlotPoint(monday, 9 * 60 + 15), SlotPoint(monday + 1, 9 * 60 + 15));
    // The move is stored as a changed-occurrence row tied to the series by ParentID with
    // RecurrenceIndex 0, while the pattern row keeps its Monday 9:00 start.
    auto changed = StoredOfType(etChangedOccurrence);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]->RecurrenceIndex(), 0);
    EXPECT_EQ(changed[0]->ParentID(), seriesId);
    EXPECT_DOUBLE_EQ(changed[0]->Start(), At(monday + 1, 9));
    EXPECT_DOUBLE_EQ(storage.GetEventByID(seriesId)->Start(), At(monday, 9));

    // The next Monday shows occurrence 1. The scroll to 8:00 is repeated after GoToDate, as
    // ShowWeek does, before SlotPoint aims at 9:15 and 14:15.
    scheduler->GoToDate(monday + 7, gcWeek);
    scheduler->DayView().ScrollToMinute(8 * 60);
    Drag(SlotPoint(monday + 7, 9 * 60 + 15), SlotPoint(monday + 9, 14 * 60 + 15),
         Qt::ControlModifier);
    // Copying an occurrence stores a plain single event with the series' caption at the drop time.
    // It adds no second changed occurrence, and occurrence 1 is still shown at 9:00.
    const auto singles = StoredOfType(etSingle);
    ASSERT_EQ(singles.size(), 1u);
    EXPECT_EQ(singles[0]->Caption(), "Standup");
    EXPECT_DOUBLE_EQ(singles[0]->Start(), At(monday + 9, 14));
    EXPECT_EQ(StoredOfType(etChangedOccurrence).size(), 1u);
    EXPECT_NE(Shown("Standup", At(monday + 7, 9)), nullptr);  // the series is as it was
}

TEST_F(EditingTest, ResizingByTheBottomEdgeChangesTheFinishOnly) {
    ShowWeek();
    TSchedulerEvent* e = Add("Workshop", At(monday, 10), At(monday, 11));
    const TValue id = e->ID();
    scheduler->Refresh();
    const QRect column = Day().DayColumnRect(monday);
    // The grip is 2 px above the line for 11:00, the box's bottom edge; SlotPoint's +2 would land
    // below the box instead.
    const QPoint bottom(column.left() + column.width() / 3, Day().YOfMinute(11 * 60) - 2);
    // Dragging the edge down by one hour's height moves only the finish, from 11:00 to 12:00.
    const QPoint lower(bottom.x(), Day().YOfMinute(12 * 60) - 2);
    Drag(bottom, lower);
    EXPECT_DOUBLE_EQ(storage.GetEventByID(id)->Start(), At(monday, 10));
    EXPECT_DOUBLE_EQ(storage.GetEventByID(id)->Finish(), At(monday, 12));
}

TEST_F(EditingTest, EscapeCancelsADragAndConflictsShowWhileDragging) {
    ShowWeek();
    TSchedulerEvent* e = Add("Call", At(monday, 10), At(monday, 11));
    Add("Busy block", At(monday + 1, 10), At(monday + 1, 12));
    const TValue id = e->ID();
    scheduler->Refresh();
    const QPoint from = SlotPoint(monday, 10 * 60 + 15);
    // The target is Tuesday's slot point shifted 10 px left.
    const QPoint to = SlotPoint(monday + 1, 10 * 60 + 15, -10);
    // The gesture is driven by hand rather than through Drag, so the view can be checked after the
    // move and before any release.
    QTest::mousePress(&Day(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, Day().mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&Day(), &move);
    // After one move the view reports a drag in progress and a conflict, since the dragged Tuesday
    // 10:00-11:00 box overlaps the Busy block's 10:00-12:00.
    EXPECT_TRUE(Day().Dragging());
    EXPECT_TRUE(Day().DragConflicts());
    // The frame of the conflict is drawn around the dragged box.
    const QImage image = Day().grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(CountColor(image, Day().DayColumnRect(monday + 1), QColor(0xE0, 0x4B, 0x1A)), 20);
    // Escape ends the drag while the button is still down, so the later release must not move the
    // event from Monday 10:00.
    QTest::keyClick(&Day(), Qt::Key_Escape);
    EXPECT_FALSE(Day().Dragging());
    EXPECT_EQ(scheduler->Events().CloneCount(), 0);
    QTest::mouseRelease(&Day(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_DOUBLE_EQ(storage.GetEventByID(id)->Start(), At(monday, 10));
}

TEST_F(EditingTest, ContextMenuCommandsChangeLabelAndStateOfTheSelection) {
    ShowWeek();
    Add("A", At(monday, 10), At(monday, 11));
    AddWeeklySeries("Standup", 2);
    scheduler->Refresh();
    scheduler->SelectEvent(Shown("A", At(monday, 10)));
    // ssCtrl adds the occurrence to the selection that SelectEvent started, rather than replacing
    // it.
    scheduler->Events().Select(Shown("Standup", At(monday, 9)), ssCtrl);
    scheduler->Operations().SetLabel(kPersonal);
    // The occurrence is a changed occurrence now, a record of its own: selected again.
    scheduler->SelectEvent(Shown("A", At(monday, 10)));
    scheduler->Events().Select(Shown("Standup", At(monday, 9)), ssCtrl);
    // Both items must be selected again before SetState so that it reaches the new
    // changed-occurrence row.
    ASSERT_EQ(scheduler->SelectedEventCount(), 2);
    scheduler->Operations().SetState(esTentative);
    // The single gets both label and state. The only change to the series is one changed
    // occurrence carrying both, and the pattern row keeps its own label.
    EXPECT_EQ(StoredOfType(etSingle)[0]->LabelColor(), kPersonal);
    EXPECT_EQ(StoredOfType(etSingle)[0]->State(), esTentative);
    const auto changed = StoredOfType(etChangedOccurrence);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]->LabelColor(), kPersonal);
    EXPECT_EQ(changed[0]->State(), esTentative);
    EXPECT_NE(StoredOfType(etPattern)[0]->LabelColor(), kPersonal);
}

TEST_F(EditingTest, GoToDateShowsTheDateInEachCalendar) {
    struct TCase {
        TGoToCalendar calendar;
        TSchedulerViewType view;
        int firstDay, days;
    } cases[] = {
        {gcDay, svDay, EncodeDate(2027, 3, 10), 1},
        {gcWeek, svWeek, EncodeDate(2027, 3, 8), 7},
        {gcMonth, svMonth, EncodeDate(2027, 3, 1), 31},
        {gcWorkWeek, svDay, EncodeDate(2027, 3, 8), 5},
    };
    // 10 March 2027 is a Wednesday. The week and the work week start on Monday 8 March (7 and 5
    // days), the month starts on 1 March with 31 days, and the work week is shown in the day view.
    for (const TCase& c : cases) {
        SCOPED_TRACE(GoToCalendarCaption(c.calendar));
        // Each pass queues one step that DialogRunner pops when GoToDateDialog runs; capturing c
        // by reference holds because the step runs within the same pass.
        dialogSteps.push_back([&c](QDialog& d) {
            auto& form = dynamic_cast<TfmGoToDateForm&>(d);
            // Show in offers four calendars, as many as the table has cases.
            EXPECT_EQ(form.cbShowIn->count(), 4);
            form.deDate->setDate(QDate(2027, 3, 10));
            form.cbShowIn->setCurrentIndex(
                form.cbShowIn->findText(GoToCalendarCaption(c.calendar)));
            return static_cast<int>(QDialog::Accepted);
        });
        ASSERT_TRUE(scheduler->Operations().GoToDateDialog());
        EXPECT_EQ(scheduler->ActiveView(), c.view);
        EXPECT_EQ(DayNumber(scheduler->SelectedDays().Items(0)), c.firstDay);
        EXPECT_EQ(scheduler->SelectedDays().Count(), c.days);
    }
    // Cancel changes nothing; the dialog starts on the first selected day.
    const TSchedulerViewType before = scheduler->ActiveView();
    // The last case left 8 March as the first selected day, so the dialog must open on that date.
    dialogSteps.push_back([](QDialog& d) {
        auto& form = dynamic_cast<TfmGoToDateForm&>(d);
        EXPECT_EQ(form.deDate->date(), QDate(2027, 3, 8));
        form.deDate->setDate(QDate(2030, 1, 1));
        return static_cast<int>(QDialog::Rejected);
    });
    // A rejected dialog returns false, and the 2030 date typed in is not applied: the view and
    // first selected day stay as they were.
    EXPECT_FALSE(scheduler->Operations().GoToDateDialog());
    EXPECT_EQ(scheduler->ActiveView(), before);
    EXPECT_EQ(DayNumber(scheduler->SelectedDays().Items(0)), EncodeDate(2027, 3, 8));
}

}  // namespace
}  // namespace pb::test
