/*
 * Looks up the exception record for one occurrence index by walking the pattern's chain of
 * exceptions and returning the first whose RecurrenceIndex matches.
 */
#include "storage/PatternExceptions.h"

#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"

namespace pb {

TSchedulerEvent* FindException(const TSchedulerEvent& pattern, std::int32_t k) {
    if (pattern.EventType() != etPattern)
        return nullptr;
    for (TSchedulerEvent* e = pattern.NextException(); e; e = e->NextException())
        if (e->RecurrenceIndex() == k)
            return e;
    return nullptr;
}

}  // namespace pb
