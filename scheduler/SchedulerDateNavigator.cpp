/*
 * Shows four consecutive months, bolds the days that hold events and turns clicks and drags on
 * days into a day selection on the owning scheduler. The first shown month (year_, month_) fixes
 * every month rectangle and day cell; Fill loads the navigator's own event cache for the whole
 * span the four grids draw and reads the bold days from it. The owner calls SelectionMoved when
 * its days change and EventsChanged when the cache refills, while mouse drags track anchor_ and
 * current_ and end in a call to SelectDays.
 */
#include "scheduler/SchedulerDateNavigator.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "common/DateTime.h"
#include "common/DateTimeFormat.h"
#include "scheduler/MiniMonth.h"
#include "scheduler/Scheduler.h"
#include "storage/SchedulerStorage.h"
#include "viewcache/SchedulerCachedEventList.h"

namespace pb {

TSchedulerDateNavigator::TSchedulerDateNavigator(TScheduler& owner)
    : QWidget(&owner), owner_(owner) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The first month shown at start is the current month by the owner's clock.
    int y = 0, m = 0, d = 0;
    DecodeDate(owner.Today(), y, m, d);
    year_ = y;
    month_ = m;
}

QSize TSchedulerDateNavigator::sizeHint() const {
    const QSize month = TMiniMonth::SizeFor(fontMetrics());
    // The width adds a 2-pixel margin on each side, the same margins MonthRect uses.
    return QSize(month.width() + 4, month.height() * kMonthRows);
}

void TSchedulerDateNavigator::MonthOf(int index, int& year, int& month) const {
    // Counts months from year zero so an offset can cross year boundaries in either direction:
    // November 2024 with index 2 gives 24298 + 2 = 24300, i.e. January 2025; January 2024 with
    // index -1 gives December 2023.
    const int total = year_ * 12 + (month_ - 1) + index;
    year = total / 12;
    month = total % 12 + 1;
}

QRect TSchedulerDateNavigator::MonthRect(int index) const {
    const QSize size = TMiniMonth::SizeFor(fontMetrics());
    return QRect(2, index * size.height(), width() - 4, size.height());
}

QRect TSchedulerDateNavigator::PrevArrow() const {
    const QRect title = MonthRect(0);
    // The back arrow is an 18-pixel box at the left of the first month's title; the forward arrow
    // sits at the right of the last month's title.
    return QRect(title.left(), title.top(), 18, fontMetrics().height() + 4);
}

QRect TSchedulerDateNavigator::NextArrow() const {
    const QRect title = MonthRect(kMonthRows - 1);
    return QRect(title.right() - 17, title.top(), 18, fontMetrics().height() + 4);
}

void TSchedulerDateNavigator::SetFirstMonth(int year, int month) {
    // Only the year is clamped; in year 9999 the first month may be at most September (12 - 4 +
    // 1), so the fourth row is December 9999.
    year = std::clamp(year, 1, 9999);
    if (year == 9999 && month > 12 - kMonthRows + 1)
        month = 12 - kMonthRows + 1;
    // An unchanged first month is not reloaded once the cache has been filled; SelectionMoved
    // clears filled_ to force a reload.
    if (filled_ && year == year_ && month == month_)
        return;
    year_ = year;
    month_ = month;
    Fill();
}

void TSchedulerDateNavigator::Fill() {
    TSchedulerStorage* storage = owner_.Storage();
    // Without a storage nothing is loaded and filled_ stays false.
    if (!storage)
        return;
    int y = 0, m = 0;
    MonthOf(kMonthRows - 1, y, m);
    const TMiniMonth first(year_, month_, owner_.Format());
    const TMiniMonth last(y, m, owner_.Format());
    const int from = first.FirstCellDay();
    // A mini month grid has 42 cells (six weeks), so the span runs from the first cell of the
    // first month to the last cell of the fourth, including the leading and trailing days of
    // neighbouring months.
    const int to = last.FirstCellDay() + 41;
    TSchedulerCachedEventList& events = owner_.NavigatorEvents();
    events.SetVisibleStart(from);
    // The finish is one second before the midnight after the last cell, so the span ends inside
    // that last day.
    events.SetVisibleFinish(to + 1 - 1.0 / 86400);
    storage->GetEvents(events, from, to + 1 - 1.0 / 86400);
    events.GetDaysWithEvents(boldDays_);
    filled_ = true;
    update();
}

void TSchedulerDateNavigator::EventsChanged() {
    // Only the bold days are re-read: the cache already holds the new events for the same span.
    owner_.NavigatorEvents().GetDaysWithEvents(boldDays_);
    update();
}

