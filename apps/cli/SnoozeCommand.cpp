// snooze FILE ID --minutes N | --until DATE: the Snooze button of the reminder window.
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/PendingReminder.h"
#include "apps/cli/UserInput.h"
#include "reminders/SchedulerReminder.h"
#include "storage/SchedulerControlEvent.h"

namespace pb {

namespace {

// The reminder window's longest snooze is two weeks; a terminal may ask for up to a year.
constexpr long long kMaxSnoozeMinutes = 366LL * 1440;

// Both options are checked and parsed before HandlePendingReminder runs, so a bad --minutes or
// --until fails without the reminder being looked up; relative --until forms count from the
// clock's current moment.
int RunSnooze(const TCommandLine& args, TCliEnvironment& env) {
    const bool minutes = args.Has("minutes");
    // Equal flags mean both options or neither were given.
    if (minutes == args.Has("until"))
        throw EUsageError("give --minutes N or --until DATE (one of them)");
    std::optional<long long> length;
    if (auto text = args.Value("minutes"))
        length = ParseDuration(*text, "minutes", kMaxSnoozeMinutes);
    std::optional<TCliDate> until;
    if (auto text = args.Value("until"))
        until = ParseUserDate(*text, "until", env.Clock.Now());
    return HandlePendingReminder(args, env, [&](TSchedulerReminder& reminder, TDateTime now) {
        TDateTime span;
        // `span` is a length in days: with --minutes 90 it is 90 / kMinutesPerDay of a day.
        if (length) {
            span = static_cast<TDateTime>(*length) / kMinutesPerDay;
        } else {
            // With --until, the target is compared with `now`, the moment the handler passes in,
            // and the span between them gets the same one-year cap as --minutes.
            if (TimeLine(until->Value) <= TimeLine(now))
                throw EUsageError("--until: " + *args.Value("until") +
                                  " is not later than the moment the reminder is due");
            span = DateTimeSpan(now, until->Value);
            if (span > static_cast<TDateTime>(kMaxSnoozeMinutes) / kMinutesPerDay)
                throw EUsageError("--until: " + *args.Value("until") +
                                  " lies more than a year ahead");
        }
        const std::string subject = ReminderSubject(reminder);
        reminder.Snooze(span);
        // IsoDate yields no value for some dates, shown as "?"; the reported time is the event's
        // reminder date after the snooze.
        auto when = IsoDate(reminder.Event()->ReminderDate());
        return "snoozed the reminder of " + subject + " until " + (when ? *when : "?") + " " +
               IsoTime(reminder.Event()->ReminderDate());
    });
}

}  // namespace

const TCliCommand& SnoozeCommand() {
    // Built once on first call; the function-local static keeps the returned reference valid for
    // the whole run.
    static const TCliCommand command{
        "snooze",
        "snooze FILE ID --minutes DURATION | --until DATE [--occurrence DATE] [--at DATE]\n"
        "       [--force] [--wait SECONDS]",
        "snooze a due reminder, as the reminder window does",
        "Snoozes the reminder of event ID that is due now (see 'due'), as the reminder\n"
        "window's Snooze does: it comes back at the new time, in Pocketbell as in\n"
        "'due'. Times are floored to the minute; less than a minute counts as one.\n"
        "The file is first copied to its \".~dat\" backup, then saved atomically.\n\n"
        "  --minutes DURATION      how long: minutes (5, 90) or 1h30m, 2d, 1w (at most\n"
        "                          a year)\n"
        "  --until DATE            until that moment instead\n" +
            std::string(kPendingReminderHelp) + kChangeOptionsHelp,
        PendingReminderOptions({{"minutes", true}, {"until", true}}),
        2,
        RunSnooze};
    return command;
}

}  // namespace pb
