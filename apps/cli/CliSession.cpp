#include "apps/cli/CliSession.h"

#include <stdexcept>

#include "apps/cli/CliErrors.h"
#include "common/AtomicFile.h"
#include "common/FileStream.h"
#include "common/MemoryStream.h"
#include "reminders/SchedulerReminders.h"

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
    storage_->Reminders().DefaultReminder = true;
}

TCliSession::~TCliSession() = default;

void TCliSession::Load(const std::string& fileName) {
    storage_->LoadFromFile(fileName);
    loadedBytes_.clear();
    origin_ = TOrigin::ReadOnly;
}

void TCliSession::LoadForChange(const std::string& fileName) {
    std::vector<std::uint8_t> bytes;
    {
        TFileStream file(fileName, fmOpenRead);
        // The length is the file's own size, not a count read from its content.
        bytes.resize(static_cast<std::size_t>(file.Size()));
        if (!bytes.empty())
            file.ReadBuffer(bytes.data(), bytes.size());
    }
    TMemoryStream stream(std::move(bytes));
    storage_->LoadFromStream(stream);
    loadedBytes_ = stream.TakeBytes();
    origin_ = TOrigin::ForChange;
}

void TCliSession::StartEmpty() {
    loadedBytes_.clear();
    origin_ = TOrigin::Empty;
}

std::string TCliSession::BackupName(const std::string& fileName) {
    auto slash = fileName.rfind('/');
    auto dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return fileName + ".~dat";
    return fileName.substr(0, dot) + ".~dat";
}

void TCliSession::SaveWithBackup(const std::string& fileName) {
    // A file loaded without its bytes cannot be backed up: saving it would be a slip.
    if (origin_ != TOrigin::ForChange && origin_ != TOrigin::Empty)
        throw std::logic_error("the data file was not loaded for a change");
    if (origin_ == TOrigin::ForChange) {
        const std::string backup = BackupName(fileName);
        try {
            SaveFileAtomically(backup, [this](TStream& stream) {
                if (!loadedBytes_.empty())
                    stream.WriteBuffer(loadedBytes_.data(), loadedBytes_.size());
            });
        } catch (const std::exception& e) {
            // The file itself is not saved without its backup.
            throw ECommandError("the backup copy " + backup + " cannot be written (" + e.what() +
                                "); " + fileName + " is unchanged");
        }
    }
    storage_->SaveToFile(fileName);
}

}  // namespace pb
