#pragma once
// Pieces several commands share.
#include <memory>
#include <string>

#include "apps/cli/CliSession.h"
#include "apps/cli/CommandLine.h"
#include "shell/InstanceLock.h"

namespace pb {

class TSchedulerEvent;

// The option every command that expands series takes.
inline constexpr const char* kWeekStartOption = "first-day-of-week";

// A record ID: a whole number from 1 to 2147483647; EUsageError otherwise.
std::int32_t ParseEventId(const std::string& text);
// The stored event with that ID; ECommandError "No event with ID n in FILE" when none.
TSchedulerEvent& FindEventById(TSchedulerStorage& storage, std::int32_t id,
                               const std::string& fileName);

// Before a command changes a data file: takes the per-user lock that the reminder program
// holds while it runs, so neither it nor another changing command can start meanwhile.
// When the lock is taken by someone else the change is refused (ECommandError with
// kExitProgramRuns), unless `force` is set: then the change goes ahead without it (null).
std::unique_ptr<TInstanceLock> LockForChange(bool force);

// A note on standard error, prefixed with the program's name.
void Warn(std::ostream& err, const std::string& text);

}  // namespace pb
