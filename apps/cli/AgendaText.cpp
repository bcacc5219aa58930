/*
 * Builds the agenda's text for people: a weekday-day-month-year heading for a day number, and one
 * line per event with a padded time column, caption, location, type markers and, for stored
 * events, the ID. The time text is relative to the day the line is listed under, so the ends of an
 * event that spans days carry their dates. EventMarkers is shared by the other listings.
 */
#include "apps/cli/AgendaText.h"

#include "apps/cli/CliDates.h"
#include "apps/cli/EventOutput.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"

namespace pb {

namespace {

// Wide enough for "HH:MM-HH:MM"; longer time texts push their caption along.
constexpr std::size_t kTimeColumn = 11;

// Stored values without a calendar date print a placeholder instead of failing.
std::string DateText(TDateTime value) {
    auto date = IsoDate(value);
    return date ? *date : "(no date)";
}

std::string TimeText(const TSchedulerEvent& event, int day) {
    const TDateTime start = event.Start();
    const TDateTime finish = event.Finish();
    // A finish more than one day after the start makes a multi-day all-day event. Its last day is
    // the day before the finish: a start of 14 Dec with a finish of 16 Dec reads "until
    // 2026-12-15".
    if (event.AllDayEvent()) {
        if (finish - start <= 1.0)
            return "all day";
        return "all day, until " + DateText(finish - 1.0);
    }
    std::string text;
    // Only an end that falls on another day than the listed one gets its date.
    if (DayNumber(start) != day)
        text = DateText(start) + " ";
    text += IsoTime(start) + "-";
    if (DayNumber(finish) != day)
        text += DateText(finish) + " ";
    return text + IsoTime(finish);
}

}  // namespace

std::string DayHeading(int day) {
    static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int year, month, dayOfMonth;
    if (!TryDecodeDate(day, year, month, dayOfMonth))
        return "(no date)";
    // Months decode from 1, hence month - 1; the weekday table starts at Sunday.
    return std::string(kWeekdays[DayOfWeek(day)]) + " " + std::to_string(dayOfMonth) + " " +
           kMonths[month - 1] + " " + std::to_string(year);
}

std::string EventMarkers(const TSchedulerEvent& event) {
    std::string markers;
    switch (event.EventType()) {
        case etPattern:
        case etOccurrence:
            markers += "  [recurring]";
            break;
        case etChangedOccurrence:
            markers += "  [recurring]  [changed]";
            break;
        case etDeletedOccurrence:
            markers += "  [deleted occurrence]";
            break;
        default:
            break;
    }
    // A deleted occurrence gets no reminder marker even when its reminder flag is set.
    if (event.Reminder() && event.EventType() != etDeletedOccurrence)
        markers += "  [reminder]";
    return markers;
}

std::string AgendaLine(const TSchedulerEvent& event, int day) {
    std::string time = TimeText(event, day);
    // Short time texts are padded so captions line up; longer ones are left as they are.
    if (time.size() < kTimeColumn)
        time.resize(kTimeColumn, ' ');
    std::string line = "  " + time + "  " + OneLine(event.Caption());
    std::string location = OneLine(event.Location());
    if (!location.empty())
        line += " @ " + location;
    line += EventMarkers(event);
    // Events that are not stored carry no ID worth printing, so none is shown.
    if (event.IsStored())
        line += "  (ID " + event.ID().AsString() + ")";
    return line;
}

}  // namespace pb
