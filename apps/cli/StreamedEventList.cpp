/*
 * Hands each event copy to the sink as soon as a newer one is added, and the last one when a fill
 * ends, so at most one copy waits in the list between additions.
 */
#include "apps/cli/StreamedEventList.h"

#include <memory>

#include "storage/SchedulerControlEvent.h"

namespace pb {

void TStreamedEventList::ItemAdded(TSchedulerControlEvent* /*event*/) {
    HandOnAllBut(1);
}

void TStreamedEventList::AfterFill() {
    HandOnAllBut(0);
}

void TStreamedEventList::HandOnAllBut(int keep) {
    while (Count() > keep) {
        std::unique_ptr<TSchedulerControlEvent> copy = Take(0);
        ++handed_;
        sink_(*copy);
    }
}

}  // namespace pb
