#include "storage/DataFileChange.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "common/Errors.h"
#include "common/MemoryStream.h"
#include "platform/os/FileCalls.h"
#include "storage/DataFilePrefetch.h"
#include "storage/SchedulerStorage.h"

namespace pb {

namespace fc = filecalls;

namespace {

// Only the permission bits count, for the administrator too: a file its owner made
// read-only is meant to stay as it is.
bool IsReadOnlyForUser(const std::string& fileName, const fc::TFileInfo& info) {
    const unsigned uid = fc::EffectiveUser();
    if (uid == info.uid)
        return (info.mode & 0200) == 0;
    if (uid == 0)
        return (info.mode & 0222) == 0;
    return !fc::MayWrite(fileName);
}

TSaveResult SaveBytes(const std::string& fileName, const std::vector<std::uint8_t>& bytes,
                      const TFileOwnership& ownership, bool useOwnership = true) {
    return SaveFileAtomically(
        fileName,
        [&](TStream& stream) {
            if (!bytes.empty())
                stream.WriteBuffer(bytes.data(), bytes.size());
        },
        useOwnership ? &ownership : nullptr);
}

}  // namespace

TDataFileChange::TDataFileChange(std::string fileName)
    : fileName_(std::move(fileName)), lock_(fileName_) {}

bool TDataFileChange::Lock(int waitMilliseconds) {
    return lock_.Acquire(waitMilliseconds);
}

void TDataFileChange::Load(TSchedulerStorage& storage, TDataFilePrefetch* prefetch) {
    std::unique_ptr<TDataFileRead> read = prefetch ? prefetch->Take(fileName_) : nullptr;
    if (read && !storage.FitsRecordStore(*read->records))
        read->records.reset();
    if (!read)
        read = ReadDataFile(fileName_);
    const std::unique_ptr<TSchedulerStorageDataController> records = std::move(read->records);
    TMemoryStream stream(std::move(read->bytes));
    if (records)
        stream.SetPosition(read->recordsEnd);
    else
        storage.LoadFromStream(stream);
    // The reader leaves the stream just after the last row.
    suspicion_ = InspectRecords(records ? *records : storage.DataController(),
                                stream.Size() - stream.Position());
    kept_.Keep(stream.TakeBytes(), KeepFolder());
    if (records) {
        // Records read ahead go in place after the bytes went to the disk, so that the
        // events made for them take the room the bytes held. Should that fail, this change
        // keeps no bytes: it holds no file that was loaded.
        try {
            storage.AdoptRecordStore(*records);
        } catch (...) {
            kept_.Clear();
            throw;
        }
    }
    ownership_ = {read->info.mode, read->info.uid, read->info.gid};
    identity_ = read->before == read->after &&
                        read->after.Size == static_cast<std::int64_t>(kept_.Size())
                    ? read->after
                    : TFileIdentity{};
    readOnly_ = IsReadOnlyForUser(fileName_, read->info);
    origin_ = TOrigin::Loaded;
}

std::string TDataFileChange::KeepFolder() const {
    if (!keepBytesOnDisk_ || suspicion_.Any())
        return {};
    const std::string folder = std::filesystem::path(fileName_).parent_path().string();
    return folder.empty() ? "." : folder;
}

void TDataFileChange::StartNew() {
    kept_.Clear();
    identity_ = {};
    suspicion_ = {};
    readOnly_ = false;
    origin_ = TOrigin::New;
}

std::string TDataFileChange::BackupName(const std::string& fileName) {
    auto slash = fileName.rfind('/');
    auto dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return fileName + ".~dat";
    return fileName.substr(0, dot) + ".~dat";
}

std::string TDataFileChange::DamagedCopyName(const std::string& fileName, TDateTime now) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    DecodeDate(DayNumber(now), year, month, day);
    DecodeTime(now, hour, minute, second, ms);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, ".damaged-%04d%02d%02d-%02d%02d%02d", year, month, day, hour,
                  minute, second);
    std::string backup = BackupName(fileName);
    return backup.substr(0, backup.size() - 5) + stamp + ".~dat";
}

TDataFileChange::TSaved TDataFileChange::Save(TSchedulerStorage& storage, TDateTime now) {
    // A file that was never loaded has no backup: saving it would be a slip.
    if (origin_ == TOrigin::None)
        throw std::logic_error("the data file was not loaded for a change");
    TSaved saved;
    auto note = [&](const TSaveResult& result) {
        if (!result.Warning.empty())
            saved.Warnings.push_back(result.Warning);
    };
    if (origin_ == TOrigin::Loaded && suspicion_.Any()) {
        // A copy of its own, never one that exists: it may be the only record of the data.
        std::string name = DamagedCopyName(fileName_, now);
        fc::TFileInfo ignored;
        for (int n = 2; fc::LinkStat(name, ignored); ++n) {
            std::string base = DamagedCopyName(fileName_, now);
            name = base.substr(0, base.size() - 5) + "-" + std::to_string(n) + ".~dat";
        }
        try {
            note(SaveBytes(name, kept_.Read(), ownership_));
        } catch (const std::exception& e) {
            throw ESaveError(std::string("The copy of the damaged file cannot be written: ") +
                             e.what() + " \"" + fileName_ + "\" is not saved without it.");
        }
        saved.DamagedCopy = name;
    } else if (origin_ == TOrigin::Loaded) {
        try {
            const std::string backup = BackupName(fileName_);
            if (!ReplaceWithLinkTo(fileName_, identity_, backup))
                note(SaveBytes(backup, kept_.Read(), ownership_));
        } catch (const std::exception& e) {
            if (!backupMayFail_)
                throw ESaveError(std::string("The backup copy cannot be written: ") + e.what() +
                                 " \"" + fileName_ +
                                 "\" is not saved without it and is unchanged.");
            saved.BackupError = std::string("The backup copy cannot be written: ") + e.what();
        }
    }
    // The bytes are made first and kept: they are the next save's backup.
    // Room for about what the last save or load held, so that the buffer is not grown (and
    // copied) step by step while the storage writes into it.
    std::vector<std::uint8_t> room;
    room.reserve(kept_.Size() + kept_.Size() / 16 + 4096);
    TMemoryStream content(std::move(room));
    storage.SaveToStream(content);
    const TSaveResult result =
        SaveBytes(fileName_, content.Bytes(), ownership_, origin_ == TOrigin::Loaded);
    note(result);
    identity_ = result.Saved;
    suspicion_ = {};
    kept_.Keep(content.TakeBytes(), KeepFolder());
    if (origin_ == TOrigin::New)
        ReadFileOwnership(fileName_, ownership_);
    origin_ = TOrigin::Loaded;
    return saved;
}

}  // namespace pb
