/*
 * Holds one scheduler storage together with the context it needs (clock, optional timer service,
 * format settings) and, for changes, the file change it will be saved through. A command either
 * calls Load to read, or calls LoadForChange or StartEmpty with a locked change before
 * SaveWithBackup; saving without one of these throws. Both load paths refuse a missing file with a
 * hint on how to start one.
 */
#include "apps/cli/CliSession.h"

#include <filesystem>
#include <stdexcept>

#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"
#include "common/Errors.h"

namespace pb {

// format_ and context_ are filled before the storage is built, because the storage is constructed
// from context_, which points at format_.
TCliSession::TCliSession(IClock& clock, ITimerService* timers, TDay weekStart) {
    format_.StartOfWeek = weekStart;
    // Pattern descriptions show dates as every other output of the command line does.
    format_.ShortDateFormat = "yyyy-mm-dd";
    format_.ShortTimeFormat = "hh:nn";
    context_.Clock = &clock;
    context_.Timers = timers;
    context_.Format = &format_;
    storage_ = std::make_unique<TSchedulerStorage>(context_);
    // New events get a reminder by default.
    storage_->NewEventDefaults().Reminder = true;
}

TCliSession::~TCliSession() = default;

namespace {

// A file that is not there is most often one still to be made: say how.
void RequireExisting(const std::string& fileName) {
    std::error_code error;
    // A failed existence test returns quietly and leaves the load to report its own error.
    if (std::filesystem::exists(fileName, error) || error)
        return;
    throw ECommandError("Cannot open file \"" + fileName +
                        "\": there is no such file. 'pocketbell-cli add " + fileName +
                        " --create --caption TEXT --start DATE' starts a new data file.");
}

}  // namespace

TDataFileSuspicion TCliSession::Load(const std::string& fileName) {
    RequireExisting(fileName);
    try {
        return LoadDataFileInspected(*storage_, fileName);
    } catch (const EFileError&) {
        throw;  // names the file itself
    } catch (const EPocketbellError& e) {
        // "Stream read error" alone does not say which file of a script's run failed.
        throw ECommandError(fileName + ": " + e.what() +
                            " (the file is cut short, damaged, or not a Pocketbell data file)");
    }
}

void TCliSession::LoadForChange(std::unique_ptr<TDataFileChange> change, bool force) {
    const std::string& fileName = change->FileName();
    RequireExisting(fileName);
    change->Load(*storage_);
    // Damage is checked before read-only, and --force overrides both. Damage is refused with exit
    // code 4.
    if (change->Suspicion().Any() && !force)
        throw ECommandError(fileName + " looks damaged (" + change->Suspicion().Summary() +
                                "): Pocketbell never writes these. Nothing was changed. "
                                "'pocketbell-cli check' tells more; give --force to change "
                                "it anyway (its bytes are kept in a copy first).",
                            kExitSuspect);
    if (change->ReadOnly() && !force)
        throw ECommandError(fileName +
                            " is read-only; nothing was changed. Give --force to "
                            "change it anyway.");
    // The change is kept only after both checks pass, so a refused file can never be saved.
    change_ = std::move(change);
}

void TCliSession::StartEmpty(std::unique_ptr<TDataFileChange> change) {
    change->StartNew();
    change_ = std::move(change);
}

void TCliSession::SaveWithBackup(std::ostream& err) {
    if (!change_)
        throw std::logic_error("the data file was not loaded for a change");
    // The save is given the session clock's current time.
    TDataFileChange::TSaved saved = change_->Save(*storage_, context_.Clock->Now());
    // A damaged copy means the file's original bytes were kept apart and the backup was not
    // overwritten; the warning says where they are.
    if (!saved.DamagedCopy.empty())
        Warn(err, change_->FileName() + " looked damaged (" + change_->Suspicion().Summary() +
                      "); its bytes as they were are kept in " + saved.DamagedCopy +
                      ", and the backup " + TDataFileChange::BackupName(change_->FileName()) +
                      " is left as it was");
    for (const std::string& warning : saved.Warnings)
        Warn(err, warning);
}

}  // namespace pb
