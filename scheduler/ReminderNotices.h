#pragma once
// TReminderNotices: one desktop notification for each reminder the reminder window lists for
// the first time, with the event's caption and start time; a click on it brings the reminder
// window to the front. A reminder listed again (the window rebuilt, closed and shown again)
// is not announced again; one snoozed or moved comes back as a new reminder and is.
#include <memory>
#include <unordered_set>

#include "platform/DesktopNotifier.h"
#include "reminders/SchedulerReminderEventID.h"

namespace pb {

class TSchedulerReminders;

class TReminderNotices {
public:
    explicit TReminderNotices(std::unique_ptr<IDesktopNotifier> notifier);
    // The engine's pending reminders as its window lists them now. Reminders whose event copy
    // is gone are neither announced nor forgotten until they have it again.
    void Listed(TSchedulerReminders& engine);
    // Shows the window of the engine that listed last, in front, when it has reminders.
    void BringToFront();

private:
    std::unique_ptr<IDesktopNotifier> notifier_;
    std::unordered_set<TSchedulerReminderEventID, TSchedulerReminderEventIDHash> announced_;
    TSchedulerReminders* engine_ = nullptr;
};

}  // namespace pb
