#pragma once
// TSchedulerDateList: a sorted list of day numbers (the scheduler's selected days, the days
// that hold events). Date-times are stored by their whole-day part (truncation toward zero).
#include <vector>

#include "common/DateTime.h"

namespace pb {

class TSchedulerDateList {
public:
    // Stores the whole-day part and sorts the list ascending; a day already present is added
    // again.
    void Add(TDateTime date);
    // Index of the first entry on the day of date, or -1.
    int IndexOf(TDateTime date) const;
    bool Exists(TDateTime date) const { return IndexOf(date) != -1; }
    int Count() const { return static_cast<int>(days_.size()); }
    // ERangeError for an index out of range.
    TDateTime Items(int index) const;
    // Stores the whole-day part without re-sorting. ERangeError for an index out of range.
    void SetItems(int index, TDateTime date);
    // ERangeError for an index out of range.
    void Delete(int index);
    void Clear();

    // Set whenever an entry is added or removed; the owner clears it once it has reacted.
    bool Changed() const { return changed_; }
    void ResetChanged() { changed_ = false; }

private:
    void CheckIndex(int index) const;
    std::vector<int> days_;
    bool changed_ = false;
};

}  // namespace pb
