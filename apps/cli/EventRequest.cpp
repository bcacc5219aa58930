/*
 * Turns the event options of a command line into a TEventRequest and applies it to an event.
 * ReadEventRequest parses and cross-checks every option before any event is touched, and leaves
 * each absent option empty. ApplyEventValues then sets only what was given, keeping the event's
 * length when only the start moves. ApplyRepeat makes the event a series from a pattern text,
 * refusing patterns the check rejects. RequireCalendarTimes refuses start, finish or reminder
 * times outside the years 1 to 9999.
 */
#include "apps/cli/EventRequest.h"

#include <algorithm>
#include <cctype>

#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/RepeatPattern.h"
#include "apps/cli/UserInput.h"
#include "common/Errors.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerEventLabels.h"

namespace pb {

namespace {

// Beyond a century an event is a typing mistake; the calendar's own limit is checked later.
constexpr long long kMaxDurationMinutes = 100LL * 366 * 1440;

// Lowercases each byte with std::tolower, passing it as unsigned char so bytes above 0x7F are
// valid arguments.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Compares the name with every label caption, ignoring case, and returns the first match's colour.
// On the way it collects the captions, so when nothing matches the error lists every label.
std::int32_t ParseLabel(const std::string& name) {
    const TSchedulerEventLabels& labels = EventLabels();
    std::string known;
    for (int i = 0; i < labels.Count(); ++i) {
        if (Lower(labels.Items(i).Caption()) == Lower(name))
            return labels.Items(i).Color();
        known += (i ? ", " : "") + labels.Items(i).Caption();
    }
    throw EUsageError("--label: \"" + name + "\" is not a label (" + known + ")");
}

std::int32_t ParseState(const std::string& text) {
    // Case-insensitive, so "Busy" and "BUSY" both give esBusy.
    std::string s = Lower(text);
    if (s == "free")
        return esFree;
    if (s == "tentative")
        return esTentative;
    if (s == "busy")
        return esBusy;
    if (s == "out-of-office")
        return esOutOfOffice;
    throw EUsageError("--state: \"" + text + "\" is not free, tentative, busy or out-of-office");
}

// A time outside the calendar could be stored but never shown, listed or reminded of.
void RequireCalendarTime(TDateTime value, const char* what) {
    if (!IsCalendarDateTime(value))
        throw ECommandError(std::string("the event's ") + what +
                            " would lie outside the years 1 to 9999");
}

// The text names the requested day: day 31 gives "fewer than 31 days".
std::string ShortMonthsText(std::int32_t day) {
    return "Some months have fewer than " + std::to_string(day) +
           " days. For these months, the occurrence will fall on the last day of the month.";
}

std::string StatusMessage(TRecurrencePatternStatus status) {
    if (status == psDurationTooLong)
        return "The duration of the event must be shorter than how frequently it occurs. "
               "Shorten the duration, or change the recurrence pattern in the Recurrence "
               "dialog box.";
    // Every status other than a too-long duration gets the general invalid-pattern message.
    return kInvalidPattern;
}

}  // namespace

// The value options shared by commands that set event values; true marks an option that takes a
// value.
std::vector<TOptionDef> EventValueOptions() {
    return {{"caption", true},  {"start", true},    {"finish", true},       {"duration", true},
            {"all-day", false}, {"location", true}, {"message", true},      {"label", true},
            {"state", true},    {"reminder", true}, {"no-reminder", false}, {"repeat", true}};
}

const char* const kEventValuesHelp =
    "  --finish DATE           the end; the event covers the start up to, not\n"
    "                          including, the finish\n"
    "  --duration LENGTH       the length instead of --finish: minutes (90) or\n"
    "                          1h30m, 2d, 1w\n"
    "  --all-day               whole days: from the start's date to the finish's\n"
    "                          midnight (one day when the finish is on the same day)\n"
    "  --location TEXT, --message TEXT\n"
    "  --label NAME            None, Important, Business, Personal, Vacation, Must\n"
    "                          Attend, Travel Required, Needs Preparation, Birthday,\n"
    "                          Anniversary or Phone Call\n"
    "  --state STATE           free, tentative, busy or out-of-office\n"
    "  --reminder LENGTH       remind that long before the start (15, 1h, 1d)\n"
    "  --no-reminder           no reminder\n"
    "  --repeat PATTERN        make it a series (the event moves to its first\n"
    "                          occurrence); PATTERN is one of\n"
    "      daily[/N]              every N days\n"
    "      weekdays               every weekday\n"
    "      weekly[/N][:DAYS]      every N weeks on DAYS, e.g. weekly:mon,wed,fri\n"
    "      monthly[/N][:D]        day D of every N months\n"
    "      monthly[/N]:ORD-KIND   e.g. monthly:last-fri, monthly/2:first-weekday;\n"
    "                             ORD first..fourth, last; KIND day, weekday,\n"
    "                             weekend-day, sun..sat\n"
    "      yearly[:MON-D]         e.g. yearly:dec-24\n"
    "      yearly:ORD-KIND-MON    e.g. yearly:last-mon-may\n"
    "    followed by :count=N or :until=YYYY-MM-DD for an end, e.g.\n"
    "    weekly/2:mon,fri:count=6. Without a day part the start's day is taken.\n"
    "    A pattern that fails the pattern check is refused with its message.\n";

TEventRequest ReadEventRequest(const TCommandLine& args, TDateTime now) {
    TEventRequest r;
    r.Caption = args.Value("caption");
    if (auto text = args.Value("start"))
        r.Start = ParseUserDate(*text, "start", now);
    // This clash is checked before either value is parsed, so it is reported even when a value is
    // malformed.
    if (args.Has("finish") && args.Has("duration"))
        throw EUsageError("give --finish or --duration, not both");
    if (auto text = args.Value("finish"))
        r.Finish = ParseUserDate(*text, "finish", now);
    if (auto text = args.Value("duration"))
        r.DurationMinutes = ParseDuration(*text, "duration", kMaxDurationMinutes);
    // Checked here only when both are given. A finish before an event's existing start is caught
    // in ApplyEventValues.
    if (r.Start && r.Finish && TimeLine(r.Finish->Value) < TimeLine(r.Start->Value))
        throw EUsageError("--finish lies before --start");
    r.AllDay = args.Has("all-day");
    r.Location = args.Value("location");
    r.Message = args.Value("message");
    if (auto label = args.Value("label"))
        r.LabelColor = ParseLabel(*label);
    if (auto state = args.Value("state"))
        r.State = ParseState(*state);
    if (args.Has("reminder") && args.Has("no-reminder"))
        throw EUsageError("give --reminder or --no-reminder, not both");
    if (auto reminder = args.Value("reminder"))
        r.ReminderMinutes = ParseDuration(*reminder, "reminder", 2147483647);
    r.NoReminder = args.Has("no-reminder");
    r.Repeat = args.Value("repeat");
    if (r.Repeat) {
        // Syntax and the faults that can be named before anything else; the pattern check
        // runs on the event.
        const TDateTime first = r.Start ? r.Start->Value : now;
        TRecurrenceData probe;
        ApplyRepeatPattern(*r.Repeat, first, probe);
        if (r.Start)
            CheckRepeatPattern(*r.Repeat, first, probe);
    }
    return r;
}

void ApplyEventValues(TSchedulerEvent& event, const TEventRequest& request) {
    if (request.Caption)
        event.SetCaption(*request.Caption);
    // The length is taken before anything moves, so a new start alone keeps it. An event from 9:00
    // to 10:30 moved to 14:00 ends at 15:30.
    const TDateTime length = DateTimeSpan(event.Start(), event.Finish());
    if (request.Start) {
        event.SetStart(request.Start->Value);
        if (!request.Finish && !request.DurationMinutes)
            event.SetFinish(IncDateTime(event.Start(), length));
    }
    if (request.Finish)
        event.SetFinish(request.Finish->Value);
    else if (request.DurationMinutes)
        event.SetFinish(IncDateTime(event.Start(), *request.DurationMinutes / kMinutesPerDay));
    // The comparison is strict, so a finish equal to the start passes; only a finish before the
    // start fails.
    if (TimeLine(event.Finish()) < TimeLine(event.Start()))
        throw EUsageError("--finish: the finish would lie before the start " +
                          IsoDate(event.Start()).value_or("?") + " " + IsoTime(event.Start()));
    if (request.AllDay)
        event.SetAllDayEvent(true);
    if (request.Location)
        event.SetLocation(*request.Location);
    if (request.Message)
        event.SetMessage(*request.Message);
    if (request.LabelColor)
        event.SetLabelColor(*request.LabelColor);
    if (request.State)
        event.SetState(*request.State);
    // --reminder and --no-reminder are refused together in ReadEventRequest, so at most one of
    // these two branches runs.
    if (request.NoReminder)
        event.SetReminder(false);
    if (request.ReminderMinutes) {
        event.SetReminder(true);
        event.SetReminderMinutesBeforeStart(static_cast<std::int32_t>(*request.ReminderMinutes));
    }
}

void ApplyRepeat(TSchedulerEvent& event, const std::string& repeat, std::ostream& err) {
    event.SetEventType(etPattern);
    TSchedulerEventRecurrenceInfo info = event.RecurrenceInfo();
    // Reset for the event's start, so what is stored does not depend on the day the command
    // ran.
    info.ResetPattern();
    TRecurrenceData data = info.GetData();
    // The pattern is applied and checked again against the event's actual start, which can differ
    // from the start ReadEventRequest probed with.
    ApplyRepeatPattern(repeat, event.Start(), data);
    CheckRepeatPattern(repeat, event.Start(), data);
    info.SetData(data);
    TRecurrencePatternStatus status = info.CheckPattern();
    // An invalid pattern, or a duration longer than the interval, aborts with the dialog's
    // message. Short months only warn, naming the requested day, and the series is still made.
    if (status == psInvalid || status == psDurationTooLong)
        throw ECommandError(StatusMessage(status));
    if (status == psShortMonths)
        Warn(err, ShortMonthsText(data.DayIndex));
    // The event then moves to the pattern's first occurrence, as the --repeat help tells the user.
    info.MoveToFirstOccurrence();
}

void RequireCalendarTimes(const TSchedulerEvent& event) {
    RequireCalendarTime(event.Start(), "start");
    RequireCalendarTime(event.Finish(), "finish");
    // The reminder time is checked only while a reminder is on.
    if (event.Reminder())
        RequireCalendarTime(event.ReminderDate(), "reminder time");
}

}  // namespace pb
