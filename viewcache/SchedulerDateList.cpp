#include "viewcache/SchedulerDateList.h"

#include <algorithm>
#include <string>

#include "common/Errors.h"

namespace pb {

void TSchedulerDateList::Add(TDateTime date) {
    days_.push_back(DayNumber(date));
    // A full sort, since entries set through SetItems may have left the list out of order.
    if (days_.size() > 1)
        std::sort(days_.begin(), days_.end());
    changed_ = true;
}

int TSchedulerDateList::IndexOf(TDateTime date) const {
    const int day = DayNumber(date);
    // Entries set through SetItems may be out of order: search them all.
    auto it = std::find(days_.begin(), days_.end(), day);
    return it == days_.end() ? -1 : static_cast<int>(it - days_.begin());
}

TDateTime TSchedulerDateList::Items(int index) const {
    CheckIndex(index);
    return days_[index];
}

void TSchedulerDateList::SetItems(int index, TDateTime date) {
    CheckIndex(index);
    days_[index] = DayNumber(date);
}

void TSchedulerDateList::Delete(int index) {
    CheckIndex(index);
    days_.erase(days_.begin() + index);
    changed_ = true;
}

void TSchedulerDateList::Clear() {
    if (!days_.empty())
        changed_ = true;
    days_.clear();
}

void TSchedulerDateList::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        throw ERangeError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace pb
