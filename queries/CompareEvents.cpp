/*
 * Ranks long events before the rest, then by Start ascending, Finish descending and record index
 * ascending, returning -1, 1 or 0; both pointers are dereferenced, so neither may be null.
 */
#include "queries/CompareEvents.h"

#include "storage/SchedulerEvent.h"

namespace pb {

namespace {

bool IsLong(const TSchedulerEvent& e) {
    // A Duration of exactly 1.0 counts as long.
    return e.AllDayEvent() || e.Duration() >= 1.0;
}

}  // namespace

int CompareEvents(const TSchedulerEvent* a, const TSchedulerEvent* b) {
    const bool longA = IsLong(*a);
    const bool longB = IsLong(*b);
    if (longA != longB)
        return longA ? -1 : 1;
    if (a->Start() < b->Start())
        return -1;
    if (a->Start() > b->Start())
        return 1;
    if (a->Finish() > b->Finish())
        return -1;
    if (a->Finish() < b->Finish())
        return 1;
    if (a->RecordIndex() < b->RecordIndex())
        return -1;
    if (a->RecordIndex() > b->RecordIndex())
        return 1;
    return 0;
}

}  // namespace pb
