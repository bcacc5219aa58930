#pragma once
// TSchedulerDayView: the scheduler's time grid, used for the day view, the work week and the
// week view. One column per selected day; on the left a time ruler in steps of the time
// scale; on top the day captions and an all-day area for all-day events and events of a day
// or more. Events that overlap in time stand side by side in their day's column; working
// hours are shaded lighter, the current time is marked on today's column.
//
// A time range is selected by clicking or dragging over empty slots and with the arrow keys
// (Shift extends it); events are selected by clicking them (Shift and Ctrl add and toggle).
#include <QPoint>
#include <vector>

#include "scheduler/SchedulerView.h"

class QScrollBar;

namespace pb {

class TSchedulerDayView : public TSchedulerCustomView {
    Q_OBJECT
public:
    explicit TSchedulerDayView(TScheduler& owner);

    void DataChanged() override;
    void MakeEventVisible(const TSchedulerControlEvent& event) override;

    // Geometry, for the control and for tests.
    int RowHeight() const { return rowHeight_; }
    int RowsPerDay() const;
    // The rectangle of a day column's time grid (widget coordinates, scrolled), or an empty
    // one for a day not shown.
    QRect DayColumnRect(int day) const;
    // The y of a minute of the day in the grid (widget coordinates, scrolled).
    int YOfMinute(int minute) const;
    // The date-time of the slot at a point of the grid (rounded down to the time scale), or
    // -1 outside the grid.
    double SlotAt(const QPoint& point) const;
    int TopMinute() const;
    void ScrollToMinute(int minute);
    // Events of a day not drawn for want of room, shown as "+n" in the day's caption.
    int HiddenCount(int day) const;

protected:
    void LayOut() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TTimedCell {
        QRect content;  // x in widget coordinates, y in grid content coordinates
        TSchedulerControlEvent* event;
    };
    struct TDayColumn {
        int day;
        int left;
        int width;
        int hidden = 0;
    };

    void ComputeGeometry();
    void LayOutAllDay();
    void LayOutTimed();
    void PlaceCells();
    void SyncScrollBar();
    int GridTop() const { return headerHeight_ + allDayHeight_; }
    int GridHeight() const;
    int ContentHeight() const { return RowsPerDay() * rowHeight_; }
    int ColumnIndexAt(int x) const;
    void EnsureSelectionVisible();
    void MoveSelection(int dayStep, int slotStep, bool extend);

    void PaintHeader(QPainter& p);
    void PaintAllDay(QPainter& p);
    void PaintGrid(QPainter& p);
    void PaintRuler(QPainter& p);

    QScrollBar* scroll_;
    std::vector<TDayColumn> columns_;
    std::vector<TTimedCell> timed_;
    std::vector<TEventCell> allDay_;
    int rulerWidth_ = 50;
    int headerHeight_ = 20;
    int allDayHeight_ = 20;
    int laneHeight_ = 18;
    int rowHeight_ = 20;
    int scale_ = 30;
    bool scrolledOnce_ = false;
    // Dragging a time range: the slot where the drag began.
    bool selecting_ = false;
    double anchor_ = 0;
};

}  // namespace pb
