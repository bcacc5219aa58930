/*
 * Implements the reminder engine's settings, notification raisers, window handling, candidate
 * refills and timer logic, while the due test and the refresh pass are in
 * SchedulerRemindersRefresh.cpp. The schedule's timers call Check or UpdateTimerFired. Check runs
 * CheckPeriod, which arms PeriodTimer, refills the candidates up to the start of tomorrow and
 * rebinds the reminders, and then CheckReminders, which arms UpdateTimer and runs Refresh unless
 * the engine is locked. candidatesStale_ is the shared guard: it is set before each refill and by
 * StopTimers and Deactivate, and cleared only after a fill returns. While it is set, IsLocked
 * holds and StoredEventOf finds events by ID rather than through the copies' pointers.
 */
#include "reminders/SchedulerReminders.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "queries/SchedulerFilteredEventList.h"
#include "reminders/SchedulerReminder.h"
#include "reminders/SchedulerReminderWindow.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"

namespace pb {

namespace {

// One second, the retry delay used while the storage is busy or the engine is locked.
constexpr std::int64_t kRetryMs = 1000;
// The longest gap between two update passes while nothing is due sooner.
constexpr std::int64_t kSlowUpdateMs = 30000;

}  // namespace

// DefaultReminder binds to the storage's new-event defaults, so writing it changes what new events
// get. schedule_ is declared after active_, so it is handed an initialised flag; its second
// callback runs UpdateTimerFired, and the other two run Check.
TSchedulerReminders::TSchedulerReminders(TSchedulerStorage& storage,
                                         TSchedulerReminderWindowFactory windowFactory)
    : DefaultReminder(storage.NewEventDefaults().Reminder),
      storage_(storage),
      windowFactory_(std::move(windowFactory)),
      candidates_(std::make_unique<TSchedulerFilteredEventList>()),
      schedule_(storage.Context(), active_,
                {[this] { Check(); }, [this] { UpdateTimerFired(); }, [this] { Check(); }}) {
    // From here on the storage calls EventsRebuilding and EventsRebuilt around each rebuild of its
    // events.
    storage_.SetRebuildListener(this);
    // active_ starts false, so this call always goes through Activate and ends with
    // StorageChanged.
    SetActive(true);
}

// Timers stop before anything they call is freed, and the windows go before the reminders and
// candidates.
TSchedulerReminders::~TSchedulerReminders() {
    // Another engine may have taken the listener slot since; it is left in place.
    if (storage_.RebuildListener() == this)
        storage_.SetRebuildListener(nullptr);
    schedule_.StopAll();
    reminderWindow_.reset();
    closedWindows_.clear();
    reminders_.Clear();
    candidates_.reset();
}

// --- Settings ---------------------------------------------------------------------------

void TSchedulerReminders::SetActive(bool on) {
    // Setting the current state again does nothing, not even StorageChanged.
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
    schedule_.ArmUpdate(Now() + kRetryMs / kMillisecondsPerDay);
    // When the storage is busy, CheckPeriod returns false and the update arm above is the one that
    // stands.
    Check();
}

// Timers stop first, so no pass runs on lists that are being emptied; candidatesStale_ then keeps
// IsLocked true until the next refill in Activate.
void TSchedulerReminders::Deactivate() {
    schedule_.Stop();
    CloseReminderWindow();
    reminders_.Clear();
    candidates_->Clear();
    candidatesStale_ = true;
}

// SetActive comes last, so an activation here already sees the copied settings.
void TSchedulerReminders::AssignSettings(const TSchedulerReminders& source) {
    // Assigns through the reference, which writes this engine's storage defaults.
    DefaultReminder = source.DefaultReminder;
    UseReminderWindow = source.UseReminderWindow;
    ReminderWindowLookAndFeel = source.ReminderWindowLookAndFeel;
    SetDefaultMinutesBeforeStart(source.DefaultMinutesBeforeStart());
    SetActive(source.active_);
}

std::int32_t TSchedulerReminders::DefaultMinutesBeforeStart() const {
    // The value lives only in the storage's new-event defaults; the engine keeps no copy.
    return storage_.NewEventDefaults().MinutesBeforeStart;
}

void TSchedulerReminders::SetDefaultMinutesBeforeStart(std::int32_t minutes) {
    // For example, -5 is stored as 0 and 15 as 15.
    storage_.NewEventDefaults().MinutesBeforeStart = minutes < 0 ? 0 : minutes;
}

// --- State ------------------------------------------------------------------------------

TDateTime TSchedulerReminders::Now() const {
    return schedule_.Now();
}

bool TSchedulerReminders::StorageBusy() const {
    return storage_.IsLocked() || storage_.IsUpdating();
}

bool TSchedulerReminders::IsLocked() const {
    // Stale candidates lock the engine even while the storage is free, for example between
    // EventsRebuilding and the next refill.
    return StorageBusy() || candidatesStale_;
}

TSchedulerEvent* TSchedulerReminders::StoredEventOf(const TSchedulerControlEvent& candidate) const {
    bool occurrence = candidate.EventType() == etOccurrence;
    // Fresh candidates still point at live events, so their pointers are used as they are.
    if (!candidatesStale_)
        return occurrence ? candidate.Pattern() : candidate.Source();
    // Stale candidates may hold dangling pointers, so only the ID is used, and a candidate that is
    // not stored has nothing to look up.
    if (!candidate.IsStored())
        return nullptr;
    TSchedulerEvent* event = storage_.GetEventByID(candidate.ID());
    // An occurrence writes to its pattern, so nothing is returned when the ID now names an event
    // that is not a pattern.
    if (event && occurrence && event->EventType() != etPattern)
        return nullptr;
    return event;
}

// --- Notifications ----------------------------------------------------------------------

std::unique_ptr<ISchedulerReminderWindow> TSchedulerReminders::CreateReminderWindow() {
    // Without a factory there is no window, and ShowReminderWindow returns without showing
    // anything.
    if (!windowFactory_)
        return nullptr;
    std::unique_ptr<ISchedulerReminderWindow> window = windowFactory_(*this);
    if (window)
        window->ApplyLookAndFeel(ReminderWindowLookAndFeel);
    return window;
}

bool TSchedulerReminders::DoAlertReminder(TSchedulerReminder& reminder) {
    // handled starts false, so with no handler the default action goes ahead; the other raisers
    // work the same way.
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
    // Count 1 gives "1 Reminder", 3 gives "3 Reminders" and 0 gives "0 Reminders".
    std::string caption =
        Count() == 1 ? std::string("1 Reminder") : std::to_string(Count()) + " Reminders";
    DoGetReminderWindowCaption(caption);
    return caption;
}

std::string TSchedulerReminders::GetDueTimeText(TSchedulerReminder& reminder, TDateTime now) {
    // A reminder with no event bound, as happens during a refill, gets an empty text and no
    // handler call.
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
        // A closed window that is still inside a dialog of its own (IsBusy) is kept until a later
        // creation.
        std::erase_if(closedWindows_, [](const auto& window) { return !window->IsBusy(); });
        closedWindows_.reserve(closedWindows_.size() + 1);
        reminderWindow_ = CreateReminderWindow();
        // The factory may return null, in which case nothing is shown.
        if (!reminderWindow_)
            return;
    }
    // Showing raises OnShowReminderWindow, whose handler may close the window: look again
    // after each step.
    if (reminderWindow_->IsShown() || reminderWindow_->IsApplicationActive())
        reminderWindow_->ShowWithoutActivation();
    else
        reminderWindow_->ShowNormal();
    // Tested again because a handler that closes the window moves it into closedWindows_ through
    // ReminderWindowClosed, which leaves reminderWindow_ null.
    if (reminderWindow_)
        reminderWindow_->Flash();
}

