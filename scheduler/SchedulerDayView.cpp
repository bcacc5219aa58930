/*
 * Draws and drives the day view: one column per selected day, a header of day captions, an all-day
 * strip of lanes for long events, and a scrolled grid of time slots with a ruler on the left.
 * LayOut derives columns and scale, packs long events into lanes, syncs the scroll bar and places
 * timed boxes side by side per column; PlaceCells then turns these content positions into
 * on-screen cells for painting and hit testing. Mouse presses either select or begin a drag of the
 * selected events, which moves clones of them and rebuilds the layout on each move until release
 * applies them or Escape drops them. Time is handled as fractional days, one slot being scale_
 * minutes.
 */
#include "scheduler/SchedulerDayView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "common/DateTime.h"
#include "common/Days.h"
#include "scheduler/EventOperations.h"
#include "scheduler/EventPainter.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SideBySideLayout.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"
#include "viewcache/SchedulerCachedEventList.h"

namespace pb {

namespace {

// The current-time colour also marks the hidden-count badge and the frame of conflicting dragged
// events.
const QColor kWorkColor(0xFF, 0xFF, 0xFF);
const QColor kOffColor(0xEE, 0xF1, 0xF6);
const QColor kHourLine(0xC8, 0xCF, 0xDA);
const QColor kSlotLine(0xE3, 0xE7, 0xEE);
const QColor kHeaderColor(0xE6, 0xEA, 0xF1);
const QColor kTodayHeader(0xF9, 0xD8, 0x8C);
const QColor kNowLine(0xE0, 0x4B, 0x1A);
const QColor kSelection(0x9C, 0xC2, 0xF2);

// Minutes since the day's midnight, rounded to the minute (stored times are whole minutes;
// the rounding keeps day counts from landing a hair before a minute).
int MinuteOfDay(TDateTime value, int day) {
    // Half past noon on day d, d + 0.520833…, gives 750; values before the day's midnight give
    // negative minutes and values after the next midnight give 1440 or more.
    return static_cast<int>(std::lround((value - day) * kMinutesPerDay));
}

// Events of a day or more, and all-day events, go to the all-day area.
bool IsLongEvent(const TSchedulerEvent& e) {
    // The half-minute tolerance lets a midnight-to-midnight event whose stored length falls a hair
    // short of one day still count as a full day.
    return e.AllDayEvent() || e.Finish() - e.Start() >= 1.0 - 0.5 / kMinutesPerDay;
}

// The last day an event covers: an event ending at a midnight does not cover that day.
int LastDayOf(const TSchedulerEvent& e) {
    const TDateTime finish = e.Finish();
    const int day = DayNumber(finish);
    // An event from 10:00 to the next midnight covers only its first day; an event of zero length
    // at a midnight keeps that day.
    if (finish > e.Start() && MinuteOfDay(finish, day) == 0)
        return day - 1;
    return day;
}

}  // namespace

TSchedulerDayView::TSchedulerDayView(TScheduler& owner) : TSchedulerCustomView(owner) {
    scroll_ = new QScrollBar(Qt::Vertical, this);
    // Each scroll moves the timed cells, so they are re-placed before the repaint.
    connect(scroll_, &QScrollBar::valueChanged, this, [this] {
        PlaceCells();
        update();
    });
}

int TSchedulerDayView::RowsPerDay() const {
    // A scale of 30 gives 48 rows; any remainder of a scale that does not divide 1440 is not given
    // a row.
    return 1440 / scale_;
}

int TSchedulerDayView::GridHeight() const {
    return std::max(0, height() - GridTop());
}

void TSchedulerDayView::ComputeGeometry() {
    const QFontMetrics fm = fontMetrics();
    const int oldScale = scale_;
    // The old top is read before scale_ changes, since TopMinute uses the current scale and row
    // height; before the first visible layout the working-hours start is used instead.
    const int oldTop = scrolledOnce_ ? TopMinute() : Owner().WorkStartMinute;
    scale_ = Owner().TimeScale();
    rowHeight_ = fm.height() + 5;
    laneHeight_ = fm.height() + 4;
    headerHeight_ = fm.height() + 8;
    // The ruler fits the wider of a formatted 23:59 and "00:00", plus 14 pixels of room.
    rulerWidth_ = std::max(fm.horizontalAdvance(TimeText(EncodeTime(23, 59))),
                           fm.horizontalAdvance("00:00")) +
                  14;
    const int scrollWidth = scroll_->sizeHint().width();
    scroll_->setGeometry(width() - scrollWidth, headerHeight_, scrollWidth,
                         std::max(0, height() - headerHeight_));
    const int gridLeft = rulerWidth_;
    const int gridRight = width() - scrollWidth;
    columns_.clear();
    const TSchedulerDateList& days = Owner().SelectedDays();
    const int n = days.Count();
    const int total = std::max(0, gridRight - gridLeft);
    for (int i = 0; i < n; ++i) {
        // Columns share the width by integer division, so 700 pixels over three days gives widths
        // 233, 233 and 234 with no gap left over.
        const int left = gridLeft + total * i / std::max(1, n);
        const int right = gridLeft + total * (i + 1) / std::max(1, n);
        columns_.push_back({DayNumber(days.Items(i)), left, right - left});
    }
    if (oldScale != scale_ || !scrolledOnce_) {
        // Keep the same time at the top when the scale changes; first show: working hours.
        allDayHeight_ = laneHeight_ + 6;
        SyncScrollBar();
        ScrollToMinute(oldTop);
        // The first-show scroll counts only once the view is visible, so layouts done while hidden
        // keep returning to the working hours.
        scrolledOnce_ = scrolledOnce_ || isVisible();
    }
}

void TSchedulerDayView::SyncScrollBar() {
    // Signals are blocked so changing the range does not re-place cells from a half-built layout.
    const QSignalBlocker block(scroll_);
    scroll_->setGeometry(scroll_->x(), GridTop(), scroll_->width(), GridHeight());
    scroll_->setRange(0, std::max(0, ContentHeight() - GridHeight()));
    scroll_->setPageStep(std::max(1, GridHeight()));
    scroll_->setSingleStep(rowHeight_);
}

int TSchedulerDayView::TopMinute() const {
    // Scroll positions map to whole rows: value 400 with 20-pixel rows is row 20, minute 600 at a
    // 30-minute scale.
    return rowHeight_ > 0 ? scroll_->value() / rowHeight_ * scale_ : 0;
}

void TSchedulerDayView::ScrollToMinute(int minute) {
    // The minute is rounded down to its row: 08:00 at a 30-minute scale and 20-pixel rows gives
    // 320.
    scroll_->setValue(minute / scale_ * rowHeight_);
}

void TSchedulerDayView::DataChanged() {
    TSchedulerCustomView::DataChanged();
}

void TSchedulerDayView::LayOut() {
    // The order matters: columns come first, the all-day lanes then fix the strip's height, the
    // scroll bar is synced to the resulting grid, and only then are the timed boxes laid out and
    // placed at the current scroll value.
    ComputeGeometry();
    LayOutAllDay();
    SyncScrollBar();
    LayOutTimed();
    PlaceCells();
}

void TSchedulerDayView::LayOutAllDay() {
    // This also resets every column's hidden count, which LayOutTimed then adds to, so it must run
    // before that.
    allDay_.clear();
    const TSchedulerCachedEventList& events = Owner().Events();
    if (columns_.empty()) {
        allDayHeight_ = laneHeight_ + 6;
        return;
    }
    const int first = columns_.front().day;
    const int count = static_cast<int>(columns_.size());
    // Lanes: the last column index used in each lane.
    std::vector<int> laneEnd;
    struct TPlaced {
        int lane, from, to;
        TSchedulerControlEvent* event;
    };
    std::vector<TPlaced> placed;
    for (auto& c : columns_)
        c.hidden = 0;
    std::vector<TSchedulerControlEvent*> longEvents;
    for (int i = 0; i < events.VisibleCount(); ++i)
        if (IsLongEvent(*events.VisibleItems(i)))
            longEvents.push_back(events.VisibleItems(i));
    // Earlier starts come first and, for equal starts, longer events first, so long spans take the
    // upper lanes.
    std::stable_sort(longEvents.begin(), longEvents.end(), [](auto* a, auto* b) {
        if (a->Start() != b->Start())
            return a->Start() < b->Start();
        return a->Finish() > b->Finish();
    });
    // At most three lanes, and never more than half of the view: the rest is counted.
    const int maxLanes =
        std::max(1, std::min(3, (height() - headerHeight_) / 2 / std::max(1, laneHeight_)));
    for (TSchedulerControlEvent* e : longEvents) {
        const int from = std::max(0, DayNumber(e->Start()) - first);
        const int to = std::min(count - 1, LastDayOf(*e) - first);
        // Events ending before the first column or starting after the last are skipped.
        if (from > to || from >= count || to < 0)
            continue;
        int lane = 0;
        // Each event takes the first lane whose last used column lies before its own first column:
        // A over columns 0–2 takes lane 0, B on column 1 takes lane 1, C over 3–4 goes back to
        // lane 0.
        while (lane < static_cast<int>(laneEnd.size()) && laneEnd[lane] >= from)
            ++lane;
        if (lane >= maxLanes) {
            // An event that finds no free lane is not drawn; each column it covers counts it in
            // the header's "+N" badge.
            for (int i = from; i <= to; ++i)
                ++columns_[i].hidden;
            continue;
        }
        if (lane == static_cast<int>(laneEnd.size()))
            laneEnd.push_back(to);
        else
            laneEnd[lane] = to;
        placed.push_back({lane, from, to, e});
    }
    const int lanes = static_cast<int>(laneEnd.size());
    // The strip is always at least one lane high, even with no long events, plus 6 pixels of
    // margin.
    allDayHeight_ = std::max(1, lanes) * laneHeight_ + 6;
    for (const TPlaced& p : placed) {
        const int left = columns_[p.from].left + 2;
        const int right = columns_[p.to].left + columns_[p.to].width - 3;
        // All-day rectangles are in widget coordinates and do not scroll.
        allDay_.push_back({QRect(left, headerHeight_ + 3 + p.lane * laneHeight_, right - left + 1,
                                 laneHeight_ - 2),
                           p.event});
    }
}

void TSchedulerDayView::LayOutTimed() {
    timed_.clear();
    const TSchedulerCachedEventList& events = Owner().Events();
    const QFontMetrics fm = fontMetrics();
    const int minWidth = std::max(8, fm.averageCharWidth() * 2);
    const int rows = RowsPerDay();
    // The items of every column, in the order of the visible list. An event lasts less than
    // a day here, so it can only be in the columns of the days around its start and finish:
    // only those are tried, by the column of each day.
    std::vector<std::vector<TSideBySideItem>> columnItems(columns_.size());
    std::vector<std::vector<TSchedulerControlEvent*>> columnEvents(columns_.size());
    // Pairs of day and column index, sorted by day, let lower_bound find the columns of the days
    // around an event without scanning every column.
    std::vector<std::pair<int, std::size_t>> columnOfDay;
    for (std::size_t c = 0; c < columns_.size(); ++c)
        columnOfDay.emplace_back(columns_[c].day, c);
    std::sort(columnOfDay.begin(), columnOfDay.end());
    for (int i = 0; i < events.VisibleCount(); ++i) {
        TSchedulerControlEvent* e = events.VisibleItems(i);
        if (IsLongEvent(*e))
            continue;
        const TDateTime start = e->Start();
        const TDateTime finish = std::max(start, e->Finish());
        // The comparison is false for a NaN time, which drops such an event.
        if (!(std::floor(finish) - std::floor(start) <= 2))
            continue;  // not a number: in no day
        // The days before the start and after the finish are bounded to the int range before the
        // cast.
        const int firstDay = static_cast<int>(std::max(std::floor(start) - 1, -2147483647.0));
        const int lastDay = static_cast<int>(std::min(std::floor(finish) + 1, 2147483647.0));
        auto it = std::lower_bound(columnOfDay.begin(), columnOfDay.end(),
                                   std::make_pair(firstDay, std::size_t{0}));
        for (; it != columnOfDay.end() && it->first <= lastDay; ++it) {
            const int day = it->first;
            const int startMinute = MinuteOfDay(start, day);
            const int finishMinute = MinuteOfDay(finish, day);
            // In this day: it runs into the day, or it has no length and starts in it.
            const bool inDay =
                startMinute < 1440 && (finishMinute > 0 || (finishMinute == 0 && startMinute == 0));
            if (!inDay || (finishMinute <= 0 && startMinute < 0))
                continue;
            const int from = std::clamp(startMinute, 0, 1439);
            // An event crossing midnight shows in both columns, cut at 1440 in the first and
            // starting at 0 in the second.
            const int to = std::clamp(finishMinute, 0, 1440);
            TSideBySideItem item;
            item.top = std::min(rows - 1, from / scale_);
            // Boxes cover whole rows, rounded outward: 09:10–09:40 at a 30-minute scale gives rows
            // 18 to 19 (top 18, bottom 20); any box is at least one row tall.
            item.bottom = std::max(item.top + 1, (to + scale_ - 1) / scale_);
            columnItems[it->second].push_back(item);
            columnEvents[it->second].push_back(e);
        }
    }
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        TDayColumn& column = columns_[c];
        std::vector<TSideBySideItem>& items = columnItems[c];
        const std::vector<TSchedulerControlEvent*>& itemEvents = columnEvents[c];
        LayOutSideBySide(items);
        const int inner = column.width - 8;  // room on the right to click an empty slot
        // At most as many side-by-side boxes fit as give each box the minimum width of two average
        // characters or 8 pixels.
        const int maxColumns = std::max(1, inner / minWidth);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const TSideBySideItem& item = items[i];
            const int columns = std::min(item.columns, maxColumns);
            if (item.column >= columns) {
                // Boxes in a side-by-side column beyond what fits are not drawn and add to the
                // day's hidden count.
                ++column.hidden;
                continue;
            }
            const int left = column.left + 1 + inner * item.column / columns;
            const int right = column.left + 1 + inner * (item.column + 1) / columns;
            // Timed rectangles are in content coordinates, with row 0 at midnight; PlaceCells and
            // painting shift them by the scroll position.
            const QRect r(left, item.top * rowHeight_ + 1, std::max(1, right - left - 1),
                          (item.bottom - item.top) * rowHeight_ - 1);
            timed_.push_back({r, itemEvents[i]});
        }
    }
}

