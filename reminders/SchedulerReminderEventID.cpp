#include "reminders/SchedulerReminderEventID.h"

#include "storage/SchedulerEvent.h"

namespace pb {

TSchedulerReminderEventID::TSchedulerReminderEventID(const TSchedulerEvent& event)
    : TSchedulerControlEventID(event), ReminderDate(event.ReminderDate()) {}

bool TSchedulerReminderEventID::Matches(const TSchedulerEvent& event) const {
    return TSchedulerReminderEventID(event) == *this;
}

}  // namespace pb
