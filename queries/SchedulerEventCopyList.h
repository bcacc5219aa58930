#pragma once
// TSchedulerEventCopyList: an ordered list of run-time copies that it owns. A copy goes with
// the list, and is freed when it leaves it (Clear), unless it is taken out (Take). The list of
// references to events that someone else owns is TSchedulerEventList.
#include <cstddef>
#include <memory>
#include <vector>

#include "storage/SchedulerControlEvent.h"

namespace pb {

class TSchedulerEventCopyList {
public:
    TSchedulerEventCopyList() = default;
    virtual ~TSchedulerEventCopyList();
    TSchedulerEventCopyList(const TSchedulerEventCopyList&) = delete;
    TSchedulerEventCopyList& operator=(const TSchedulerEventCopyList&) = delete;

    // Appends the copy and returns it; then the item-added hook (the list owns the copy
    // whatever the hook does).
    TSchedulerControlEvent* Add(std::unique_ptr<TSchedulerControlEvent> copy);
    // Frees every copy, last first.
    virtual void Clear();

    int Count() const { return static_cast<int>(items_.size()); }
    // The caller keeps the index in range.
    TSchedulerControlEvent* Items(int index) const {
        return items_[static_cast<std::size_t>(index)].get();
    }
    int IndexOf(const TSchedulerEvent* event) const;
    // Takes the copy at the index out of the list (the caller keeps the index in range).
    std::unique_ptr<TSchedulerControlEvent> Take(int index);

protected:
    // Called by Add with the new entry.
    virtual void ItemAdded(TSchedulerControlEvent* /*copy*/) {}
    // Frees the copy, one of the last ones added as a rule.
    void Free(const TSchedulerControlEvent* copy);

    std::vector<std::unique_ptr<TSchedulerControlEvent>> items_;
};

}  // namespace pb
