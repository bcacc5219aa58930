#pragma once
// TSchedulerEventList: an ordered list of references to events that others own (the stored
// events, a view's copies); it never frees an event. Copies that a list owns are kept in a
// TSchedulerEventCopyList.
#include <cstddef>
#include <vector>

namespace pb {

class TSchedulerEvent;

// Ways of combining a list with another one (Assign).
enum TListAssignOp {
    laCopy,        // this := source
    laAnd,         // keeps the entries that are also in the source
    laOr,          // appends the source entries that are not present yet
    laXor,         // drops the entries found in the source, then appends the others of it
    laSrcUnique,   // keeps the entries that are not in the source
    laDestUnique,  // this := the source entries that were not in this list (source order
                   // reversed)
};

// Negative when a comes first, positive when b does, 0 when equal by every key.
using TSchedulerEventCompare = int (*)(const TSchedulerEvent* a, const TSchedulerEvent* b);

class TSchedulerEventList {
public:
    TSchedulerEventList() = default;
    virtual ~TSchedulerEventList() = default;
    TSchedulerEventList(const TSchedulerEventList&) = delete;
    TSchedulerEventList& operator=(const TSchedulerEventList&) = delete;

    // Appends the event and returns its index.
    virtual int Add(TSchedulerEvent* event);
    virtual void Assign(const TSchedulerEventList& source, TListAssignOp op = laCopy);
    // Orders the references by the comparison (not stable; CompareEvents gives every pair
    // of distinct stored events an order, so its result is fully determined).
    virtual void Sort(TSchedulerEventCompare compare);

    void Clear() { items_.clear(); }

    int Count() const { return static_cast<int>(items_.size()); }
    // The caller keeps the index in range.
    TSchedulerEvent* Items(int index) const { return items_[static_cast<std::size_t>(index)]; }
    // The last entry; nullptr for an empty list.
    TSchedulerEvent* Last() const { return items_.empty() ? nullptr : items_.back(); }
    int IndexOf(const TSchedulerEvent* event) const;
    // Removes the first entry of the event; the index it had, or -1.
    int Remove(const TSchedulerEvent* event);
    // ERangeError for an index out of range.
    void Delete(int index);

private:
    std::vector<TSchedulerEvent*> items_;
};

}  // namespace pb
