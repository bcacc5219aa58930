// agenda FILE: the events and occurrences of a period, today by default.
#include <ostream>

#include "apps/cli/CliCommand.h"
#include "apps/cli/CliDates.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/EventOutput.h"
#include "apps/cli/StreamedEventList.h"
#include "apps/cli/WeekStart.h"
#include "queries/SchedulerFilteredEventList.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

namespace {

// Just before the following midnight, as the today event list ends its period.
constexpr double kEndOfDay = 1 - 0.00001;

int RunAgenda(const TCommandLine& args, TCliEnvironment& env) {
    const std::string& fileName = args.Positionals()[0];
    // A date alone means its whole day: from its midnight, or to just before the next one.
    TDateTime today = DateOf(env.Clock.Now());
    TDateTime from = today;
    TDateTime to = IncDateTime(today, kEndOfDay);
    if (auto text = args.Value("from")) {
        TCliDate date = ParseCliDate(*text, "from");
        from = date.Value;
        if (!args.Has("to"))
            to = IncDateTime(DateOf(date.Value), kEndOfDay);
    }
    if (auto text = args.Value("to")) {
        TCliDate date = ParseCliDate(*text, "to");
        to = date.HasTime ? date.Value : IncDateTime(date.Value, kEndOfDay);
    }
    if (TimeLine(to) < TimeLine(from))
        throw EUsageError("--to lies before --from");

    TCliSession session(env.Clock, nullptr, ChooseWeekStart(args.Value(kWeekStartOption)));
    session.Load(fileName);
    // Written as the storage lists them: a period of centuries holds millions of
    // occurrences, which need never be in memory together.
    if (args.Has("json")) {
        TJsonWriter json(env.Out);
        json.BeginArray();
        TStreamedEventList list([&](TSchedulerControlEvent& e) { WriteEventJson(json, e); });
        session.Storage().GetEvents(list, from, to);
        json.EndArray();
    } else {
        TStreamedEventList list(
            [&](TSchedulerControlEvent& e) { env.Out << EventLine(e) << '\n'; });
        session.Storage().GetEvents(list, from, to);
    }
    return 0;
}

}  // namespace

const TCliCommand& AgendaCommand() {
    static const TCliCommand command{
        "agenda",
        "agenda FILE [--from DATE] [--to DATE] [--json] [--first-day-of-week sunday|monday]",
        "the events and occurrences of a period (default: today)",
        "Lists every event and every occurrence of a series that touches the period,\n"
        "in the order of Pocketbell's event list: stored order, each series replaced\n"
        "by its occurrences in time order. Both ends count: an event that finishes\n"
        "at the period's start is listed.\n\n"
        "  --from DATE             the start (default: today 00:00)\n"
        "  --to DATE               the end; a date alone means the end of that day\n"
        "                          (default: the end of the --from day)\n"
        "  --json                  a JSON array, every field by its field name, date-times\n"
        "                          as ISO text and as day counts (<Field>Days), the ID and\n"
        "                          the event type's name\n"
        "  --first-day-of-week D   sunday or monday, for weekly series (default: locale)\n",
        {{"from", true}, {"to", true}, {"json", false}, {kWeekStartOption, true}},
        1,
        RunAgenda};
    return command;
}

}  // namespace pb
