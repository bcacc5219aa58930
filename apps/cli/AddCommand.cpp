// add FILE --caption TEXT --start DATE ...: a new event, made as the program makes one.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>

#include "apps/cli/CliCommand.h"
#include "apps/cli/CliDates.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/RepeatPattern.h"
#include "apps/cli/WeekStart.h"
#include "common/Errors.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerEventLabels.h"

namespace pb {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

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

// Every option read and checked before the file is touched.
struct TAddRequest {
    std::string Caption;
    TCliDate Start;
    std::optional<TCliDate> Finish;
    std::optional<long long> DurationMinutes;
    bool AllDay = false;
    std::optional<std::string> Location;
    std::optional<std::string> Message;
    std::optional<std::int32_t> LabelColor;
    std::optional<std::int32_t> State;
    std::optional<long long> ReminderMinutes;
    bool NoReminder = false;
    std::optional<std::string> Repeat;
};

TAddRequest ReadRequest(const TCommandLine& args) {
    TAddRequest r;
    auto caption = args.Value("caption");
    auto start = args.Value("start");
    if (!caption || !start)
        throw EUsageError("--caption and --start are required");
    r.Caption = *caption;
    r.Start = ParseCliDate(*start, "start");
    if (args.Has("finish") && args.Has("duration"))
        throw EUsageError("give --finish or --duration, not both");
    if (auto finish = args.Value("finish"))
        r.Finish = ParseCliDate(*finish, "finish");
    if (auto duration = args.Value("duration"))
        r.DurationMinutes = ParseCliInteger(*duration, "duration", 0, 100LL * 366 * 1440);
    if (r.Finish && TimeLine(r.Finish->Value) < TimeLine(r.Start.Value))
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
        r.ReminderMinutes = ParseCliInteger(*reminder, "reminder", 0, 2147483647);
    r.NoReminder = args.Has("no-reminder");
    r.Repeat = args.Value("repeat");
    return r;
}

// A time outside the calendar could be stored but never shown, listed or reminded of.
void RequireCalendarTime(TDateTime value, const char* what) {
    if (!IsCalendarDateTime(value))
        throw ECommandError(std::string("the event's ") + what +
                            " would lie outside the years 1 to 9999");
}

void RequireCalendarTimes(const TSchedulerEvent& event) {
    RequireCalendarTime(event.Start(), "start");
    RequireCalendarTime(event.Finish(), "finish");
    if (event.Reminder())
        RequireCalendarTime(event.ReminderDate(), "reminder time");
}

std::string ShortMonthsText(std::int32_t day) {
    return "Some months have fewer than " + std::to_string(day) +
           " days. For these months, the occurrence will fall on the last day of the month.";
}

std::string StatusMessage(TRecurrencePatternStatus status) {
    if (status == psDurationTooLong)
        return "The duration of the event must be shorter than how frequently it occurs. "
               "Shorten the duration, or change the recurrence pattern in the Recurrence "
               "dialog box.";
    return kInvalidPattern;
}

int RunAdd(const TCommandLine& args, TCliEnvironment& env) {
    const std::string& fileName = args.Positionals()[0];
    TAddRequest request = ReadRequest(args);
    TDay weekStart = ChooseWeekStart(args.Value(kWeekStartOption));
    if (request.Repeat) {
        // Syntax errors before anything else; the pattern itself is checked on the event.
        TRecurrenceData probe;
        ApplyRepeatPattern(*request.Repeat, request.Start.Value, probe);
    }

    auto change = LockForChange(fileName, args);
    TCliSession session(env.Clock, nullptr, weekStart);
    std::error_code error;
    bool missing = !std::filesystem::exists(fileName, error) && !error;
    if (missing && args.Has("create"))
        session.StartEmpty(std::move(change));
    else
        session.LoadForChange(std::move(change), args.Has(kForceOption));

    TSchedulerStorage& storage = session.Storage();
    TSchedulerEvent* event = storage.CreateEvent();
    // The program's new event keeps its default length when none is asked for.
    TDateTime defaultLength = DateTimeSpan(event->Start(), event->Finish());
    try {
        event->SetCaption(request.Caption);
        event->SetStart(request.Start.Value);
        if (request.Finish)
            event->SetFinish(request.Finish->Value);
        else if (request.DurationMinutes)
            event->SetFinish(
                IncDateTime(event->Start(), *request.DurationMinutes / kMinutesPerDay));
        else
            event->SetFinish(IncDateTime(event->Start(), defaultLength));
        if (request.AllDay)
            event->SetAllDayEvent(true);
        if (request.Location)
            event->SetLocation(*request.Location);
        if (request.Message)
            event->SetMessage(*request.Message);
        if (request.LabelColor)
            event->SetLabelColor(*request.LabelColor);
        if (request.State)
            event->SetState(*request.State);
        if (request.Repeat) {
            event->SetEventType(etPattern);
            TSchedulerEventRecurrenceInfo info = event->RecurrenceInfo();
            // The new event's pattern was reset for the moment it was made; reset it for its
            // start, so what is stored does not depend on the day the command ran.
            info.ResetPattern();
            TRecurrenceData data = info.GetData();
            ApplyRepeatPattern(*request.Repeat, event->Start(), data);
            info.SetData(data);
            TRecurrencePatternStatus status = info.CheckPattern();
            if (status == psInvalid || status == psDurationTooLong)
                throw ECommandError(StatusMessage(status));
            if (status == psShortMonths)
                Warn(env.Err, ShortMonthsText(data.DayIndex));
            info.MoveToFirstOccurrence();
        }
        if (request.NoReminder)
            event->SetReminder(false);
        if (request.ReminderMinutes) {
            event->SetReminder(true);
            event->SetReminderMinutesBeforeStart(
                static_cast<std::int32_t>(*request.ReminderMinutes));
        }
        RequireCalendarTimes(*event);
        event->Post();
    } catch (...) {
        // Not posted: the event leaves the storage, and nothing is saved.
        if (event->IsNewEvent())
            delete event;
        throw;
    }
    TValue id = event->ID();
    session.SaveWithBackup(env.Err);
    env.Out << id.AsString() << '\n';
    return 0;
}

}  // namespace

