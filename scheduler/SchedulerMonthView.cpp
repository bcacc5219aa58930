/*
 * Lays out and paints a month grid of day cells, one row per week, with event bars placed in lanes
 * under each day's number line. LayOut fills cells_, titles_ and hidden_: cells_ and titles_ stay
 * parallel, and hidden_ holds one counter per shown day. paintEvent reads all three and indexes
 * hidden_ without a bounds check, so LayOut must have run for the current shown range before
 * painting. Mouse and key handlers do not draw; they change the owner's selection and date.
 */
#include "scheduler/SchedulerMonthView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "common/DateTime.h"
#include "common/DateTimeFormat.h"
#include "scheduler/EventPainter.h"
#include "scheduler/Scheduler.h"
#include "storage/SchedulerControlEvent.h"
#include "viewcache/SchedulerCachedEventList.h"

namespace pb {

namespace {

const QColor kHeaderColor(0xE6, 0xEA, 0xF1);
const QColor kLine(0xC8, 0xCF, 0xDA);
const QColor kOtherMonth(0xF3, 0xF5, 0xF8);
const QColor kTodayColor(0xF9, 0xD8, 0x8C);
const QColor kSelection(0x9C, 0xC2, 0xF2);
const QColor kBadge(0xE0, 0x4B, 0x1A);

// The last day an event covers: an event ending at a midnight does not cover that day.
int LastDayOf(const TSchedulerEvent& e) {
    // Example: an event from day 10 at 09:00 to day 12 at 00:00 has a zero time of day at its
    // finish, so it ends on day 11. An event whose finish equals its start stays on its own day.
    // The finish is rounded to whole minutes, so less than half a minute past midnight also counts
    // as midnight.
    const TDateTime finish = e.Finish();
    const int day = DayNumber(finish);
    if (finish > e.Start() && std::lround((finish - day) * kMinutesPerDay) == 0)
        return day - 1;
    return day;
}

}  // namespace

TSchedulerMonthView::TSchedulerMonthView(TScheduler& owner) : TSchedulerCustomView(owner) {}

int TSchedulerMonthView::HeaderHeight() const {
    return fontMetrics().height() + 8;
}

int TSchedulerMonthView::LineHeight() const {
    return fontMetrics().height() + 3;
}

int TSchedulerMonthView::WeekCount() const {
    // Only whole weeks of the shown range count. For example, 35 days give 5 weeks; a partial last
    // week is dropped by the integer division, and the result is never below 1.
    return std::max(1, (Owner().LastShownDay() - Owner().FirstShownDay() + 1) / 7);
}

QRect TSchedulerMonthView::DayRect(int day) const {
    const int index = day - Owner().FirstShownDay();
    if (index < 0 || index >= WeekCount() * 7)
        return {};
    const int weeks = WeekCount();
    const int top = HeaderHeight();
    const int col = index % 7, row = index / 7;
    // Column edges are proportional integer cuts, so neighbouring cells share edges with no gaps.
    // For example, with a width of 700, column 3 runs from 300 to 400. Rows split the height below
    // the header the same way.
    const int left = width() * col / 7, right = width() * (col + 1) / 7;
    const int y0 = top + (height() - top) * row / weeks;
    const int y1 = top + (height() - top) * (row + 1) / weeks;
    return QRect(left, y0, right - left, y1 - y0);
}

int TSchedulerMonthView::DayAt(const QPoint& point) const {
    const int first = Owner().FirstShownDay();
    // A linear search over every shown cell. It returns 0 when no cell holds the point, and
    // callers treat 0 as "no day".
    for (int i = 0; i < WeekCount() * 7; ++i)
        if (DayRect(first + i).contains(point))
            return first + i;
    return 0;
}

int TSchedulerMonthView::HiddenCount(int day) const {
    const int index = day - Owner().FirstShownDay();
    return index >= 0 && index < static_cast<int>(hidden_.size()) ? hidden_[index] : 0;
}

void TSchedulerMonthView::LayOut() {
    cells_.clear();
    titles_.clear();
    const int first = Owner().FirstShownDay();
    const int weeks = WeekCount();
    hidden_.assign(static_cast<std::size_t>(weeks) * 7, 0);
    const TSchedulerCachedEventList& events = Owner().Events();
    const int lineHeight = LineHeight();
    std::vector<TSchedulerControlEvent*> sorted;
    for (int i = 0; i < events.VisibleCount(); ++i)
        sorted.push_back(events.VisibleItems(i));
    // Bars of several days first, then by start, the longer first.
    auto spans = [](const TSchedulerEvent* e) { return LastDayOf(*e) > DayNumber(e->Start()); };
    // The stable sort puts multi-day and all-day events first, then orders by earlier start, then
    // by longer span. Lane assignment is greedy, so this order decides which bars get the top
    // lanes and which get hidden.
    std::stable_sort(sorted.begin(), sorted.end(), [&](auto* a, auto* b) {
        const bool la = spans(a) || a->AllDayEvent(), lb = spans(b) || b->AllDayEvent();
        if (la != lb)
            return la;
        if (a->Start() != b->Start())
            return a->Start() < b->Start();
        return a->Finish() > b->Finish();
    });
    for (int week = 0; week < weeks; ++week) {
        const int weekFirst = first + week * 7;
        const QRect firstCell = DayRect(weekFirst);
        // The number of lanes that fit under the day-number line. For example, a cell 100 high
        // with a line height of 16 gives (100-16-3)/16 = 5 lanes; a very short cell gives 0.
        const int capacity = std::max(0, (firstCell.height() - lineHeight - 3) / lineHeight);
        std::vector<std::vector<bool>> used(7);  // lanes taken, per day
        for (TSchedulerControlEvent* e : sorted) {
            const int from = std::max(weekFirst, DayNumber(e->Start()));
            // The event is clipped to this week. The inner max keeps at least the start day, even
            // when LastDayOf falls before it.
            const int to = std::min(weekFirst + 6, std::max(DayNumber(e->Start()), LastDayOf(*e)));
            if (from > to)
                continue;
            // Lanes beyond the cell's room are not searched: they would only be counted.
            int lane = 0;
            for (; lane < capacity; ++lane) {
                bool free = true;
                for (int d = from; d <= to && free; ++d) {
                    const auto& u = used[d - weekFirst];
                    // Lane rows grow on demand, so a lane past the end of a day's vector counts as
                    // free.
                    free = lane >= static_cast<int>(u.size()) || !u[lane];
                }
                if (free)
                    break;
            }
            // When no lane is free below capacity, the event is not drawn. Instead it is counted
            // in hidden_ for each day it covers in this week.
            if (lane >= capacity) {
                for (int d = from; d <= to; ++d)
                    ++hidden_[d - first];
                continue;
            }
            for (int d = from; d <= to; ++d) {
                auto& u = used[d - weekFirst];
                if (static_cast<int>(u.size()) <= lane)
                    u.resize(lane + 1, false);
                u[lane] = true;
            }
            const QRect a = DayRect(from), b = DayRect(to);
            // A single bar spans from the first covered cell to the last one, offset one line down
            // to clear the day number.
            const QRect r(a.left() + 2, a.top() + lineHeight + 1 + lane * lineHeight,
                          b.right() - a.left() - 3, lineHeight - 2);
            QString title = EventCaption(*e);
            // The start time is shown only on the week where a timed event begins. Its
            // continuations in later weeks show the caption alone.
            if (!e->AllDayEvent() && DayNumber(e->Start()) >= weekFirst)
                title = TimeText(e->Start()) + " " + title;
            cells_.push_back({r, e});
            titles_.push_back(title);
        }
    }
}

void TSchedulerMonthView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QFontMetrics fm = fontMetrics();
    const TFormatSettings& format = Owner().Format();
    // Weekday names.
    const QRect header(0, 0, width(), HeaderHeight());
    p.fillRect(header, kHeaderColor);
    p.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < 7; ++i) {
        // Weekday columns are rotated so that the configured first day of the week comes first. A
        // long name that does not fit falls back to the short name, which is then elided if it is
        // still too wide.
        const int weekday = (format.StartOfWeek + i) % 7;
        const QRect r(width() * i / 7, 0, width() * (i + 1) / 7 - width() * i / 7, header.height());
        QString name = QString::fromStdString(format.LongDayNames[weekday]);
        if (fm.horizontalAdvance(name) > r.width() - 6)
            name = QString::fromStdString(format.ShortDayNames[weekday]);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                   fm.elidedText(name, Qt::ElideRight, r.width() - 4));
    }
    // Day cells.
    const int first = Owner().FirstShownDay();
    const int today = Owner().Today();
    const TSchedulerDateList& selectedDays = Owner().SelectedDays();
    const int selDay = DayNumber(Owner().SelStart());
    const TSchedulerCachedEventList& events = Owner().Events();
    for (int i = 0; i < WeekCount() * 7; ++i) {
        const int day = first + i;
        const QRect r = DayRect(day);
        const bool inSelection = selectedDays.Exists(day);
        // Days outside the owner's selected days are drawn in the other-month shade.
        p.fillRect(r, inSelection ? palette().color(QPalette::Base) : kOtherMonth);
        const QRect line(r.left() + 1, r.top() + 1, r.width() - 2, LineHeight() - 1);
        // The selected day is highlighted only while no event is selected.
        if (day == selDay && Owner().SelectedEventCount() == 0)
            p.fillRect(r.adjusted(1, 1, 0, 0), kSelection);
        if (day == today)
            p.fillRect(line, kTodayColor);
        int y = 0, m = 0, d = 0;
        DecodeDate(day, y, m, d);
        QString number = QString::number(d);
        // The first of a month and the first shown cell show the day and month; other cells show
        // just the day number.
        if (d == 1 || i == 0)
            number = QString::fromStdString(FormatDateTime("d mmm", day, format));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(line.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, number);
        if (hidden_[i] > 0) {
            p.setPen(kBadge);
            p.drawText(line.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QString("+%1").arg(hidden_[i]));
        }
        // Each cell draws only its top and left lines; the neighbouring cells supply the rest of
        // the grid.
        p.setPen(kLine);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
    }
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        TEventLook look;
        look.selected = events.IsSelected(*cells_[i].event);
        // In a narrow day the caption says more than its time (which the tooltip has).
        look.shortTitle = EventCaption(*cells_[i].event);
        PaintEvent(p, cells_[i].rect, *cells_[i].event, titles_[i], {}, look);
    }
}