void TSchedulerReminders::CloseReminderWindow() {
    // Only a shown window is asked to close; a hidden one stays current.
    if (reminderWindow_ && reminderWindow_->IsShown())
        reminderWindow_->Close();
}

void TSchedulerReminders::ReminderWindowClosed(const ISchedulerReminderWindow* window) {
    // The window may still be running the call that closed it: it is freed later.
    if (window && reminderWindow_.get() == window)
        closedWindows_.push_back(std::move(reminderWindow_));
}

// --- Dismissing -------------------------------------------------------------------------

void TSchedulerReminders::DismissAll() {
    if (!HasReminders())
        return;
    {
        // All the dismissals share one storage update, which ends at the closing brace before
        // Refresh, since Refresh does nothing while the storage is updating.
        TStorageUpdateGuard update(storage_);
        // A handler may drop reminders while this runs: work on a snapshot and skip the ones
        // that have gone.
        std::vector<TSchedulerReminder*> snapshot;
        for (int i = 0; i < Count(); ++i)
            snapshot.push_back(Items(i));
        for (std::size_t i = 0; i < snapshot.size(); ++i) {
            TSchedulerReminder* reminder = snapshot[i];
            // The fast path finds the reminder still at its old index, and otherwise IndexOf
            // searches the list. For example, once the first Dismiss has removed item 0, the old
            // item 1 is found by IndexOf at index 0.
            bool present =
                (static_cast<int>(i) < Count() && Items(static_cast<int>(i)) == reminder) ||
                reminders_.IndexOf(reminder) >= 0;
            if (present)
                reminder->Dismiss();
        }
    }
    Refresh();
    // If the dismissals already emptied the list, Refresh starts with no reminders and does not
    // close the window, so the window is closed here.
    if (!HasReminders())
        CloseReminderWindow();
}

