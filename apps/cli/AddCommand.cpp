// add FILE --caption TEXT --start DATE ...: a new event, made as the program makes one.
#include <filesystem>
#include <ostream>

#include "apps/cli/CliCommand.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/EventRequest.h"
#include "apps/cli/WeekStart.h"
#include "common/Errors.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"

namespace pb {

namespace {

// The required options and every event value are read before the file's lock is taken, so a wrong
// command line fails without touching or locking the file.
int RunAdd(const TCommandLine& args, TCliEnvironment& env) {
    const std::string& fileName = args.Positionals()[0];
    if (!args.Has("caption") || !args.Has("start"))
        throw EUsageError("--caption and --start are required");
    TEventRequest request = ReadEventRequest(args, env.Clock.Now());
    TDay weekStart = ChooseWeekStart(args.Value(kWeekStartOption));

    // The lock taken here moves into the session, which loads through it and later saves through
    // it.
    auto change = LockForChange(fileName, args);
    TCliSession session(env.Clock, nullptr, weekStart);
    std::error_code error;
    // The file counts as missing only when the existence test answers no without an error. A
    // failed test goes to LoadForChange, which reports the failure itself. Without --create, a
    // missing file also goes there and is refused with the hint on how to start one.
    bool missing = !std::filesystem::exists(fileName, error) && !error;
    if (missing && args.Has("create"))
        session.StartEmpty(std::move(change));
    else
        session.LoadForChange(std::move(change), args.Has(kForceOption));

    TSchedulerStorage& storage = session.Storage();
    // The event is created in storage before its values are checked, which is why the catch below
    // has to take it out again.
    TSchedulerEvent* event = storage.CreateEvent();
    try {
        // The program's new event keeps its default length when none is asked for.
        ApplyEventValues(*event, request);
        if (request.Repeat)
            ApplyRepeat(*event, *request.Repeat, env.Err);
        RequireCalendarTimes(*event);
        // Posting comes only after the calendar times are checked, so a rejected event is never
        // posted.
        event->Post();
    } catch (...) {
        // Not posted: the event leaves the storage, and nothing is saved.
        storage.DiscardNewEvent(*event);
        // Rethrown, so the caller reports the original error and its exit code.
        throw;
    }
    TValue id = event->ID();
    session.SaveWithBackup(env.Err);
    // The ID is printed only after the save returns, so a failed save prints no ID.
    env.Out << id.AsString() << '\n';
    return 0;
}

}  // namespace

const TCliCommand& AddCommand() {
    static const TCliCommand command{
        "add",
        "add FILE --caption TEXT --start DATE [--finish DATE | --duration LENGTH]\n"
        "       [--all-day] [--location TEXT] [--message TEXT] [--label NAME]\n"
        "       [--state free|tentative|busy|out-of-office]\n"
        "       [--reminder LENGTH | --no-reminder] [--repeat PATTERN] [--force]\n"
        "       [--wait SECONDS] [--create]",
        "add an event and print its ID",
        "Adds an event to FILE as Pocketbell adds one (busy, a reminder 15 minutes\n"
        "before the start, 5 minutes long) and prints its ID. The file is first copied\n"
        "to its \".~dat\" backup, then saved atomically.\n\n"
        "  --caption TEXT          the subject (required)\n"
        "  --start DATE            the start (required): YYYY-MM-DD, today, tomorrow,\n"
        "                          a weekday, +3d, each optionally with a time (9:00)\n" +
            std::string(kEventValuesHelp) +
            "  --create                start a new file when FILE does not exist\n"
            "  --first-day-of-week D   sunday or monday, for weekly series (default: locale)\n" +
            kChangeOptionsHelp,
        [] {
            // The command's own four options join the shared event options. The flag is true for
            // exactly the two the synopsis shows with a value (--wait SECONDS, --first-day-of-week
            // D).
            std::vector<TOptionDef> options = EventValueOptions();
            options.insert(options.end(), {{kForceOption, false},
                                           {kWaitOption, true},
                                           {"create", false},
                                           {kWeekStartOption, true}});
            return options;
        }(),
        1,
        RunAdd};
    return command;
}

}  // namespace pb
