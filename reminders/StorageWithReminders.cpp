/*
 * Constructs the storage base, then creates the reminder engine on it while a storage update guard
 * is open, and resets the engine before the base destructor runs.
 */
#include "reminders/StorageWithReminders.h"

#include "storage/UpdateGuards.h"

namespace pb {

TStorageWithReminders::TStorageWithReminders(const TEngineContext& context,
                                             TSchedulerReminderWindowFactory windowFactory)
    : TSchedulerStorage(context) {
    TStorageUpdateGuard update(*this);
    reminders_ = std::make_unique<TSchedulerReminders>(*this, std::move(windowFactory));
}

TStorageWithReminders::~TStorageWithReminders() {
    reminders_.reset();
}

}  // namespace pb
