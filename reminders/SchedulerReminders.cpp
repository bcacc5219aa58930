#include "reminders/SchedulerReminders.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/ScopeExit.h"
#include "queries/SchedulerFilteredEventList.h"
#include "reminders/SchedulerReminder.h"
#include "reminders/SchedulerReminderWindow.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"

namespace pb {

namespace {

constexpr std::int64_t kRetryMs = 1000;
constexpr std::int64_t kCheckAfterRebuildMs = 100;
constexpr std::int64_t kSlowUpdateMs = 30000;
// A timer that fires this much later than it was armed for means the program did not run
// for a while (sleep, a stopped process, a clock set without notice) or the wall clock
// jumped ahead (a daylight-saving change): catch up.
constexpr std::int64_t kLateTimerToleranceMs = 5000;

std::int64_t RoundMs(TDateTime value) {
    return static_cast<std::int64_t>(std::llround(value * kMillisecondsPerDay));
}

// Times compare to the millisecond, so a reminder time computed as Start minus a lead time
// is not missed by a rounding error of the last bit.
bool IsLater(TDateTime a, TDateTime b) {
    return RoundMs(a) > RoundMs(b);
}

using TReminderIndex =
    std::unordered_map<TSchedulerReminderEventID, std::vector<TSchedulerReminder*>,
                       TSchedulerReminderEventIDHash>;

// The first reminder under the key whose identity equals it exactly.
TSchedulerReminder* FirstMatch(const TReminderIndex& index, const TSchedulerReminderEventID& key) {
    auto it = index.find(key);
    if (it == index.end())
        return nullptr;
    for (TSchedulerReminder* reminder : it->second)
        if (reminder->EventID() == key)
            return reminder;
    return nullptr;
}

void Forget(TReminderIndex& index, const TSchedulerReminder* reminder) {
    auto it = index.find(reminder->EventID());
    if (it == index.end())
        return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), reminder), list.end());
    if (list.empty())
        index.erase(it);
}

}  // namespace

TSchedulerReminders::TSchedulerReminders(TSchedulerStorage& storage,
                                         TSchedulerReminderWindowFactory windowFactory)
    : DefaultReminder(storage.NewEventDefaults().Reminder),
      storage_(storage),
      windowFactory_(std::move(windowFactory)),
      candidates_(std::make_unique<TSchedulerFilteredEventList>()),
      periodTimer_(storage.Context(), [this] { PeriodTimerFired(); }),
      updateTimer_(storage.Context(), [this] { UpdateTimerFired(); }) {
    storage_.SetRebuildListener(this);
    SetActive(true);
}

TSchedulerReminders::~TSchedulerReminders() {
    if (storage_.RebuildListener() == this)
        storage_.SetRebuildListener(nullptr);
    if (startTimer_ && storage_.Context().Timers)
        storage_.Context().Timers->StopTimer(startTimer_);
    startTimer_ = 0;
    periodTimer_.Stop();
    updateTimer_.Stop();
    if (ISchedulerReminderWindow* window = reminderWindow_) {
        reminderWindow_ = nullptr;
        delete window;
    }
    reminders_.Clear();
    candidates_.reset();
}

// --- Settings ---------------------------------------------------------------------------

void TSchedulerReminders::SetActive(bool on) {
    if (on == active_)
        return;
    active_ = on;
    if (on)
        Activate();
    else
        Deactivate();
    storage_.SendStorageChanged();
}

void TSchedulerReminders::Activate() {
    // An enabled update timer first fires after one second, whatever Check finds.
    ArmUpdateTimer(Now() + kRetryMs / kMillisecondsPerDay);
    Check();
}

void TSchedulerReminders::Deactivate() {
    periodTimer_.Stop();
    updateTimer_.Stop();
    CloseReminderWindow();
    reminders_.Clear();
    candidates_->DestroyItems();
    candidatesStale_ = true;
}

void TSchedulerReminders::AssignSettings(const TSchedulerReminders& source) {
    DefaultReminder = source.DefaultReminder;
    UseReminderWindow = source.UseReminderWindow;
    ReminderWindowLookAndFeel = source.ReminderWindowLookAndFeel;
    SetDefaultMinutesBeforeStart(source.DefaultMinutesBeforeStart());
    SetActive(source.active_);
}

