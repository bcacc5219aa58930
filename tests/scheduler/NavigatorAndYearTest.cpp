// The date navigator and the year view: selecting days, bold days with events, and the
// month view's cells.
#include <QTest>

#include "scheduler/SchedulerDateNavigator.h"
#include "scheduler/SchedulerFixture.h"
#include "scheduler/SchedulerMonthView.h"
#include "scheduler/SchedulerYearView.h"
#include "viewcache/SchedulerDateList.h"

namespace pb::test {
namespace {

class NavigatorTest : public SchedulerTest {
protected:
    TSchedulerDateNavigator& Nav() { return scheduler->DateNavigator(); }
    // Presses at the centre of from's cell, moves and releases at the centre of to's cell; Drag(d,
    // d) acts as a click on d. The move event is built by hand so that it reports LeftButton as
    // held during the move.
    void Drag(int from, int to) {
        const QPoint a = Nav().DayRect(from).center(), b = Nav().DayRect(to).center();
        QTest::mousePress(&Nav(), Qt::LeftButton, {}, a);
        QMouseEvent move(QEvent::MouseMove, QPointF(b), Nav().mapToGlobal(QPointF(b)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&Nav(), &move);
        QTest::mouseRelease(&Nav(), Qt::LeftButton, {}, b);
    }
    // Copies the scheduler's selected days, in list order, so tests can compare whole runs with
    // one vector equality.
    std::vector<int> Selected() const {
        std::vector<int> days;
        for (int i = 0; i < scheduler->SelectedDays().Count(); ++i)
            days.push_back(static_cast<int>(scheduler->SelectedDays().Items(i)));
        return days;
    }
};

// The navigator opens on monday's month, December 2026, and shows four months. 31 March 2027 has a
// cell, while 1 April 2027 gets an empty rect because it is not shown.
TEST_F(NavigatorTest, StartsOnTodayWithFourMonths) {
    EXPECT_EQ(Selected(), std::vector<int>{monday});
    EXPECT_EQ(Nav().FirstYear(), 2026);
    EXPECT_EQ(Nav().FirstMonth(), 12);
    EXPECT_FALSE(Nav().DayRect(EncodeDate(2027, 3, 31)).isEmpty());
    EXPECT_TRUE(Nav().DayRect(EncodeDate(2027, 4, 1)).isEmpty());
}

TEST_F(NavigatorTest, ClickAndDragSelectDays) {
    Drag(monday + 3, monday + 3);
    EXPECT_EQ(Selected(), std::vector<int>{monday + 3});
    EXPECT_EQ(scheduler->ActiveView(), svDay);
    // Dragging backwards selects the same run.
    Drag(monday + 9, monday + 7);
    // Dragging backwards still yields the run in ascending order.
    EXPECT_EQ(Selected(), (std::vector<int>{monday + 7, monday + 8, monday + 9}));
    // A day of another month shown by the navigator.
    const int feb = EncodeDate(2027, 2, 2);
    Drag(feb, feb);
    EXPECT_EQ(Selected(), std::vector<int>{feb});
    // More than two weeks go to the month view.
    Drag(monday, monday + 20);
    // 21 selected days exceed two weeks, so the scheduler switches to the month view.
    EXPECT_EQ(scheduler->ActiveView(), svMonth);
    EXPECT_EQ(Selected().size(), 21u);
}

TEST_F(NavigatorTest, DaysWithEventsAreBoldAfterAnInsert) {
    EXPECT_EQ(Nav().BoldDays().Count(), 0);
    Add("Far ahead", At(EncodeDate(2027, 2, 10), 9), At(EncodeDate(2027, 2, 10), 10));
    Add("Two days", At(monday + 1, 10), At(monday + 2, 10));
    // The event finishes exactly at midnight starting monday+5, so only monday+4 is marked. The
    // two-day event marks both days it touches, and the count of 4 rules out any other bold day.
    Add("Ends at midnight", At(monday + 4, 22), monday + 5);
    const TSchedulerDateList& bold = Nav().BoldDays();
    EXPECT_TRUE(bold.Exists(EncodeDate(2027, 2, 10)));
    EXPECT_TRUE(bold.Exists(monday + 1));
    EXPECT_TRUE(bold.Exists(monday + 2));
    EXPECT_TRUE(bold.Exists(monday + 4));
    EXPECT_FALSE(bold.Exists(monday + 5));
    EXPECT_EQ(bold.Count(), 4);
    // Bold is drawn: the day's digits are wider in the picture than a plain day's.
    auto ink = [&](int day) {
        // Each call grabs the navigator afresh and counts pixels darker than gray 128 in the day's
        // cell. 17 February 2027 has no event, so it serves as the plain day to compare against.
        const QImage image = Nav().grab().toImage();
        const QRect r = Nav().DayRect(day);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(ink(EncodeDate(2027, 2, 10)), ink(EncodeDate(2027, 2, 17)));
}

TEST_F(NavigatorTest, MovingTheDaysPastItsMonthsScrollsIt) {
    // Selecting a day in June 2027, past the four shown months, must bring its cell into view. An
    // event added afterwards must be bold in the newly shown month.
    scheduler->SelectDays(EncodeDate(2027, 6, 3), 1);
    EXPECT_FALSE(Nav().DayRect(EncodeDate(2027, 6, 3)).isEmpty());
    Add("In June", At(EncodeDate(2027, 6, 4), 9), At(EncodeDate(2027, 6, 4), 10));
    EXPECT_TRUE(Nav().BoldDays().Exists(EncodeDate(2027, 6, 4)));
}

TEST_F(NavigatorTest, YearViewShowsTheYearWithBoldDays) {
    Add("March", At(EncodeDate(2026, 3, 5), 9), At(EncodeDate(2026, 3, 5), 10));
    Add("Next year", At(EncodeDate(2027, 1, 5), 9), At(EncodeDate(2027, 1, 5), 10));
    scheduler->SetActiveView(svYear);
    TSchedulerYearView& year = scheduler->YearView();
    // The year view shows monday's year, 2026, and holds bold days only for that year, so the
    // January 2027 event is not among them.
    EXPECT_EQ(year.Year(), 2026);
    EXPECT_TRUE(year.BoldDays().Exists(EncodeDate(2026, 3, 5)));
    EXPECT_FALSE(year.BoldDays().Exists(EncodeDate(2027, 1, 5)));
    // A click selects a day; a double click opens it in the day view.
    const int day = EncodeDate(2026, 7, 9);
    // A single click only selects the day and stays in the year view; a double click switches to
    // the day view with that one day selected.
    QTest::mouseClick(&year, Qt::LeftButton, {}, year.DayRect(day).center());
    EXPECT_EQ(static_cast<int>(scheduler->SelStart()), day);
    EXPECT_EQ(scheduler->ActiveView(), svYear);
    QTest::mouseDClick(&year, Qt::LeftButton, {}, year.DayRect(day).center());
    EXPECT_EQ(scheduler->ActiveView(), svDay);
    EXPECT_EQ(Selected(), std::vector<int>{day});
}

TEST_F(NavigatorTest, MonthViewDrawsEventsInTheirDayCells) {
    Add("Wednesday", At(monday + 2, 9), At(monday + 2, 10), kImportant);
    Add("Across the weekend", At(monday + 4, 9), At(monday + 7, 10), kBusiness);
    scheduler->GoToDate(monday, gcMonth);
    TSchedulerMonthView& month = scheduler->MonthView();
    EXPECT_EQ(month.WeekCount(), 5);  // 30 November to 3 January
    const QImage image = Render();
    const QColor important = LabelQColor(kImportant), business = LabelQColor(kBusiness);
    // Cell rects are mapped with ToControl into the rendered image. The thresholds of 50 and 20
    // pixels ask for visible label colour without fixing a bar's exact size.
    EXPECT_GT(CountColor(image, ToControl(month, month.DayRect(monday + 2)), important), 50);
    for (int d : {0, 1, 3, 4, 5, 6, 7})
        EXPECT_EQ(CountColor(image, ToControl(month, month.DayRect(monday + d)), important), 0)
            << d;
    // The long event runs through Friday, Saturday and Sunday, then on in the next week's row.
    for (int d : {4, 5, 6, 7})
        EXPECT_GT(CountColor(image, ToControl(month, month.DayRect(monday + d)), business), 20)
            << d;
    // The business event starts Friday monday+4 and ends at 10:00 on monday+7. Thursday monday+3
    // and Tuesday monday+8 must show none of its colour.
    EXPECT_EQ(CountColor(image, ToControl(month, month.DayRect(monday + 3)), business), 0);
    EXPECT_EQ(CountColor(image, ToControl(month, month.DayRect(monday + 8)), business), 0);
}

}  // namespace
}  // namespace pb::test
