#include "apps/cli/CliSession.h"

#include <stdexcept>

#include "apps/cli/CliErrors.h"
#include "apps/cli/CommandSupport.h"

namespace pb {

TCliSession::TCliSession(IClock& clock, ITimerService* timers, TDay weekStart) {
    format_.StartOfWeek = weekStart;
    // Pattern descriptions show dates as every other output of the command line does.
    format_.ShortDateFormat = "yyyy-mm-dd";
    format_.ShortTimeFormat = "hh:nn";
    context_.Clock = &clock;
    context_.Timers = timers;
    context_.Format = &format_;
    storage_ = std::make_unique<TSchedulerStorage>(context_);
    storage_->NewEventDefaults().Reminder = true;
}

TCliSession::~TCliSession() = default;

TDataFileSuspicion TCliSession::Load(const std::string& fileName) {
    return LoadDataFileInspected(*storage_, fileName);
}

void TCliSession::LoadForChange(std::unique_ptr<TDataFileChange> change, bool force) {
    change->Load(*storage_);
    const std::string& fileName = change->FileName();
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
    change_ = std::move(change);
}

void TCliSession::StartEmpty(std::unique_ptr<TDataFileChange> change) {
    change->StartNew();
    change_ = std::move(change);
}

void TCliSession::SaveWithBackup(std::ostream& err) {
    if (!change_)
        throw std::logic_error("the data file was not loaded for a change");
    TDataFileChange::TSaved saved = change_->Save(*storage_, context_.Clock->Now());
    if (!saved.DamagedCopy.empty())
        Warn(err, change_->FileName() + " looked damaged (" + change_->Suspicion().Summary() +
                      "); its bytes as they were are kept in " + saved.DamagedCopy +
                      ", and the backup " + TDataFileChange::BackupName(change_->FileName()) +
                      " is left as it was");
    for (const std::string& warning : saved.Warnings)
        Warn(err, warning);
}

}  // namespace pb
