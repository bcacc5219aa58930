#include "reminders/SchedulerReminderList.h"

#include <algorithm>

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
    auto it = std::find(items_.begin(), items_.end(), reminder);
    if (it != items_.end())
        items_.erase(it);
}

}  // namespace pb
