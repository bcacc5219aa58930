#pragma once
// The identity key of an event or a copy: ID, ParentID and RecurrenceIndex as they were when
// the key was made. An event that is not stored has the key (Null, Null, -1).
#include <cstdint>

#include "common/Value.h"

namespace pb {

class TSchedulerEvent;

struct TSchedulerControlEventID {
    TValue ID;
    TValue ParentID;
    std::int32_t RecurrenceIndex = -1;

    TSchedulerControlEventID() = default;
    explicit TSchedulerControlEventID(const TSchedulerEvent& event);

    // True when the event's ID, ParentID and RecurrenceIndex equal the key's.
    bool Matches(const TSchedulerEvent& event) const;
    bool operator==(const TSchedulerControlEventID& other) const {
        return ID == other.ID && ParentID == other.ParentID &&
               RecurrenceIndex == other.RecurrenceIndex;
    }
};

}  // namespace pb