void TSchedulerDayView::PlaceCells() {
    // cells_ holds the all-day cells and the visible part of each timed box in widget coordinates;
    // BeginDrag scans it for box edges.
    cells_ = allDay_;
    const int top = GridTop();
    const int offset = top - scroll_->value();
    const QRect grid(0, top, width(), GridHeight());
    for (const TTimedCell& cell : timed_) {
        const QRect r = cell.content.translated(0, offset);
        if (r.intersects(grid))
            cells_.push_back({r.intersected(grid), cell.event});
    }
}

QRect TSchedulerDayView::DayColumnRect(int day) const {
    for (const TDayColumn& c : columns_)
        if (c.day == day)
            return QRect(c.left, GridTop(), c.width, GridHeight());
    return {};
}

int TSchedulerDayView::YOfMinute(int minute) const {
    // The inverse of the grid's row layout, giving the widget y of a minute under the current
    // scroll.
    return GridTop() - scroll_->value() + minute * rowHeight_ / scale_;
}

int TSchedulerDayView::ColumnIndexAt(int x) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (x >= columns_[i].left && x < columns_[i].left + columns_[i].width)
            return static_cast<int>(i);
    return -1;
}

double TSchedulerDayView::SlotAt(const QPoint& point) const {
    const int index = ColumnIndexAt(point.x());
    if (index < 0 || point.y() < GridTop())
        return -1;
    const int row =
        std::clamp((point.y() - GridTop() + scroll_->value()) / rowHeight_, 0, RowsPerDay() - 1);
    // Row 18 at a 30-minute scale gives day + 540/1440, i.e. 09:00 of that column's day; -1 means
    // no slot (outside the columns or above the grid).
    return columns_[index].day + row * scale_ / kMinutesPerDay;
}

