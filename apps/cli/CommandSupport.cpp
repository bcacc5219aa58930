#include "apps/cli/CommandSupport.h"

#include <chrono>
#include <ostream>
#include <thread>

#include "apps/cli/CliDates.h"
#include "apps/cli/CliErrors.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

std::int32_t ParseEventId(const std::string& text) {
    try {
        return static_cast<std::int32_t>(ParseCliInteger(text, "ID", 1, 2147483647));
    } catch (const EUsageError&) {
        throw EUsageError("\"" + text + "\" is not an event ID (a whole number from 1)");
    }
}

TSchedulerEvent& FindEventById(TSchedulerStorage& storage, std::int32_t id,
                               const std::string& fileName) {
    TSchedulerEvent* event = storage.GetEventByID(TValue(id));
    if (!event)
        throw ECommandError("No event with ID " + std::to_string(id) + " in " + fileName);
    return *event;
}

std::unique_ptr<TInstanceLock> LockForChange(bool force) {
    auto lock = std::make_unique<TInstanceLock>(TInstanceLock::DefaultPath());
    // Another changing command holds the lock only for the moment of its change: wait a
    // little before concluding that the reminder program runs.
    for (int attempt = 0; attempt < 25; ++attempt) {
        if (lock->TryAcquire())
            return lock;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (force)
        return nullptr;
    throw ECommandError(
        "Pocketbell is running (" + lock->Path() +
            " is held). It keeps the events in memory and saves them on every change, "
            "so it would overwrite this change. Close Pocketbell first, or give --force.",
        kExitProgramRuns);
}

void Warn(std::ostream& err, const std::string& text) {
    err << "pocketbell-cli: " << text << '\n';
}

}  // namespace pb
