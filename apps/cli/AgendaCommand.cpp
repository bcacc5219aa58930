// agenda FILE: the events and occurrences of a period, today by default.
#include <ostream>

#include "apps/cli/AgendaText.h"
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliDates.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/DayOrderedAgenda.h"
#include "apps/cli/EventOutput.h"
#include "apps/cli/StreamedEventList.h"
#include "apps/cli/UserInput.h"
#include "apps/cli/WeekGrid.h"
#include "apps/cli/WeekStart.h"
#include "queries/SchedulerFilteredEventList.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

namespace {

// Just before the following midnight, as the today event list ends its period.
constexpr double kEndOfDay = 1 - 0.00001;

// A period's two ends as date-times; the help counts both ends as inside it.
struct TPeriod {
    TDateTime From;
    TDateTime To;
};

TDateTime EndOfDay(TDateTime value) {
    return IncDateTime(DateOf(value), kEndOfDay);
}

// The period the options ask for: --from/--to, or the week or month of --from (default
// today) with --week, --month or --grid.
TPeriod ReadPeriod(const TCommandLine& args, TDateTime now, TDay weekStart) {
    // --grid always shows a week, so it takes the same path as --week.
    const bool week = args.Has("week") || args.Has("grid");
    const bool month = args.Has("month");
    if (week && month)
        throw EUsageError("give --week (or --grid) or --month, not both");
    // With --week, --grid or --month, the end is computed, so a --to would be ignored. It is
    // refused instead, and the message names whichever option was given.
    if ((week || month) && args.Has("to"))
        throw EUsageError(std::string(month              ? "--month"
                                      : args.Has("grid") ? "--grid"
                                                         : "--week") +
                          " sets the end itself; give --from alone with it");
    TDateTime today = DateOf(now);
    TPeriod period{today, EndOfDay(today)};
    std::optional<TCliDate> from;
    if (auto text = args.Value("from")) {
        from = ParseUserDate(*text, "from", now);
        period = {from->Value, EndOfDay(from->Value)};
    }
    // The week's first day is found by stepping back to the chosen start of the week, with Sunday
    // as 0 in DayOfWeek. Example: a Wednesday (3) with a Monday start (1) gives (3 - 1 + 7) % 7 =
    // 2, so it steps back two days. A Sunday (0) with a Monday start gives 6; the +7 keeps the
    // remainder from going negative.
    if (week) {
        const int day = DayNumber(DateOf(period.From));
        const int first = day - (DayOfWeek(day) - weekStart + 7) % 7;
        // Both the first and the seventh day must decode as calendar dates.
        if (!IsCalendarDateTime(first) || !IsCalendarDateTime(first + 6))
            throw EUsageError("--from: the week of " + *args.Value("from") +
                              " reaches outside the years 1 to 9999");
        // The period runs from midnight of the first day to the end of the seventh, whatever time
        // --from carried.
        return {static_cast<TDateTime>(first), EndOfDay(first + 6)};
    }
    // The month runs from day 1 to its last day. February 2028, for example, has 29 days, so it
    // ends at the end of first + 28.
    if (month) {
        int year, monthOfYear, dayOfMonth;
        DecodeDate(DayNumber(DateOf(period.From)), year, monthOfYear, dayOfMonth);
        const int first = EncodeDate(year, monthOfYear, 1);
        return {static_cast<TDateTime>(first),
                EndOfDay(first + DaysInMonth(year, monthOfYear) - 1)};
    }
    // A --to with a time is used as typed; a date alone stretches to the end of that day.
    if (auto text = args.Value("to")) {
        TCliDate date = ParseUserDate(*text, "to", now);
        period.To = date.HasTime ? date.Value : EndOfDay(date.Value);
    }
    // Only the --from/--to path reaches this check. An end equal to the start passes; only an end
    // before it is refused.
    if (TimeLine(period.To) < TimeLine(period.From))
        throw EUsageError("--to (" + *args.Value("to") + ") lies before --from (" +
                          args.Value("from").value_or("today") + ")");
    return period;
}

// "Mon 14 Dec 2026", with the time when the end is not a day's edge.
std::string PeriodEndText(TDateTime value, bool end) {
    std::string text = DayHeading(DayNumber(DateOf(value)));
    const bool edge = end ? value == EndOfDay(value) : value == DateOf(value);
    return edge ? text : text + " " + IsoTime(value);
}

// Every option is checked before the file is loaded, so a usage error never reads the file.
int RunAgenda(const TCommandLine& args, TCliEnvironment& env) {
    const std::string& fileName = args.Positionals()[0];
    const TDay weekStart = ChooseWeekStart(args.Value(kWeekStartOption));
    const TPeriod period = ReadPeriod(args, env.Clock.Now(), weekStart);
    std::string order = args.Value("order").value_or("time");
    if (order != "time" && order != "list")
        throw EUsageError("--order: \"" + order + "\" is not time or list");
    if (args.Has("grid") && (args.Has("json") || args.Has("order")))
        throw EUsageError("--grid draws the week; --json and --order list it instead");
    if (args.Has("width") && !args.Has("grid"))
        throw EUsageError("--width is the grid's; give it with --grid");
    // --width must lie between kMinGridWidth and 1000. Without it, the grid takes the terminal's
    // width; a run without --grid never uses the width.
    int width = kDefaultGridWidth;
    if (auto text = args.Value("width"))
        width = static_cast<int>(ParseCliInteger(*text, "width", kMinGridWidth, 1000));
    else if (args.Has("grid"))
        width = TerminalWidth();

    TCliSession session(env.Clock, nullptr, weekStart);
    session.Load(fileName);
    TSchedulerStorage& storage = session.Storage();
    // Written as the storage lists them: a period of centuries holds millions of
    // occurrences, which need never be in memory together.
    if (args.Has("json")) {
        TJsonWriter json(env.Out);
        json.BeginArray();
        // Each event is written the moment the storage hands it over, so the array never holds
        // them all.
        TStreamedEventList list([&](TSchedulerControlEvent& e) { WriteEventJson(json, e); });
        storage.GetEvents(list, period.From, period.To);
        json.EndArray();
        return 0;
    }
    if (args.Has("grid")) {
        // The grid starts at the period's first day, which is the start of a week because --grid
        // always takes the week branch of ReadPeriod.
        TWeekGrid grid(DayNumber(period.From), width);
        TStreamedEventList list([&](TSchedulerControlEvent& e) { grid.Add(e); });
        storage.GetEvents(list, period.From, period.To);
        grid.Write(env.Out);
        return 0;
    }
    // The count drives the "No events" line. In list order each line adds one; in time order
    // TDayOrderedAgenda's Write returns the count.
    long long written = 0;
    if (order == "list") {
        TStreamedEventList list([&](TSchedulerControlEvent& e) {
            env.Out << EventLine(e) << '\n';
            ++written;
        });
        storage.GetEvents(list, period.From, period.To);
    } else {
        written = TDayOrderedAgenda(storage, period.From, period.To).Write(env.Out, env.Err);
    }
    if (written == 0)
        env.Out << "No events from " << PeriodEndText(period.From, false) << " to "
                << PeriodEndText(period.To, true) << ".\n";
    return 0;
}

}  // namespace

