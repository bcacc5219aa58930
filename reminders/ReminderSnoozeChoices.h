#pragma once
// The snooze choices of the reminder window and the before-start snooze. The choices depend
// on the selection: a single selected reminder whose event starts later gets up to four
// "... before start" entries ahead of the fifteen fixed durations; "Custom..." comes last
// and lets the user give the minutes or the date and time.
#include <string>
#include <vector>

#include "common/DateTime.h"

namespace pb {

class TSchedulerReminder;

struct TSnoozeChoice {
    std::string Text;
    int Minutes = 0;
    bool BeforeStart = false;
    // The user gives the time when snoozing; Minutes means nothing.
    bool Custom = false;
};

// The range of minutes a custom snooze accepts: one minute to two weeks.
inline constexpr int kCustomSnoozeMinMinutes = 1;
inline constexpr int kCustomSnoozeMaxMinutes = 20160;

// The snooze time that moves a reminder to `until`: the span from now, or 0 (the snooze's
// one-minute minimum then applies) when `until` is not later than now.
TDateTime CustomSnoozeUntil(TDateTime until, TDateTime now);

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
