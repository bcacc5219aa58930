/*
 * Keeps the selected keys sorted by KeyLess so that Contains and Add can binary-search them, and
 * the selected copies in a separate list; Refresh rebuilds both from the owning list's current
 * items.
 */
#include "viewcache/SchedulerEventSelection.h"

#include <algorithm>

#include "storage/SchedulerControlEvent.h"
#include "viewcache/SchedulerCachedEventList.h"

namespace pb {

bool KeyLess(const TSchedulerControlEventID& a, const TSchedulerControlEventID& b) {
    if (int c = CompareValues(a.ID, b.ID))
        return c < 0;
    if (int c = CompareValues(a.ParentID, b.ParentID))
        return c < 0;
    return a.RecurrenceIndex < b.RecurrenceIndex;
}

bool TSchedulerEventSelection::Contains(const TSchedulerControlEvent& event) const {
    const TSchedulerControlEventID key(event);
    // Binary search with lower_bound, which relies on keys_ staying sorted by KeyLess.
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key, KeyLess);
    return it != keys_.end() && *it == key;
}

void TSchedulerEventSelection::Add(TSchedulerControlEvent& event) {
    const TSchedulerControlEventID key(event);
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key, KeyLess);
    // A key already present is a no-op, so the copy is not appended twice.
    if (it != keys_.end() && *it == key)
        return;
    keys_.insert(it, key);
    // Appended at the end: the item order holds only until the next Refresh puts it in list order.
    items_.push_back(&event);
}

void TSchedulerEventSelection::Remove(const TSchedulerControlEvent& event) {
    const TSchedulerControlEventID key(event);
    std::erase_if(keys_, [&](const TSchedulerControlEventID& k) { return k == key; });
    // Items are matched by address, keys by equality.
    std::erase_if(items_, [&](const TSchedulerControlEvent* e) { return e == &event; });
}

void TSchedulerEventSelection::Clear() {
    keys_.clear();
    items_.clear();
}

void TSchedulerEventSelection::Refresh() {
    items_.clear();
    // Nothing selected: nothing to look up among the items (a fill holds thousands).
    if (keys_.empty())
        return;
    for (int i = 0; i < list_.Count(); ++i)
        if (Contains(*list_.Items(i)))
            items_.push_back(list_.Items(i));
    keys_.clear();
    for (TSchedulerControlEvent* e : items_)
        keys_.emplace_back(*e);
    // The items are in list order, not key order, so the keys need re-sorting before the next
    // binary search.
    SortKeys();
}

void TSchedulerEventSelection::SortKeys() {
    std::sort(keys_.begin(), keys_.end(), KeyLess);
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
}

}  // namespace pb