int TSchedulerDayView::HiddenCount(int day) const {
    for (const TDayColumn& c : columns_)
        if (c.day == day)
            return c.hidden;
    return 0;
}

void TSchedulerDayView::MakeEventVisible(const TSchedulerControlEvent& event) {
    // Long events live in the fixed all-day strip and need no scrolling.
    if (IsLongEvent(event))
        return;
    const int minute = MinuteOfDay(event.Start(), DayNumber(event.Start()));
    const int y = minute / scale_ * rowHeight_;
    // The view scrolls only when the start row is above or below the visible part, and then puts
    // that row at the top.
    if (y < scroll_->value() || y + rowHeight_ > scroll_->value() + GridHeight())
        scroll_->setValue(y);
}

// --- Painting -----------------------------------------------------------------------------------

void TSchedulerDayView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The grid is painted first so the all-day strip, header and ruler are drawn over anything
    // that reaches them.
    p.fillRect(rect(), palette().color(QPalette::Window));
    PaintGrid(p);
    PaintAllDay(p);
    PaintHeader(p);
    PaintRuler(p);
}

void TSchedulerDayView::PaintHeader(QPainter& p) {
    const QFontMetrics fm = fontMetrics();
    const int today = Owner().Today();
    p.fillRect(QRect(0, 0, width(), headerHeight_), kHeaderColor);
    for (const TDayColumn& c : columns_) {
        const QRect r(c.left, 0, c.width, headerHeight_);
        if (c.day == today)
            p.fillRect(r, kTodayHeader);
        p.setPen(kHourLine);
        p.drawLine(r.topLeft(), r.bottomLeft());
        QString badge;
        if (c.hidden > 0)
            badge = QString("+%1").arg(c.hidden);
        const int badgeWidth = badge.isEmpty() ? 0 : fm.horizontalAdvance(badge) + 6;
        QString caption = DayCaption(c.day, true);
        const int room = c.width - 8 - badgeWidth;
        if (fm.horizontalAdvance(caption) > room)
            caption = DayCaption(c.day, false);
        caption = fm.elidedText(caption, Qt::ElideRight, std::max(0, room));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r.adjusted(4, 0, -4 - badgeWidth, 0), Qt::AlignCenter | Qt::TextSingleLine,
                   caption);
        if (!badge.isEmpty()) {
            p.setPen(kNowLine);
            p.drawText(r.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, badge);
        }
    }
    p.setPen(kHourLine);
    p.drawLine(0, headerHeight_ - 1, width(), headerHeight_ - 1);
}

