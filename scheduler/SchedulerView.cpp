#include "scheduler/SchedulerView.h"

#include "common/DateTimeFormat.h"
#include "scheduler/Scheduler.h"
#include "storage/SchedulerCachedEventList.h"
#include "storage/SchedulerEventSelection.h"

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
