#pragma once
// The agenda's text for people: a heading per day, then one line per event under it with
// the times in a column of their own.
#include <string>

namespace pb {

class TSchedulerEvent;

// "Mon 14 Dec 2026" (English names, whatever the locale, as every other text of the
// command line); "(no date)" for a day outside the calendar.
std::string DayHeading(int day);

// "  TIME  CAPTION[ @ LOCATION][  [markers]]  (ID n)" for an event listed under `day`. TIME
// is "HH:MM-HH:MM" padded to the column, "all day" (", until YYYY-MM-DD" for several days);
// a start or a finish on another day than `day` carries its date. Markers: "[recurring]" for an
// occurrence of a series, "[changed]" for a changed occurrence, "[reminder]".
std::string AgendaLine(const TSchedulerEvent& event, int day);

// The markers of an event's line ("  [recurring]  [changed]  [reminder]"), shared by every
// listing for people. Deleted occurrences, listed only by commands that show stored events,
// are "[deleted occurrence]".
std::string EventMarkers(const TSchedulerEvent& event);

}  // namespace pb
