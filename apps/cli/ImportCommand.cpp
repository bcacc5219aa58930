// import FILE IN.ics [--dry-run] [--horizon DAYS]: an iCalendar file's events into FILE.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "apps/cli/CliCommand.h"
#include "apps/cli/CliDates.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/WeekStart.h"
#include "ical/IcalError.h"
#include "ical/IcalFile.h"
#include "ical/IcalImporter.h"
#include "ical/IcalLimits.h"
#include "ical/IcalUidTable.h"

namespace pb {

namespace {

int RunImport(const TCommandLine& args, TCliEnvironment& env) {
    const std::string& fileName = args.Positionals()[0];
    const std::string& icsName = args.Positionals()[1];
    TDay weekStart = ChooseWeekStart(args.Value(kWeekStartOption));
    TIcalImportOptions options;
    options.WeekStart = weekStart;
    options.Now = env.Clock.Now();
    // --horizon must lie in 1..kIcalMaxHorizonDays; without it, options keeps its own default.
    if (auto horizon = args.Value("horizon"))
        options.HorizonDays =
            static_cast<int>(ParseCliInteger(*horizon, "horizon", 1, kIcalMaxHorizonDays));
    const bool dryRun = args.Has("dry-run");

    // The whole file is read and checked before the data file is touched.
    TIcalImportPlan plan;
    try {
        // The plan is built from the .ics text and the options alone. The data file is not opened
        // yet, so a fault here leaves it untouched.
        plan = PlanIcalImport(ReadIcalFile(icsName), options);
    } catch (const EIcalError& e) {
        const std::string what = e.what();
        // Errors of reading name the file already.
        throw ECommandError((what.rfind(icsName, 0) == 0 ? what : icsName + ": " + what) +
                            "; nothing imported");
    }
    for (const std::string& note : plan.Notes)
        Warn(env.Err, icsName + ": " + note);

    TCliSession session(env.Clock, nullptr, weekStart);
    const std::string uidFile = TIcalUidTable::FileNameFor(fileName);
    TIcalUidTable uids;
    // A dry run loads without taking the lock and passes true to ApplyIcalImport. Neither the UID
    // table nor the file is saved, so the counts only report what would change.
    if (dryRun) {
        session.Load(fileName);
        uids.Load(uidFile);
        TIcalImportResult result = ApplyIcalImport(session.Storage(), uids, plan, true);
        for (const std::string& line : result.Lines)
            env.Out << line << '\n';
        env.Out << "would add " << result.Added << " events, update " << result.Updated
                << " (nothing changed)\n";
        return 0;
    }
    auto change = LockForChange(fileName, args);
    std::error_code error;
    // exists reports a failure through error instead of throwing. A failed check does not count as
    // missing, so only a file known to be absent lets --create start empty; everything else goes
    // to LoadForChange.
    bool missing = !std::filesystem::exists(fileName, error) && !error;
    if (missing && args.Has("create"))
        session.StartEmpty(std::move(change));
    else
        session.LoadForChange(std::move(change), args.Has(kForceOption));
    uids.Load(uidFile);
    TIcalImportResult result = ApplyIcalImport(session.Storage(), uids, plan, false);
    // The UIDs first: should the data file's save fail, the table only names events that
    // are not there, and those entries are dropped at the next import.
    uids.Save(uidFile);
    session.SaveWithBackup(env.Err);
    // The counts are printed only after both saves have returned; if either save throws, this line
    // is not reached.
    env.Out << "added " << result.Added << " events, updated " << result.Updated << '\n';
    return 0;
}

}  // namespace

const TCliCommand& ImportCommand() {
    static const TCliCommand command{
        "import",
        "import FILE IN.ics [--dry-run] [--horizon DAYS] [--create] [--force]\n"
        "       [--wait SECONDS] [--first-day-of-week sunday|monday]",
        "add or update the events of an iCalendar (.ics) file",
        "Reads the VEVENTs of IN.ics (RFC 5545) into FILE in one change: everything or,\n"
        "on any fault of the file, nothing. Times with a time zone or in UTC become local\n"
        "times. An event whose UID was imported before updates the event it became\n"
        "(FILE's UIDs are kept beside it, in NAME.ical-uids). A series whose RRULE no\n"
        "recurrence pattern can express becomes single events up to the horizon, each\n"
        "named on the error output. The file is first copied to its \".~dat\" backup,\n"
        "then saved atomically.\n\n"
        "  --dry-run               print what would be added and updated; change nothing\n"
        "  --horizon DAYS          how far ahead series become single events (default\n"
        "                          730)\n"
        "  --create                start a new file when FILE does not exist\n"
        "  --first-day-of-week D   sunday or monday, for weekly series (default: locale)\n" +
            std::string(kChangeOptionsHelp),
        {{"dry-run", false},
         {"horizon", true},
         {"create", false},
         {kForceOption, false},
         {kWaitOption, true},
         {kWeekStartOption, true}},
        2,
        RunImport};
    return command;
}

}  // namespace pb
