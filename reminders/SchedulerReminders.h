#pragma once
// TSchedulerReminders: the reminder engine of one storage. It collects the candidates (the
// events that may need a reminder before tomorrow) with the storage's reminder query, decides
// which are due, keeps the pending reminders, drives the reminder window and writes Dismiss
// and Snooze back into the stored events.
//
// Two timers of the storage's timer service drive it (kept by TReminderCheckSchedule):
//   PeriodTimer  refills the candidates at local midnight (one second later while the storage
//                is busy);
//   UpdateTimer  runs the refresh pass at the next reminder time among the candidates, at
//                the latest 30 seconds after the last one (every second while locked).
// The engine registers with its storage as the rebuild listener: every rebuild of the events
// stops both timers, and a one-shot timer runs Check 100 ms after the rebuild.
//
// Timers count elapsed time, reminder times are local wall-clock times. When UpdateTimer
// fires much later than it was armed for (the machine slept, the process was stopped, the
// clock was set or moved ahead by a daylight-saving change), or the day has changed since
// the candidates were collected, the candidates are refilled before the refresh pass, so
// nothing is missed or reminded for the wrong day.
//
// The candidates are run-time copies that point into the storage's events; between a rebuild
// of those events and the refill that follows, the engine counts as locked and touches
// neither the copies nor the events they point to.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "reminders/ReminderCheckSchedule.h"
#include "reminders/SchedulerReminderDueTime.h"
#include "reminders/SchedulerReminderList.h"
#include "reminders/SchedulerReminderWindow.h"
#include "storage/SchedulerStorageRebuildListener.h"

namespace pb {

class TSchedulerControlEvent;
class TSchedulerEvent;
class TSchedulerFilteredEventList;
class TSchedulerReminder;
class TSchedulerStorage;

class TSchedulerReminders;

using TSchedulerReminderEvent =
    std::function<void(TSchedulerReminders& sender, TSchedulerReminder& reminder, bool& handled)>;
using TSchedulerSnoozeReminderEvent =
    std::function<void(TSchedulerReminders& sender, TSchedulerReminder& reminder,
                       TDateTime& snoozeTime, bool& handled)>;
using TSchedulerGetEventDueTimeTextEvent =
    std::function<void(TSchedulerReminders& sender, TSchedulerReminder& reminder,
                       const TSchedulerReminderDueTimeInfo& dueTimeInfo, std::string& text)>;
using TSchedulerGetReminderWindowCaption =
    std::function<void(TSchedulerReminders& sender, std::string& caption)>;
using TSchedulerReminderOpenEvent =
    std::function<void(TSchedulerReminders& sender, TSchedulerControlEvent& event)>;
using TSchedulerRemindersEvent = std::function<void(TSchedulerReminders& sender)>;

class TSchedulerReminders final : private ISchedulerStorageRebuildListener {
public:
    // Registers with the storage as its rebuild listener and activates at once (the program
    // makes it inside an update of the storage, so the first check repeats one second
    // later). The factory makes the reminder window; without one, reminders are made and
    // notified but no window is shown.
    explicit TSchedulerReminders(TSchedulerStorage& storage,
                                 TSchedulerReminderWindowFactory windowFactory = {});
    // Leaves the storage, stops the timers and frees the windows, the reminders and the
    // candidates.
    ~TSchedulerReminders() override;
    TSchedulerReminders(const TSchedulerReminders&) = delete;
    TSchedulerReminders& operator=(const TSchedulerReminders&) = delete;

    TSchedulerStorage& Storage() const { return storage_; }

