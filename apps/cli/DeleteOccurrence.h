#pragma once
// Deleting one occurrence of a series, found by the day (or minute) it starts on.
#include <string>

#include "apps/cli/CliDates.h"

namespace pb {

class TSchedulerEvent;
class TSchedulerStorage;

// Deletes the occurrence of `series` that starts on the date's day (at its minute, when it
// has a time), as the calendar shows it: a generated occurrence becomes a stored deleted
// occurrence, a changed one turns into one. ECommandError when the event is not a series or
// it has no such occurrence. Returns what was done, for the user.
std::string DeleteOccurrence(TSchedulerStorage& storage, TSchedulerEvent& series,
                             const TCliDate& date);

}  // namespace pb
