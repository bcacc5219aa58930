/*
 * Helpers the commands share: turning the ID argument into a stored event, and getting a data file
 * ready for a change in two steps, first refusing while the reminder program's instance lock is
 * held, then taking the data file's own lock with a bounded wait.
 */
#include "apps/cli/CommandSupport.h"

#include <ostream>

#include "apps/cli/CliDates.h"
#include "apps/cli/CliErrors.h"
#include "shell/InstanceLock.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

std::int32_t ParseEventId(const std::string& text) {
    try {
        // Any EUsageError from ParseCliInteger is replaced with one message about IDs, so "0" and
        // "abc" both read as not an event ID.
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

std::unique_ptr<TDataFileChange> LockForChange(const std::string& fileName,
                                               const TCommandLine& args) {
    long long waitSeconds = kDefaultWaitSeconds;
    if (auto wait = args.Value(kWaitOption))
        waitSeconds = ParseCliInteger(*wait, kWaitOption, 0, 86400);
    if (!args.Has(kForceOption)) {
        // The program check comes first, so a running program stops the command before any waiting
        // for the data file's lock.
        const std::string program = TInstanceLock::DefaultPath();
        if (TInstanceLock::IsHeld(program))
            throw ECommandError(
                "Pocketbell is running (" + program +
                    " is held). It keeps the events in memory and saves them on every change, "
                    "so it would overwrite this change. Close Pocketbell first, or give --force.",
                kExitProgramRuns);
    }
    auto change = std::make_unique<TDataFileChange>(fileName);
    if (!change->Lock(static_cast<int>(waitSeconds * 1000)))
        throw ECommandError("another change of " + fileName + " is still going on (" +
                                change->FileLock().LockPath() + " is held) after " +
                                std::to_string(waitSeconds) +
                                " s of waiting; nothing was changed. Try again, or wait longer "
                                "with --wait.",
                            kExitBusy);
    return change;
}

void Warn(std::ostream& err, const std::string& text) {
    err << "pocketbell-cli: " << text << '\n';
}

}  // namespace pb
