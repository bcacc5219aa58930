#pragma once
// TCliSession: one data file loaded into a storage for one command, and the way a changing
// command writes it back.
//
// A command that changes the file reads its bytes once and keeps them: the storage loads from
// them, and the backup copy that precedes the save is made from them, so the backup is
// exactly the file that was loaded. A command that only reads loads the file directly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "common/EngineContext.h"
#include "common/FormatSettings.h"
#include "common/TimerService.h"
#include "storage/SchedulerStorage.h"

namespace pb {

class TCliSession {
public:
    // A storage on the given clock and timers (timers may be null: no reminder check is
    // scheduled then), with the program's reminder defaults: new events get a reminder,
    // 15 minutes before their start.
    TCliSession(IClock& clock, ITimerService* timers, TDay weekStart);
    ~TCliSession();

    TSchedulerStorage& Storage() { return *storage_; }
    const TFormatSettings& Format() const { return format_; }

    // Loads the file; the engine's error ("Cannot open file ...", "Invalid stream format",
    // "Stream read error") reaches the caller, and the storage stays empty.
    void Load(const std::string& fileName);
    // As Load, keeping the file's bytes for the backup copy that SaveWithBackup makes.
    void LoadForChange(const std::string& fileName);
    // Starts with no events and remembers that the file does not exist yet.
    void StartEmpty();

    // The backup name: the extension (from the last "." after the last "/") replaced by
    // ".~dat", or ".~dat" appended to a name without one.
    static std::string BackupName(const std::string& fileName);

    // Copies the file loaded by LoadForChange to its backup (atomically; nothing to copy
    // after StartEmpty), then saves the storage atomically over the file.
    void SaveWithBackup(const std::string& fileName);

private:
    TFormatSettings format_;
    TEngineContext context_;
    std::unique_ptr<TSchedulerStorage> storage_;
    std::vector<std::uint8_t> loadedBytes_;
    enum class TOrigin { None, ReadOnly, ForChange, Empty } origin_ = TOrigin::None;
};

}  // namespace pb
