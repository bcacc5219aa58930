#pragma once
// A storage together with its reminder engine, as the reminder program runs them: the
// storage knows no engine, the engine registers itself with the storage, and this object
// owns both for their common life.
#include "reminders/SchedulerReminders.h"
#include "storage/SchedulerStorage.h"

namespace pb {

class TStorageWithReminders : public TSchedulerStorage {
public:
    // The engine is made inside an update of the new storage, so its first check finds the
    // storage busy and repeats one second later, as in a program that is still starting.
    explicit TStorageWithReminders(const TEngineContext& context,
                                   TSchedulerReminderWindowFactory windowFactory = {});
    // The engine goes first: it leaves the storage before the events it points into go.
    ~TStorageWithReminders();

    TSchedulerReminders& Reminders() const { return *reminders_; }

private:
    std::unique_ptr<TSchedulerReminders> reminders_;
};

}  // namespace pb
