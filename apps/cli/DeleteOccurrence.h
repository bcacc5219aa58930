#pragma once
// Deleting one occurrence of a series, found by the day (or minute) it starts on.
#include <string>

#include "apps/cli/CliDates.h"

namespace pb {

class TSchedulerEvent;
class TSchedulerStorage;

class TSchedulerControlEvent;
class TSchedulerFilteredEventList;

// The occurrence of `series` that starts on the date's day (at its minute, when it has a
// time), as the calendar shows it: a copy in `list`, which the day's query fills. ECommandError
// when the event is not a series, has no such occurrence, or several that day and no time
// was given.
TSchedulerControlEvent& FindOccurrence(TSchedulerStorage& storage, TSchedulerEvent& series,
                                       const TCliDate& date, TSchedulerFilteredEventList& list);

// Deletes the occurrence of `series` that starts on the date's day (at its minute, when it
// has a time), as the calendar shows it: a generated occurrence becomes a stored deleted
// occurrence, a changed one turns into one. ECommandError when the event is not a series or
// it has no such occurrence. Returns what was done, for the user.
std::string DeleteOccurrence(TSchedulerStorage& storage, TSchedulerEvent& series,
                             const TCliDate& date);

}  // namespace pb
