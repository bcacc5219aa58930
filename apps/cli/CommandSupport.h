#pragma once
// Pieces several commands share.
#include <memory>
#include <string>

#include "apps/cli/CliSession.h"
#include "apps/cli/CommandLine.h"
#include "storage/DataFileChange.h"

namespace pb {

class TSchedulerEvent;

// The option every command that expands series takes.
inline constexpr const char* kWeekStartOption = "first-day-of-week";
// The options of every command that changes a file.
inline constexpr const char* kForceOption = "force";
inline constexpr const char* kWaitOption = "wait";
inline constexpr int kDefaultWaitSeconds = 30;
// Their lines of the commands' help.
inline constexpr const char* kChangeOptionsHelp =
    "  --force                 change the file even while Pocketbell runs (it would\n"
    "                          overwrite the change with its next save), or when it\n"
    "                          is read-only or looks damaged\n"
    "  --wait SECONDS          how long to wait for another change of the file to\n"
    "                          end (default 30)\n";

// A record ID: a whole number from 1 to 2147483647; EUsageError otherwise.
std::int32_t ParseEventId(const std::string& text);
// The stored event with that ID; ECommandError "No event with ID n in FILE" when none.
TSchedulerEvent& FindEventById(TSchedulerStorage& storage, std::int32_t id,
                               const std::string& fileName);

// Before a command changes a data file: refuses while the reminder program runs
// (ECommandError with kExitProgramRuns: it keeps the events in memory and would overwrite
// the change) unless --force is given, then takes the data file's own lock, which --force
// never skips: changes of the file by other commands or programs wait for each other. When
// another change keeps the lock longer than --wait, ECommandError with kExitBusy.
std::unique_ptr<TDataFileChange> LockForChange(const std::string& fileName,
                                               const TCommandLine& args);

// A note on standard error, prefixed with the program's name.
void Warn(std::ostream& err, const std::string& text);

}  // namespace pb