void TSchedulerDayView::PaintAllDay(QPainter& p) {
    const QRect area(0, headerHeight_, width(), allDayHeight_);
    p.fillRect(area, kHeaderColor.lighter(104));
    p.setPen(kHourLine);
    for (const TDayColumn& c : columns_) {
        p.fillRect(QRect(c.left + 1, area.top(), c.width - 1, area.height() - 1),
                   palette().color(QPalette::Base));
        p.drawLine(c.left, area.top(), c.left, area.bottom());
    }
    // A selected whole day shows in the all-day area.
    const TDateTime s = Owner().SelStart(), f = Owner().SelFinish();
    for (const TDayColumn& c : columns_)
        if (s <= c.day && f >= c.day + 1)
            p.fillRect(QRect(c.left + 1, area.top(), c.width - 1, area.height() - 1), kSelection);
    const TSchedulerCachedEventList& events = Owner().Events();
    for (const TEventCell& cell : allDay_) {
        TEventLook look;
        look.selected = events.IsSelected(*cell.event);
        PaintEvent(p, cell.rect, *cell.event, EventCaption(*cell.event), {}, look);
    }
    p.setPen(kHourLine);
    p.drawLine(0, area.bottom(), width(), area.bottom());
}

void TSchedulerDayView::PaintGrid(QPainter& p) {
    const QRect grid(0, GridTop(), width(), GridHeight());
    p.save();
    p.setClipRect(grid);
    const int rows = RowsPerDay();
    const int firstRow = scroll_->value() / rowHeight_;
    const int lastRow = std::min(rows - 1, (scroll_->value() + GridHeight()) / rowHeight_);
    const TDateTime selStart = Owner().SelStart(), selFinish = Owner().SelFinish();
    // A selection from one midnight to a later midnight is shown in the all-day strip, so the grid
    // slots are left unshaded for it.
    const bool wholeDays = DayNumber(selStart) != DayNumber(selFinish) && TimeOf(selStart) == 0 &&
                           TimeOf(selFinish) == 0;
    for (const TDayColumn& c : columns_) {
        const bool workDay = kWorkDays.Contains(DayOfWeek(c.day));
        for (int row = firstRow; row <= lastRow; ++row) {
            const int minute = row * scale_;
            const QRect cell(c.left, YOfMinute(minute), c.width, rowHeight_);
            const bool work =
                workDay && minute >= Owner().WorkStartMinute && minute < Owner().WorkFinishMinute;
            const TDateTime slot = c.day + minute / kMinutesPerDay;
            // The tolerance keeps a slot that starts exactly at a selection edge from being
            // excluded by rounding of fractional days.
            const bool selected = !wholeDays && slot >= selStart - 1e-9 && slot < selFinish - 1e-9;
            p.fillRect(cell, selected ? kSelection : (work ? kWorkColor : kOffColor));
            // A row's bottom line is an hour line when the row ends on the hour.
            p.setPen((minute + scale_) % 60 == 0 ? kHourLine : kSlotLine);
            p.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
        }
        p.setPen(kHourLine);
        p.drawLine(c.left, grid.top(), c.left, grid.bottom());
    }
    const TSchedulerCachedEventList& events = Owner().Events();
    const int offset = GridTop() - scroll_->value();
    for (const TTimedCell& cell : timed_) {
        const QRect r = cell.content.translated(0, offset);
        if (!r.intersects(grid))
            continue;
        TEventLook look;
        look.selected = events.IsSelected(*cell.event);
        const TSchedulerEvent& e = *cell.event;
        const int rowsTall = r.height() / std::max(1, fontMetrics().height());
        QString title = EventCaption(e);
        QString detail = EventLocation(e);
        // Boxes less than two text lines tall append the location to the title in parentheses;
        // taller boxes show it as a separate detail.
        if (rowsTall < 2 && !detail.isEmpty())
            title += " (" + detail + ")";
        PaintEvent(p, r, e, title, rowsTall >= 2 ? detail : QString(), look);
    }
    // Dragged events that conflict with others where they are now are framed in red.
    if (Dragging() && dragConflicts_) {
        p.setPen(QPen(kNowLine, 2));
        p.setBrush(Qt::NoBrush);
        for (const TTimedCell& cell : timed_)
            if (cell.event->IsClone)
                p.drawRect(cell.content.translated(0, offset).adjusted(1, 1, -1, -1));
    }
    // The current time on today's column.
    const TDateTime now = Owner().Now();
    const int today = DayNumber(now);
    for (const TDayColumn& c : columns_) {
        if (c.day != today)
            continue;
        const int y = GridTop() - scroll_->value() +
                      static_cast<int>(MinuteOfDay(now, today) * rowHeight_ / scale_);
        p.setPen(QPen(kNowLine, 2));
        p.drawLine(c.left + 1, y, c.left + c.width - 1, y);
    }
    p.restore();
}

