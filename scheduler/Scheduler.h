#pragma once
// TScheduler: the scheduler control. It shows the events of one storage in a day view (one
// column per selected day; a work week is Monday to Friday in it), a week view, a month view
// and a year view, with a date navigator of four months beside them.
//
// It reads events only through its view event cache (TSchedulerCachedEventList), filled for
// the days the active view shows; the cache listens to the storage and refills itself after
// every change, and the control then redraws. The navigator has a cache of its own for its
// months, from which it takes the days to show in bold.
//
// What the shell reads: the active view, the selected days, the selected time range, the
// selected events and the events shown. What it calls: the view and time-scale setters,
// GoToDate, SelectEvent and MakeEventVisible. ViewTypeChanged and LayoutChanged tell it when
// to refresh its check marks.
#include <QWidget>
#include <memory>

#include "common/EngineContext.h"
#include "scheduler/DialogRunner.h"
#include "scheduler/SchedulerTypes.h"
#include "viewcache/SchedulerDateList.h"

class QStackedWidget;

namespace pb {

class IMessageService;
class TSchedulerEventOperations;
class TSchedulerCachedEventList;
class TSchedulerControlEvent;
class TSchedulerStorage;
class TSchedulerDateNavigator;
class TSchedulerDayView;
class TSchedulerMonthView;
class TSchedulerYearView;
class TSchedulerCustomView;

class TScheduler : public QWidget {
    Q_OBJECT
public:
    // The context's clock gives today and the current time, its timer service redraws the
    // current-time mark, its format settings give the first day of the week, the names and
    // the time format. Storage and context outlive the control.
    TScheduler(TSchedulerStorage& storage, const TEngineContext& context,
               QWidget* parent = nullptr);
    ~TScheduler() override;

    const TFormatSettings& Format() const { return *context_.Format; }
    const TEngineContext& Context() const { return context_; }
    TSchedulerStorage* Storage() const { return storage_; }
    // Today's day number by the context's clock.
    int Today() const;
    TDateTime Now() const;

    // --- Views ------------------------------------------------------------------------------
    TSchedulerViewType ActiveView() const { return viewType_; }
    // Activating another view keeps the first selected day and tells ViewTypeChanged.
    void SetActiveView(TSchedulerViewType view);
    // The day view's scale in minutes (see NormalizeTimeScale); tells LayoutChanged.
    int TimeScale() const { return timeScale_; }
    void SetTimeScale(int minutes);
    // Shows the date in a calendar: a day in the day view, its week in the week view, its
    // whole month in the month view, its Monday-to-Friday week in the day view.
    void GoToDate(TDateTime date, TGoToCalendar calendar);
    // Brings a date into view: when it is one of the selected days nothing moves; otherwise
    // the selected days move, keeping their number, so that the first of them is that day.
    void GoToDate(TDateTime date);

    // --- Days and time ----------------------------------------------------------------------
    // The selected days, ascending: what the active view shows (the day view's columns, the
    // week, the month's days, the year view's day).
    const TSchedulerDateList& SelectedDays() const { return selectedDays_; }
    // Selects count days from first in the active view (the day view for a year view).
    void SelectDays(int firstDay, int count);
    // The days the active view draws, first and last (inclusive).
    int FirstShownDay() const;
    int LastShownDay() const;
    // The selected time range, start <= finish.
    TDateTime SelStart() const { return selStart_; }
    TDateTime SelFinish() const { return selFinish_; }
    void SetSelection(TDateTime start, TDateTime finish);

    // --- Events -----------------------------------------------------------------------------
    // The events shown, and the event selection (the cache's selection rules). The
    // navigator's cache holds only enough events to tell the days that hold one.
    TSchedulerCachedEventList& Events() const { return *events_; }
    TSchedulerCachedEventList& NavigatorEvents() const { return *navigatorEvents_; }
    int SelectedEventCount() const;
    TSchedulerControlEvent* SelectedEvents(int index) const;
    // Selects one shown event (nullptr clears the selection), replacing the selection.
    void SelectEvent(TSchedulerControlEvent* event);
    // Scrolls the active view so that the event is visible on its start day.
    void MakeEventVisible(const TSchedulerControlEvent& event);

    // --- Parts (for the views and for tests) --------------------------------------------------
    TSchedulerDateNavigator& DateNavigator() const { return *navigator_; }
    TSchedulerDayView& DayView() const { return *dayView_; }
    TSchedulerMonthView& MonthView() const { return *monthView_; }
    TSchedulerYearView& YearView() const { return *yearView_; }
    TSchedulerCustomView& ActiveViewWidget() const;

    // Working hours, shaded in the day view on work days.
    int WorkStartMinute = 8 * 60;
    int WorkFinishMinute = 17 * 60;

    // Fills the view's cache for the days shown and redraws (after a change of the days).
    void Refresh();

    // --- Editing ------------------------------------------------------------------------------
    // The editor, the delete questions and the go-to-date dialog.
    TSchedulerEventOperations& Operations() const { return *operations_; }
    // The boxes of the control's questions; message boxes of its own until one is given.
    IMessageService& Messages() const;
    void SetMessages(IMessageService* messages) { messages_ = messages; }
    // Runs the control's dialogs (modally when empty).
    TDialogRunner DialogRunner;
    // Events opened with the read-only check then open read-only.
    bool ReadOnly = false;
    // Every calendar of the go-to-date dialog can be shown.
    bool CanShow(TGoToCalendar calendar) const {
        (void)calendar;
        return true;
    }

signals:
    void ViewTypeChanged();
    void LayoutChanged();
    void SelectionChanged();

private:
    void ShowView(TSchedulerViewType view);
    void SetSelectedDays(int firstDay, int count);
    void EventsChanged();
    void StartClockTimer();

    TSchedulerStorage* storage_;
    TEngineContext context_;
    std::unique_ptr<TSchedulerCachedEventList> events_;
    std::unique_ptr<TSchedulerCachedEventList> navigatorEvents_;
    std::unique_ptr<TSchedulerEventOperations> operations_;
    IMessageService* messages_ = nullptr;
    std::unique_ptr<IMessageService> ownMessages_;
    TSchedulerDateList selectedDays_;
    TSchedulerViewType viewType_ = svDay;
    int timeScale_ = 30;
    TDateTime selStart_ = 0;
    TDateTime selFinish_ = 0;
    unsigned long long clockTimer_ = 0;

    QStackedWidget* stack_ = nullptr;
    TSchedulerDateNavigator* navigator_ = nullptr;
    TSchedulerDayView* dayView_ = nullptr;
    TSchedulerMonthView* monthView_ = nullptr;
    TSchedulerYearView* yearView_ = nullptr;
};

}  // namespace pb
