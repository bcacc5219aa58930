// delete FILE ID [--occurrence DATE]: removes an event, a series, or one occurrence.
#include <ostream>

#include "apps/cli/CliCommand.h"
#include "apps/cli/CliDates.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/DeleteOccurrence.h"
#include "apps/cli/UserInput.h"
#include "apps/cli/WeekStart.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"

namespace pb {

namespace {

// Counts the stored exceptions by following the NextException chain from the series.
int CountExceptions(const TSchedulerEvent& pattern) {
    int count = 0;
    for (const TSchedulerEvent* e = pattern.NextException(); e; e = e->NextException())
        ++count;
    return count;
}

int RunDelete(const TCommandLine& args, TCliEnvironment& env) {
    const std::string& fileName = args.Positionals()[0];
    std::int32_t id = ParseEventId(args.Positionals()[1]);
    std::optional<TCliDate> occurrence;
    if (auto text = args.Value("occurrence"))
        occurrence = ParseUserDate(*text, "occurrence", env.Clock.Now());
    TDay weekStart = ChooseWeekStart(args.Value(kWeekStartOption));

    TCliSession session(env.Clock, nullptr, weekStart);
    // LockForChange runs first, so the file is read while its lock is held; --force is passed on
    // too, letting a suspect or read-only file be loaded.
    session.LoadForChange(LockForChange(fileName, args), args.Has(kForceOption));
    TSchedulerEvent& event = FindEventById(session.Storage(), id, fileName);

    std::string done;
    if (occurrence) {
        // With --occurrence the ID must name a series; DeleteOccurrence finds and deletes that one
        // occurrence and builds the message itself.
        done = DeleteOccurrence(session.Storage(), event, *occurrence);
    } else {
        switch (event.EventType()) {
            case etPattern: {
                // Counted before Delete, since the series goes together with its exceptions.
                int exceptions = CountExceptions(event);
                done = "deleted series " + std::to_string(id) + " with " +
                       std::to_string(exceptions) +
                       (exceptions == 1 ? " exception" : " exceptions");
                break;
            }
            case etChangedOccurrence:
                done = "deleted changed occurrence " + std::to_string(id) +
                       " (kept as a deleted occurrence of its series)";
                break;
            case etDeletedOccurrence:
                done = "removed deleted occurrence " + std::to_string(id) +
                       " (the series shows that occurrence again)";
                break;
            default:
                done = "deleted event " + std::to_string(id);
        }
        // Every message is built above, before the event is deleted, because each one reads the
        // event's type or its exceptions.
        event.Delete();
    }
    // The result is printed only after the save returns, so an error while saving leaves no
    // "deleted" line on the output.
    session.SaveWithBackup(env.Err);
    env.Out << done << '\n';
    return 0;
}

}  // namespace

const TCliCommand& DeleteCommand() {
    // Built once on first use; --occurrence, --wait and --first-day-of-week take values, and
    // --force is a flag.
    static const TCliCommand command{
        "delete",
        "delete FILE ID [--occurrence DATE] [--force] [--wait SECONDS]\n"
        "       [--first-day-of-week sunday|monday]",
        "delete an event, a series with its exceptions, or one occurrence",
        "Deletes the event with that ID; a series goes with its exceptions. Deleting a\n"
        "changed occurrence keeps it as a deleted occurrence of its series, as\n"
        "Pocketbell does. The file is first copied to its \".~dat\" backup, then saved\n"
        "atomically.\n\n"
        "  --occurrence DATE       delete only the occurrence of series ID that starts\n"
        "                          on that day (or at that time, with HH:MM); it is\n"
        "                          stored as a deleted occurrence\n"
        "  --first-day-of-week D   sunday or monday, for weekly series (default: locale)\n" +
            std::string(kChangeOptionsHelp),
        {{"occurrence", true},
         {kForceOption, false},
         {kWaitOption, true},
         {kWeekStartOption, true}},
        2,
        RunDelete};
    return command;
}

}  // namespace pb