void TSchedulerMonthView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // An event under the pointer takes the click first. Otherwise the whole clicked day becomes
    // the time selection, as the range [day, day+1).
    if (SelectEventAt(pos, event->modifiers()))
        return;
    const int day = DayAt(pos);
    if (day == 0)
        return;
    Owner().Events().ClearSelection();
    Owner().SetSelection(day, day + 1);
}

void TSchedulerMonthView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A double click on an event opens it. On empty cell space it calls GoToDate with gcDay for
    // that day.
    if (EventAt(pos)) {
        OpenOrCreateAt(pos);
        return;
    }
    const int day = DayAt(pos);
    if (day != 0)
        Owner().GoToDate(day, gcDay);
}

void TSchedulerMonthView::MoveDay(int step) {
    const int day = DayNumber(Owner().SelStart()) + step;
    // Steps that would leave the supported day range are ignored.
    if (day < kMinDayNumber || day > kMaxDayNumber)
        return;
    // GoToDate runs before the selection is set, so the shown range can move first when the step
    // crosses out of the grid.
    Owner().GoToDate(day);
    Owner().Events().ClearSelection();
    Owner().SetSelection(day, day + 1);
}

void TSchedulerMonthView::keyPressEvent(QKeyEvent* event) {
    // Delete always goes to EditingKey, and Return does too when exactly one event is selected.
    // All other keys move the selected day through DayGridKey, with MoveDay as the step.
    if (event->key() == Qt::Key_Delete ||
        (event->key() == Qt::Key_Return && Owner().SelectedEventCount() == 1)) {
        EditingKey(event);
        return;
    }
    DayGridKey(event, [this](int step) { MoveDay(step); });
}

}  // namespace pb
