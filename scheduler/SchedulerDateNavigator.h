#pragma once
// TSchedulerDateNavigator: four months, one below the other, beside the scheduler's views.
// Days with events are bold (the days its own event cache reports), today is framed, the
// selected days are highlighted. Clicking a day selects it; dragging selects a run of days;
// the arrows in the first and last titles move the months.
#include <QWidget>

#include "scheduler/MiniMonth.h"
#include "viewcache/SchedulerDateList.h"

namespace pb {

class TScheduler;

class TSchedulerDateNavigator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMonthRows = 4;

    explicit TSchedulerDateNavigator(TScheduler& owner);

    // The first month shown.
    int FirstYear() const { return year_; }
    int FirstMonth() const { return month_; }
    void SetFirstMonth(int year, int month);
    // The day cells, for the control and for tests.
    QRect DayRect(int day) const;
    int DayAt(const QPoint& point) const;
    // The days of the shown months that hold events.
    const TSchedulerDateList& BoldDays() const { return boldDays_; }

    // The selected days moved: bring them into view and redraw.
    void SelectionMoved();
    // The navigator's cache refilled itself after a storage change.
    void EventsChanged();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Fill();
    QRect MonthRect(int index) const;
    void MonthOf(int index, int& year, int& month) const;
    QRect PrevArrow() const;
    QRect NextArrow() const;
    void ApplyDrag();

    TScheduler& owner_;
    int year_ = 2000;
    int month_ = 1;
    TSchedulerDateList boldDays_;
    TDayNumberTexts dayNumbers_;
    bool filled_ = false;
    bool dragging_ = false;
    int anchor_ = 0;
    int current_ = 0;
};

}  // namespace pb
