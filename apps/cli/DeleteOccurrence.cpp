/*
 * Finds an occurrence of a series by running the calendar's query for one day and picking the
 * matching copy from the list, then deletes that copy. The list belongs to the caller because the
 * returned occurrence lives in it; DeleteOccurrence keeps its own list alive until the deletion is
 * done.
 */
#include "apps/cli/DeleteOccurrence.h"

#include "apps/cli/CliErrors.h"
#include "queries/SchedulerFilteredEventList.h"
#include "storage/EventFields.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

TSchedulerControlEvent& FindOccurrence(TSchedulerStorage& storage, TSchedulerEvent& series,
                                       const TCliDate& date, TSchedulerFilteredEventList& list) {
    const std::string id = series.ID().AsString();
    if (series.EventType() != etPattern)
        throw ECommandError("event " + id + " is not a series; --occurrence needs one");
    const TDateTime day = DateOf(date.Value);
    // The day's own period, as the today event list builds it.
    storage.GetEvents(list, day, day + 1 - 0.00001);
    TSchedulerControlEvent* found = nullptr;
    for (int i = 0; i < list.Count(); ++i) {
        TSchedulerControlEvent* copy = list.Items(i);
        // The day's query also brings other events, and occurrences that only overlap the day;
        // only copies of this series that start on that day count.
        if (copy->Pattern() != &series || DateOf(copy->Start()) != day)
            continue;
        if (date.HasTime && TruncToMinute(copy->Start()) != TruncToMinute(date.Value))
            continue;
        if (found)
            throw ECommandError("series " + id +
                                " has several occurrences that day; give the time as well");
        found = copy;
    }
    if (!found)
        throw ECommandError("series " + id + " has no occurrence starting " +
                            (date.HasTime ? "at that time" : "that day"));
    return *found;
}

std::string DeleteOccurrence(TSchedulerStorage& storage, TSchedulerEvent& series,
                             const TCliDate& date) {
    const std::string id = series.ID().AsString();
    TSchedulerFilteredEventList list;
    TSchedulerControlEvent* found = &FindOccurrence(storage, series, date, list);
    // The type and the index are read before Delete, for the message.
    const bool changed = found->EventType() == etChangedOccurrence;
    const std::string index = std::to_string(found->RecurrenceIndex());
    found->Delete();
    return changed ? "deleted changed occurrence " + index + " of series " + id
                   : "deleted occurrence " + index + " of series " + id;
}

}  // namespace pb
