#include "apps/cli/StreamedEventList.h"

#include <memory>

#include "storage/SchedulerControlEvent.h"

namespace pb {

void TStreamedEventList::ItemAdded(TSchedulerEvent* /*event*/) {
    HandOnAllBut(1);
}

void TStreamedEventList::AfterFill() {
    HandOnAllBut(0);
}

void TStreamedEventList::HandOnAllBut(int keep) {
    while (Count() > keep) {
        std::unique_ptr<TSchedulerControlEvent> copy(Items(0));
        Delete(0);
        ++handed_;
        sink_(*copy);
    }
}

}  // namespace pb