std::int32_t TSchedulerReminders::DefaultMinutesBeforeStart() const {
    return storage_.NewEventDefaults().MinutesBeforeStart;
}

void TSchedulerReminders::SetDefaultMinutesBeforeStart(std::int32_t minutes) {
    storage_.NewEventDefaults().MinutesBeforeStart = minutes < 0 ? 0 : minutes;
}

// --- State ------------------------------------------------------------------------------

TDateTime TSchedulerReminders::Now() const {
    return static_cast<double>(RoundMs(storage_.Context().Clock->Now())) / kMillisecondsPerDay;
}

bool TSchedulerReminders::StorageBusy() const {
    return storage_.IsLocked() || storage_.IsUpdating();
}

bool TSchedulerReminders::IsLocked() const {
    return StorageBusy() || candidatesStale_;
}

TSchedulerEvent* TSchedulerReminders::StoredEventOf(const TSchedulerControlEvent& candidate) const {
    bool occurrence = candidate.EventType() == etOccurrence;
    if (!candidatesStale_)
        return occurrence ? candidate.Pattern() : candidate.Source();
    if (!candidate.IsStored())
        return nullptr;
    TSchedulerEvent* event = storage_.GetEventByID(candidate.ID());
    if (event && occurrence && event->EventType() != etPattern)
        return nullptr;
    return event;
}

// --- Notifications ----------------------------------------------------------------------

std::unique_ptr<ISchedulerReminderWindow> TSchedulerReminders::CreateReminderWindow() {
    if (!windowFactory_)
        return nullptr;
    std::unique_ptr<ISchedulerReminderWindow> window = windowFactory_(*this);
    if (window)
        window->ApplyLookAndFeel(ReminderWindowLookAndFeel);
    return window;
}

bool TSchedulerReminders::DoAlertReminder(TSchedulerReminder& reminder) {
    bool handled = false;
    if (OnAlertReminder)
        OnAlertReminder(*this, reminder, handled);
    return handled;
}

bool TSchedulerReminders::DoDismissReminder(TSchedulerReminder& reminder) {
    bool handled = false;
    if (OnDismissReminder)
        OnDismissReminder(*this, reminder, handled);
    return handled;
}

void TSchedulerReminders::DoGetReminderWindowCaption(std::string& caption) {
    if (OnGetReminderWindowCaption)
        OnGetReminderWindowCaption(*this, caption);
}

void TSchedulerReminders::DoOpenEvent(TSchedulerControlEvent& event) {
    if (OnOpenEvent)
        OnOpenEvent(*this, event);
}

bool TSchedulerReminders::DoSnoozeReminder(TSchedulerReminder& reminder, TDateTime& snoozeTime) {
    bool handled = false;
    if (OnSnoozeReminder)
        OnSnoozeReminder(*this, reminder, snoozeTime, handled);
    return handled;
}

void TSchedulerReminders::DoHideReminderWindow() {
    if (OnHideReminderWindow)
        OnHideReminderWindow(*this);
}

void TSchedulerReminders::DoShowReminderWindow() {
    if (OnShowReminderWindow)
        OnShowReminderWindow(*this);
}

// --- Texts ------------------------------------------------------------------------------

std::string TSchedulerReminders::GetReminderWindowCaption() {
    std::string caption =
        Count() == 1 ? std::string("1 Reminder") : std::to_string(Count()) + " Reminders";
    DoGetReminderWindowCaption(caption);
    return caption;
}

std::string TSchedulerReminders::GetDueTimeText(TSchedulerReminder& reminder, TDateTime now) {
    if (!reminder.Event())
        return std::string();
    TSchedulerReminderDueTimeInfo info = GetDueTimeInfo(reminder.Event()->Start(), now);
    std::string text = FormatDueTimeText(info);
    if (OnGetEventDueTimeText)
        OnGetEventDueTimeText(*this, reminder, info, text);
    return text;
}

// --- Window -----------------------------------------------------------------------------

