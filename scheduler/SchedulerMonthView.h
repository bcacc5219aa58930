#pragma once
// TSchedulerMonthView: the weeks of the selected days as rows of seven day cells. Events are
// bars in their cells, with their start time; events of several days run as one bar across
// their days. What does not fit in a cell is counted ("+n" beside the day number).
//
// Dragging an event moves it by whole days (Ctrl on release copies it), through the clones of
// the control's cache, so the cache's rules for occurrences apply; Escape cancels the drag.
// A double click on an empty day starts a new all-day event on it.
#include <vector>

#include "scheduler/SchedulerView.h"

namespace pb {

class TSchedulerMonthView : public TSchedulerCustomView {
    Q_OBJECT
public:
    explicit TSchedulerMonthView(TScheduler& owner);

    int WeekCount() const;
    QRect DayRect(int day) const;
    int DayAt(const QPoint& point) const;
    int HiddenCount(int day) const;
    // While true, the clones of the selected events follow the mouse.
    bool Dragging() const { return dragStarted_; }

protected:
    void LayOut() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int HeaderHeight() const;
    int LineHeight() const;
    void MoveDay(int step);
    void DragTo(const QPoint& pos);
    void CancelDrag();

    std::vector<int> hidden_;      // per shown day
    std::vector<QString> titles_;  // per cell of cells_
    // A press on an event that may become a drag: where, on which day, and the clones' starts.
    bool dragPressed_ = false;
    bool dragStarted_ = false;
    QPoint dragPress_;
    int dragDay_ = 0;
    std::vector<double> dragStarts_;
};

}  // namespace pb
