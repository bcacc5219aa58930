// The storage's period queries.
#include "reminders/SchedulerReminders.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerFilteredEventList.h"
#include "storage/SchedulerStorage.h"

namespace pb {

bool TSchedulerStorage::GetEvents(TSchedulerFilteredEventList& list, TDateTime start,
                                  TDateTime finish) {
    return GetEvents(list, start, finish, TValue());
}

bool TSchedulerStorage::GetEvents(TSchedulerFilteredEventList& list, TDateTime start,
                                  TDateTime finish, const TValue& resource) {
    list.Init(*this, start, finish);
    list.SetReminderMode(false);
    // The day range, one day past the finish, that a stored actual range must touch.
    const int fromDay = DayNumber(start);
    const int finishDay = DayNumber(finish);
    const int toDay = finishDay < 2147483647 ? finishDay + 1 : finishDay;
    // By index: a filter handler may change the storage while the list is filled.
    for (int i = 0; i < EventCount(); ++i) {
        TSchedulerEvent& event = *events_[i];
        if (UseActualTimeRange && !event.IntersectsDays(fromDay, toDay))
            continue;
        list.AddEvent(event, resource);
    }
    list.AfterFill();
    return list.Count() > 0;
}

bool TSchedulerStorage::GetReminderEvents(TSchedulerFilteredEventList& list, TDateTime until) {
    list.Init(*this, kFarPast, until);
    list.SetReminderMode(true);
    // The reminder engine's present, which tells its past from its today.
    list.SetNow(reminders_->Now());
    for (int i = 0; i < EventCount(); ++i)
        list.AddEvent(*events_[i], TValue());
    list.AfterFill();
    return list.Count() > 0;
}

}  // namespace pb