    // --- Settings -------------------------------------------------------------------------
    // Master switch. On: both timers run and Check runs. Off: the timers stop, the window
    // closes, every pending reminder and candidate is dropped. Either change ends with
    // StorageChanged to the storage's listeners.
    bool Active() const { return active_; }
    void SetActive(bool on);
    // Given to every new event as its Reminder option (kept in the storage's defaults).
    bool& DefaultReminder;
    // When off, reminders are made and notified but never open the reminder window.
    bool UseReminderWindow = true;
    // Applied to the reminder window when it is made and each time it is shown; the engine
    // only keeps it.
    std::any ReminderWindowLookAndFeel;
    // Given to every new event as its ReminderMinutesBeforeStart.
    std::int32_t DefaultMinutesBeforeStart() const;
    // A negative value is stored as 0.
    void SetDefaultMinutesBeforeStart(std::int32_t minutes);
    // Copies the settings of another engine (Active included), not its state.
    void AssignSettings(const TSchedulerReminders& source);

    // --- Notifications --------------------------------------------------------------------
    // A new reminder was made, before it is added; handled discards it.
    TSchedulerReminderEvent OnAlertReminder;
    // Before a dismissal; handled skips the default one.
    TSchedulerReminderEvent OnDismissReminder;
    // Before a snooze; may change the time; handled skips the default one.
    TSchedulerSnoozeReminderEvent OnSnoozeReminder;
    // May replace the default due-in text.
    TSchedulerGetEventDueTimeTextEvent OnGetEventDueTimeText;
    // May replace the default window caption.
    TSchedulerGetReminderWindowCaption OnGetReminderWindowCaption;
    // The window asks to open the event of the one selected reminder.
    TSchedulerReminderOpenEvent OnOpenEvent;
    // Raised by the window each time it is shown (after it filled its list), and when it
    // closes.
    TSchedulerRemindersEvent OnShowReminderWindow;
    TSchedulerRemindersEvent OnHideReminderWindow;

    // --- Pending reminders ----------------------------------------------------------------
    int Count() const { return reminders_.Count(); }
    // nullptr for an index outside 0..Count-1.
    TSchedulerReminder* Items(int index) const { return reminders_.Items(index); }
    bool HasReminders() const { return Count() > 0; }
    // Dismisses every pending reminder in one storage update, then runs a refresh pass and
    // closes the window when nothing is left.
    void DismissAll();
    // "1 Reminder" or "%d Reminders", then OnGetReminderWindowCaption.
    std::string GetReminderWindowCaption();
    // How far the reminder's event starts from now ("45 minutes", "2 days overdue", "Now"),
    // then OnGetEventDueTimeText.
    std::string GetDueTimeText(TSchedulerReminder& reminder, TDateTime now);

    // --- Window ---------------------------------------------------------------------------
    // The current window, or none.
    ISchedulerReminderWindow* ReminderWindow() const { return reminderWindow_.get(); }
    // Makes the window when none exists, shows it (without taking the focus from the active
    // program) and flashes it.
    void ShowReminderWindow();
    // Asks a shown window to close.
    void CloseReminderWindow();
    // Set while a rebuild of the window's list is pending (its selection was saved before the
    // candidates were refilled).
    bool IsSelectionSaved() const { return selectionSaved_; }
    // Called by a window that has closed: it stops being the current window (kept until it can
    // be freed, see SchedulerReminderWindow.h).
    void ReminderWindowClosed(const ISchedulerReminderWindow* window);

    // --- Checks ---------------------------------------------------------------------------
    // The full re-check: CheckPeriod, then CheckReminders when the storage was free.
    void Check();
    // Stops both timers. The storage calls it before every rebuild of its events; the
    // candidates count as stale until the next refill.
    void StopTimers();
    // Entry point for the platform's notice that the system clock was set: checks at once.
    void SystemTimeChanged();
    // True while the storage is locked or inside an update, and while the candidates may
    // refer to events that a rebuild has replaced (until the next refill).
    bool IsLocked() const;
    // Local wall-clock time to the millisecond.
    TDateTime Now() const;
    // The candidates of the last refill (owned).
    const TSchedulerFilteredEventList& Candidates() const { return *candidates_; }
    bool PeriodTimerArmed() const { return schedule_.PeriodArmed(); }
    bool UpdateTimerArmed() const { return schedule_.UpdateArmed(); }
    std::int64_t UpdateIntervalMs() const { return schedule_.UpdateIntervalMs(); }

