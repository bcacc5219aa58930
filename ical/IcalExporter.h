#pragma once
// Writes a storage's events as an iCalendar text (RFC 5545), one VEVENT per single event and
// per series; the exceptions of a series become EXDATEs (deleted occurrences) and overriding
// VEVENTs with a RECURRENCE-ID (changed occurrences). Serialised by libical, one event at a
// time, so memory does not grow with the calendar.
#include <string>
#include <vector>

#include "common/DateTime.h"

namespace pb {

class TSchedulerStorage;
class TIcalUidTable;

struct TIcalExportOptions {
    // Only events with an occurrence in [From, To] (both ends inclusive); a series is then
    // written whole.
    bool HasRange = false;
    TDateTime From = 0;
    TDateTime To = 0;
    // UIDs of imported events; others get "pocketbell-ID-START@pocketbell".
    const TIcalUidTable* Uids = nullptr;
    // A series no RRULE can describe is written as its occurrences up to this day (the range's
    // end when given).
    TDateTime ExpandUntil = 0;
};

struct TIcalExportResult {
    std::string Text;
    int Events = 0;  // VEVENTs written
    // One line per series written as single events, or left out (it has no occurrence).
    std::vector<std::string> Notes;
};

TIcalExportResult ExportIcal(TSchedulerStorage& storage, const TIcalExportOptions& options);

}  // namespace pb
