#include "reminders/SchedulerReminder.h"

#include <algorithm>

#include "reminders/SchedulerReminders.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "storage/UpdateGuards.h"

namespace pb {

namespace {

constexpr TDateTime kOneMinute = 1.0 / kMinutesPerDay;

}  // namespace

TSchedulerReminder::TSchedulerReminder(TSchedulerReminders& owner, TSchedulerControlEvent& event)
    : owner_(owner), event_(&event), eventID_(event) {}

TSchedulerReminder::~TSchedulerReminder() = default;

void TSchedulerReminder::DismissEvent() {
    if (!event_)
        return;
    TSchedulerControlEvent& candidate = *event_;
    // Bookkeeping of the reminder, not an edit the user takes back with Undo.
    TUnrecordedChangesGuard unrecorded(owner_.Storage());
    if (TSchedulerEvent* target = owner_.StoredEventOf(candidate)) {
        if (candidate.EventType() == etOccurrence)
            target->RecurrenceInfo().SetRemindAfter(DateOf(candidate.Start()) + 1);
        else
            target->SetReminder(false);
    }
    candidate.SetReminder(false);
}

void TSchedulerReminder::Dismiss() {
    if (!owner_.DoDismissReminder(*this))
        DismissEvent();
}

void TSchedulerReminder::Snooze(TDateTime snoozeTime) {
    if (!owner_.DoSnoozeReminder(*this, snoozeTime))
        SnoozeEvent(snoozeTime);
}

void TSchedulerReminder::SnoozeEvent(TDateTime snoozeTime) {
    if (!event_)
        return;
    TSchedulerControlEvent& candidate = *event_;
    TDateTime reminderTime = TruncToMinute(owner_.Now() + std::max(snoozeTime, kOneMinute));
    TUnrecordedChangesGuard unrecorded(owner_.Storage());
    if (TSchedulerEvent* target = owner_.StoredEventOf(candidate)) {
        if (candidate.EventType() == etOccurrence) {
            TEditingGuard editing(*target);
            target->SetReminderDate(reminderTime);
            // Stores the day before the new reminder time's date: the series' occurrences from
            // that day on are candidates again, none due before the new time.
            target->RecurrenceInfo().SetRemindAfter(DateOf(reminderTime) - kOneMinute);
        } else {
            target->SetReminderDate(reminderTime);
        }
    }
    candidate.SetReminderDate(reminderTime);
}

}  // namespace pb
