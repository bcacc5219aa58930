/*
 * Finds the reminder that the engine holds pending for one event and acts on it.
 * HandlePendingReminder reads the ID and dates, builds a session on a TStillTime clock set to
 * --at, loads the file for a change and runs one reminder check. It then picks the reminder with
 * PendingReminderOf, hands it to the caller's action and saves with a backup. PendingReminderOf
 * scans every reminder, matching the event by its own ID or, for a recurring event, by its parent
 * ID, and narrows the matches with --occurrence through StartsAt. ReminderSubject names the event
 * or the occurrence for messages.
 */
#include "apps/cli/PendingReminder.h"

#include "apps/cli/CliErrors.h"
#include "reminders/SchedulerReminder.h"
#include "reminders/SchedulerReminders.h"
#include "storage/EventFields.h"
#include "storage/SchedulerControlEvent.h"

namespace pb {

namespace {

// An event matches its own ID. A recurring event also matches when its parent is `id`, so the
// occurrences of series `id` count too. Both comparisons are made on TValue.
bool BelongsTo(const TSchedulerControlEvent& event, std::int32_t id) {
    const TValue key(id);
    if (event.ID() == key)
        return true;
    return event.IsRecurring() && event.ParentID() == key;
}

// The day must always match, and the minute only when the date had a time. A date alone matches
// any start that day; with 08:30, only starts that truncate to 08:30 match, 08:30:45 included.
bool StartsAt(const TSchedulerControlEvent& event, const TCliDate& date) {
    if (DateOf(event.Start()) != DateOf(date.Value))
        return false;
    return !date.HasTime || TruncToMinute(event.Start()) == TruncToMinute(date.Value);
}

}  // namespace

TSchedulerReminder& PendingReminderOf(TSchedulerReminders& reminders, std::int32_t id,
                                      const std::optional<TCliDate>& occurrence,
                                      const std::string& fileName) {
    TSchedulerReminder* found = nullptr;
    int matches = 0;
    // The loop keeps counting after the first match, so an ambiguous ID is refused instead of one
    // reminder being picked. found ends up as the last match.
    for (int i = 0; i < reminders.Count(); ++i) {
        TSchedulerReminder* reminder = reminders.Items(i);
        const TSchedulerControlEvent* event = reminder->Event();
        // A reminder without an event is skipped.
        if (!event || !BelongsTo(*event, id) || (occurrence && !StartsAt(*event, *occurrence)))
            continue;
        found = reminder;
        ++matches;
    }
    const std::string subject = "event " + std::to_string(id);
    if (!found)
        throw ECommandError(
            subject + " has no reminder due" + (occurrence ? " for that occurrence" : "") +
            " at this moment; 'pocketbell-cli due " + fileName + "' lists the ones that are");
    // With several matches and no --occurrence, the message asks for one. A date-only --occurrence
    // can still land here when two occurrences start on that day.
    if (matches > 1)
        throw ECommandError(subject + " has " + std::to_string(matches) +
                            " reminders due; tell them apart with --occurrence DATE");
    return *found;
}

std::string ReminderSubject(const TSchedulerReminder& reminder) {
    // Needs a reminder that has an event, as PendingReminderOf returns.
    const TSchedulerControlEvent& event = *reminder.Event();
    if (!event.IsRecurring())
        return "event " + event.ID().AsString();
    auto start = IsoDate(event.Start());
    const std::string when = (start ? *start : "(no date)") + " " + IsoTime(event.Start());
    // An occurrence carries the series ID as its own ID; any other recurring event names the
    // series through its ParentID.
    const std::string series =
        event.EventType() == etOccurrence ? event.ID().AsString() : event.ParentID().AsString();
    return "the occurrence of series " + series + " on " + when;
}

}  // namespace pb

#include "apps/cli/CommandSupport.h"
#include "apps/cli/UserInput.h"
#include "apps/cli/WeekStart.h"
#include "apps/cli/StillTime.h"
#include "reminders/SchedulerReminders.h"

namespace pb {

int HandlePendingReminder(
    const TCommandLine& args, TCliEnvironment& env,
    const std::function<std::string(TSchedulerReminder&, TDateTime now)>& act) {
    const std::string& fileName = args.Positionals()[0];
    const std::int32_t id = ParseEventId(args.Positionals()[1]);
    const TDateTime realNow = env.Clock.Now();
    // --at moves the moment the engine sees. Relative dates in --at and --occurrence count from
    // the real clock, not from --at.
    TDateTime at = realNow;
    if (auto text = args.Value("at"))
        at = ParseUserDate(*text, "at", realNow).Value;
    std::optional<TCliDate> occurrence;
    if (auto text = args.Value("occurrence"))
        occurrence = ParseUserDate(*text, "occurrence", realNow);
    const TDay weekStart = ChooseWeekStart(args.Value(kWeekStartOption));

    // The engine on a clock that stands at the moment, with timers that never fire: one full
    // check settles the pending reminders as the running program's check would.
    TStillTime time(at);
    TCliSession session(time, &time, weekStart);
    // The reminders are bound to the session's storage before LoadForChange fills it, so Check
    // sees the loaded events.
    TSchedulerReminders reminders(session.Storage());
    reminders.UseReminderWindow = false;
    session.LoadForChange(LockForChange(fileName, args), args.Has(kForceOption));
    FindEventById(session.Storage(), id, fileName);
    reminders.Check();
    TSchedulerReminder& reminder = PendingReminderOf(reminders, id, occurrence, fileName);
    // The action gets the engine's moment (the --at time), so the action and the check share one
    // time.
    const std::string done = act(reminder, reminders.Now());
    // The file is saved only after act returns; an exception from act propagates before this line,
    // so nothing is saved.
    session.SaveWithBackup(env.Err);
    env.Out << done << '\n';
    return 0;
}

// The shared options are appended after the command's own ones; the list is taken by value and
// returned.
std::vector<TOptionDef> PendingReminderOptions(std::vector<TOptionDef> own) {
    own.insert(own.end(), {{"occurrence", true},
                           {"at", true},
                           {kForceOption, false},
                           {kWaitOption, true},
                           {kWeekStartOption, true}});
    return own;
}

const char* const kPendingReminderHelp =
    "  --occurrence DATE       the occurrence of series ID that starts that day (or\n"
    "                          at that time), when several of its reminders are due\n"
    "  --at DATE               the moment the reminders are looked at (default: now)\n"
    "  --first-day-of-week D   sunday or monday, for weekly series (default: locale)\n";

}  // namespace pb
