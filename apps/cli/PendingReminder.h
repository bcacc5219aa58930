#pragma once
// Dismissing and snoozing from a terminal: the reminder engine is run at a moment on the
// loaded file, and the pending reminder of one event is handed to the engine's own Dismiss or
// Snooze, so the stored result is the one the reminder window's buttons give.
#include <optional>
#include <string>

#include "apps/cli/CliDates.h"

namespace pb {

class TSchedulerReminder;
class TSchedulerReminders;

// The pending reminder of event `id`: the event itself, an occurrence of series `id`, or a
// changed occurrence of it; with `occurrence`, only the one starting that day (at that
// minute, when it has a time). ECommandError when none is pending, or when several are and
// no occurrence tells them apart.
TSchedulerReminder& PendingReminderOf(TSchedulerReminders& reminders, std::int32_t id,
                                      const std::optional<TCliDate>& occurrence,
                                      const std::string& fileName);

// "event 5" or "the occurrence of series 4 on 2026-12-14 08:30", for messages.
std::string ReminderSubject(const TSchedulerReminder& reminder);

}  // namespace pb

#include <functional>

#include "apps/cli/CliCommand.h"

namespace pb {

// The common run of dismiss and snooze: reads ID, --occurrence and --at (default now), takes
// the file for a change, runs the reminder engine at that moment, hands the event's pending
// reminder to `act` (which returns what was done, for the user) and saves.
int HandlePendingReminder(
    const TCommandLine& args, TCliEnvironment& env,
    const std::function<std::string(TSchedulerReminder&, TDateTime now)>& act);

// The options both commands share, and their help lines.
std::vector<TOptionDef> PendingReminderOptions(std::vector<TOptionDef> own);
extern const char* const kPendingReminderHelp;

}  // namespace pb
