#pragma once
// TSchedulerYearView: the twelve months of the selected day's year, days with events in
// bold. A click selects a day, a double click (or Enter) opens it in the day view; the arrow
// keys move the selected day, the arrows beside the year move a year.
#include "scheduler/MiniMonth.h"
#include "scheduler/SchedulerView.h"
#include "viewcache/SchedulerDateList.h"

namespace pb {

class TSchedulerYearView : public TSchedulerCustomView {
    Q_OBJECT
public:
    explicit TSchedulerYearView(TScheduler& owner);

    int Year() const;
    const TSchedulerDateList& BoldDays() const { return boldDays_; }
    QRect MonthRect(int month) const;
    QRect DayRect(int day) const;
    int DayAt(const QPoint& point) const;

protected:
    void LayOut() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int HeaderHeight() const;
    QRect PrevArrow() const;
    QRect NextArrow() const;
    void MoveDay(int step);

    TSchedulerDateList boldDays_;
    TDayNumberTexts dayNumbers_;
};

}  // namespace pb
