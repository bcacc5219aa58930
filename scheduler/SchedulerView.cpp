#include "scheduler/SchedulerView.h"

#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "common/DateTime.h"
#include "scheduler/EventPainter.h"
#include "storage/SchedulerControlEvent.h"

#include "common/DateTimeFormat.h"
#include "scheduler/Scheduler.h"
#include "viewcache/SchedulerCachedEventList.h"
#include "viewcache/SchedulerEventSelection.h"

namespace pb {

TSchedulerCustomView::TSchedulerCustomView(TScheduler& owner) : QWidget(&owner), owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TSchedulerControlEvent* TSchedulerCustomView::EventAt(const QPoint& point) const {
    // Later cells are drawn on top.
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it)
        if (it->rect.contains(point))
            return it->event;
    return nullptr;
}

void TSchedulerCustomView::DataChanged() {
    LayOut();
    update();
}

bool TSchedulerCustomView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const TSchedulerControlEvent* item = EventAt(help->pos());
    if (!item) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QRect cell;
    for (const TEventCell& c : cells_)
        if (c.event == item && c.rect.contains(help->pos()))
            cell = c.rect;
    QToolTip::showText(help->globalPos(), EventToolTip(*item), this, cell);
    return true;
}

QString TSchedulerCustomView::EventToolTip(const TSchedulerEvent& event) const {
    const int firstDay = DayNumber(event.Start());
    // An event that ends at midnight ends on the day before.
    const int lastDay = std::max(firstDay, static_cast<int>(std::ceil(event.Finish())) - 1);
    QString when;
    if (event.AllDayEvent()) {
        when = DayCaption(firstDay, false);
        if (lastDay > firstDay)
            when += QString::fromUtf8(" \u2013 ") + DayCaption(lastDay, false);
    } else if (DayNumber(event.Finish()) == firstDay || event.Finish() == lastDay + 1) {
        when = TimeText(event.Start()) + QString::fromUtf8(" \u2013 ") + TimeText(event.Finish());
    } else {
        when = DayCaption(firstDay, false) + " " + TimeText(event.Start()) +
               QString::fromUtf8(" \u2013 ") + DayCaption(DayNumber(event.Finish()), false) + " " +
               TimeText(event.Finish());
    }
    QString text = "<b>" + EventCaption(event).toHtmlEscaped() + "</b><br>" + when.toHtmlEscaped();
    const QString location = EventLocation(event);
    if (!location.isEmpty())
        text += "<br>" + location.toHtmlEscaped();
    return text;
}

void TSchedulerCustomView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

bool TSchedulerCustomView::SelectEventAt(const QPoint& point, Qt::KeyboardModifiers modifiers) {
    TSchedulerControlEvent* event = EventAt(point);
    if (!event)
        return false;
    int shift = ssNone;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    Owner().Events().Select(event, shift);
    update();
    emit Owner().SelectionChanged();
    return true;
}

QString TSchedulerCustomView::DayCaption(int day, bool longForm) const {
    const TFormatSettings& f = Owner().Format();
    const std::string format = longForm ? "dddd d mmmm" : "ddd d";
    return QString::fromStdString(FormatDateTime(format, day, f));
}

std::string HourMinuteFormat(const std::string& format) {
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '"' || c == '\'')
            quoted = !quoted;
        const bool seconds = !quoted && (c == 's' || c == 'S' || c == 'z' || c == 'Z');
        if (seconds) {
            // The separator before the seconds goes with them.
            if (!out.empty() && (out.back() == ':' || out.back() == '.'))
                out.pop_back();
            while (i + 1 < format.size() && format[i + 1] == c)
                ++i;
            continue;
        }
        out += c;
    }
    return out;
}

QString TSchedulerCustomView::TimeText(double dateTime) const {
    const TFormatSettings& f = Owner().Format();
    return QString::fromStdString(FormatDateTime(HourMinuteFormat(f.ShortTimeFormat), dateTime, f));
}

}  // namespace pb
