/*
 * Builds the reminder window's snooze menu and applies a before-start snooze. BuildSnoozeChoices
 * is pure and takes its minutes from MinutesToStart. SnoozeBeforeStart writes the new time into
 * the stored event and into the reminder's candidate copy.
 */
#include "reminders/ReminderSnoozeChoices.h"

#include <cmath>

#include "reminders/SchedulerReminder.h"
#include "reminders/SchedulerReminders.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "storage/UpdateGuards.h"

namespace pb {

namespace {

constexpr TDateTime kOneMinute = 1.0 / 1440;

struct TFixedChoice {
    const char* text;
    int minutes;
};

constexpr TFixedChoice kBeforeStart[] = {{"15 minutes before start", 15},
                                         {"10 minutes before start", 10},
                                         {"5 minutes before start", 5},
                                         {"0 hours before start", 0}};

constexpr TFixedChoice kDurations[] = {{"5 minutes", 5},   {"10 minutes", 10}, {"15 minutes", 15},
                                       {"30 minutes", 30}, {"1 hour", 60},     {"2 hours", 120},
                                       {"4 hours", 240},   {"8 hours", 480},   {"12 hours", 720},
                                       {"1 day", 1440},    {"2 days", 2880},   {"3 days", 4320},
                                       {"4 days", 5760},   {"1 week", 10080},  {"2 weeks", 20160}};

}  // namespace

TSnoozeChoices BuildSnoozeChoices(int selectedCount, int minutesToStart) {
    TSnoozeChoices choices;
    if (selectedCount == 1) {
        int m = minutesToStart < 0 ? 0 : minutesToStart;
        for (const TFixedChoice& c : kBeforeStart) {
            // An entry appears only when the start is strictly more than its minutes away. With 12
            // minutes to go, 15 is skipped, 10, 5 and 0 are added, and BeforeStartCount ends at 3.
            // With 0 minutes none is added.
            if (m > c.minutes) {
                // The 5-minute entry is preselected; its index is the number of before-start
                // entries already added.
                if (c.minutes == 5)
                    choices.Chosen = choices.BeforeStartCount;
                choices.Entries.push_back({c.text, c.minutes, true});
                ++choices.BeforeStartCount;
            }
        }
    }
    for (const TFixedChoice& c : kDurations)
        choices.Entries.push_back({c.text, c.minutes, false});
    choices.Entries.push_back({"Custom...", 0, false, true});
    // Without that entry index 1 is preselected: "5 minutes" after a lone "0 hours before start",
    // otherwise "10 minutes".
    if (choices.Chosen < 0)
        choices.Chosen = 1;
    return choices;
}

TDateTime CustomSnoozeUntil(TDateTime until, TDateTime now) {
    return until > now ? until - now : 0;
}

int MinutesToStart(const TSchedulerReminder& reminder, TDateTime now) {
    const TSchedulerControlEvent* event = reminder.Event();
    if (!event)
        return 0;
    // Truncated toward zero, so 90 seconds gives 1; a start already passed clamps to 0.
    double minutes = std::trunc((event->Start() - now) * 1440);
    return minutes < 0 ? 0 : static_cast<int>(minutes);
}

void SnoozeBeforeStart(TSchedulerReminder& reminder, TDateTime beforeStart) {
    TSchedulerControlEvent* candidate = reminder.Event();
    if (!candidate)
        return;
    TDateTime reminderTime = candidate->Start() - beforeStart;
    // Kept out of Undo; when no stored event is found only the candidate copy changes.
    TUnrecordedChangesGuard unrecorded(reminder.Owner().Storage());
    if (TSchedulerEvent* target = reminder.Owner().StoredEventOf(*candidate)) {
        if (candidate->EventType() == etOccurrence) {
            TEditingGuard editing(*target);
            target->SetReminderDate(reminderTime);
            // Sets RemindAfter to 23:59 of the day before the new time, so the series' occurrences
            // from that day on are candidates again.
            target->RecurrenceInfo().SetRemindAfter(DateOf(reminderTime) - kOneMinute);
        } else {
            target->SetReminderDate(reminderTime);
        }
    }
    candidate->SetReminderDate(reminderTime);
}

}  // namespace pb
