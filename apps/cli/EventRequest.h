#pragma once
// The options that describe an event's values, shared by `add` and `edit`: read and checked
// before the file is touched, then applied to an event (stored, new, or a run-time copy of an
// occurrence) the way the event editor writes its fields.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "apps/cli/CliDates.h"
#include "apps/cli/CommandLine.h"

namespace pb {

class TSchedulerEvent;

struct TEventRequest {
    std::optional<std::string> Caption;
    std::optional<TCliDate> Start;
    std::optional<TCliDate> Finish;
    std::optional<long long> DurationMinutes;
    // Set by --all-day (true) or by edit's --no-all-day (false); unset keeps the event's.
    std::optional<bool> AllDay;
    std::optional<std::string> Location;
    std::optional<std::string> Message;
    std::optional<std::int32_t> LabelColor;
    std::optional<std::int32_t> State;
    std::optional<long long> ReminderMinutes;
    bool NoReminder = false;
    std::optional<std::string> Repeat;
};

// The value options with their help lines (caption .. repeat).
std::vector<TOptionDef> EventValueOptions();
extern const char* const kEventValuesHelp;

// Reads the options; relative dates count from `now`. EUsageError naming the option for a
// malformed value or options that exclude each other; a --repeat with a fault is refused
// here too (its end checked against --start when that is given; ApplyRepeat checks it
// against the event's start).
TEventRequest ReadEventRequest(const TCommandLine& args, TDateTime now);

// Writes the requested values into the event, everything but --repeat: a new start keeps
// the event's length unless --finish or --duration says otherwise. EUsageError when the
// finish would lie before the start; ECommandError for a time outside the calendar.
void ApplyEventValues(TSchedulerEvent& event, const TEventRequest& request);
// Makes the event a series with the request's --repeat (the series moves to its first
// occurrence) after the faults CheckRepeatPattern names (EUsageError) and the pattern check, which
// may refuse it (ECommandError with its message) or warn on `err` about short months.
void ApplyRepeat(TSchedulerEvent& event, const std::string& repeat, std::ostream& err);
// ECommandError when the event's start, finish or reminder time lies outside the calendar.
void RequireCalendarTimes(const TSchedulerEvent& event);

}  // namespace pb
