// check FILE: does the file load, and what does it hold.
#include <algorithm>
#include <ostream>

#include "apps/cli/CliCommand.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/WeekStart.h"
#include "common/Errors.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/SchedulerEvent.h"

namespace pb {

namespace {

// "unknown" covers any value outside the four listed statuses.
const char* StatusText(TRecurrencePatternStatus status) {
    switch (status) {
        case psValid:
            return "valid";
        case psShortMonths:
            return "valid, short months";
        case psInvalid:
            return "invalid";
        case psDurationTooLong:
            return "duration too long";
    }
    return "unknown";
}

// One line per record ID that more than one row holds: deleting or editing by such an ID
// reaches only one of them. Empty rows hold no ID.
std::vector<std::string> DuplicateIds(const TSchedulerStorageDataController& records) {
    // Rows without a value buffer hold no ID and are skipped, so the count can be smaller than the
    // reserved size.
    std::vector<std::int32_t> ids;
    ids.reserve(records.RecordIds().size());
    for (int row = 0; row < records.RecordCount(); ++row)
        if (records.HasValueBuffer(row))
            ids.push_back(records.RecordId(row));
    // After sorting, equal IDs sit together and each run is measured. IDs 3, 5, 5, 5, 7 give one
    // line: "ID 5: held by 3 events".
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < ids.size();) {
        std::size_t j = i;
        while (j < ids.size() && ids[j] == ids[i])
            ++j;
        if (j - i > 1)
            lines.push_back("ID " + std::to_string(ids[i]) + ": held by " + std::to_string(j - i) +
                            " events");
        i = j;
    }
    return lines;
}

int RunCheck(const TCommandLine& args, TCliEnvironment& env) {
    const std::string& fileName = args.Positionals()[0];
    TCliSession session(env.Clock, nullptr, ChooseWeekStart(args.Value(kWeekStartOption)));
    const TDataFileSuspicion suspicion = session.Load(fileName);
    TSchedulerStorage& storage = session.Storage();

    // The first five counters are printed on every run, even when zero; the unreadable count is
    // printed only when above zero.
    int series = 0, exceptions = 0, orphans = 0, failing = 0, unreadable = 0;
    std::vector<std::string> problems;
    for (int i = 0; i < storage.EventCount(); ++i) {
        TSchedulerEvent& event = storage.Events(i);
        // Each event has its own try, so one value that cannot be converted is recorded and the
        // count goes on with the next event.
        try {
            int type = event.EventType();
            if (type == etPattern) {
                ++series;
                TRecurrencePatternStatus status = event.RecurrenceInfo().CheckPattern();
                // Only invalid patterns and too-long durations count as failing; "valid, short
                // months" passes.
                if (status == psInvalid || status == psDurationTooLong) {
                    ++failing;
                    problems.push_back("series " + event.ID().AsString() + ": pattern " +
                                       StatusText(status));
                }
            } else if (type == etDeletedOccurrence || type == etChangedOccurrence) {
                ++exceptions;
                // An exception whose series is not found counts as an orphan; the message names
                // the parent ID it points to.
                if (!event.Pattern()) {
                    ++orphans;
                    problems.push_back("exception " + event.ID().AsString() +
                                       ": no series with ID " + event.ParentID().AsString());
                }
            }
        } catch (const EConvertError& e) {
            // The file loads, but a value is of a kind its field cannot hold.
            ++unreadable;
            problems.push_back("event " + event.ID().AsString() + ": " + e.what());
        }
    }
    env.Out << "events: " << storage.EventCount() << '\n'
            << "series: " << series << '\n'
            << "exceptions: " << exceptions << '\n'
            << "exceptions without a pattern: " << orphans << '\n'
            << "patterns failing the check: " << failing << '\n';
    if (unreadable > 0)
        env.Out << "events with unreadable values: " << unreadable << '\n';
    // Each kind of damage the load found is printed with its count.
    for (const auto& [what, count] : suspicion.Kinds())
        env.Out << what << ": " << count << '\n';
    const std::vector<std::string> duplicates = DuplicateIds(storage.DataController());
    if (!duplicates.empty())
        env.Out << "IDs held by more than one event: " << duplicates.size() << '\n';
    // Duplicate-ID lines follow the per-event problems in the listing.
    problems.insert(problems.end(), duplicates.begin(), duplicates.end());
    for (const std::string& problem : problems)
        env.Out << problem << '\n';
    // Only damage found by the load sets exit code 4. Failing patterns, orphans and duplicates
    // alone still exit with 0.
    if (suspicion.Any()) {
        env.Out << "the file looks damaged: Pocketbell never writes "
                << (suspicion.Kinds().size() == 1 ? "this" : "these") << '\n';
        return kExitSuspect;
    }
    return 0;
}

}  // namespace

const TCliCommand& CheckCommand() {
    static const TCliCommand command{
        "check",
        "check FILE [--first-day-of-week sunday|monday]",
        "load a data file and count what it holds",
        "Loads FILE and prints the number of events, series, exceptions, exceptions\n"
        "whose series is missing, and series whose pattern fails the pattern check\n"
        "(invalid, or occurrences that overlap), and IDs held by more than one event,\n"
        "then one line for each of those.\n"
        "A file that loads but holds what Pocketbell never writes (empty rows, record\n"
        "IDs of 0 or less, duplicate record IDs, bytes after the last row) looks\n"
        "damaged: each of these kinds is listed with its count.\n"
        "Exits with 0 when the file loads and looks sound, whatever it holds; 4 when it\n"
        "looks damaged; 1 with the reason when it does not load.\n\n"
        "  --first-day-of-week D   sunday or monday (default: from the locale)\n",
        {{kWeekStartOption, true}},
        1,
        RunCheck};
    return command;
}

}  // namespace pb