void TSchedulerReminders::ShowReminderWindow() {
    if (!reminderWindow_) {
        std::unique_ptr<ISchedulerReminderWindow> window = CreateReminderWindow();
        if (!window)
            return;
        reminderWindow_ = window.release();
    }
    // Showing raises OnShowReminderWindow, whose handler may close the window: look again
    // after each step.
    if (reminderWindow_->IsShown() || reminderWindow_->IsApplicationActive())
        reminderWindow_->ShowWithoutActivation();
    else
        reminderWindow_->ShowNormal();
    if (reminderWindow_)
        reminderWindow_->Flash();
}

void TSchedulerReminders::CloseReminderWindow() {
    if (reminderWindow_ && reminderWindow_->IsShown())
        reminderWindow_->Close();
}

void TSchedulerReminders::ReminderWindowDestroyed(const ISchedulerReminderWindow* window) {
    if (reminderWindow_ == window)
        reminderWindow_ = nullptr;
}

// --- Dismissing -------------------------------------------------------------------------

void TSchedulerReminders::DismissAll() {
    if (!HasReminders())
        return;
    {
        TStorageUpdateGuard update(storage_);
        // A handler may drop reminders while this runs: work on a snapshot and skip the ones
        // that have gone.
        std::vector<TSchedulerReminder*> snapshot;
        for (int i = 0; i < Count(); ++i)
            snapshot.push_back(Items(i));
        for (std::size_t i = 0; i < snapshot.size(); ++i) {
            TSchedulerReminder* reminder = snapshot[i];
            bool present =
                (static_cast<int>(i) < Count() && Items(static_cast<int>(i)) == reminder) ||
                reminders_.IndexOf(reminder) >= 0;
            if (present)
                reminder->Dismiss();
        }
    }
    Refresh();
    if (!HasReminders())
        CloseReminderWindow();
}

void TSchedulerReminders::RemoveReminder(TSchedulerReminder* reminder) {
    delete reminder;
}

// --- Candidates and timers --------------------------------------------------------------

void TSchedulerReminders::Check() {
    if (CheckPeriod())
        CheckReminders();
}

void TSchedulerReminders::StopTimers() {
    periodTimer_.Stop();
    updateTimer_.Stop();
    candidatesStale_ = true;
}

void TSchedulerReminders::EventsRebuilding() {
    StopTimers();
}

void TSchedulerReminders::EventsRebuilt() {
    // One check for a burst of changes: a pending start timer is not renewed.
    if (!active_ || startTimer_ != 0 || !storage_.Context().Timers)
        return;
    ITimerService& timers = *storage_.Context().Timers;
    startTimer_ = timers.StartTimer(kCheckAfterRebuildMs, false, [this, &timers] {
        TTimerId id = startTimer_;
        startTimer_ = 0;
        timers.StopTimer(id);
        if (active_)
            Check();
    });
}

void TSchedulerReminders::SystemTimeChanged() {
    if (active_)
        Check();
}

TDateTime TSchedulerReminders::GetNextPeriodCheckTime(bool storageBusy) {
    TDateTime now = Now();
    return storageBusy ? now + kRetryMs / kMillisecondsPerDay : DateOf(now) + 1;
}

TDateTime TSchedulerReminders::GetNextUpdateTime(bool locked) {
    const TDateTime now = Now();
    if (locked)
        return now + kRetryMs / kMillisecondsPerDay;
    // Besides the pass every 30 seconds, a pass at the very moment the next reminder time
    // comes: a reminder is on time to the millisecond, and a program at rest with a reminder
    // later today does not wake every second to look for it. The stored events' own reminder
    // times count too (a snooze is written there).
    TDateTime next = now + kSlowUpdateMs / kMillisecondsPerDay;
    auto consider = [&](TDateTime moment) {
        if (IsLater(moment, now) && moment < next)
            next = moment;
    };
    for (int i = 0; i < candidates_->Count(); ++i) {
        TSchedulerControlEvent& candidate = *candidates_->Items(i);
        consider(DueTimeOf(candidate, now));
        if (TSchedulerEvent* source = StoredEventOf(candidate))
            consider(source->ReminderDate());
    }
    return next;
}

