/*
 * Loads and saves the current data file through TDataFileChange objects that it creates, locks and
 * keeps. Every load and save first takes the file's lock, waiting up to kLockWaitMilliseconds. The
 * kept change_ and the members loadFailed_, problem_ and loadNote_ are shared state. LoadAtStart
 * and Open set them from a load, Save and AutoSave refuse while the load has failed, and SaveAs
 * writes the file as new and clears that refusal.
 */
#include "shell/DataFileKeeper.h"

#include <filesystem>

#include "common/Clock.h"
#include "common/Errors.h"
#include "common/ScopeExit.h"
#include "storage/DataFileChange.h"

namespace pb {

TDataFileKeeper::TDataFileKeeper(TSchedulerStorage& storage, const IClock& clock)
    : storage_(storage), clock_(clock) {}

TDataFileKeeper::~TDataFileKeeper() = default;

std::unique_ptr<TDataFileChange> TDataFileKeeper::NewChange(const std::string& fileName) {
    auto change = std::make_unique<TDataFileChange>(fileName);
    change->SetBackupMayFail(true);
    // The change lives as long as the program; the bytes it keeps for the next backup need
    // not take that long in memory.
    change->SetKeepBytesOnDisk(true);
    return change;
}

std::unique_ptr<TDataFileChange> TDataFileKeeper::Locked(const std::string& fileName) const {
    auto change = NewChange(fileName);
    if (!change->Lock(kLockWaitMilliseconds))
        throw EFileError("Cannot lock file \"" + fileName + "\": another program is changing it.");
    return change;
}

void TDataFileKeeper::LoadInto(TDataFileChange& change, TDataFilePrefetch* prefetch) {
    change.Load(storage_, prefetch);
    // The note is cleared on every load, so an earlier file's note does not survive a clean load.
    // Suspicion takes precedence over read-only.
    loadNote_.clear();
    if (change.Suspicion().Any())
        loadNote_ = change.FileName() + " looks damaged (" + change.Suspicion().Summary() +
                    "); its bytes are kept in a copy of their own at the first save.";
    else if (change.ReadOnly())
        loadNote_ = change.FileName() + " is read-only; it is not saved automatically.";
}

void TDataFileKeeper::LoadAtStart(const std::string& fileName, TDataFilePrefetch* prefetch) {
    fileName_ = fileName;
    // The state is reset before anything can throw, so after a failed load change_ is null rather
    // than the old change.
    change_.reset();
    loadFailed_ = false;
    problem_.clear();
    std::error_code error;
    // A missing file starts a new change, and so does a file whose existence cannot be checked,
    // because exists returns false on error. The first save then creates the file.
    if (!std::filesystem::exists(fileName, error)) {
        change_ = NewChange(fileName);
        change_->StartNew();
        return;
    }
    try {
        auto change = Locked(fileName);
        LoadInto(*change, prefetch);
        // Held only for the load and each save.
        change->Unlock();
        change_ = std::move(change);
    } catch (...) {
        // change_ stays null and loadFailed_ makes Save and AutoSave refuse, so the file is not
        // written over. The exception still reaches the caller.
        loadFailed_ = true;
        throw;
    }
}

bool TDataFileKeeper::Open(const std::string& fileName) {
    std::error_code error;
    if (!std::filesystem::exists(fileName, error))
        return false;
    // Everything that can throw comes before any member is assigned, so a failed Open keeps the
    // previous file, change and flags.
    auto change = Locked(fileName);
    LoadInto(*change);
    change->Unlock();
    fileName_ = fileName;
    change_ = std::move(change);
    loadFailed_ = false;
    problem_.clear();
    return true;
}

void TDataFileKeeper::SaveWith(TDataFileChange& change) {
    if (!change.Lock(kLockWaitMilliseconds))
        throw EFileError("Cannot lock file \"" + change.FileName() +
                         "\": another program is changing it.");
    // The unlock runs both on return and when Save throws.
    const TScopeExit unlock([&change] { change.Unlock(); });
    const TDataFileChange::TSaved saved = change.Save(storage_, clock_.Now());
    // After a save, problem_ holds only the backup's error, and it is empty when the backup
    // succeeded.
    problem_ = saved.BackupError;
}

void TDataFileKeeper::Save() {
    if (loadFailed_ || !change_)
        throw EFileError("\"" + fileName_ +
                         "\" could not be loaded and is not saved over. Use Save As to save "
                         "the events under another name.");
    SaveWith(*change_);
}

void TDataFileKeeper::SaveAs(const std::string& fileName) {
    fileName_ = fileName;
    auto change = NewChange(fileName);
    // The chosen file is replaced, whatever it held: a new file to the change.
    change->StartNew();
    // change_ is cleared before the save. If SaveWith throws, change_ stays null, so later Save
    // and AutoSave refuse while fileName_ already names the new file.
    change_.reset();
    loadFailed_ = false;
    SaveWith(*change);
    change_ = std::move(change);
}

bool TDataFileKeeper::AutoSave() {
    if (loadFailed_ || !change_) {
        problem_ = "Not saved automatically: \"" + fileName_ + "\" could not be loaded.";
        return false;
    }
    if (change_->ReadOnly()) {
        problem_ = "Not saved automatically: \"" + fileName_ + "\" is read-only.";
        return false;
    }
    try {
        SaveWith(*change_);
    } catch (const std::exception& e) {
        problem_ = std::string("Not saved automatically: ") + e.what();
        return false;
    }
    // Returns false even when the save itself worked, if its backup failed; problem_ then holds
    // the reason.
    return problem_.empty();
}

}  // namespace pb
