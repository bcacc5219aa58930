#pragma once
// TSchedulerCustomView: what every view of the scheduler shares. A view lays out the events
// of the control's cache into cells (rectangles in widget coordinates), draws them, and maps
// mouse clicks on them to the cache's selection rules.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace pb {

class TScheduler;
class TSchedulerControlEvent;
class TSchedulerEvent;

// A time format without its seconds ("hh:nn:ss" gives "hh:nn"): the views show minutes.
std::string HourMinuteFormat(const std::string& format);

class TSchedulerCustomView : public QWidget {
    Q_OBJECT
public:
    explicit TSchedulerCustomView(TScheduler& owner);

    TScheduler& Owner() const { return owner_; }

    // One drawn piece of an event (an event running over several days or weeks has several).
    struct TEventCell {
        QRect rect;
        TSchedulerControlEvent* event;
    };
    // The cells of the current layout, in widget coordinates.
    const std::vector<TEventCell>& EventCells() const { return cells_; }
    // The event drawn at the point, or nullptr.
    TSchedulerControlEvent* EventAt(const QPoint& point) const;

    // What the tooltip of an event tells: its caption in full, its times (its dates too when
    // it is not within one day) and its location, as rich text.
    QString EventToolTip(const TSchedulerEvent& event) const;

    // The cache was refilled or the days changed: lay out again and redraw.
    virtual void DataChanged();
    virtual void MakeEventVisible(const TSchedulerControlEvent& event) { (void)event; }

protected:
    // The keys of a grid of whole days (month and year views): arrows move the selected day by
    // one or by a week through moveDay, Enter opens the day in the day view. Other keys go to
    // the base handler.
    void DayGridKey(QKeyEvent* event, const std::function<void(int step)>& moveDay);
    // Rebuilds cells_ from the cache and the widget's size.
    virtual void LayOut() = 0;
    void resizeEvent(QResizeEvent* event) override;
    // Shows the tooltip of the event under the mouse: boxes too small for their text are
    // read there.
    bool event(QEvent* event) override;
    // The editing keys of every view: Delete deletes the selected events, Enter opens the
    // one selected event or starts a new event on the selected time. True when handled.
    bool EditingKey(QKeyEvent* event);
    // A double click: opens the event there, or starts a new event on the selected time.
    void OpenOrCreateAt(const QPoint& point);
    // Events: Open, Delete, Label, Show Time As; empty slots: New Event, New All Day Event.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Selects the event under the mouse by the cache's rules (Shift and Ctrl as held);
    // returns whether there was one.
    bool SelectEventAt(const QPoint& point, Qt::KeyboardModifiers modifiers);
    // The caption of a day in a view header: weekday and date as the locale names them.
    QString DayCaption(int day, bool longForm) const;
    // Hours and minutes in the locale's short time format.
    QString TimeText(double dateTime) const;

    std::vector<TEventCell> cells_;

private:
    TScheduler& owner_;
};

}  // namespace pb
