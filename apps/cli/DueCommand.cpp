// due FILE [--at TIME]: the reminders the reminder engine would hold at a moment.
#include <ostream>

#include "apps/cli/CliCommand.h"
#include "apps/cli/CliDates.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/EventOutput.h"
#include "apps/cli/UserInput.h"
#include "apps/cli/StillTime.h"
#include "apps/cli/WeekStart.h"
#include "reminders/SchedulerReminder.h"
#include "reminders/SchedulerReminderDueTime.h"
#include "reminders/SchedulerReminders.h"
#include "storage/SchedulerControlEvent.h"

namespace pb {

namespace {

// Shows which reminders the reminder engine holds at one moment. The file is loaded into a session
// on a clock frozen at that moment, and the engine runs one check. The reminders are then printed,
// either as a JSON array of events with due-in keys or as aligned text lines. The engine is
// created on the session's storage before the file loads, and Check must come after Load so that
// its candidates come from the file's events. Nothing is saved.
int RunDue(const TCommandLine& args, TCliEnvironment& env) {
    const std::string& fileName = args.Positionals()[0];
    // The moment defaults to the real clock's now. --at is also parsed against that now, so
    // relative words such as today or +3d resolve from the real date, not from the frozen one.
    TDateTime at = env.Clock.Now();
    if (auto text = args.Value("at"))
        at = ParseUserDate(*text, "at", env.Clock.Now()).Value;
    TDay weekStart = ChooseWeekStart(args.Value(kWeekStartOption));

    // The engine runs on a clock that stands still at the moment asked about, with timers
    // that never fire: one full check collects the candidates and settles the reminders
    // exactly as the running program's check at that moment would. Nothing is saved.
    TStillTime time(at);
    TCliSession session(time, &time, weekStart);
    TSchedulerReminders reminders(session.Storage());
    // The check settles reminders without using the reminder window.
    reminders.UseReminderWindow = false;
    session.Load(fileName);
    reminders.Check();

    // Read once, so every due-in text and minute count is measured against the same moment.
    const TDateTime now = reminders.Now();
    if (args.Has("json")) {
        TJsonWriter json(env.Out);
        json.BeginArray();
        for (int i = 0; i < reminders.Count(); ++i) {
            TSchedulerReminder& reminder = *reminders.Items(i);
            // Reminders that have no event are skipped, in the JSON output and the text output
            // alike.
            if (!reminder.Event())
                continue;
            std::string dueIn = reminders.GetDueTimeText(reminder, now);
            WriteEventJson(json, *reminder.Event(), [&](TJsonWriter& out) {
                out.Key("DueIn");
                out.String(dueIn);
                out.Key("MinutesUntilStart");
                out.Integer(WholeMinutesUntil(reminder.Event()->Start(), now));
            });
        }
        json.EndArray();
        return 0;
    }
    int listed = 0;
    for (int i = 0; i < reminders.Count(); ++i) {
        TSchedulerReminder& reminder = *reminders.Items(i);
        if (!reminder.Event())
            continue;
        std::string dueIn = reminders.GetDueTimeText(reminder, now);
        // Pads the due-in text to 18 columns so the event lines line up, and leaves a longer text
        // whole. For example "2 days overdue" has 14 characters and gets 4 blanks.
        if (dueIn.size() < 18)
            dueIn.resize(18, ' ');
        env.Out << dueIn << "  " << EventLine(*reminder.Event()) << '\n';
        ++listed;
    }
    // Only the text path counts lines; the JSON path returns an empty array instead of this
    // message.
    if (listed == 0) {
        auto date = IsoDate(now);
        env.Out << "No reminders are due at " << (date ? *date : "(no date)") << " " << IsoTime(now)
                << ".\n";
    }
    return 0;
}

}  // namespace

const TCliCommand& DueCommand() {
    static const TCliCommand command{
        "due",
        "due FILE [--at DATE] [--json] [--first-day-of-week sunday|monday]",
        "the reminders Pocketbell would hold at a moment (default: now)",
        "Runs the reminder engine on FILE at the given moment and lists the reminders\n"
        "it holds, in the reminder window's order, each with its due-in text (\"Now\",\n"
        "\"45 minutes\", \"2 days overdue\"). Nothing is written: dismissed and snoozed\n"
        "reminders stay as the file records them.\n\n"
        "  --at DATE               the moment, \"YYYY-MM-DD HH:MM\" (a date alone means its\n"
        "                          midnight); default: now\n"
        "  --json                  a JSON array of the reminders' events, every field by\n"
        "                          its field name, plus \"DueIn\" and \"MinutesUntilStart\"\n"
        "  --first-day-of-week D   sunday or monday, for weekly series (default: locale)\n",
        {{"at", true}, {"json", false}, {kWeekStartOption, true}},
        1,
        RunDue};
    return command;
}

}  // namespace pb