    // --- Notification raisers (return AHandled; false without a handler) ------------------
    // The window made by the factory given at construction, or none.
    std::unique_ptr<ISchedulerReminderWindow> CreateReminderWindow();
    bool DoAlertReminder(TSchedulerReminder& reminder);
    bool DoDismissReminder(TSchedulerReminder& reminder);
    void DoGetReminderWindowCaption(std::string& caption);
    void DoOpenEvent(TSchedulerControlEvent& event);
    bool DoSnoozeReminder(TSchedulerReminder& reminder, TDateTime& snoozeTime);
    void DoHideReminderWindow();
    void DoShowReminderWindow();

    // The stored event a Dismiss or Snooze of this candidate writes to: an occurrence's
    // pattern, otherwise the copy's source. Found by ID when the candidates are stale, so no
    // write ever reaches an event that a rebuild has freed; null when it is gone.
    TSchedulerEvent* StoredEventOf(const TSchedulerControlEvent& candidate) const;

protected:
    // Wall-clock time of the next period check: one second ahead while the storage is busy,
    // otherwise the start of tomorrow.
    TDateTime GetNextPeriodCheckTime(bool storageBusy);
    // Wall-clock time of the next update: one second ahead while locked, otherwise 30
    // seconds ahead or the next reminder time among the candidates if that comes sooner.
    TDateTime GetNextUpdateTime(bool locked);
    // The reminder made for a new due candidate.
    std::unique_ptr<TSchedulerReminder> CreateReminder(TSchedulerControlEvent& event);
    // The moment from which the due test finds a candidate due, reckoned on the day of `now`.
    static TDateTime DueTimeOf(const TSchedulerControlEvent& event, TDateTime now);
    // The due test of one candidate; claims its pattern when an occurrence is due.
    bool IsReminderNeeded(TSchedulerControlEvent& event);
    // Refills the candidates up to the start of tomorrow unless the storage is busy; arms
    // PeriodTimer; returns whether the storage was free.
    bool CheckPeriod();
    // Runs the refresh pass unless locked; arms UpdateTimer.
    void CheckReminders();
    // Settles the pending reminders against the candidates (SchedulerRemindersRefresh.cpp).
    void Refresh();

private:
    // The storage is locked, or inside an update.
    bool StorageBusy() const;
    void Activate();
    void Deactivate();
    void RefillCandidates(TDateTime periodEnd);
    // Points every pending reminder at its candidate's new copy (or at none).
    void RebindReminders();
    void UpdateTimerFired();
    // The update timer fired late, or the candidates are stale or of another day.
    bool CatchUpNeeded() const;
    void RemoveReminder(TSchedulerReminder* reminder);

    // The rebuild listener: timers stop before a rebuild, a check follows 100 ms after it.
    void EventsRebuilding() override;
    void EventsRebuilt() override;

    TSchedulerStorage& storage_;
    TSchedulerReminderWindowFactory windowFactory_;
    bool active_ = false;
    std::unique_ptr<TSchedulerFilteredEventList> candidates_;
    TSchedulerReminderList reminders_;
    std::unique_ptr<ISchedulerReminderWindow> reminderWindow_;
    // Closed windows, freed when the next one is made (which makes room for it to join them).
    std::vector<std::unique_ptr<ISchedulerReminderWindow>> closedWindows_;
    TReminderCheckSchedule schedule_;
    bool refreshing_ = false;
    bool selectionSaved_ = false;
    bool reminderAdded_ = false;
    bool emptied_ = false;
    const TSchedulerEvent* claimedPattern_ = nullptr;

    // The candidates may point at events a rebuild has replaced (or were never filled).
    bool candidatesStale_ = true;
    // The period end of the last refill (the start of the day after it).
    TDateTime candidatesPeriodEnd_ = 0;
};

}  // namespace pb
