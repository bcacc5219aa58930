#pragma once
// Reads an iCalendar text into a plan of events, and carries the plan out on a storage in one
// update. Planning reads and checks everything first, so a file with a fault changes nothing.
//
// Each VEVENT becomes one event; a VEVENT with an RRULE that a recurrence pattern describes
// exactly becomes a series, its EXDATEs deleted occurrences and the VEVENTs with its UID and a
// RECURRENCE-ID changed occurrences. A series no pattern describes (BYHOUR, several
// BYMONTHDAY values, FREQ=HOURLY, RDATE, day 31 of every month, ...) becomes its occurrences
// as single events up to the horizon, each reported in the plan's notes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/DateTime.h"
#include "common/Days.h"
#include "ical/IcalEventProperties.h"
#include "recurrence/RecurrenceData.h"

namespace pb {

class TSchedulerStorage;
class TIcalUidTable;

struct TIcalImportOptions {
    TDay WeekStart = dSunday;
    // Series that become single events stop at Now + HorizonDays.
    TDateTime Now = 0;
    int HorizonDays = 730;
};

struct TIcalPlannedException {
    std::int32_t Index = 0;  // the occurrence's k
    bool Deleted = false;
    TIcalEventFields Fields;
    TDateTime Start = 0, Finish = 0;
    bool AllDay = false;
};

struct TIcalPlannedEvent {
    TIcalEventFields Fields;
    TDateTime Start = 0, Finish = 0;
    bool AllDay = false;
    bool IsPattern = false;
    TRecurrenceData Pattern;
    std::vector<TIcalPlannedException> Exceptions;
};

// The events of one UID (several when a series was turned into single events).
struct TIcalPlannedGroup {
    std::string Uid;  // empty: the VEVENT had none (or one that cannot be kept)
    int Line = 0;
    bool Expanded = false;
    std::vector<TIcalPlannedEvent> Events;
};

struct TIcalImportPlan {
    std::vector<TIcalPlannedGroup> Groups;
    // What the user must hear of: series turned into single events, exceptions that match no
    // occurrence.
    std::vector<std::string> Notes;
    std::size_t EventCount() const;
};

// EIcalError naming the line or component for anything that cannot be imported.
TIcalImportPlan PlanIcalImport(std::string_view text, const TIcalImportOptions& options);

struct TIcalImportResult {
    int Added = 0;
    int Updated = 0;
    // One line per group: what was (or, for a dry run, would be) done.
    std::vector<std::string> Lines;
};

// Carries the plan out in one storage update: groups whose UID the table knows replace the
// events they were imported as, the others are added; the table learns the new IDs. On any
// failure the storage gets its previous events back and the error reaches the caller.
// `dryRun` only fills the result.
TIcalImportResult ApplyIcalImport(TSchedulerStorage& storage, TIcalUidTable& uids,
                                  const TIcalImportPlan& plan, bool dryRun);

}  // namespace pb