void TSchedulerDayView::PaintRuler(QPainter& p) {
    const QRect ruler(0, GridTop(), rulerWidth_, GridHeight());
    p.save();
    p.setClipRect(ruler);
    p.fillRect(ruler, kHeaderColor);
    const QFontMetrics fm = fontMetrics();
    const int rows = RowsPerDay();
    for (int row = 0; row < rows; ++row) {
        const int minute = row * scale_;
        const int y = YOfMinute(minute);
        // Rows wholly above or below the visible ruler are skipped.
        if (y + rowHeight_ < ruler.top() || y > ruler.bottom())
            continue;
        p.setPen(kHourLine);
        // Whole hours get a long tick and a label; other rows only a short tick at the right edge.
        if (minute % 60 == 0) {
            p.drawLine(4, y, rulerWidth_ - 1, y);
            p.setPen(palette().color(QPalette::WindowText));
            const QString text = TimeText(EncodeTime(minute / 60, 0));
            p.drawText(QRect(2, y + 1, rulerWidth_ - 8, fm.height() + 2),
                       Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, text);
        } else {
            p.drawLine(rulerWidth_ - 6, y, rulerWidth_ - 1, y);
        }
    }
    const TDateTime now = Owner().Now();
    bool todayShown = false;
    for (const TDayColumn& c : columns_)
        todayShown = todayShown || c.day == DayNumber(now);
    // The triangle on the ruler's edge points at the current time when today is one of the
    // columns.
    if (todayShown) {
        const int y =
            GridTop() - scroll_->value() + MinuteOfDay(now, DayNumber(now)) * rowHeight_ / scale_;
        p.setPen(Qt::NoPen);
        p.setBrush(kNowLine);
        p.drawPolygon(QPolygon({QPoint(rulerWidth_ - 6, y - 4), QPoint(rulerWidth_ - 1, y),
                                QPoint(rulerWidth_ - 6, y + 4)}));
    }
    p.setPen(kHourLine);
    p.drawLine(rulerWidth_ - 1, ruler.top(), rulerWidth_ - 1, ruler.bottom());
    p.restore();
}

