#include "reminders/SchedulerReminderList.h"

#include <algorithm>
#include <iterator>

#include "reminders/SchedulerReminder.h"

namespace pb {

TSchedulerReminderList::TSchedulerReminderList() = default;

TSchedulerReminderList::~TSchedulerReminderList() {
    Clear();
}

TSchedulerReminder* TSchedulerReminderList::Items(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

int TSchedulerReminderList::IndexOf(const TSchedulerReminder* reminder) const {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [reminder](const auto& item) { return item.get() == reminder; });
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TSchedulerReminder* TSchedulerReminderList::Add(std::unique_ptr<TSchedulerReminder> reminder) {
    items_.push_back(std::move(reminder));
    return items_.back().get();
}

void TSchedulerReminderList::Remove(const TSchedulerReminder* reminder) {
    // Reminders usually go from the end of the list (the refresh pass drops them last to
    // first): search from there.
    auto it = std::find_if(items_.rbegin(), items_.rend(),
                           [reminder](const auto& item) { return item.get() == reminder; });
    if (it == items_.rend())
        return;
    // Out of the list before it is freed, so the list never holds a reminder being destroyed.
    std::unique_ptr<TSchedulerReminder> removed = std::move(*it);
    items_.erase(std::next(it).base());
}

void TSchedulerReminderList::Delete(int index) {
    Remove(Items(index));
}

void TSchedulerReminderList::Clear() {
    std::vector<std::unique_ptr<TSchedulerReminder>> items;
    items.swap(items_);
    for (auto& reminder : items)
        reminder.reset();
}

}  // namespace pb