bool TSchedulerReminders::CheckPeriod() {
    bool busy = StorageBusy();
    // Armed first, so that a refill that fails does not leave the engine without a timer.
    ArmPeriodTimer(GetNextPeriodCheckTime(busy));
    if (busy)
        return false;
    if (reminderWindow_ && reminderWindow_->IsShown()) {
        reminderWindow_->SaveSelection();
        selectionSaved_ = true;
    }
    RefillCandidates(DateOf(Now()) + 1);
    return true;
}

void TSchedulerReminders::CheckReminders() {
    ArmUpdateTimer(GetNextUpdateTime(IsLocked()));
    if (!IsLocked())
        Refresh();
}

void TSchedulerReminders::RefillCandidates(TDateTime periodEnd) {
    candidatesStale_ = true;
    // The fill frees the old copies first: no reminder may point at them, also when the
    // fill fails half-way.
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetEvent(nullptr);
    storage_.GetReminderEvents(*candidates_, periodEnd, Now());
    candidatesStale_ = false;
    candidatesPeriodEnd_ = periodEnd;
    RebindReminders();
}

void TSchedulerReminders::RebindReminders() {
    if (!HasReminders())
        return;
    std::unordered_map<TSchedulerReminderEventID, TSchedulerControlEvent*,
                       TSchedulerReminderEventIDHash>
        firstByKey;
    for (int i = 0; i < candidates_->Count(); ++i) {
        TSchedulerControlEvent* candidate = candidates_->Items(i);
        firstByKey.emplace(TSchedulerReminderEventID(*candidate), candidate);
    }
    for (int i = 0; i < Count(); ++i) {
        TSchedulerReminder* reminder = Items(i);
        auto it = firstByKey.find(reminder->EventID());
        reminder->SetEvent(it != firstByKey.end() ? it->second : nullptr);
    }
}

void TSchedulerReminders::ArmPeriodTimer(TDateTime target) {
    if (!active_)
        return;
    periodTarget_ = target;
    // Rounded up: a period check that ran a fraction before midnight would collect the old
    // day again.
    double waitMs = std::ceil((target - Now()) * kMillisecondsPerDay - 1e-6);
    std::int64_t wait = waitMs < 0 ? 0 : static_cast<std::int64_t>(std::min<double>(waitMs, 4e18));
    periodTimer_.Arm(wait);
}

void TSchedulerReminders::ArmUpdateTimer(TDateTime target) {
    if (!active_)
        return;
    // In the due test's milliseconds: the pass armed for a reminder time finds it due.
    const std::int64_t waitMs = RoundMs(target) - RoundMs(Now());
    updateTimer_.Arm(std::max<std::int64_t>(waitMs, 0));
}

void TSchedulerReminders::PeriodTimerFired() {
    if (!active_)
        return;
    if (RoundMs(Now()) < RoundMs(periodTarget_) &&
        periodTimer_.LatenessMs() <= kLateTimerToleranceMs) {
        // Early by the wall clock, which went back meanwhile (the autumn daylight-saving
        // change): wait for the rest, so the new day's refill happens at local midnight.
        ArmPeriodTimer(periodTarget_);
        return;
    }
    Check();
}

bool TSchedulerReminders::CatchUpNeeded() const {
    return candidatesStale_ || candidatesPeriodEnd_ != DateOf(Now()) + 1 ||
           updateTimer_.LatenessMs() > kLateTimerToleranceMs;
}

void TSchedulerReminders::UpdateTimerFired() {
    if (!active_)
        return;
    if (CatchUpNeeded())
        CheckPeriod();
    CheckReminders();
}

// --- Due test and refresh pass ----------------------------------------------------------

std::unique_ptr<TSchedulerReminder> TSchedulerReminders::CreateReminder(
    TSchedulerControlEvent& event) {
    return std::make_unique<TSchedulerReminder>(*this, event);
}

TDateTime TSchedulerReminders::DueTimeOf(const TSchedulerControlEvent& event, TDateTime now) {
    TDateTime due = event.ReminderDate();
    if (event.EventType() != etOccurrence)
        return due;
    // Today's occurrence waits for its own lead time, however long ago the pattern's
    // reminder time passed.
    const TDateTime start = event.Start();
    if (DateOf(start) == DateOf(now))
        due = std::max(due, start - event.ReminderMinutesBeforeStart() / kMinutesPerDay);
    return due;
}