const TCliCommand& AddCommand() {
    static const TCliCommand command{
        "add",
        "add FILE --caption TEXT --start DATE [--finish DATE | --duration MINUTES]\n"
        "       [--all-day] [--location TEXT] [--message TEXT] [--label NAME]\n"
        "       [--state free|tentative|busy|out-of-office]\n"
        "       [--reminder MINUTES | --no-reminder] [--repeat PATTERN] [--force]\n"
        "       [--wait SECONDS] [--create]",
        "add an event and print its ID",
        "Adds an event to FILE as Pocketbell adds one (busy, a reminder 15 minutes\n"
        "before the start) and prints its ID. The file is first copied to its\n"
        "\".~dat\" backup, then saved atomically.\n\n"
        "  --caption TEXT          the subject (required)\n"
        "  --start DATE            YYYY-MM-DD or \"YYYY-MM-DD HH:MM\" (required)\n"
        "  --finish DATE           the end; the event covers the start up to, not\n"
        "                          including, the finish\n"
        "  --duration MINUTES      the length instead of --finish (default: 5 minutes,\n"
        "                          as for a new event in Pocketbell)\n"
        "  --all-day               whole days: from the start's date to the finish's\n"
        "                          midnight (one day when the finish is on the same day)\n"
        "  --location TEXT, --message TEXT\n"
        "  --label NAME            None, Important, Business, Personal, Vacation, Must\n"
        "                          Attend, Travel Required, Needs Preparation, Birthday,\n"
        "                          Anniversary or Phone Call\n"
        "  --state STATE           free, tentative, busy (default) or out-of-office\n"
        "  --reminder MINUTES      remind that many minutes before the start\n"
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
        "    A pattern that fails the pattern check is refused with its message.\n"
        "  --create                start a new file when FILE does not exist\n"
        "  --first-day-of-week D   sunday or monday, for weekly series (default: locale)\n" +
            std::string(kChangeOptionsHelp),
        {{"caption", true},
         {"start", true},
         {"finish", true},
         {"duration", true},
         {"all-day", false},
         {"location", true},
         {"message", true},
         {"label", true},
         {"state", true},
         {"reminder", true},
         {"no-reminder", false},
         {"repeat", true},
         {kForceOption, false},
         {kWaitOption, true},
         {"create", false},
         {kWeekStartOption, true}},
        1,
        RunAdd};
    return command;
}

}  // namespace pb
