#pragma once
// TSchedulerMonthView: the weeks of the selected days as rows of seven day cells. Events are
// bars in their cells, with their start time; events of several days run as one bar across
// their days. What does not fit in a cell is counted ("+n" beside the day number).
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

protected:
    void LayOut() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int HeaderHeight() const;
    int LineHeight() const;
    void MoveDay(int step);

    std::vector<int> hidden_;      // per shown day
    std::vector<QString> titles_;  // per cell of cells_
};

}  // namespace pb