const TCliCommand& AgendaCommand() {
    static const TCliCommand command{
        "agenda",
        "agenda FILE [--from DATE] [--to DATE | --week | --month] [--order time|list]\n"
        "       [--grid [--width COLUMNS]] [--json] [--first-day-of-week sunday|monday]",
        "the events and occurrences of a period (default: today)",
        "Lists every event and every occurrence of a series that touches the period,\n"
        "in time order under a heading per day: all-day events first, then by start.\n"
        "An event that began before the period is listed under its first day. Both\n"
        "ends count: an event that finishes at the period's start is listed.\n\n"
        "  --from DATE             the start (default: today 00:00)\n"
        "  --to DATE               the end; a date alone means the end of that day\n"
        "                          (default: the end of the --from day)\n"
        "  --week                  the whole week of --from (or of today)\n"
        "  --month                 the whole month of --from (or of today)\n"
        "  --order time|list       time: by day and time (default); list: Pocketbell's\n"
        "                          event-list order, one line per event with its date\n"
        "                          (stored order, each series replaced by its occurrences)\n"
        "  --grid                  the week of --from as seven day columns\n"
        "  --width COLUMNS         the grid's width (default: the terminal's, else 80)\n"
        "  --json                  a JSON array in event-list order, every field by its\n"
        "                          field name, date-times as ISO text and as day counts\n"
        "                          (<Field>Days), the ID and the event type's name\n"
        "  --first-day-of-week D   sunday or monday, for weeks and weekly series\n"
        "                          (default: locale)\n\n"
        "DATE is YYYY-MM-DD, today, tomorrow, yesterday, a weekday (the coming one),\n"
        "or +N/-N days, weeks, months or years (+3d, -1w, +1m, -1y), each optionally\n"
        "followed by a time (9:00, \"2026-12-14 09:30\").\n",
        {{"from", true},
         {"to", true},
         {"week", false},
         {"month", false},
         {"order", true},
         {"grid", false},
         {"width", true},
         {"json", false},
         {kWeekStartOption, true}},
        1,
        RunAgenda};
    return command;
}

}  // namespace pb