// --- Mouse and keyboard -------------------------------------------------------------------------

void TSchedulerDayView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // Ctrl on a selected event may begin a copy by dragging: it is deselected only when the
    // mouse is released without a drag.
    TSchedulerControlEvent* under = EventAt(pos);
    if (under && (event->modifiers() & Qt::ControlModifier) &&
        Owner().Events().IsSelected(*under)) {
        BeginDrag(pos, under);
        // Releasing without a drag then toggles the event off through SelectEventAt with Ctrl.
        toggleOnRelease_ = true;
        return;
    }
    if (SelectEventAt(pos, event->modifiers())) {
        TSchedulerControlEvent* item = EventAt(pos);
        // A click on an event that leaves it selected arms a drag; a Ctrl click that deselects it
        // does not.
        if (item && Owner().Events().IsSelected(*item))
            BeginDrag(pos, item);
        return;
    }
    const int index = ColumnIndexAt(pos.x());
    if (index < 0)
        return;
    // A press on empty space clears the event selection before selecting time.
    Owner().Events().ClearSelection();
    if (pos.y() < GridTop()) {
        // The caption or the all-day area: the whole day.
        const int day = columns_[index].day;
        Owner().SetSelection(day, day + 1);
        return;
    }
    const double slot = SlotAt(pos);
    if (slot < 0)
        return;
    selecting_ = true;
    if (event->modifiers() & Qt::ShiftModifier) {
        // Shift extends from the current selection's start; the slot under the mouse is included
        // by adding one slot to the later end.
        anchor_ = Owner().SelStart();
        Owner().SetSelection(std::min(anchor_, slot),
                             std::max(anchor_, slot) + scale_ / kMinutesPerDay);
    } else {
        anchor_ = slot;
        Owner().SetSelection(slot, slot + scale_ / kMinutesPerDay);
    }
}

void TSchedulerDayView::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ != dmNone) {
        DragTo(event->position().toPoint());
        return;
    }
    if (!selecting_)
        return;
    QPoint pos = event->position().toPoint();
    // The point is held inside the grid and columns, so dragging past an edge keeps extending to
    // the edge slot instead of stopping.
    pos.setY(std::clamp(pos.y(), GridTop(), GridTop() + GridHeight() - 1));
    pos.setX(std::clamp(pos.x(), rulerWidth_,
                        rulerWidth_ + std::max(0, width() - rulerWidth_ - scroll_->width() - 1)));
    const double slot = SlotAt(pos);
    if (slot < 0)
        return;
    Owner().SetSelection(std::min(anchor_, slot),
                         std::max(anchor_, slot) + scale_ / kMinutesPerDay);
}

