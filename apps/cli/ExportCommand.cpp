// export FILE [--from DATE --to DATE] [-o OUT.ics]: the events as an iCalendar file.
#include <ostream>

#include "apps/cli/CliCommand.h"
#include "apps/cli/CliDates.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/WeekStart.h"
#include "ical/IcalExporter.h"
#include "ical/IcalFile.h"
#include "ical/IcalLimits.h"
#include "ical/IcalUidTable.h"

namespace pb {

namespace {

// When added to a date-only --to, this moves the bound to just short of the next day, so the whole
// of that day lies in the range. A --to with a time is used as given.
constexpr double kEndOfDay = 1 - 0.00001;

int RunExport(const TCommandLine& args, TCliEnvironment& env) {
    const std::string& fileName = args.Positionals()[0];
    TIcalExportOptions options;
    // Both or neither: a lone --from or --to is a usage error, raised before the file is read.
    if (args.Has("from") != args.Has("to"))
        throw EUsageError("give --from and --to together");
    if (auto from = args.Value("from")) {
        options.HasRange = true;
        options.From = ParseCliDate(*from, "from").Value;
        TCliDate to = ParseCliDate(*args.Value("to"), "to");
        options.To = to.HasTime ? to.Value : IncDateTime(to.Value, kEndOfDay);
        // Compared through TimeLine. A --from and --to on the same date pass, since the end moves
        // to the end of that day.
        if (TimeLine(options.To) < TimeLine(options.From))
            throw EUsageError("--to lies before --from");
    }
    // Series that no RRULE describes are expanded up to kIcalDefaultHorizonDays after today's
    // date, whatever --from and --to say.
    options.ExpandUntil = IncDateTime(DateOf(env.Clock.Now()), kIcalDefaultHorizonDays);

    TCliSession session(env.Clock, nullptr, ChooseWeekStart(args.Value(kWeekStartOption)));
    session.Load(fileName);
    TIcalUidTable uids;
    uids.Load(TIcalUidTable::FileNameFor(fileName));
    // The UID table kept beside the data file is loaded and pruned against the loaded storage
    // before the exporter gets it.
    uids.Prune(session.Storage());
    options.Uids = &uids;
    TIcalExportResult result = ExportIcal(session.Storage(), options);
    for (const std::string& note : result.Notes)
        Warn(env.Err, note);
    // With -o, the text goes to the file and only a count goes to standard output. A warning from
    // writing is reported, not raised.
    if (auto out = args.Value("o")) {
        const std::string warning = WriteIcalFile(*out, result.Text);
        if (!warning.empty())
            Warn(env.Err, warning);
        env.Out << result.Events << " events written to " << *out << '\n';
    } else {
        env.Out << result.Text;
    }
    return 0;
}

}  // namespace

const TCliCommand& ExportCommand() {
    static const TCliCommand command{
        "export",
        "export FILE [--from DATE --to DATE] [-o OUT.ics] [--first-day-of-week sunday|monday]",
        "the events as an iCalendar (.ics) file",
        "Writes the events of FILE as iCalendar (RFC 5545): one VEVENT per event and per\n"
        "series, with its RRULE; deleted occurrences as EXDATE, changed ones as VEVENTs\n"
        "with a RECURRENCE-ID. Times are written as local (floating) times. A series no\n"
        "RRULE can describe is written as its occurrences of the next two years and\n"
        "named on the error output.\n\n"
        "  --from DATE --to DATE   only the events and series with an occurrence in the\n"
        "                          period (a date alone as --to means the end of that day)\n"
        "  -o OUT.ics              write the file (atomically) instead of standard output\n"
        "  --first-day-of-week D   sunday or monday, for weekly series (default: locale)\n",
        {{"from", true}, {"to", true}, {"o", true}, {kWeekStartOption, true}},
        1,
        RunExport};
    return command;
}

}  // namespace pb
