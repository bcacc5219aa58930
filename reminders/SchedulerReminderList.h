#pragma once
// TSchedulerReminderList: the pending reminders of an engine, in the order they were added.
// It owns them. A reminder that is destroyed leaves the list by itself, except while the list
// is being cleared (then the list is already letting go of every entry).
#include <vector>

namespace pb {

class TSchedulerReminder;

class TSchedulerReminderList {
public:
    TSchedulerReminderList() = default;
    ~TSchedulerReminderList() { Clear(); }
    TSchedulerReminderList(const TSchedulerReminderList&) = delete;
    TSchedulerReminderList& operator=(const TSchedulerReminderList&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    // nullptr for an index outside 0..Count-1.
    TSchedulerReminder* Items(int index) const;
    int IndexOf(const TSchedulerReminder* reminder) const;
    // Takes ownership and appends.
    void Add(TSchedulerReminder* reminder);
    // Frees the reminder (which removes it from the list).
    void Delete(int index);
    // Frees every reminder in order, then empties the list.
    void Clear();

private:
    friend class TSchedulerReminder;
    // A reminder being destroyed leaves the list (without being freed again).
    void Extract(const TSchedulerReminder* reminder);

    std::vector<TSchedulerReminder*> items_;
    bool clearing_ = false;
};

}  // namespace pb
