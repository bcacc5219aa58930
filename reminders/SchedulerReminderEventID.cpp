/*
 * Builds a reminder identity from an event, and hashes it from the same four parts its equality
 * compares.
 */
#include "reminders/SchedulerReminderEventID.h"

#include <functional>
#include <string>

#include "storage/SchedulerEvent.h"

namespace pb {

TSchedulerReminderEventID::TSchedulerReminderEventID(const TSchedulerEvent& event)
    : TSchedulerControlEventID(event), ReminderDate(event.ReminderDate()) {}

bool TSchedulerReminderEventID::Matches(const TSchedulerEvent& event) const {
    // Compares against a fresh identity of the event, so a changed reminder time alone breaks the
    // match.
    return TSchedulerReminderEventID(event) == *this;
}

namespace {

std::size_t HashValue(const TValue& value) {
    // Numbers hash through double, so equal values of different numeric kinds hash alike; other
    // kinds hash by kind alone.
    if (value.IsNumeric())
        return std::hash<double>()(value.AsDouble());
    if (value.IsText())
        return std::hash<std::string>()(value.AsString());
    return static_cast<std::size_t>(value.Kind());
}

}  // namespace

std::size_t TSchedulerReminderEventIDHash::operator()(const TSchedulerReminderEventID& id) const {
    std::size_t h = HashValue(id.ID);
    h = h * 1000003u ^ HashValue(id.ParentID);
    h = h * 1000003u ^ std::hash<std::int32_t>()(id.RecurrenceIndex);
    return h * 1000003u ^ std::hash<double>()(id.ReminderDate);
}

}  // namespace pb
