// Input no calendar expects: thousands of events on one day, events without length, events
// running over months, a series whose stored pattern is broken. Every view draws them
// without a hang and without one event drawn over another or outside its cells.
#include "scheduler/SchedulerDayView.h"
#include "scheduler/SchedulerFixture.h"
#include "scheduler/SchedulerMonthView.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/SchedulerControlEvent.h"

namespace pb::test {
namespace {

class BadInputTest : public SchedulerTest {
protected:
    TSchedulerDayView& Day() { return scheduler->DayView(); }

    // No two cells of timed events overlap (all-day bars are checked by their own lanes).
    static void ExpectNoOverlap(const std::vector<TSchedulerCustomView::TEventCell>& cells) {
        // Compares every pair once; an ASSERT here returns only from this helper, so the calling
        // test keeps running.
        for (std::size_t i = 0; i < cells.size(); ++i)
            for (std::size_t j = i + 1; j < cells.size(); ++j)
                ASSERT_FALSE(cells[i].rect.intersects(cells[j].rect))
                    << cells[i].event->Caption() << " and " << cells[j].event->Caption();
    }
    // Shows the Tuesday after monday in the day, work week, week and month calendars, renders each
    // and runs check; the year view is then only rendered, with no check.
    void AllViews(const std::function<void()>& check) {
        for (TGoToCalendar c : {gcDay, gcWorkWeek, gcWeek, gcMonth}) {
            scheduler->GoToDate(monday + 1, c);
            Render();
            check();
        }
        scheduler->SetActiveView(svYear);
        Render();
    }
};

TEST_F(BadInputTest, ThousandsOfEventsOnOneDayStayInTheirColumn) {
    // All 3000 events are added inside one update, so the storage rebuilds once at EndUpdate.
    storage.BeginUpdate();
    for (int i = 0; i < 3000; ++i)
        Add("Crowd " + std::to_string(i), At(monday + 1, 8) + (i % 600) / kMinutesPerDay,
            At(monday + 1, 9) + (i % 600) / kMinutesPerDay);
    // A single event on the next day shows whether the crowd spills into Wednesday's column.
    Add("Neighbour", At(monday + 2, 9), At(monday + 2, 10));
    storage.EndUpdate();
    scheduler->GoToDate(monday, gcWeek);
    Day().ScrollToMinute(8 * 60);
    const QRect tuesday = Day().DayColumnRect(monday + 1);
    int drawn = 0;
    for (const auto& cell : Day().EventCells()) {
        if (cell.event->Caption() == "Neighbour") {
            EXPECT_TRUE(Day().DayColumnRect(monday + 2).contains(cell.rect));
            continue;
        }
        ++drawn;
        ASSERT_TRUE(tuesday.contains(cell.rect)) << cell.event->Caption();
        // Every drawn crowd cell keeps a width of at least two pixels.
        ASSERT_GE(cell.rect.width(), 2);
    }
    EXPECT_GT(drawn, 0);
    // What does not fit is counted in the day's caption, not drawn over the neighbours.
    EXPECT_GT(Day().HiddenCount(monday + 1), 0);
    ExpectNoOverlap(Day().EventCells());
    AllViews([&] {
        // In the month view the Tuesday cell must also count hidden events.
        if (scheduler->ActiveView() == svMonth) {
            EXPECT_GT(scheduler->MonthView().HiddenCount(monday + 1), 0);
        }
        ExpectNoOverlap(scheduler->ActiveViewWidget().EventCells());
    });
}

TEST_F(BadInputTest, EventsWithoutLengthTakeOneRowAndDoNotOverlap) {
    // Zero-length events at midnight, twice at noon and at 23:59, the last one closing the day.
    Add("Midnight", monday + 1, monday + 1);
    Add("Noon", At(monday + 1, 12), At(monday + 1, 12));
    Add("Noon too", At(monday + 1, 12), At(monday + 1, 12));
    Add("Just before midnight", At(monday + 1, 23, 59), At(monday + 1, 23, 59));
    scheduler->GoToDate(monday + 1, gcDay);
    // Scrolls to midnight, noon and 22:00 so that each event is checked while in view.
    for (int minute : {0, 12 * 60, 22 * 60}) {
        Day().ScrollToMinute(minute);
        for (const auto& cell : Day().EventCells())
            EXPECT_GE(cell.rect.height(), 1);
        ExpectNoOverlap(Day().EventCells());
    }
    Day().ScrollToMinute(12 * 60);
    int atNoon = 0;
    for (const auto& cell : Day().EventCells())
        if (cell.event->Caption().rfind("Noon", 0) == 0) {
            ++atNoon;
            // A zero-length cell takes one row, drawn one pixel short of the row height.
            EXPECT_EQ(cell.rect.height(), Day().RowHeight() - 1);
        }
    EXPECT_EQ(atNoon, 2);
    AllViews([&] { ExpectNoOverlap(scheduler->ActiveViewWidget().EventCells()); });
}

TEST_F(BadInputTest, EventsSpanningMonthsFillTheirDaysOnly) {
    // Runs from before the shown week to after it, so it covers every day of the week and the
    // month.
    Add("Long timed", At(EncodeDate(2026, 11, 20), 9), At(EncodeDate(2027, 1, 10), 17), kImportant);
    // Starts months earlier and ends at noon on Wednesday.
    Add("Ends Wednesday", At(EncodeDate(2026, 10, 1), 9), At(monday + 2, 12), kBusiness);
    scheduler->GoToDate(monday, gcWeek);
    std::vector<QRect> longCells, wednesdayCells;
    for (const auto& cell : Day().EventCells())
        (cell.event->Caption() == "Long timed" ? longCells : wednesdayCells).push_back(cell.rect);
    ASSERT_EQ(longCells.size(), 1u);
    ASSERT_EQ(wednesdayCells.size(), 1u);
    // In the all-day area, across the week; the other from Monday to Wednesday.
    const QRect mondayColumn = Day().DayColumnRect(monday);
    const QRect sundayColumn = Day().DayColumnRect(monday + 6);
    const QRect wednesday = Day().DayColumnRect(monday + 2);
    // The bar ends above Monday's column top, so it lies in the all-day area.
    EXPECT_LE(longCells[0].bottom(), mondayColumn.top());
    EXPECT_GE(longCells[0].left(), mondayColumn.left());
    EXPECT_LE(longCells[0].right(), sundayColumn.right());
    // Its right edge reaches into Sunday's column but not past it.
    EXPECT_GT(longCells[0].right(), sundayColumn.left());
    EXPECT_LE(wednesdayCells[0].right(), wednesday.right());
    EXPECT_GT(wednesdayCells[0].right(), wednesday.left());
    EXPECT_FALSE(longCells[0].intersects(wednesdayCells[0]));
    scheduler->GoToDate(monday, gcMonth);
    const auto& cells = scheduler->MonthView().EventCells();
    // One bar per week row for the event that runs through the whole month.
    int bars = 0;
    for (const auto& cell : cells)
        bars += cell.event->Caption() == "Long timed";
    // The event spans the whole month, so each week row of the month view draws exactly one bar.
    EXPECT_EQ(bars, scheduler->MonthView().WeekCount());
    ExpectNoOverlap(cells);
}

TEST_F(BadInputTest, ABrokenPatternDoesNotStopTheViews) {
    Add("Ordinary", At(monday + 1, 9), At(monday + 1, 10));
    TSchedulerEvent* series = Add("Broken series", At(monday, 11), At(monday, 12));
    // Each change is made inside its own update, so the views rebuild once with the event already
    // marked as a pattern.
    storage.BeginUpdate();
    series->SetEventType(etPattern);
    // Forty bytes of 0xFF as pattern data; the next series gets a three-byte string.
    series->SetRecurrenceInfoBytes(std::string(40, '\xFF'));
    storage.EndUpdate();
    TSchedulerEvent* garbage = Add("Short pattern", At(monday, 13), At(monday, 14));
    storage.BeginUpdate();
    garbage->SetEventType(etPattern);
    garbage->SetRecurrenceInfoBytes("xyz");
    storage.EndUpdate();
    AllViews([&] {
        bool ordinary = false;
        for (const auto& cell : scheduler->ActiveViewWidget().EventCells())
            ordinary = ordinary || cell.event->Caption() == "Ordinary";
        // The year view is not required to have a cell for the ordinary event.
        if (scheduler->ActiveView() != svYear) {
            EXPECT_TRUE(ordinary);
        }
        ExpectNoOverlap(scheduler->ActiveViewWidget().EventCells());
    });
}

}  // namespace
}  // namespace pb::test
