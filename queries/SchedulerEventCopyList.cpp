/*
 * Keeps owned copies as unique_ptr in a vector: Add appends and then calls the ItemAdded hook,
 * Take moves one out to the caller, and Free and Clear destroy them. IndexOf searches by address
 * from the front, Free from the back.
 */
#include "queries/SchedulerEventCopyList.h"

#include <algorithm>
#include <iterator>

namespace pb {

TSchedulerEventCopyList::~TSchedulerEventCopyList() {
    // The qualified call runs this class's Clear; from a destructor a derived override would not
    // be reached anyway.
    TSchedulerEventCopyList::Clear();
}

TSchedulerControlEvent* TSchedulerEventCopyList::Add(std::unique_ptr<TSchedulerControlEvent> copy) {
    items_.push_back(std::move(copy));
    TSchedulerControlEvent* added = items_.back().get();
    ItemAdded(added);
    return added;
}

void TSchedulerEventCopyList::Clear() {
    // The list is empty before the first copy goes.
    std::vector<std::unique_ptr<TSchedulerControlEvent>> items;
    items.swap(items_);
    while (!items.empty())
        items.pop_back();
}

int TSchedulerEventCopyList::IndexOf(const TSchedulerEvent* event) const {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [event](const auto& copy) { return copy.get() == event; });
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

std::unique_ptr<TSchedulerControlEvent> TSchedulerEventCopyList::Take(int index) {
    auto it = items_.begin() + index;
    std::unique_ptr<TSchedulerControlEvent> taken = std::move(*it);
    items_.erase(it);
    return taken;
}

void TSchedulerEventCopyList::Free(const TSchedulerControlEvent* copy) {
    auto it = std::find_if(items_.rbegin(), items_.rend(),
                           [copy](const auto& item) { return item.get() == copy; });
    if (it != items_.rend())
        items_.erase(std::next(it).base());
}

}  // namespace pb
