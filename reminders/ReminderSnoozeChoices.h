#pragma once
// The snooze choices of the reminder window and the before-start snooze. The choices depend
// on the selection: a single selected reminder whose event starts later gets up to four
// "... before start" entries ahead of the fifteen fixed durations.
#include <string>
#include <vector>

#include "common/DateTime.h"

namespace pb {

class TSchedulerReminder;

struct TSnoozeChoice {
    std::string Text;
    int Minutes = 0;
    bool BeforeStart = false;
};

struct TSnoozeChoices {
    std::vector<TSnoozeChoice> Entries;
    // The entry chosen at first.
    int Chosen = -1;
    // The number of before-start entries at the head of Entries.
    int BeforeStartCount = 0;
};

// minutesToStart: the whole minutes from now to the start (less than 0 counts as 0); only
// used when exactly one reminder is selected.
TSnoozeChoices BuildSnoozeChoices(int selectedCount, int minutesToStart);

// Whole minutes from now to the start of the reminder's event, never less than 0; 0 for a
// reminder without a current event.
int MinutesToStart(const TSchedulerReminder& reminder, TDateTime now);

// Sets the reminder time to exactly `beforeStart` ahead of the event's start, without the
// one-minute minimum, the flooring to the minute or the OnSnoozeReminder of a plain snooze.
// For an occurrence the pattern's reminder time moves and its RemindAfter goes to the day
// before the new time. Does nothing for a reminder whose event is gone.
void SnoozeBeforeStart(TSchedulerReminder& reminder, TDateTime beforeStart);

}  // namespace pb