bool TSchedulerReminders::IsReminderNeeded(TSchedulerControlEvent& event) {
    TDateTime now = Now();
    if (IsLater(DueTimeOf(event, now), now))
        return false;
    if (event.EventType() != etOccurrence)
        return true;
    // One reminder per series and pass: the last due occurrence in list order.
    if (event.Pattern() == claimedPattern_)
        return false;
    claimedPattern_ = event.Pattern();
    return true;
}

// The refresh pass settles the pending reminders against the candidates:
//  1. notes whether reminders are pending;
//  2. drops every reminder that no candidate matches (same key and reminder time);
//  3. visits the candidates from the last to the first: a due candidate without a reminder
//     gets one (unless OnAlertReminder discards it), a reminder whose candidate is no longer
//     due goes, one whose candidate is still due is pointed at it;
//  4. closes the window when the pass removed the last reminder, otherwise rebuilds its list
//     (keeping the selection) and flashes it, or opens it when a reminder was added.
void TSchedulerReminders::Refresh() {
    if (IsLocked() || refreshing_)
        return;
    refreshing_ = true;
    TScopeExit inProgress([this] { refreshing_ = false; });
    reminderAdded_ = false;
    bool hadReminders = HasReminders();

    const int count = candidates_->Count();
    // Candidate identities, made only when some reminder could match them: while nothing is
    // pending the pass is just the due test of each candidate.
    std::vector<std::optional<TSchedulerReminderEventID>> keys;
    auto keyOf = [&](int i) -> const TSchedulerReminderEventID& {
        if (keys.empty())
            keys.resize(static_cast<std::size_t>(count));
        auto& key = keys[static_cast<std::size_t>(i)];
        if (!key)
            key.emplace(*candidates_->Items(i));
        return *key;
    };

    TReminderIndex index;
    if (hadReminders) {
        index.reserve(static_cast<std::size_t>(Count()));
        for (int i = 0; i < Count(); ++i)
            index[Items(i)->EventID()].push_back(Items(i));
        std::unordered_set<const TSchedulerReminder*> matched;
        for (int i = 0; i < count; ++i) {
            auto it = index.find(keyOf(i));
            if (it == index.end())
                continue;
            for (TSchedulerReminder* reminder : it->second)
                if (reminder->EventID() == keyOf(i))
                    matched.insert(reminder);
        }
        for (int i = Count() - 1; i >= 0; --i) {
            TSchedulerReminder* reminder = Items(i);
            if (matched.count(reminder) == 0) {
                Forget(index, reminder);
                RemoveReminder(reminder);
            }
        }
    }

    claimedPattern_ = nullptr;
    for (int i = count - 1; i >= 0; --i) {
        TSchedulerControlEvent& candidate = *candidates_->Items(i);
        TSchedulerReminder* reminder = index.empty() ? nullptr : FirstMatch(index, keyOf(i));
        if (!reminder) {
            if (!IsReminderNeeded(candidate))
                continue;
            std::unique_ptr<TSchedulerReminder> made = CreateReminder(candidate);
            if (DoAlertReminder(*made))
                continue;
            TSchedulerReminder* added = made.release();
            reminders_.Add(added);
            index[added->EventID()].push_back(added);
            reminderAdded_ = UseReminderWindow;
        } else if (IsReminderNeeded(candidate)) {
            reminder->SetEvent(&candidate);
        } else {
            Forget(index, reminder);
            RemoveReminder(reminder);
        }
    }
    emptied_ = hadReminders && !HasReminders();

    bool selectionSaved = selectionSaved_;
    selectionSaved_ = false;
    if (reminderWindow_ && reminderWindow_->IsShown()) {
        if (emptied_) {
            reminderWindow_->Close();
            return;
        }
        if (reminderAdded_ && !selectionSaved) {
            reminderWindow_->SaveSelection();
            selectionSaved = true;
        }
        if (selectionSaved && reminderWindow_)
            reminderWindow_->RebuildList();
        if (reminderAdded_ && reminderWindow_)
            reminderWindow_->Flash();
    } else if (reminderAdded_) {
        ShowReminderWindow();
    }
}

}  // namespace pb
