#pragma once
// How events are shown: one line of text per event for people and status bars, and a JSON
// object with every field for scripts.
#include <functional>
#include <string>

#include "apps/cli/JsonWriter.h"
#include "common/Value.h"

namespace pb {

class TSchedulerEvent;

// Stored text as it is shown on one line: UTF-8 (a Western code page read as such), with
// control characters, terminal escapes among them, turned into blanks.
std::string OneLine(const std::string& stored);

// "etSingle" .. "etChangedOccurrence"; the number for a value outside the table.
std::string EventTypeName(int type);
// The caption of the label with the event's colour; empty when no label has it.
std::string LabelName(int color);

// "YYYY-MM-DD  TIME  CAPTION[ @ LOCATION][  markers]  (ID n)", where TIME
// is "HH:MM-HH:MM", "HH:MM-YYYY-MM-DD HH:MM" for a finish on a later day, or "all day" (with
// ", until YYYY-MM-DD" for several days); the markers are those of EventMarkers.
std::string EventLine(const TSchedulerEvent& event);

// Every field by its field name (date-times as ISO text plus "<Field>Days" with the raw day
// count), "ID", "EventTypeName", "LabelName", "StateName" and, for a series or one of its
// occurrences, "Recurrence" with the pattern's description. `more` adds keys of its own
// before the object closes.
void WriteEventJson(TJsonWriter& json, const TSchedulerEvent& event,
                    const std::function<void(TJsonWriter&)>& more = {});
// A stored value: null, a number, a string (display text), a boolean or an array.
void WriteValueJson(TJsonWriter& json, const TValue& value);

}  // namespace pb