void TSchedulerDayView::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing ends a time selection, and a pending event drag is finished with Ctrl deciding
    // between copy and move.
    selecting_ = false;
    if (drag_ != dmNone)
        EndDrag(event->modifiers() & Qt::ControlModifier);
}

void TSchedulerDayView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    CancelDrag();
    selecting_ = false;
    const QPoint pos = event->position().toPoint();
    // A new event goes into the slot clicked, also when the selection lies elsewhere.
    const double slot = SlotAt(pos);
    // A double click inside the current selection keeps it, so a multi-slot selection becomes the
    // new event's range.
    if (!EventAt(pos) && slot >= 0 &&
        !(slot >= Owner().SelStart() - 1e-9 && slot < Owner().SelFinish() - 1e-9))
        Owner().SetSelection(slot, slot + scale_ / kMinutesPerDay);
    OpenOrCreateAt(pos);
}

// --- Dragging -----------------------------------------------------------------------------------

double TSchedulerDayView::DragPointAt(const QPoint& pos) const {
    const int index = ColumnIndexAt(pos.x());
    if (index < 0)
        return -1;
    if (pos.y() < GridTop())
        return columns_[index].day;
    QPoint p = pos;
    // Points below the grid count as its last visible row.
    p.setY(std::min(p.y(), GridTop() + GridHeight() - 1));
    return SlotAt(p);
}

void TSchedulerDayView::BeginDrag(const QPoint& pos, TSchedulerControlEvent* item) {
    dragPress_ = pos;
    dragAnchor_ = DragPointAt(pos);
    dragStarted_ = false;
    drag_ = dmMove;
    // The top and bottom edges of a timed box resize it.
    for (const TEventCell& cell : cells_) {
        if (cell.event != item || !cell.rect.contains(pos) || cell.rect.top() < GridTop())
            continue;
        // The resize edge is 4 pixels, or a quarter of the box's height for boxes under 16 pixels.
        const int edge = std::min(4, cell.rect.height() / 4);
        if (pos.y() <= cell.rect.top() + edge)
            drag_ = dmResizeTop;
        else if (pos.y() >= cell.rect.bottom() - edge)
            drag_ = dmResizeBottom;
    }
    // A resize changes the one box under the mouse.
    if (drag_ != dmMove && Owner().SelectedEventCount() > 1)
        Owner().SelectEvent(item);
    // A press outside every column gives no anchor, and no drag is begun.
    if (dragAnchor_ < 0)
        drag_ = dmNone;
}

void TSchedulerDayView::DragTo(const QPoint& pos) {
    TSchedulerCachedEventList& events = Owner().Events();
    if (!dragStarted_) {
        // Nothing changes until the mouse has moved the platform's drag distance, so a plain click
        // never creates clones.
        if ((pos - dragPress_).manhattanLength() < QApplication::startDragDistance())
            return;
        events.CreateClones();
        if (events.CloneCount() == 0) {
            drag_ = dmNone;
            return;
        }
        dragStarted_ = true;
        dragOriginal_.clear();
        for (int i = 0; i < events.CloneCount(); ++i) {
            events.Clones(i)->Editing = true;
            // The clones' original times are kept so every move is applied from them, not added to
            // the previous move.
            dragOriginal_.emplace_back(events.Clones(i)->Start(), events.Clones(i)->Finish());
        }
    }
    const double point = DragPointAt(pos);
    if (point < 0)
        return;
    // Whole days in the all-day area, slots in the grid.
    double delta = point - dragAnchor_;
    if (dragPress_.y() < GridTop() || pos.y() < GridTop())
        delta = std::round(delta);
    const double slot = scale_ / kMinutesPerDay;
    for (int i = 0; i < events.CloneCount() && i < static_cast<int>(dragOriginal_.size()); ++i) {
        TSchedulerControlEvent& clone = *events.Clones(i);
        const auto [start, finish] = dragOriginal_[i];
        switch (drag_) {
            case dmMove:
                clone.MoveTo(start + delta);
                break;
            case dmResizeTop:
                // A resize keeps at least one slot: dragging the top past the finish stops one
                // slot before it; the bottom likewise stops one slot after the start.
                clone.SetStart(std::min(start + delta, finish - slot));
                clone.SetFinish(finish);
                break;
            case dmResizeBottom:
                clone.SetFinish(std::max(finish + delta, start + slot));
                break;
            case dmNone:
                break;
        }
    }
    // The visible list is rebuilt so the moved clones take the place of their originals in the
    // layout.
    events.RebuildVisibleList();
    dragConflicts_ = events.HasConflicts(false);
    LayOut();
    update();
}

