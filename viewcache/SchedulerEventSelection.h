#pragma once
// TSchedulerEventSelection: the events the user has selected in the views. It keeps their
// identity keys, so that a selection survives a refill of the list (the copies are new after
// every fill), and the selected copies of the current fill, in list order.
#include <functional>
#include <vector>

#include "storage/SchedulerControlEventID.h"

namespace pb {

class TSchedulerCachedEventList;
class TSchedulerControlEvent;

// Modifier keys held while selecting.
enum TSelectShift : int { ssNone = 0, ssShift = 1, ssCtrl = 2 };

class TSchedulerEventSelection {
public:
    explicit TSchedulerEventSelection(TSchedulerCachedEventList& list) : list_(list) {}
    TSchedulerEventSelection(const TSchedulerEventSelection&) = delete;
    TSchedulerEventSelection& operator=(const TSchedulerEventSelection&) = delete;

    // The selected copies of the current fill, in list order.
    int Count() const { return static_cast<int>(items_.size()); }
    TSchedulerControlEvent* Items(int index) const { return items_[index]; }
    // The selected keys, ordered by ID, then ParentID (by value), then RecurrenceIndex.
    int KeyCount() const { return static_cast<int>(keys_.size()); }
    const TSchedulerControlEventID& Keys(int index) const { return keys_[index]; }

    // Whether the event's key is selected.
    bool Contains(const TSchedulerControlEvent& event) const;
    void Add(TSchedulerControlEvent& event);
    void Remove(const TSchedulerControlEvent& event);
    // Drops every key and item, without notification.
    void Clear();
    // Drops the items but keeps the keys: the copies are going, the next Refresh finds the
    // new ones.
    void ForgetItems() { items_.clear(); }
    // The selected items become the listed copies whose key is selected, in list order; the
    // keys are rebuilt from them, so keys of events no longer listed drop out.
    void Refresh();

    // Called with the copy whose selected state changed, or nullptr after the selection was
    // cleared.
    std::function<void(TSchedulerControlEvent*)> OnSelectionChanged;

private:
    void SortKeys();

    TSchedulerCachedEventList& list_;
    std::vector<TSchedulerControlEventID> keys_;
    std::vector<TSchedulerControlEvent*> items_;
};

// Orders keys by ID, then ParentID (variants by value, Null first), then RecurrenceIndex.
bool KeyLess(const TSchedulerControlEventID& a, const TSchedulerControlEventID& b);

}  // namespace pb