void TSchedulerReminders::RemoveReminder(TSchedulerReminder* reminder) {
    // Frees the reminder, so callers drop their own pointers to it first (Refresh calls Forget
    // beforehand).
    reminders_.Remove(reminder);
}

// --- Candidates and timers --------------------------------------------------------------

void TSchedulerReminders::Check() {
    // CheckReminders runs only when the storage was free; a busy storage leaves only the
    // one-second period retry.
    if (CheckPeriod())
        CheckReminders();
}

void TSchedulerReminders::StopTimers() {
    schedule_.Stop();
    // From here, IsLocked holds and StoredEventOf stops trusting the candidates' pointers until a
    // refill.
    candidatesStale_ = true;
}

void TSchedulerReminders::EventsRebuilding() {
    StopTimers();
}

void TSchedulerReminders::EventsRebuilt() {
    // This only schedules the check; Check itself runs later through the schedule's callback.
    schedule_.CheckAfterRebuild();
}

void TSchedulerReminders::SystemTimeChanged() {
    // An inactive engine ignores clock changes, because its timers are stopped.
    if (active_)
        Check();
}

TDateTime TSchedulerReminders::GetNextPeriodCheckTime(bool storageBusy) {
    TDateTime now = Now();
    // A busy storage gives now plus the retry delay. A free one gives the start of tomorrow, so
    // 14:30 on one day gives 00:00 of the next.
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
        // With now at 10:00:00 and next at 10:00:30, a moment at 10:00:12 that IsReminderTimeLater
        // finds after now moves next there; a moment at 9:59 or at 10:05 leaves it unchanged.
        if (IsReminderTimeLater(moment, now) && moment < next)
            next = moment;
    };
    for (int i = 0; i < candidates_->Count(); ++i) {
        TSchedulerControlEvent& candidate = *candidates_->Items(i);
        consider(DueTimeOf(candidate, now));
        // Goes through StoredEventOf, so stale candidates never reach a freed event.
        if (TSchedulerEvent* source = StoredEventOf(candidate))
            consider(source->ReminderDate());
    }
    return next;
}

bool TSchedulerReminders::CheckPeriod() {
    bool busy = StorageBusy();
    // Armed first, so that a refill that fails does not leave the engine without a timer.
    schedule_.ArmPeriod(GetNextPeriodCheckTime(busy));
    if (busy)
        return false;
    // Only a shown window saves its selection, and selectionSaved_ tells the next Refresh to
    // rebuild its list.
    if (reminderWindow_ && reminderWindow_->IsShown()) {
        reminderWindow_->SaveSelection();
        selectionSaved_ = true;
    }
    // The end is the start of tomorrow, the same value CatchUpNeeded compares candidatesPeriodEnd_
    // with.
    RefillCandidates(DateOf(Now()) + 1);
    return true;
}

void TSchedulerReminders::CheckReminders() {
    // Armed before the pass, so UpdateTimer keeps running whatever Refresh does.
    schedule_.ArmUpdate(GetNextUpdateTime(IsLocked()));
    if (!IsLocked())
        Refresh();
}

void TSchedulerReminders::RefillCandidates(TDateTime periodEnd) {
    // The flag stays set until the fill returns, so if the fill does not return the engine stays
    // locked.
    candidatesStale_ = true;
    // The fill frees the old copies first: no reminder may point at them, also when the
    // fill fails half-way.
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetEvent(nullptr);
    storage_.GetReminderEvents(*candidates_, periodEnd, Now());
    candidatesStale_ = false;
    candidatesPeriodEnd_ = periodEnd;
    // The reminders were unbound above; rebinding points them at the new copies by identity.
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
        // emplace keeps the first candidate for each key and ignores later duplicates.
        firstByKey.emplace(TSchedulerReminderEventID(*candidate), candidate);
    }
    for (int i = 0; i < Count(); ++i) {
        TSchedulerReminder* reminder = Items(i);
        auto it = firstByKey.find(reminder->EventID());
        // A reminder with no matching candidate is left without an event, and the next Refresh
        // drops it as unmatched.
        reminder->SetEvent(it != firstByKey.end() ? it->second : nullptr);
    }
}

bool TSchedulerReminders::CatchUpNeeded() const {
    // Candidates filled on Monday have a period end of Tuesday 00:00. After the next midnight,
    // DateOf(Now()) + 1 is Wednesday, so a refill is forced.
    return candidatesStale_ || candidatesPeriodEnd_ != DateOf(Now()) + 1 ||
           schedule_.UpdateFiredLate();
}

void TSchedulerReminders::UpdateTimerFired() {
    // This also re-arms PeriodTimer. Its result is ignored because CheckReminders tests IsLocked
    // itself.
    if (CatchUpNeeded())
        CheckPeriod();
    CheckReminders();
}

}  // namespace pb
