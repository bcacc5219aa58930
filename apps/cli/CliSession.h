#pragma once
// TCliSession: one data file loaded into a storage for one command, and the way a changing
// command writes it back (through the engine's TDataFileChange: under the data file's lock,
// with the backup made from the bytes that were loaded). A command that only reads loads the
// file directly.
#include <memory>
#include <ostream>
#include <string>

#include "common/Clock.h"
#include "common/EngineContext.h"
#include "common/FormatSettings.h"
#include "common/TimerService.h"
#include "storage/DataFileChange.h"
#include "storage/SchedulerStorage.h"

namespace pb {

class TCliSession {
public:
    // A storage on the given clock and timers, with the program's reminder defaults: new
    // events get a reminder, 15 minutes before their start. No reminder engine runs on it
    // unless a command adds one.
    TCliSession(IClock& clock, ITimerService* timers, TDay weekStart);
    ~TCliSession();

    TSchedulerStorage& Storage() { return *storage_; }
    const TFormatSettings& Format() const { return format_; }

    // Loads the file; the engine's error ("Cannot open file ...", "Invalid stream format",
    // "Stream read error") reaches the caller, and the storage stays empty. Returns what is
    // suspect about the file.
    TDataFileSuspicion Load(const std::string& fileName);
    // Loads the file of a change whose lock is held (LockForChange). A suspect file or one
    // that is read-only for the user is refused (ECommandError) unless `force` is set.
    void LoadForChange(std::unique_ptr<TDataFileChange> change, bool force);
    // Starts with no events for a file that does not exist yet (its lock held).
    void StartEmpty(std::unique_ptr<TDataFileChange> change);

    // Keeps the loaded file (its backup, or for a suspect file a copy of its own), then
    // saves the storage atomically over the file. Notes on `err` what the user must know: the
    // copy of a suspect file, a save not confirmed on the disk.
    void SaveWithBackup(std::ostream& err);

private:
    TFormatSettings format_;
    TEngineContext context_;
    std::unique_ptr<TSchedulerStorage> storage_;
    std::unique_ptr<TDataFileChange> change_;
};

}  // namespace pb
