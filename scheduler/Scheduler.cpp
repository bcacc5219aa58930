/*
 * A calendar widget that stacks the day, month and year views beside a date navigator and keeps
 * two event caches, one for the views and one for the navigator's bold days. selectedDays_ holds
 * the chosen days; SetSelectedDays rebuilds it, keeps the time selection on a selected day, and
 * Refresh refills the cache for FirstShownDay to LastShownDay and repaints. GoToDate, SelectDays
 * and SetActiveView decide the view and the days, and ShowView switches the page and focus proxy.
 * A one-minute timer repaints the current-time marks.
 */
#include "scheduler/Scheduler.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QStackedWidget>
#include <algorithm>

#include "common/DateTime.h"
#include "platform/QtMessageService.h"
#include "scheduler/BoldDayEventList.h"
#include "scheduler/EventOperations.h"
#include "scheduler/SchedulerDateNavigator.h"
#include "scheduler/SchedulerDayView.h"
#include "scheduler/SchedulerMonthView.h"
#include "scheduler/SchedulerYearView.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerStorage.h"
#include "viewcache/SchedulerCachedEventList.h"

namespace pb {

namespace {

// The first day of the week that holds the day, by the locale's first weekday.
int WeekStartOf(int day, int firstWeekday) {
    // Example: a Wednesday (3) with week start Monday (1) steps back 2 days; with week start
    // Thursday (4) it steps back (3 - 4 + 7) % 7 = 6 days.
    return day - (DayOfWeek(day) - firstWeekday + 7) % 7;
}

}  // namespace

TScheduler::TScheduler(TSchedulerStorage& storage, const TEngineContext& context, QWidget* parent)
    : QWidget(parent),
      storage_(&storage),
      context_(context),
      events_(std::make_unique<TSchedulerCachedEventList>(storage)),
      navigatorEvents_(std::make_unique<TBoldDayEventList>(storage)),
      operations_(std::make_unique<TSchedulerEventOperations>(*this)) {
    stack_ = new QStackedWidget(this);
    dayView_ = new TSchedulerDayView(*this);
    monthView_ = new TSchedulerMonthView(*this);
    yearView_ = new TSchedulerYearView(*this);
    stack_->addWidget(dayView_);
    stack_->addWidget(monthView_);
    stack_->addWidget(yearView_);
    navigator_ = new TSchedulerDateNavigator(*this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(stack_, 1);
    layout->addWidget(navigator_, 0);
    setFocusProxy(dayView_);

    // The view keys of desktop calendars: Ctrl+Alt+1 day, 2 work week, 3 week, 4 month, and 5
    // for the year.
    const struct {
        const char* keys;
        std::function<void()> go;
    } viewKeys[] = {
        {"Ctrl+Alt+1", [this] { GoToDate(DayNumber(selStart_), gcDay); }},
        {"Ctrl+Alt+2", [this] { GoToDate(DayNumber(selStart_), gcWorkWeek); }},
        {"Ctrl+Alt+3", [this] { GoToDate(DayNumber(selStart_), gcWeek); }},
        {"Ctrl+Alt+4", [this] { GoToDate(DayNumber(selStart_), gcMonth); }},
        {"Ctrl+Alt+5", [this] { SetActiveView(svYear); }},
    };
    for (const auto& key : viewKeys) {
        auto* shortcut = new QShortcut(QKeySequence(key.keys), this);
        // The keys work only while focus is inside the scheduler.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, key.go);
    }

    // A storage change refills the view cache, which then repaints the active view.
    events_->OnChanged = [this] { EventsChanged(); };
    navigatorEvents_->OnChanged = [this] { navigator_->EventsChanged(); };

    const int today = Today();
    selStart_ = today + WorkStartMinute / kMinutesPerDay;
    selFinish_ = selStart_ + timeScale_ / kMinutesPerDay;
    SetSelectedDays(today, 1);
    StartClockTimer();
}

TScheduler::~TScheduler() {
    // The timer is stopped only when one was started.
    if (clockTimer_ && context_.Timers)
        context_.Timers->StopTimer(clockTimer_);
}

void TScheduler::StartClockTimer() {
    if (!context_.Timers)
        return;
    // The current-time mark and today's marks move once a minute.
    clockTimer_ = context_.Timers->StartTimer(60 * 1000, true, [this] {
        ActiveViewWidget().update();
        navigator_->update();
    });
}

IMessageService& TScheduler::Messages() const {
    if (messages_)
        return *messages_;
    // Lazily creates a Qt message service when none was set, even from a const caller.
    auto* self = const_cast<TScheduler*>(this);
    if (!self->ownMessages_)
        self->ownMessages_ = std::make_unique<TQtMessageService>(self);
    return *self->ownMessages_;
}

int TScheduler::Today() const {
    return DayNumber(Now());
}

TDateTime TScheduler::Now() const {
    // Without a clock, Now is 0.0 and Today is day 0.
    return context_.Clock ? context_.Clock->Now() : 0.0;
}

TSchedulerCustomView& TScheduler::ActiveViewWidget() const {
    switch (viewType_) {
        case svMonth:
            return *monthView_;
        case svYear:
            return *yearView_;
        // Both svDay and svWeek use the day view.
        default:
            return *dayView_;
    }
}

// --- Views --------------------------------------------------------------------------------------

void TScheduler::ShowView(TSchedulerViewType view) {
    const bool changed = view != viewType_;
    viewType_ = view;
    // Focus follows the shown view so that keys reach it.
    stack_->setCurrentWidget(&ActiveViewWidget());
    setFocusProxy(&ActiveViewWidget());
    if (changed)
        emit ViewTypeChanged();
}

void TScheduler::SetActiveView(TSchedulerViewType view) {
    if (view == viewType_)
        return;
    // The day the user is at: the selected time's day when it is shown, else the first day.
    int day = DayNumber(selectedDays_.Items(0));
    const int selDay = DayNumber(selStart_);
    if (selDay >= FirstShownDay() && selDay <= LastShownDay() &&
        (viewType_ != svMonth && viewType_ != svYear ? selectedDays_.Exists(selDay) : true))
        day = selDay;
    switch (view) {
        case svDay:
            GoToDate(day, gcDay);
            break;
        case svWeek:
            GoToDate(day, gcWeek);
            break;
        case svMonth:
            GoToDate(day, gcMonth);
            break;
        case svYear:
            ShowView(svYear);
            SetSelectedDays(day, 1);
            // The year path emits LayoutChanged itself because it does not go through GoToDate.
            emit LayoutChanged();
            break;
    }
}

void TScheduler::SetTimeScale(int minutes) {
    const int scale = NormalizeTimeScale(minutes);
    // Only a real change repaints the day view; LayoutChanged is emitted either way.
    if (scale != timeScale_) {
        timeScale_ = scale;
        dayView_->DataChanged();
    }
    emit LayoutChanged();
}

void TScheduler::GoToDate(TDateTime date, TGoToCalendar calendar) {
    const int day = DayNumber(date);
    const int weekStart = WeekStartOf(day, Format().StartOfWeek);
    switch (calendar) {
        case gcDay:
            ShowView(svDay);
            SetSelectedDays(day, 1);
            break;
        case gcWeek:
            ShowView(svWeek);
            SetSelectedDays(weekStart, 7);
            break;
        case gcMonth: {
            int y = 0, m = 0, d = 0;
            DecodeDate(day, y, m, d);
            ShowView(svMonth);
            // All days of the month from the 1st: a 30-day month gives 30 selected days.
            SetSelectedDays(EncodeDate(y, m, 1), DaysInMonth(y, m));
            break;
        }
        case gcWorkWeek:
            ShowView(svDay);
            // Five days from the week's Monday: with Sunday as week start the offset is 1, with
            // Monday it is 0.
            SetSelectedDays(weekStart + (dMonday - Format().StartOfWeek + 7) % 7, 5);
            break;
    }
    emit LayoutChanged();
}

void TScheduler::GoToDate(TDateTime date) {
    const int day = DayNumber(date);
    // A day already selected changes nothing.
    if (selectedDays_.Exists(day))
        return;
    switch (viewType_) {
        case svWeek:
            GoToDate(day, gcWeek);
            break;
        case svMonth:
            GoToDate(day, gcMonth);
            break;
        case svYear:
            SetSelectedDays(day, 1);
            break;
        default:
            // The day view keeps its current number of days, starting at the new day.
            SetSelectedDays(day, selectedDays_.Count());
            break;
    }
}

// --- Days and time ------------------------------------------------------------------------------

void TScheduler::SelectDays(int firstDay, int count) {
    count = std::max(1, count);
    switch (viewType_) {
        case svWeek:
            // More than seven days switch to the month view; fewer select the whole week holding
            // the first day.
            if (count > 7) {
                ShowView(svMonth);
                SetSelectedDays(firstDay, count);
                emit LayoutChanged();
            } else {
                SetSelectedDays(WeekStartOf(firstDay, Format().StartOfWeek), 7);
            }
            break;
        case svMonth:
            // One day in the month view selects its whole month.
            if (count == 1) {
                GoToDate(firstDay, gcMonth);
            } else {
                SetSelectedDays(firstDay, count);
            }
            break;
        case svYear:
            SetSelectedDays(firstDay, 1);
            break;
        default:
            // More than 14 days switch to the month view.
            if (count > 14) {
                ShowView(svMonth);
                SetSelectedDays(firstDay, count);
                emit LayoutChanged();
            } else {
                SetSelectedDays(firstDay, count);
            }
            break;
    }
}

void TScheduler::SetSelectedDays(int firstDay, int count) {
    // Keeps the last selected day at or below kMaxDayNumber.
    firstDay = std::clamp(firstDay, kMinDayNumber, kMaxDayNumber - count);
    selectedDays_.Clear();
    for (int i = 0; i < count; ++i)
        selectedDays_.Add(firstDay + i);
    selectedDays_.ResetChanged();
    // The time selection follows the days: same time of day on the first day when its day
    // left the selection.
    const int selDay = DayNumber(selStart_);
    if (!selectedDays_.Exists(selDay)) {
        // Example: a selection from day 100.375 chosen while days from 200 are selected moves to
        // 200.375 with the same length.
        const TDateTime length = std::max(selFinish_ - selStart_, 0.0);
        const TDateTime time = selStart_ - selDay;
        selStart_ = firstDay + time;
        selFinish_ = selStart_ + length;
    }
    Refresh();
    emit SelectionChanged();
}

int TScheduler::FirstShownDay() const {
    const int first = DayNumber(selectedDays_.Items(0));
    switch (viewType_) {
        case svMonth:
            // The month view starts at the beginning of the week that holds the first selected
            // day.
            return WeekStartOf(first, Format().StartOfWeek);
        case svYear: {
            int y = 0, m = 0, d = 0;
            DecodeDate(first, y, m, d);
            return EncodeDate(y, 1, 1);
        }
        default:
            return first;
    }
}

int TScheduler::LastShownDay() const {
    const int last = DayNumber(selectedDays_.Items(selectedDays_.Count() - 1));
    switch (viewType_) {
        case svMonth:
            // Six days after the start of the week that holds the last selected day.
            return WeekStartOf(last, Format().StartOfWeek) + 6;
        case svYear: {
            int y = 0, m = 0, d = 0;
            // The year of the first selected day bounds the year view at both ends.
            DecodeDate(DayNumber(selectedDays_.Items(0)), y, m, d);
            return EncodeDate(y, 12, 31);
        }
        default:
            return last;
    }
}

void TScheduler::SetSelection(TDateTime start, TDateTime finish) {
    // Start and finish are ordered, so callers may pass them either way round.
    selStart_ = std::min(start, finish);
    selFinish_ = std::max(start, finish);
    ActiveViewWidget().update();
    emit SelectionChanged();
}

void TScheduler::Refresh() {
    const TDateTime start = FirstShownDay();
    // Both ends of a query are inclusive: an event starting at the next midnight stays out.
    const TDateTime finish = LastShownDay() + 1 - 1.0 / 86400;
    events_->SetVisibleStart(start);
    events_->SetVisibleFinish(finish);
    // The storage fills the cache with the events between start and finish.
    storage_->GetEvents(*events_, start, finish);
    ActiveViewWidget().DataChanged();
    // The navigator is told after the cache refill so it shows the new selection.
    navigator_->SelectionMoved();
}

void TScheduler::EventsChanged() {
    // The cache has refilled itself for the same days after a change of the storage.
    ActiveViewWidget().DataChanged();
}

// --- Events -------------------------------------------------------------------------------------

int TScheduler::SelectedEventCount() const {
    return events_->Selection().Count();
}

TSchedulerControlEvent* TScheduler::SelectedEvents(int index) const {
    return events_->Selection().Items(index);
}

void TScheduler::SelectEvent(TSchedulerControlEvent* event) {
    // ssNone is passed as the selection state of the chosen event.
    events_->Select(event, ssNone);
    ActiveViewWidget().update();
    emit SelectionChanged();
}

void TScheduler::MakeEventVisible(const TSchedulerControlEvent& event) {
    ActiveViewWidget().MakeEventVisible(event);
}

}  // namespace pb
