/*
 * Draws a year as twelve mini months below a header that holds the year and two arrow triangles.
 * MonthRect, DayRect and DayAt all recompute their geometry from the current widget size and font,
 * so painting and hit testing always agree. LayOut only refreshes the set of days that have
 * events. This view adds no event cells, so the shared tooltip and hit tests find nothing here.
 * Every selection change is sent to the owner as SelectDays followed by SetSelection of one whole
 * day.
 */
#include "scheduler/SchedulerYearView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "common/DateTime.h"
#include "common/DateTimeFormat.h"
#include "scheduler/MiniMonth.h"
#include "scheduler/Scheduler.h"
#include "viewcache/SchedulerCachedEventList.h"

namespace pb {

namespace {

const QColor kHeaderColor(0xE6, 0xEA, 0xF1);

}  // namespace

TSchedulerYearView::TSchedulerYearView(TScheduler& owner) : TSchedulerCustomView(owner) {}

int TSchedulerYearView::Year() const {
    // The year shown is that of the owner's first shown day, not that of the selection.
    int y = 0, m = 0, d = 0;
    DecodeDate(Owner().FirstShownDay(), y, m, d);
    return y;
}

int TSchedulerYearView::HeaderHeight() const {
    // Ten pixels of padding around one line of text.
    return fontMetrics().height() + 10;
}

QRect TSchedulerYearView::PrevArrow() const {
    // The previous arrow spans from width/2 - 60 to width/2 - 36. The next arrow mirrors it from
    // +36 to +60, which leaves 72 px for the year text between them.
    return QRect(width() / 2 - 60, 0, 24, HeaderHeight());
}

QRect TSchedulerYearView::NextArrow() const {
    return QRect(width() / 2 + 36, 0, 24, HeaderHeight());
}

QRect TSchedulerYearView::MonthRect(int month) const {
    // Four months across when the view is wide, else three.
    const int columns = width() >= height() ? 4 : 3;
    const int rows = 12 / columns;
    const int top = HeaderHeight();
    const int index = month - 1;
    // For an 800x600 view with a 26 px header: w = 200 and h = 574 / 3 = 191. Month 5 (index 4) is
    // in column 0, row 1, so its cell starts at (0, 217).
    const int w = width() / columns, h = (height() - top) / rows;
    const QSize size = TMiniMonth::SizeFor(fontMetrics());
    const QRect cell(index % columns * w, top + index / columns * h, w, h);
    // The month centred in its share of the view.
    return QRect(cell.left() + std::max(0, (w - size.width()) / 2),
                 cell.top() + std::max(0, (h - size.height()) / 2), std::min(w, size.width()),
                 std::min(h, size.height()));
}

QRect TSchedulerYearView::DayRect(int day) const {
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d);
    // Days outside the shown year have no rectangle.
    if (y != Year())
        return {};
    return TMiniMonth(y, m, Owner().Format()).DayRect(MonthRect(m), day, fontMetrics());
}

int TSchedulerYearView::DayAt(const QPoint& point) const {
    for (int m = 1; m <= 12; ++m) {
        const QRect r = MonthRect(m);
        if (r.contains(point))
            return TMiniMonth(Year(), m, Owner().Format()).DayAt(r, point, fontMetrics(), false);
    }
    // Zero means the point falls on no day.
    return 0;
}

void TSchedulerYearView::LayOut() {
    // boldDays_ is filled here and read by the bold callback during paint.
    Owner().Events().GetDaysWithEvents(boldDays_);
}

void TSchedulerYearView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The whole view is filled first, because the view paints opaquely.
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QRect header(0, 0, width(), HeaderHeight());
    p.fillRect(header, kHeaderColor);
    QFont big = p.font();
    big.setBold(true);
    p.setFont(big);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(header, Qt::AlignCenter, QString::number(Year()));
    p.setFont(font());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::WindowText));
    const QRect prev = PrevArrow(), next = NextArrow();
    // Each triangle is h wide and 2h tall, pointing away from the year.
    const int h = HeaderHeight() / 4;
    p.drawPolygon(QPolygon({QPoint(prev.center().x() - h / 2, prev.center().y()),
                            QPoint(prev.center().x() + h / 2, prev.center().y() - h),
                            QPoint(prev.center().x() + h / 2, prev.center().y() + h)}));
    p.drawPolygon(QPolygon({QPoint(next.center().x() + h / 2, next.center().y()),
                            QPoint(next.center().x() - h / 2, next.center().y() - h),
                            QPoint(next.center().x() - h / 2, next.center().y() + h)}));
    p.setRenderHint(QPainter::Antialiasing, false);

    TMiniMonth::TLook look;
    look.today = Owner().Today();
    look.bold = [this](int day) { return boldDays_.Exists(day); };
    const int selDay = DayNumber(Owner().SelStart());
    // selDay is captured by reference. It stays alive while the months paint below.
    look.selected = [&](int day) { return day == selDay; };
    look.adjacentDays = false;
    look.numbers = &dayNumbers_;
    for (int m = 1; m <= 12; ++m) {
        // Each MiniMonth is rebuilt from the current year and format on every paint.
        const TMiniMonth month(Year(), m, Owner().Format());
        month.Paint(p, MonthRect(m), look,
                    QString::fromStdString(Owner().Format().LongMonthNames[m - 1]));
    }
}

void TSchedulerYearView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    const QPoint pos = event->position().toPoint();
    if (PrevArrow().contains(pos) || NextArrow().contains(pos)) {
        const int day = DayNumber(Owner().SelStart());
        int y = 0, m = 0, d = 0;
        DecodeDate(day, y, m, d);
        y += PrevArrow().contains(pos) ? -1 : 1;
        if (y < 1 || y > 9999)
            return;
        // The year moves by one and keeps the month. The day is clamped to the target month's
        // length, so 29 February 2024 with the next arrow gives 28 February 2025. Years outside
        // 1..9999 are ignored.
        const int target = EncodeDate(y, m, std::min(d, DaysInMonth(y, m)));
        Owner().SelectDays(target, 1);
        Owner().SetSelection(target, target + 1);
        return;
    }
    const int day = DayAt(pos);
    // A click between days or months changes nothing.
    if (day == 0)
        return;
    Owner().SelectDays(day, 1);
    Owner().SetSelection(day, day + 1);
}

void TSchedulerYearView::mouseDoubleClickEvent(QMouseEvent* event) {
    const int day = DayAt(event->position().toPoint());
    if (day != 0)
        Owner().GoToDate(day, gcDay);
}

void TSchedulerYearView::MoveDay(int step) {
    const int day = DayNumber(Owner().SelStart()) + step;
    // A step past the first or last representable day is ignored, not clamped.
    if (day < kMinDayNumber || day > kMaxDayNumber)
        return;
    Owner().SelectDays(day, 1);
    Owner().SetSelection(day, day + 1);
}

void TSchedulerYearView::keyPressEvent(QKeyEvent* event) {
    DayGridKey(event, [this](int step) { MoveDay(step); });
}

}  // namespace pb
