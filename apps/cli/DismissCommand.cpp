// dismiss FILE ID: the Dismiss button of the reminder window, from a terminal.
#include "apps/cli/CliCommand.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/PendingReminder.h"
#include "reminders/SchedulerReminder.h"

namespace pb {

namespace {

// Runs the dismiss command. HandlePendingReminder is given a callback that receives the due
// reminder, reads its subject before Dismiss so the message can still name it, dismisses it and
// returns the line to report. The callback ignores its second argument, a date-time.
int RunDismiss(const TCommandLine& args, TCliEnvironment& env) {
    return HandlePendingReminder(args, env, [](TSchedulerReminder& reminder, TDateTime) {
        const std::string subject = ReminderSubject(reminder);
        reminder.Dismiss();
        return "dismissed the reminder of " + subject;
    });
}

}  // namespace

const TCliCommand& DismissCommand() {
    // The command is built once, as a function-local static, so every call returns the same
    // object. The 2 is the positional count, FILE and ID, and the options are the pending-reminder
    // ones with no extras.
    static const TCliCommand command{
        "dismiss",
        "dismiss FILE ID [--occurrence DATE] [--at DATE] [--force] [--wait SECONDS]",
        "dismiss a due reminder, as the reminder window does",
        "Dismisses the reminder of event ID that is due now (see 'due'), as the\n"
        "reminder window's Dismiss does: an event or changed occurrence loses its\n"
        "reminder; for an occurrence of a series, no occurrence of that day is\n"
        "reminded again, later days still are. Pocketbell then does not remind of it\n"
        "either. The file is first copied to its \".~dat\" backup, then saved\n"
        "atomically.\n\n" +
            std::string(kPendingReminderHelp) + kChangeOptionsHelp,
        PendingReminderOptions({}),
        2,
        RunDismiss};
    return command;
}

}  // namespace pb
