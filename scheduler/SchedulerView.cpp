/*
 * Shared behaviour of every scheduler view: hit testing of event cells, tooltips, mouse selection,
 * editing keys, the context menu, the keys of day grids, and day and time captions. Each derived
 * view fills cells_ in its LayOut, and every mouse-driven method here searches those cells, so
 * they act on whatever the last layout built. DataChanged and resizeEvent rebuild the layout.
 * Event commands go through the owner's Operations(), and selection goes through the owner's event
 * cache, Events().
 */
#include "scheduler/SchedulerView.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "common/DateTime.h"
#include "scheduler/EventOperations.h"
#include "scheduler/EventPainter.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEventLabels.h"

#include "common/DateTimeFormat.h"
#include "scheduler/Scheduler.h"
#include "viewcache/SchedulerCachedEventList.h"
#include "viewcache/SchedulerEventSelection.h"

namespace pb {

TSchedulerCustomView::TSchedulerCustomView(TScheduler& owner) : QWidget(&owner), owner_(owner) {
    // StrongFocus lets both Tab and a click give the view focus, so it receives the key events
    // that EditingKey and DayGridKey handle.
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the background before painting, so every paintEvent must fill its whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TSchedulerControlEvent* TSchedulerCustomView::EventAt(const QPoint& point) const {
    // Later cells are drawn on top.
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it)
        if (it->rect.contains(point))
            return it->event;
    // An empty layout, or a point outside every cell, gives nullptr.
    return nullptr;
}

void TSchedulerCustomView::DataChanged() {
    // The layout is rebuilt before the repaint is scheduled, so the paint and any hit test see the
    // same cells.
    LayOut();
    update();
}

bool TSchedulerCustomView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const TSchedulerControlEvent* item = EventAt(help->pos());
    if (!item) {
        // Returning true below stops QWidget from showing a tooltip of its own over empty space.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The forward loop keeps the last matching cell, which is the topmost one that EventAt found.
    // Qt hides the tooltip once the mouse leaves that rectangle.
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
    // The tooltip is rich text, so the user-entered caption, the times and the location are
    // escaped. Otherwise a '<' or '&' in them would be read as markup.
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

// Shift and Ctrl map to the ssShift and ssCtrl flags that the cache's Select reads. When nothing
// is under the point, the selection is left as it was.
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
    // The short pattern has no month part, which suits narrow headers.
    const std::string format = longForm ? "dddd d mmmm" : "ddd d";
    return QString::fromStdString(FormatDateTime(format, day, f));
}

// Quotes toggle literal text, and quoted letters are kept. For "hh:nn:ss.zzz": at the first 's'
// the ':' is popped and the second 's' is skipped. The '.' is then appended, popped again at the
// first 'z', and the later z's are skipped, which gives "hh:nn".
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
    // Seconds are removed from the locale's short time format before formatting.
    return QString::fromStdString(FormatDateTime(HourMinuteFormat(f.ShortTimeFormat), dateTime, f));
}

bool TSchedulerCustomView::EditingKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Delete:
            Owner().Operations().DeleteSelection();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Exactly one selected event is opened. None, or several, start a new event instead.
            if (Owner().SelectedEventCount() == 1)
                Owner().Operations().OpenEvent(*Owner().SelectedEvents(0));
            else
                Owner().Operations().NewEventAtSelection();
            return true;
        default:
            // False lets the calling view handle the key itself.
            return false;
    }
}

void TSchedulerCustomView::OpenOrCreateAt(const QPoint& point) {
    if (TSchedulerControlEvent* item = EventAt(point)) {
        Owner().Operations().OpenEvent(*item);
        return;
    }
    Owner().Operations().NewEventAtSelection();
}

void TSchedulerCustomView::contextMenuEvent(QContextMenuEvent* event) {
    TSchedulerEventOperations& operations = Owner().Operations();
    TSchedulerControlEvent* item = EventAt(event->pos());
    // The lambdas capture locals by reference. This holds only because exec blocks until the
    // chosen action has run.
    QMenu menu(this);
    if (!item) {
        menu.addAction("&New Event", [&] { operations.NewEventAtSelection(); });
        menu.addAction("New All Day &Event", [&] { operations.NewEventAtSelection(true); });
        menu.exec(event->globalPos());
        return;
    }
    // Right-clicking an unselected event selects it alone, so the commands act on it.
    // Right-clicking part of a multi-selection keeps the whole selection.
    if (!Owner().Events().IsSelected(*item))
        SelectEventAt(event->pos(), Qt::NoModifier);
    menu.addAction("&Open", [&] {
        // Open acts on the first selected event. The guard covers a selection that became empty.
        if (Owner().SelectedEventCount() > 0)
            operations.OpenEvent(*Owner().SelectedEvents(0));
    });
    menu.addAction("&Delete", [&] { operations.DeleteSelection(); });
    QMenu* labels = menu.addMenu("&Label");
    const TSchedulerEventLabels& table = EventLabels();
    for (int i = 0; i < table.Count(); ++i) {
        const std::int32_t color = table.Items(i).Color();
        QAction* a = labels->addAction(QString::fromStdString(table.Items(i).Caption()),
                                       [&operations, color] { operations.SetLabel(color); });
        a->setCheckable(true);
        // The check marks reflect only the clicked event's label and state, even when several
        // events are selected.
        a->setChecked(item->LabelColor() == color);
    }
    QMenu* states = menu.addMenu("&Show Time As");
    const char* const captions[] = {"Free", "Tentative", "Busy", "Out of office"};
    for (int s = 0; s < 4; ++s) {
        // Each state is compared as its index 0..3 into captions.
        QAction* a = states->addAction(captions[s], [&operations, s] { operations.SetState(s); });
        a->setCheckable(true);
        a->setChecked(item->State() == s);
    }
    menu.exec(event->globalPos());
}

void TSchedulerCustomView::DayGridKey(QKeyEvent* event,
                                      const std::function<void(int step)>& moveDay) {
    switch (event->key()) {
        case Qt::Key_Left:
            moveDay(-1);
            break;
        case Qt::Key_Right:
            moveDay(1);
            break;
        case Qt::Key_Up:
            moveDay(-7);
            break;
        case Qt::Key_Down:
            moveDay(7);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Owner().GoToDate(DayNumber(Owner().SelStart()), gcDay);
            break;
        default:
            // The qualified call reaches QWidget's handler directly. A virtual call would go back
            // into the derived view's keyPressEvent, which calls DayGridKey again.
            TSchedulerCustomView::keyPressEvent(event);
    }
}

}  // namespace pb