void TSchedulerDayView::EndDrag(bool copy) {
    TSchedulerCachedEventList& events = Owner().Events();
    const TDragMode mode = drag_;
    const bool started = dragStarted_;
    drag_ = dmNone;
    dragStarted_ = false;
    dragConflicts_ = false;
    // Without a real drag nothing is written; a pending Ctrl toggle is done now.
    if (!started) {
        if (toggleOnRelease_)
            SelectEventAt(dragPress_, Qt::ControlModifier);
        toggleOnRelease_ = false;
        return;
    }
    toggleOnRelease_ = false;
    if (mode == dmMove) {
        // Moves apply every clone; with Ctrl held the change is applied as copies.
        events.ApplyClones(copy);
        return;
    }
    // A resize writes the one edited box; the clones go before the refill would make them
    // again.
    TStorageUpdateGuard update(*Owner().Storage(), [&events] {
        events.ClearSelection();
        events.DeleteClones();
    });
    if (events.CloneCount() > 0)
        events.ApplyEdit(*events.Clones(0));
}

void TSchedulerDayView::CancelDrag() {
    const bool started = dragStarted_;
    drag_ = dmNone;
    dragStarted_ = false;
    dragConflicts_ = false;
    if (started) {
        // The layout is rebuilt only when clones were made, so the originals show again.
        Owner().Events().DeleteClones();
        LayOut();
        update();
    }
}

void TSchedulerDayView::wheelEvent(QWheelEvent* event) {
    // One standard wheel notch of 120 scrolls three rows.
    const int steps = event->angleDelta().y() / 40;
    scroll_->setValue(scroll_->value() - steps * rowHeight_);
}

void TSchedulerDayView::EnsureSelectionVisible() {
    const TDateTime s = Owner().SelStart();
    const int minute = MinuteOfDay(s, DayNumber(s));
    const int y = minute / scale_ * rowHeight_;
    // Scrolls the least needed to show the selection's first row, either at the top or at the
    // bottom.
    if (y < scroll_->value())
        scroll_->setValue(y);
    else if (y + rowHeight_ > scroll_->value() + GridHeight())
        scroll_->setValue(y + rowHeight_ - GridHeight());
}

void TSchedulerDayView::MoveSelection(int dayStep, int slotStep, bool extend) {
    const double slotDays = scale_ / kMinutesPerDay;
    TDateTime start = Owner().SelStart();
    TDateTime finish = Owner().SelFinish();
    // A whole day selected (caption or all-day area) steps from its first slot.
    if (finish - start >= 1.0 - 1e-9 && slotStep != 0)
        finish = start + slotDays;
    if (dayStep != 0) {
        const int day = DayNumber(start) + dayStep;
        const int first = columns_.empty() ? day : columns_.front().day;
        const int last = columns_.empty() ? day : columns_.back().day;
        const int count = static_cast<int>(columns_.size());
        if (day < first || day > last) {
            // Past the shown days: the days move by their number (a week in the week view).
            const int shift = day < first ? -count : count;
            Owner().SelectDays(first + shift, count);
        }
        start += dayStep;
        finish += dayStep;
        Owner().SetSelection(start, finish);
        return;
    }
    const int day = DayNumber(start);
    if (extend) {
        // Extending moves the finish only, keeping at least one slot and never passing the day's
        // end.
        finish = std::clamp(finish + slotStep * slotDays, start + slotDays, day + 1.0);
    } else {
        start =
            std::clamp(start + slotStep * slotDays, static_cast<double>(day), day + 1.0 - slotDays);
        finish = start + slotDays;
    }
    Owner().SetSelection(start, finish);
    EnsureSelectionVisible();
}

void TSchedulerDayView::keyPressEvent(QKeyEvent* event) {
    // Escape during a drag cancels it instead of reaching the editing keys.
    if (event->key() == Qt::Key_Escape && drag_ != dmNone) {
        CancelDrag();
        return;
    }
    // The editing keys are handled only when no drag is in progress.
    if (drag_ == dmNone && EditingKey(event))
        return;
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
        case Qt::Key_Up:
            MoveSelection(0, -1, extend);
            break;
        case Qt::Key_Down:
            MoveSelection(0, 1, extend);
            break;
        case Qt::Key_Left:
            MoveSelection(-1, 0, false);
            break;
        case Qt::Key_Right:
            MoveSelection(1, 0, false);
            break;
        case Qt::Key_PageUp:
            scroll_->setValue(scroll_->value() - scroll_->pageStep());
            break;
        case Qt::Key_PageDown:
            scroll_->setValue(scroll_->value() + scroll_->pageStep());
            break;
        default:
            TSchedulerCustomView::keyPressEvent(event);
    }
}

}  // namespace pb
