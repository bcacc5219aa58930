#include "reminders/SchedulerReminders.h"

namespace pb {

void TSchedulerReminders::AssignSettings(const TSchedulerReminders& source) {
    Active = source.Active;
    DefaultReminder = source.DefaultReminder;
    UseReminderWindow = source.UseReminderWindow;
    defaultMinutesBeforeStart_ = source.defaultMinutesBeforeStart_;
}

// The reminder engine (candidates, due test, timers) is built by a later step; until then
// there is nothing to collect and no timer to stop.
void TSchedulerReminders::Check() {}

void TSchedulerReminders::StopTimers() {}

}  // namespace pb
