#pragma once
// TSchedulerReminderList: the pending reminders of an engine, in the order they were added.
// It owns them; a reminder goes only through Remove, Delete or Clear.
#include <memory>
#include <vector>

namespace pb {

class TSchedulerReminder;

class TSchedulerReminderList {
public:
    TSchedulerReminderList();
    ~TSchedulerReminderList();
    TSchedulerReminderList(const TSchedulerReminderList&) = delete;
    TSchedulerReminderList& operator=(const TSchedulerReminderList&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    // nullptr for an index outside 0..Count-1.
    TSchedulerReminder* Items(int index) const;
    int IndexOf(const TSchedulerReminder* reminder) const;
    // Appends; returns the reminder now owned by the list.
    TSchedulerReminder* Add(std::unique_ptr<TSchedulerReminder> reminder);
    // Takes the reminder out of the list and frees it; nothing for one not in the list.
    void Remove(const TSchedulerReminder* reminder);
    // Remove of the reminder at the index.
    void Delete(int index);
    // Empties the list, then frees every reminder in order.
    void Clear();

private:
    std::vector<std::unique_ptr<TSchedulerReminder>> items_;
};

}  // namespace pb
