// edit FILE ID ...: changes an event, a whole series, or one occurrence of a series.
#include <ostream>

#include "apps/cli/CliCommand.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/DeleteOccurrence.h"
#include "apps/cli/EventRequest.h"
#include "apps/cli/UserInput.h"
#include "apps/cli/WeekStart.h"
#include "viewcache/EditedCopyWriter.h"
#include "storage/EventFields.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "queries/SchedulerFilteredEventList.h"

namespace pb {

namespace {

// Changes a stored event, a whole series, or one occurrence of a series. RunEdit first requires at
// least one change and rejects clashing options, all before the file is loaded, so a usage error
// never touches the file. It then reads the values into a TEventRequest, loads the file under a
// change lock and picks a path. With --occurrence, EditOccurrence changes a copy of that
// occurrence and stores it through ApplyEditedCopy. Otherwise EditStored changes the event inside
// a BeginEditing/EndEditing bracket and cancels it on any exception. The file is saved with a
// backup only after the chosen path returns.
int CountExceptions(const TSchedulerEvent& pattern) {
    int count = 0;
    for (const TSchedulerEvent* e = pattern.NextException(); e; e = e->NextException())
        ++count;
    return count;
}

// True when any event value option or --no-repeat is present. --occurrence, --force, --wait or
// --first-day-of-week alone are not changes.
bool ChangesAnything(const TCommandLine& args) {
    for (const TOptionDef& option : EventValueOptions())
        if (args.Has(option.Name))
            return true;
    return args.Has("no-repeat");
}

// One occurrence: its copy takes the values and is stored as a changed occurrence (or
// updates the changed occurrence it already is), as the event editor saves one occurrence.
std::string EditOccurrence(TCliSession& session, TSchedulerEvent& series, const TCliDate& date,
                           const TEventRequest& request) {
    TSchedulerFilteredEventList list;
    TSchedulerControlEvent& copy = FindOccurrence(session.Storage(), series, date, list);
    // The index is read before the copy is changed and stored, so the message names the occurrence
    // as it was found.
    const int index = copy.RecurrenceIndex();
    ApplyEventValues(copy, request);
    RequireCalendarTimes(copy);
    TSchedulerEvent* stored = ApplyEditedCopy(copy);
    // A null result throws before RunEdit reaches SaveWithBackup, so nothing is written.
    if (!stored)
        throw ECommandError("the occurrence could not be stored");
    return "changed occurrence " + std::to_string(index) + " of series " + series.ID().AsString() +
           " (stored as event " + stored->ID().AsString() + ")";
}

// The stored event itself, in one editing bracket; for a series a new or removed pattern
// drops its exceptions, as the window's recurrence dialog does, and says so.
std::string EditStored(TSchedulerEvent& event, const TEventRequest& request, bool noRepeat,
                       std::ostream& err) {
    const std::string id = event.ID().AsString();
    const int type = event.EventType();
    // A deleted occurrence is refused; the message points to delete, which brings it back.
    if (type == etDeletedOccurrence)
        throw ECommandError("event " + id +
                            " is a deleted occurrence; 'pocketbell-cli delete' on it brings the "
                            "occurrence back, which can then be edited with --occurrence");
    // --repeat and --no-repeat concern the whole series, so they are refused on a changed
    // occurrence.
    if (type == etChangedOccurrence && (request.Repeat || noRepeat))
        throw EUsageError("event " + id +
                          " is one occurrence of a series; --repeat and --no-repeat concern the "
                          "series (its ID is the ParentID)");
    // Counted before the bracket opens, because DeleteExceptions below leaves nothing to count.
    // The count only feeds the warning.
    const int exceptions = type == etPattern ? CountExceptions(event) : 0;
    std::string done = type == etPattern             ? "changed series " + id
                       : type == etChangedOccurrence ? "changed occurrence " + id
                                                     : "changed event " + id;
    event.BeginEditing();
    try {
        ApplyEventValues(event, request);
        // Exceptions are dropped only when the pattern itself changes; a series edited without
        // --repeat or --no-repeat keeps them. For example, a series with 1 exception given
        // --repeat daily warns about "1 changed or deleted occurrence".
        if (type == etPattern && (request.Repeat || noRepeat) && exceptions > 0) {
            Warn(err, "changing the pattern of series " + id + " drops its " +
                          std::to_string(exceptions) +
                          (exceptions == 1 ? " changed or deleted occurrence"
                                           : " changed and deleted occurrences"));
            event.DeleteExceptions();
        }
        // On a single event --repeat makes a series, and on a series it replaces the pattern.
        // --no-repeat on a non-series event changes nothing beyond the other values.
        if (request.Repeat) {
            ApplyRepeat(event, *request.Repeat, err);
            if (type != etPattern)
                done = "made event " + id + " a series";
        } else if (noRepeat && type == etPattern) {
            event.RemoveRecurrence();
            done = "made series " + id + " a single event";
        }
        // Checked inside the bracket, so a start, finish or reminder time outside the years 1 to
        // 9999 cancels the whole edit.
        RequireCalendarTimes(event);
    } catch (...) {
        event.Cancel();
        throw;
    }
    event.EndEditing();
    return done;
}

int RunEdit(const TCommandLine& args, TCliEnvironment& env) {
    const std::string& fileName = args.Positionals()[0];
    const std::int32_t id = ParseEventId(args.Positionals()[1]);
    if (!ChangesAnything(args))
        throw EUsageError(
            "nothing to change: give at least one of --caption, --start, "
            "--finish, --duration, --location, --message, --label, --state, "
            "--reminder, --no-reminder, --repeat, --no-repeat");
    if (args.Has("repeat") && args.Has("no-repeat"))
        throw EUsageError("give --repeat or --no-repeat, not both");
    // The occurrence date is parsed before the request is read, and its clash with --repeat or
    // --no-repeat is reported here.
    std::optional<TCliDate> occurrence;
    if (auto text = args.Value("occurrence")) {
        occurrence = ParseUserDate(*text, "occurrence", env.Clock.Now());
        if (args.Has("repeat") || args.Has("no-repeat"))
            throw EUsageError(
                "--repeat and --no-repeat change the whole series; leave out "
                "--occurrence");
    }
    const TEventRequest request = ReadEventRequest(args, env.Clock.Now());
    const TDay weekStart = ChooseWeekStart(args.Value(kWeekStartOption));

    TCliSession session(env.Clock, nullptr, weekStart);
    // The change lock is taken before loading, and --force is passed on to the load.
    session.LoadForChange(LockForChange(fileName, args), args.Has(kForceOption));
    TSchedulerEvent& event = FindEventById(session.Storage(), id, fileName);
    // On the occurrence path the event found by ID is treated as the series.
    const std::string done = occurrence
                                 ? EditOccurrence(session, event, *occurrence, request)
                                 : EditStored(event, request, args.Has("no-repeat"), env.Err);
    // Reached only when the edit returned normally; any throw above leaves the file unsaved.
    session.SaveWithBackup(env.Err);
    env.Out << done << '\n';
    return 0;
}

}  // namespace

const TCliCommand& EditCommand() {
    static const TCliCommand command{
        "edit",
        "edit FILE ID [--caption TEXT] [--start DATE] [--finish DATE | --duration LENGTH]\n"
        "       [--all-day] [--location TEXT] [--message TEXT] [--label NAME]\n"
        "       [--state STATE] [--reminder LENGTH | --no-reminder]\n"
        "       [--repeat PATTERN | --no-repeat] [--occurrence DATE] [--force]\n"
        "       [--wait SECONDS]",
        "change an event, a whole series, or one occurrence",
        "Changes the event with that ID; what is not given stays as it is. A new start\n"
        "keeps the event's length unless --finish or --duration is given. For a series\n"
        "the whole series changes; a new pattern (--repeat) or none (--no-repeat)\n"
        "drops its changed and deleted occurrences, with a warning, as Pocketbell's\n"
        "recurrence dialog does. With --occurrence only that occurrence changes and is\n"
        "stored as a changed occurrence. The file is first copied to its \".~dat\"\n"
        "backup, then saved atomically.\n\n"
        "  --caption TEXT          the subject\n"
        "  --start DATE            the start: YYYY-MM-DD, today, tomorrow, a weekday,\n"
        "                          +3d, each optionally with a time (9:00)\n" +
            std::string(kEventValuesHelp) +
            "  --no-repeat             make a series a single event\n"
            "  --occurrence DATE       change only the occurrence of series ID that starts\n"
            "                          that day (or at that time)\n"
            "  --first-day-of-week D   sunday or monday, for weekly series (default: locale)\n" +
            kChangeOptionsHelp,
        [] {
            // The shared event value options, extended with the edit-only ones. The 2 below is the
            // positional count, FILE and ID.
            std::vector<TOptionDef> options = EventValueOptions();
            options.insert(options.end(), {{"no-repeat", false},
                                           {"occurrence", true},
                                           {kForceOption, false},
                                           {kWaitOption, true},
                                           {kWeekStartOption, true}});
            return options;
        }(),
        2,
        RunEdit};
    return command;
}

}  // namespace pb
