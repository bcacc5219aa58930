/*
 * Builds an event's identity key from its ID, ParentID and RecurrenceIndex, leaving the defaults
 * for an unstored event; Matches compares such keys.
 */
#include "storage/SchedulerControlEventID.h"

#include "storage/SchedulerEvent.h"

namespace pb {

TSchedulerControlEventID::TSchedulerControlEventID(const TSchedulerEvent& event) {
    if (!event.IsStored())
        return;
    ID = event.ID();
    ParentID = event.ParentID();
    RecurrenceIndex = event.RecurrenceIndex();
}

bool TSchedulerControlEventID::Matches(const TSchedulerEvent& event) const {
    return TSchedulerControlEventID(event) == *this;
}

}  // namespace pb
