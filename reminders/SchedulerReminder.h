#pragma once
// TSchedulerReminder: one pending reminder of the engine, made for one candidate. Its identity
// (the event key and the reminder time at creation) decides which candidate it belongs to
// after the candidates are refilled; Event is re-pointed to that candidate's new copy.
//
// Dismiss and Snooze raise the engine's notification first and act only when no handler
// took over; DismissEvent and SnoozeEvent act unconditionally. They write into the stored
// events, and the storage change that follows lets the engine's next refresh pass drop the
// reminder.
#include "common/DateTime.h"
#include "reminders/SchedulerReminderEventID.h"

namespace pb {

class TSchedulerControlEvent;
class TSchedulerEvent;
class TSchedulerReminders;

class TSchedulerReminder final {
public:
    TSchedulerReminder(TSchedulerReminders& owner, TSchedulerControlEvent& event);
    ~TSchedulerReminder();
    TSchedulerReminder(const TSchedulerReminder&) = delete;
    TSchedulerReminder& operator=(const TSchedulerReminder&) = delete;

    TSchedulerReminders& Owner() const { return owner_; }
    // The candidate copy, owned by the engine's candidate list. Null while the reminder has
    // no current candidate: after a refill that found none (the refresh pass that follows
    // drops the reminder) or a refill that failed (until the next one).
    TSchedulerControlEvent* Event() const { return event_; }
    const TSchedulerReminderEventID& EventID() const { return eventID_; }

    // Clears the reminder: a single event or changed occurrence loses its Reminder option;
    // an occurrence moves its pattern's RemindAfter past the occurrence's day, so no
    // occurrence of that day (or starting at the next midnight) is reminded again.
    void DismissEvent();
    // Raises OnDismissReminder, then DismissEvent unless handled.
    void Dismiss();
    // Raises OnSnoozeReminder (which may change the time), then SnoozeEvent unless handled.
    void Snooze(TDateTime snoozeTime);
    // Moves the reminder time to Now + snoozeTime (at least one minute), floored to the
    // minute. For an occurrence the pattern's reminder time moves, and its RemindAfter to the
    // day before that time, so the series' occurrences come back from then on.
    void SnoozeEvent(TDateTime snoozeTime);

private:
    friend class TSchedulerReminders;
    void SetEvent(TSchedulerControlEvent* event) { event_ = event; }

    TSchedulerReminders& owner_;
    TSchedulerControlEvent* event_;
    TSchedulerReminderEventID eventID_;
};

}  // namespace pb
