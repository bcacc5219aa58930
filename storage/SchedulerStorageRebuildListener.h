#pragma once
#include <cstdint>

namespace pb {

// The reminder values a new event starts with (CreateEvent).
struct TNewEventDefaults {
    bool Reminder = false;
    std::int32_t MinutesBeforeStart = 15;
};

// What a part that keeps pointers into the storage's events between queries (the reminder
// engine's candidates) hears of the rebuilds of the event list.
class ISchedulerStorageRebuildListener {
public:
    virtual ~ISchedulerStorageRebuildListener() = default;
    // Before every rebuild, also one that an open update holds back: the event objects may be
    // replaced from here on, so nothing may follow pointers into them.
    virtual void EventsRebuilding() = 0;
    // A rebuild ran to its end: the event list is current again.
    virtual void EventsRebuilt() = 0;
};

}  // namespace pb
