#include "reminders/SchedulerReminderList.h"

#include <algorithm>
#include <iterator>

#include "reminders/SchedulerReminder.h"

namespace pb {

TSchedulerReminder* TSchedulerReminderList::Items(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[static_cast<std::size_t>(index)];
}

int TSchedulerReminderList::IndexOf(const TSchedulerReminder* reminder) const {
    auto it = std::find(items_.begin(), items_.end(), reminder);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TSchedulerReminderList::Add(TSchedulerReminder* reminder) {
    items_.push_back(reminder);
}

void TSchedulerReminderList::Delete(int index) {
    if (TSchedulerReminder* reminder = Items(index))
        delete reminder;
}

void TSchedulerReminderList::Clear() {
    if (clearing_)
        return;
    clearing_ = true;
    std::vector<TSchedulerReminder*> items;
    items.swap(items_);
    for (TSchedulerReminder* reminder : items)
        delete reminder;
    clearing_ = false;
}

void TSchedulerReminderList::Extract(const TSchedulerReminder* reminder) {
    if (clearing_)
        return;
    // Reminders usually go from the end of the list (the refresh pass drops them last to
    // first): search from there.
    auto it = std::find(items_.rbegin(), items_.rend(), reminder);
    if (it != items_.rend())
        items_.erase(std::next(it).base());
}

}  // namespace pb
