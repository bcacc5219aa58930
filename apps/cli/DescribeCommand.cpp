// describe FILE ID: every field of one event, and for a series its pattern and occurrences.
#include <cstdio>
#include <functional>
#include <ostream>

#include "apps/cli/CliCommand.h"
#include "apps/cli/CliDates.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "apps/cli/EventOutput.h"
#include "apps/cli/WeekStart.h"
#include "common/Errors.h"
#include "recurrence/SchedulerOccurrenceCalculator.h"
#include "series/RecurrenceDescription.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"

namespace pb {

namespace {

// Names a pattern-check status; a value outside the four listed ones gives "unknown".
const char* StatusName(TRecurrencePatternStatus status) {
    switch (status) {
        case psValid:
            return "valid";
        case psShortMonths:
            return "short months";
        case psInvalid:
            return "invalid";
        case psDurationTooLong:
            return "duration too long";
    }
    return "unknown";
}

// "YYYY-MM-DD HH:MM", with ":SS" when the value has seconds.
std::string DateTimeText(TDateTime value) {
    // A value with no calendar date is shown as its raw day count.
    auto iso = IsoDateTime(value);
    if (!iso)
        return "(no calendar date: " + std::to_string(value) + ")";
    std::string text = *iso;
    // Position 10 is the ISO separator between date and time; the seconds at 16 are dropped only
    // when they are ":00", so "YYYY-MM-DDTHH:MM:00" becomes "YYYY-MM-DD HH:MM".
    text[10] = ' ';
    if (text.compare(16, 3, ":00") == 0)
        text.erase(16);
    return text;
}

// The option number, then the names of its known bits in parentheses, separated by commas; any
// other bit shows only in the number.
std::string OptionsText(int options) {
    std::string names;
    auto add = [&](int bit, const char* name) {
        if (options & bit)
            names += names.empty() ? name : std::string(", ") + name;
    };
    add(eoAllDay, "eoAllDay");
    add(eoReserved2, "eoReserved2");
    add(eoReminder, "eoReminder");
    return std::to_string(options) + (names.empty() ? "" : " (" + names + ")");
}

// A null value shows "(none)", a list shows its items recursively inside brackets, and anything
// else shows its text on one line.
std::string ValueText(const TValue& value) {
    if (value.IsNull())
        return "(none)";
    if (value.IsList()) {
        std::string text;
        for (const TValue& item : value.ListRef())
            text += (text.empty() ? "" : ", ") + ValueText(item);
        return "[" + text + "]";
    }
    return OneLine(value.AsString());
}

// Text for one field, from the event's typed accessor where the switch has one; any other field
// shows its stored value. An accessor that cannot convert the stored value throws EConvertError,
// which RunDescribe catches.
std::string FieldText(const TSchedulerEvent& event, int field) {
    switch (field) {
        case fiCaption:
            return OneLine(event.Caption());
        case fiLocation:
            return OneLine(event.Location());
        case fiMessage:
            return OneLine(event.Message());
        case fiEventType:
            return std::to_string(event.EventType()) + " (" + EventTypeName(event.EventType()) +
                   ")";
        case fiFinish:
            return DateTimeText(event.Finish());
        case fiStart:
            return DateTimeText(event.Start());
        case fiReminderDate:
            return DateTimeText(event.ReminderDate());
        case fiLabelColor: {
            char hex[16];
            // Eight hex digits of the colour, followed by its label name when LabelName gives one.
            std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(event.LabelColor()));
            std::string label = LabelName(event.LabelColor());
            return hex + (label.empty() ? "" : " (" + label + ")");
        }
        case fiOptions:
            return OptionsText(event.Options());
        case fiParentID:
            return ValueText(event.ParentID());
        case fiRecurrenceIndex:
            return std::to_string(event.RecurrenceIndex());
        case fiRecurrenceInfo: {
            // Only the size of the stored recurrence bytes is shown; the Recurrence line describes
            // the pattern itself.
            std::string bytes = event.RecurrenceInfoBytes();
            return bytes.empty() ? "(none)" : std::to_string(bytes.size()) + " bytes";
        }
        case fiReminderMinutesBeforeStart:
            return std::to_string(event.ReminderMinutesBeforeStart());
        case fiResourceID:
            return ValueText(event.ResourceID());
        case fiState:
            return std::to_string(event.State()) + " (" + EventStateCaption(event.State()) + ")";
        case fiActualFinish:
            return std::to_string(event.ActualFinish());
        case fiActualStart:
            return std::to_string(event.ActualStart());
    }
    return ValueText(event.GetValue(field));
}

struct TOccurrence {
    int Index;
    TDateTime Start;
    TDateTime Finish;
};

// Walks the pattern from its start day up to kFarFutureDay, stopping after count occurrences or
// when the calculator yields no more; stored exceptions are not consulted.
std::vector<TOccurrence> FirstOccurrences(const TSchedulerEvent& pattern, long long count) {
    std::vector<TOccurrence> result;
    TSchedulerOccurrenceCalculator calculator(pattern.SeriesPattern(), DateOf(pattern.Start()),
                                              kFarFutureDay);
    while (static_cast<long long>(result.size()) < count && calculator.GetNextOccurrence())
        result.push_back({calculator.OccurrenceIndex(), calculator.OccurrenceStart(),
                          calculator.OccurrenceFinish()});
    return result;
}

int RunDescribe(const TCommandLine& args, TCliEnvironment& env) {
    const std::string& fileName = args.Positionals()[0];
    std::int32_t id = ParseEventId(args.Positionals()[1]);
    // -1 means --occurrences was not given; 0 prints an empty occurrence list.
    long long count = -1;
    if (auto text = args.Value("occurrences"))
        count = ParseCliInteger(*text, "occurrences", 0, 2147483647);
    TCliSession session(env.Clock, nullptr, ChooseWeekStart(args.Value(kWeekStartOption)));
    // A plain load: describe takes no lock and never saves.
    session.Load(fileName);
    TSchedulerEvent& event = FindEventById(session.Storage(), id, fileName);

    bool isSeries = event.EventType() == etPattern;
    // Asking for the occurrences of a plain event is an error, not an empty list.
    if (count >= 0 && !isSeries)
        throw ECommandError("event " + std::to_string(id) +
                            " is not a series; --occurrences needs one");
    std::string description;
    TRecurrencePatternStatus status = psValid;
    std::vector<TOccurrence> occurrences;
    if (isSeries) {
        // The recurrence info is held in a local so that its address can be passed to
        // GetRecurrenceDescription.
        TSchedulerEventRecurrenceInfo info = event.RecurrenceInfo();
        GetRecurrenceDescription(&info, true, description);
        status = event.RecurrenceInfo().CheckPattern();
        // With a count of 0 no calculator runs, yet the empty Occurrences list is still written
        // below.
        if (count > 0)
            occurrences = FirstOccurrences(event, count);
    }

    if (args.Has("json")) {
        TJsonWriter json(env.Out);
        // The callback adds keys only for a series: the pattern status as a number and as a name,
        // then, when --occurrences is given, the occurrences.
        WriteEventJson(json, event, [&](TJsonWriter& out) {
            if (!isSeries)
                return;
            out.Key("PatternStatus");
            out.Integer(status);
            out.Key("PatternStatusName");
            out.String(StatusName(status));
            if (count < 0)
                return;
            out.Key("Occurrences");
            out.BeginArray();
            for (const TOccurrence& occurrence : occurrences) {
                out.BeginObject();
                out.Key("Index");
                out.Integer(occurrence.Index);
                // Start and Finish are each written twice: as ISO text (null when there is no
                // calendar date) and as the raw day count under the name plus "Days".
                for (auto [name, value] :
                     {std::pair<const char*, TDateTime>{"Start", occurrence.Start},
                      {"Finish", occurrence.Finish}}) {
                    out.Key(name);
                    if (auto iso = IsoDateTime(value))
                        out.String(*iso);
                    else
                        out.Null();
                    out.Key(std::string(name) + "Days");
                    out.Number(value);
                }
                out.EndObject();
            }
            out.EndArray();
        });
        // JSON output replaces the text listing entirely.
        return 0;
    }

    // Pads the name to 28 columns so the values line up; a longer name gets a single space. For
    // example, "ID" is followed by 26 spaces.
    auto line = [&](const std::string& name, const std::string& value) {
        env.Out << name << std::string(name.size() < 28 ? 28 - name.size() : 1, ' ') << value
                << '\n';
    };
    // The ID comes first, ahead of the numbered fields.
    line("ID", event.ID().AsString());
    // Every internal field is listed by its index, empty ones included.
    for (int field = 0; field < kInternalFieldCount; ++field) {
        std::string text;
        try {
            text = FieldText(event, field);
        } catch (const EConvertError&) {
            // A stored value of a kind the field cannot hold is shown as it is stored.
            text = ValueText(event.GetValue(field));
        }
        line(EventFieldName(field), text);
    }
    int type = event.EventType();
    // An exception also names its series; one whose series is not in the storage shows the parent
    // ID it points to.
    if (type == etDeletedOccurrence || type == etChangedOccurrence)
        line("Series", event.Pattern()
                           ? event.Pattern()->ID().AsString()
                           : "(missing: no series with ID " + event.ParentID().AsString() + ")");
    if (isSeries) {
        line("Recurrence", OneLine(description));
        line("Pattern check", StatusName(status));
    }
    // Each occurrence line holds the index, start and finish, two spaces apart.
    if (count >= 0) {
        env.Out << "Occurrences:\n";
        for (const TOccurrence& occurrence : occurrences)
            env.Out << "  " << occurrence.Index << "  " << DateTimeText(occurrence.Start) << "  "
                    << DateTimeText(occurrence.Finish) << '\n';
    }
    return 0;
}

}  // namespace

const TCliCommand& DescribeCommand() {
    // Built once on first use; only --occurrences and --first-day-of-week take values.
    static const TCliCommand command{
        "describe",
        "describe FILE ID [--occurrences N] [--json] [--first-day-of-week sunday|monday]",
        "every field of one event; for a series its pattern and occurrences",
        "Prints every field of the event with that ID. For a series also the\n"
        "description of its pattern and the pattern check's status (valid, short\n"
        "months, invalid, duration too long); for an exception the ID of its series.\n\n"
        "  --occurrences N         also the first N occurrences of the series as the\n"
        "                          pattern yields them (index, start, finish), stored\n"
        "                          exceptions not applied\n"
        "  --json                  one JSON object: every field by its field name, date-times\n"
        "                          as ISO text and as day counts (<Field>Days)\n"
        "  --first-day-of-week D   sunday or monday (default: from the locale)\n",
        {{"occurrences", true}, {"json", false}, {kWeekStartOption, true}},
        2,
        RunDescribe};
    return command;
}

}  // namespace pb
