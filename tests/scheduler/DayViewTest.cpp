// The time grid: events in their day columns and time rows, side by side when they overlap,
// drawn in their label colours; selection by mouse and keys; refill on storage changes.
#include <QTest>

#include "scheduler/SchedulerDayView.h"
#include "scheduler/SchedulerFixture.h"
#include "storage/SchedulerControlEvent.h"
#include "viewcache/SchedulerCachedEventList.h"

namespace pb::test {
namespace {

// Day-grid tests on the fixture's scheduler; the week tests also read their cells through
// DayView() after GoToDate switches to the week view.
class DayViewTest : public SchedulerTest {
protected:
    TSchedulerDayView& View() { return scheduler->DayView(); }
    // The cells of the event with this caption.
    std::vector<QRect> CellsOf(const std::string& caption) {
        // Collected in EventCells order; the result is empty when the event has no cell in view.
        std::vector<QRect> out;
        for (const auto& cell : View().EventCells())
            if (cell.event->Caption() == caption)
                out.push_back(cell.rect);
        return out;
    }
    void ShowWeek() {
        // Shows the week that starts on monday, scrolled to 8:00 so the morning events are within
        // the grid.
        scheduler->GoToDate(monday, gcWeek);
        View().ScrollToMinute(8 * 60);
    }
};

TEST_F(DayViewTest, AWeekOfOverlappingEventsStandsSideBySideInItsDayColumns) {
    // Each day: A 9:00–11:00 and B 10:00–12:00 overlap and share the column, while C 11:00–12:00
    // starts as A ends.
    for (int d = 0; d < 7; ++d) {
        Add("A" + std::to_string(d), At(monday + d, 9), At(monday + d, 11));
        Add("B" + std::to_string(d), At(monday + d, 10), At(monday + d, 12));
        Add("C" + std::to_string(d), At(monday + d, 11), At(monday + d, 12));
    }
    ShowWeek();
    ASSERT_EQ(scheduler->ActiveView(), svWeek);
    for (int d = 0; d < 7; ++d) {
        const QRect column = View().DayColumnRect(monday + d);
        const auto a = CellsOf("A" + std::to_string(d));
        const auto b = CellsOf("B" + std::to_string(d));
        const auto c = CellsOf("C" + std::to_string(d));
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        ASSERT_EQ(c.size(), 1u);
        for (const QRect& r : {a[0], b[0], c[0]})
            EXPECT_TRUE(column.contains(r)) << "day " << d;
        EXPECT_FALSE(a[0].intersects(b[0])) << "day " << d;
        EXPECT_FALSE(b[0].intersects(c[0])) << "day " << d;
        // A ends where C starts: C takes A's column, below it.
        EXPECT_EQ(c[0].left(), a[0].left());
        // B stands to the right of A.
        EXPECT_LT(a[0].left(), b[0].left());
        // The two halves of the column differ by at most one pixel of rounding.
        EXPECT_NEAR(a[0].width(), b[0].width(), 1);
        // Rows: 9:00 to 11:00 is four rows of the 30-minute scale.
        EXPECT_EQ(a[0].top(), View().YOfMinute(9 * 60) + 1);
        EXPECT_EQ(a[0].height(), 4 * View().RowHeight() - 1);
    }
}

TEST_F(DayViewTest, LabelColoursLandInTheirCells) {
    Add("Tuesday ten", At(monday + 1, 10), At(monday + 1, 11), kImportant);
    Add("Thursday two", At(monday + 3, 14), At(monday + 3, 15, 30), kBusiness);
    // Midnight to midnight on Saturday, with the last argument setting it as an all-day event.
    Add("Saturday trip", monday + 5, monday + 6, kPersonal, true);
    ShowWeek();
    const QImage image = Render();
    const QColor important = LabelQColor(kImportant), business = LabelQColor(kBusiness);
    const QColor personal = LabelQColor(kPersonal);
    // A rectangle between two minutes in a day's column, mapped to control coordinates because the
    // image is of the whole control.
    auto slot = [&](int day, int fromMinute, int toMinute) {
        const QRect column = View().DayColumnRect(day);
        const QRect rows(column.left(), View().YOfMinute(fromMinute), column.width(),
                         View().YOfMinute(toMinute) - View().YOfMinute(fromMinute));
        return ToControl(View(), rows.intersected(column));
    };
    // The area of one row in one day column; each colour must fill more than a third of it.
    const int area = View().DayColumnRect(monday).width() * View().RowHeight();
    // Minutes 600–660 are 10:00–11:00; minutes 840–930 are 14:00–15:30.
    EXPECT_GT(CountColor(image, slot(monday + 1, 600, 660), important), area / 3);
    EXPECT_GT(CountColor(image, slot(monday + 3, 840, 930), business), area / 3);
    // Nowhere else: not in the neighbouring days, not an hour off.
    EXPECT_EQ(CountColor(image, slot(monday, 0, 1440), important), 0);
    EXPECT_EQ(CountColor(image, slot(monday + 2, 0, 1440), important), 0);
    EXPECT_EQ(CountColor(image, slot(monday + 1, 660, 1440), important), 0);
    EXPECT_EQ(CountColor(image, slot(monday + 1, 0, 600), important), 0);
    EXPECT_EQ(CountColor(image, slot(monday + 3, 0, 840), business), 0);
    EXPECT_EQ(CountColor(image, slot(monday + 4, 0, 1440), business), 0);
    // The all-day event is in the all-day area above Saturday's column, not in the grid.
    const auto trip = CellsOf("Saturday trip");
    ASSERT_EQ(trip.size(), 1u);
    const QRect saturday = View().DayColumnRect(monday + 5);
    EXPECT_LT(trip[0].bottom(), saturday.top());
    EXPECT_GE(trip[0].left(), saturday.left());
    EXPECT_LE(trip[0].right(), saturday.right());
    // The bar holds more personal-colour pixels than four rows of its width.
    EXPECT_GT(CountColor(image, ToControl(View(), trip[0]), personal), trip[0].width() * 4);
    // The all-day event leaves Saturday's time grid without its colour.
    EXPECT_EQ(CountColor(image, slot(monday + 5, 0, 1440), personal), 0);
}

TEST_F(DayViewTest, RefillsWhenTheStorageChanges) {
    ShowWeek();
    EXPECT_TRUE(View().EventCells().empty());
    Add("Added later", At(monday + 2, 9), At(monday + 2, 10));
    ASSERT_EQ(CellsOf("Added later").size(), 1u);
    EXPECT_TRUE(View().DayColumnRect(monday + 2).contains(CellsOf("Added later")[0]));
    // The only stored event is moved to Friday; the view refills from the storage change with no
    // explicit call.
    storage.Events(0).SetStart(At(monday + 4, 9));
    ASSERT_EQ(CellsOf("Added later").size(), 1u);
    EXPECT_TRUE(View().DayColumnRect(monday + 4).contains(CellsOf("Added later")[0]));
}

TEST_F(DayViewTest, ClicksSelectEventsByTheCachesRules) {
    Add("One", At(monday, 9), At(monday, 10));
    Add("Two", At(monday, 13), At(monday, 14));
    scheduler->GoToDate(monday, gcDay);
    View().ScrollToMinute(8 * 60);
    const QPoint one = CellsOf("One")[0].center(), two = CellsOf("Two")[0].center();
    // A plain click selects one event, Control-click adds or removes one, and a plain click
    // replaces the selection.
    QTest::mouseClick(&View(), Qt::LeftButton, {}, one);
    ASSERT_EQ(scheduler->SelectedEventCount(), 1);
    EXPECT_EQ(scheduler->SelectedEvents(0)->Caption(), "One");
    QTest::mouseClick(&View(), Qt::LeftButton, Qt::ControlModifier, two);
    EXPECT_EQ(scheduler->SelectedEventCount(), 2);
    QTest::mouseClick(&View(), Qt::LeftButton, Qt::ControlModifier, one);
    ASSERT_EQ(scheduler->SelectedEventCount(), 1);
    EXPECT_EQ(scheduler->SelectedEvents(0)->Caption(), "Two");
    QTest::mouseClick(&View(), Qt::LeftButton, {}, one);
    ASSERT_EQ(scheduler->SelectedEventCount(), 1);
    EXPECT_EQ(scheduler->SelectedEvents(0)->Caption(), "One");
    // An empty slot clears the event selection and selects the slot.
    const QRect column = View().DayColumnRect(monday);
    // A point near the right edge of Monday's column, two pixels below the 16:00 line, hits an
    // empty slot.
    QTest::mouseClick(&View(), Qt::LeftButton, {},
                      QPoint(column.right() - 3, View().YOfMinute(16 * 60) + 2));
    EXPECT_EQ(scheduler->SelectedEventCount(), 0);
    EXPECT_DOUBLE_EQ(scheduler->SelStart(), At(monday, 16));
    // With the 30-minute scale the slot runs from 16:00 to 16:30.
    EXPECT_DOUBLE_EQ(scheduler->SelFinish(), At(monday, 16, 30));
}

TEST_F(DayViewTest, DraggingOverEmptySlotsSelectsATimeRange) {
    scheduler->GoToDate(monday, gcDay);
    View().ScrollToMinute(8 * 60);
    const int x = View().DayColumnRect(monday).center().x();
    // Press in the 9:00 row and release in the 10:30 row; the selection ends at the close of the
    // release row, 11:00.
    QTest::mousePress(&View(), Qt::LeftButton, {}, QPoint(x, View().YOfMinute(9 * 60) + 2));
    // Built by hand so that the move carries the held left button in its button state.
    QMouseEvent move(QEvent::MouseMove, QPointF(x, View().YOfMinute(10 * 60 + 30) + 2),
                     View().mapToGlobal(QPointF(x, 0)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&View(), &move);
    QTest::mouseRelease(&View(), Qt::LeftButton, {}, QPoint(x, View().YOfMinute(10 * 60 + 30) + 2));
    EXPECT_DOUBLE_EQ(scheduler->SelStart(), At(monday, 9));
    EXPECT_DOUBLE_EQ(scheduler->SelFinish(), At(monday, 11));
}

TEST_F(DayViewTest, ArrowKeysMoveBetweenSlotsAndDays) {
    // The week runs from monday to Sunday, and the selection starts on Sunday at 9:00.
    scheduler->GoToDate(monday + 6, gcWeek);  // Sunday's week: Monday to Sunday
    scheduler->SetSelection(At(monday + 6, 9), At(monday + 6, 9, 30));
    View().setFocus();
    QTest::keyClick(&View(), Qt::Key_Down);
    EXPECT_DOUBLE_EQ(scheduler->SelStart(), At(monday + 6, 9, 30));
    // Shift+Down keeps the start and extends the finish by one 30-minute row.
    QTest::keyClick(&View(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(scheduler->SelStart(), At(monday + 6, 9, 30));
    EXPECT_DOUBLE_EQ(scheduler->SelFinish(), At(monday + 6, 10, 30));
    // A plain Up collapses the range back to a single slot, one row earlier.
    QTest::keyClick(&View(), Qt::Key_Up);
    EXPECT_DOUBLE_EQ(scheduler->SelStart(), At(monday + 6, 9));
    EXPECT_DOUBLE_EQ(scheduler->SelFinish(), At(monday + 6, 9, 30));
    QTest::keyClick(&View(), Qt::Key_Left);
    EXPECT_DOUBLE_EQ(scheduler->SelStart(), At(monday + 5, 9));
    // Past Sunday the week view moves to the next week.
    QTest::keyClick(&View(), Qt::Key_Right);
    // The first Right returns to Sunday; the second goes past it to the next Monday.
    QTest::keyClick(&View(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(scheduler->SelStart(), At(monday + 7, 9));
    EXPECT_EQ(scheduler->ActiveView(), svWeek);
    EXPECT_EQ(scheduler->SelectedDays().Count(), 7);
    EXPECT_EQ(scheduler->SelectedDays().Items(0), monday + 7);
    // Up stops at midnight.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(&View(), Qt::Key_Up);
    EXPECT_DOUBLE_EQ(scheduler->SelStart(), monday + 7);
}

TEST_F(DayViewTest, TheTimeScaleSetsTheRows) {
    scheduler->GoToDate(monday, gcDay);
    // Each scale gives 1440 / scale rows, for example 288 rows at 5 minutes.
    for (int scale : {5, 6, 10, 15, 30, 60}) {
        scheduler->SetTimeScale(scale);
        EXPECT_EQ(View().RowsPerDay(), 1440 / scale);
    }
    // Seven is not an accepted scale; it becomes 10, giving 144 rows.
    scheduler->SetTimeScale(7);
    EXPECT_EQ(scheduler->TimeScale(), 10);
    EXPECT_EQ(View().RowsPerDay(), 144);
}

TEST_F(DayViewTest, GoToDateShowsTheCalendarsDays) {
    const int thursday = monday + 3;
    // The work week stays in the day view, with five days starting on Monday.
    scheduler->GoToDate(thursday, gcWorkWeek);
    EXPECT_EQ(scheduler->ActiveView(), svDay);
    ASSERT_EQ(scheduler->SelectedDays().Count(), 5);
    EXPECT_EQ(scheduler->SelectedDays().Items(0), monday);
    scheduler->GoToDate(thursday, gcWeek);
    EXPECT_EQ(scheduler->ActiveView(), svWeek);
    EXPECT_EQ(scheduler->SelectedDays().Items(0), monday);
    scheduler->GoToDate(thursday, gcMonth);
    EXPECT_EQ(scheduler->ActiveView(), svMonth);
    // The month calendar selects every day of the date's month, starting on the first day.
    EXPECT_EQ(scheduler->SelectedDays().Count(), 31);
    EXPECT_EQ(scheduler->SelectedDays().Items(0), EncodeDate(2026, 12, 1));
    // A date already selected keeps the days; another moves them, keeping their number.
    scheduler->GoToDate(thursday, gcWorkWeek);
    // A date inside the shown work week leaves the days as they are.
    scheduler->GoToDate(monday + 2);
    EXPECT_EQ(scheduler->SelectedDays().Items(0), monday);
    // A date outside the shown days moves the start there and keeps the count of five.
    scheduler->GoToDate(monday + 30);
    EXPECT_EQ(scheduler->SelectedDays().Count(), 5);
    EXPECT_EQ(scheduler->SelectedDays().Items(0), monday + 30);
}

}  // namespace
}  // namespace pb::test
