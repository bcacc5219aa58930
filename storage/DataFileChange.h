#pragma once
// TDataFileChange: one load-change-save of a data file, as every program that changes one
// does it (the command line for each command, the reminder program for each save).
//
// - The whole change runs under the data file's lock (TFileLock), so writers wait for each
//   other instead of losing each other's changes.
// - The file is read once and its bytes kept: the storage loads from them, and the backup
//   copy that precedes the save is made from them, so the backup is exactly the file that
//   was loaded. A program that keeps the change for long may keep them on the disk
//   (SetKeepBytesOnDisk). While the file on the disk is still the one this object loaded or saved
//   (same file, size and modification time), the backup is that file itself under a second
//   name, which the atomic save leaves holding the old bytes; otherwise the bytes are copied.
// - A suspect file (TDataFileSuspicion) is not copied over the backup, which most likely
//   holds the last good state: its bytes go to a copy of their own that no later save
//   overwrites ("NAME.damaged-YYYYMMDD-HHMMSS.~dat").
// - The backup and the saved file take the data file's permissions and owner.
#include <string>
#include <vector>

#include "common/AtomicFile.h"
#include "common/DateTime.h"
#include "common/FileLock.h"
#include "common/KeptBytes.h"
#include "storage/DataFileSuspicion.h"

namespace pb {

class TDataFilePrefetch;
class TSchedulerStorage;

class TDataFileChange {
public:
    explicit TDataFileChange(std::string fileName);

    // Takes the data file's lock, waiting up to `waitMilliseconds`; false when the wait ran
    // out. EFileError when the lock file cannot be made.
    bool Lock(int waitMilliseconds);
    const TFileLock& FileLock() const { return lock_; }
    // Lets go of the lock; the kept bytes stay for the next Save.
    void Unlock() { lock_.Release(); }

    // Reads the file (a regular file only) and loads the storage from its bytes. The
    // engine's errors reach the caller ("Cannot open file ...", "Invalid stream format",
    // "Stream read error"); the storage keeps its events then. A prefetch of the same file
    // that is still current is taken instead of reading the file again.
    void Load(TSchedulerStorage& storage, TDataFilePrefetch* prefetch = nullptr);
    // For a file that does not exist yet: nothing to back up.
    void StartNew();

    const std::string& FileName() const { return fileName_; }
    const TDataFileSuspicion& Suspicion() const { return suspicion_; }
    // True when the loaded file's permissions do not let this user write it (checked by the
    // permission bits, as editors do, so it holds for the administrator too).
    bool ReadOnly() const { return readOnly_; }

    struct TSaved {
        // The copy that keeps a suspect file's bytes; empty when the file was not suspect.
        std::string DamagedCopy;
        // Notes on a save that is made but not confirmed on the disk.
        std::vector<std::string> Warnings;
        // Why the backup copy could not be written, when SetBackupMayFail let the save go on.
        std::string BackupError;
    };
    // A program that keeps its events in memory (the reminder program) must not lose a
    // change because the backup copy cannot be written: with this on, such a save goes on
    // and the backup's failure is told in TSaved::BackupError. A suspect file's copy is
    // never skipped.
    void SetBackupMayFail(bool on) { backupMayFail_ = on; }
    // A program that keeps the change open between saves for hours (the reminder program)
    // need not hold the file's bytes in memory all that time: with this on, the loaded or
    // saved bytes are kept in a scratch file beside the data file (TKeptBytes) and read back
    // for the backup. A suspect file's bytes always stay in memory, being perhaps the only
    // record of the data. Takes effect from the next Load or Save.
    void SetKeepBytesOnDisk(bool on) { keepBytesOnDisk_ = on; }
    // True while the loaded or saved bytes are held in this process's memory.
    bool BytesInMemory() const { return kept_.InMemory(); }
    // Keeps the loaded bytes (backup, or damaged copy when suspect), then saves the storage
    // over the file atomically. `now` (local time) names a damaged copy. Failures are
    // ESaveError / EFileError naming the file, the reason and that the file is unchanged;
    // when the backup cannot be written the file is not saved either (see SetBackupMayFail).
    // After a save the saved bytes take the place of the loaded ones, so that the next Save
    // of the same change object backs up the file as this save left it.
    TSaved Save(TSchedulerStorage& storage, TDateTime now);

    // The backup name: the extension (from the last "." after the last "/") replaced by
    // ".~dat", or ".~dat" appended to a name without one.
    static std::string BackupName(const std::string& fileName);
    // "NAME.damaged-YYYYMMDD-HHMMSS.~dat" in the backup's naming.
    static std::string DamagedCopyName(const std::string& fileName, TDateTime now);

private:
    enum class TOrigin { None, Loaded, New };

    std::string fileName_;
    TFileLock lock_;
    // Where TKeptBytes keeps the bytes: empty for memory.
    std::string KeepFolder() const;

    // The file as the last load or save left it.
    TKeptBytes kept_;
    TFileOwnership ownership_;
    // The file as loaded or last saved; unknown when it cannot be told (a link, a file that
    // changed while it was read).
    TFileIdentity identity_;
    TDataFileSuspicion suspicion_;
    bool readOnly_ = false;
    TOrigin origin_ = TOrigin::None;
    bool backupMayFail_ = false;
    bool keepBytesOnDisk_ = false;
};

}  // namespace pb