void TSchedulerDateNavigator::SelectionMoved() {
    const TSchedulerDateList& days = owner_.SelectedDays();
    int y = 0, m = 0, d = 0;
    DecodeDate(DayNumber(days.Items(0)), y, m, d);
    // Both values are month counts from year zero, so the range test below is a plain integer
    // comparison across years.
    const int first = y * 12 + m - 1;
    const int shown = year_ * 12 + month_ - 1;
    if (filled_ && first >= shown && first < shown + kMonthRows) {
        update();
        return;
    }
    // Moving forward keeps the month at the bottom, moving back (or the first time) on top.
    const int begin = filled_ && first >= shown + kMonthRows ? first - kMonthRows + 1 : first;
    filled_ = false;
    SetFirstMonth(begin / 12, begin % 12 + 1);
}

QRect TSchedulerDateNavigator::DayRect(int day) const {
    const QFontMetrics fm = fontMetrics();
    for (int i = 0; i < kMonthRows; ++i) {
        int y = 0, m = 0;
        MonthOf(i, y, m);
        const TMiniMonth month(y, m, owner_.Format());
        // Only a month's own days match, so a day is found in the row that owns it even when a
        // neighbouring grid also draws it.
        if (day >= month.FirstDay() && day <= month.LastDay())
            return month.DayRect(MonthRect(i), day, fm);
    }
    return {};
}

int TSchedulerDateNavigator::DayAt(const QPoint& point) const {
    const QFontMetrics fm = fontMetrics();
    for (int i = 0; i < kMonthRows; ++i) {
        const QRect r = MonthRect(i);
        if (!r.contains(point))
            continue;
        int y = 0, m = 0;
        MonthOf(i, y, m);
        return TMiniMonth(y, m, owner_.Format()).DayAt(r, point, fm, false);
    }
    // 0 means no day is under the point; the mouse handlers ignore it.
    return 0;
}

void TSchedulerDateNavigator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const TSchedulerDateList& selected = owner_.SelectedDays();
    // While dragging, the highlighted run is anchor_..current_ in either order rather than the
    // owner's selected days.
    const int dragFrom = std::min(anchor_, current_), dragTo = std::max(anchor_, current_);
    TMiniMonth::TLook look;
    look.today = owner_.Today();
    look.bold = [this](int day) { return boldDays_.Exists(day); };
    look.selected = [&](int day) {
        return dragging_ ? day >= dragFrom && day <= dragTo : selected.Exists(day);
    };
    look.adjacentDays = false;
    look.numbers = &dayNumbers_;
    for (int i = 0; i < kMonthRows; ++i) {
        int y = 0, m = 0;
        MonthOf(i, y, m);
        const TMiniMonth month(y, m, owner_.Format());
        const QString title =
            QString::fromStdString(FormatDateTime("mmmm yyyy", month.FirstDay(), owner_.Format()));
        month.Paint(p, MonthRect(i), look, title);
    }
    // Arrows that move the months.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::WindowText));
    const QRect prev = PrevArrow(), next = NextArrow();
    // Each arrow is a triangle a quarter of the arrow box high on each side of its centre,
    // pointing left for back and right for forward.
    const int h = prev.height() / 4;
    p.drawPolygon(QPolygon({QPoint(prev.center().x() - h / 2, prev.center().y()),
                            QPoint(prev.center().x() + h / 2, prev.center().y() - h),
                            QPoint(prev.center().x() + h / 2, prev.center().y() + h)}));
    p.drawPolygon(QPolygon({QPoint(next.center().x() + h / 2, next.center().y()),
                            QPoint(next.center().x() - h / 2, next.center().y() - h),
                            QPoint(next.center().x() - h / 2, next.center().y() + h)}));
}

void TSchedulerDateNavigator::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // The arrows are tested before days because they lie on the first and last month titles; each
    // click moves the months by one.
    if (PrevArrow().contains(pos) || NextArrow().contains(pos)) {
        int y = 0, m = 0;
        MonthOf(PrevArrow().contains(pos) ? -1 : 1, y, m);
        SetFirstMonth(y, m);
        return;
    }
    const int day = DayAt(pos);
    if (day == 0)
        return;
    dragging_ = true;
    // A press starts a one-day drag; the selection on the owner changes only on release.
    anchor_ = current_ = day;
    update();
}

void TSchedulerDateNavigator::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    const int day = DayAt(event->position().toPoint());
    // Points between day cells return 0 and leave the current end of the run where it was.
    if (day != 0 && day != current_) {
        current_ = day;
        update();
    }
}

void TSchedulerDateNavigator::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    ApplyDrag();
}

void TSchedulerDateNavigator::ApplyDrag() {
    const int from = std::min(anchor_, current_), to = std::max(anchor_, current_);
    // Dragging from day 45300 back to 45296 selects five days starting at 45296.
    owner_.SelectDays(from, to - from + 1);
    update();
}

}  // namespace pb
