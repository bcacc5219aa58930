#include "common/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "common/Errors.h"
#include "common/FileStream.h"
#include "platform/os/FileCalls.h"

namespace pb {

namespace {

namespace fc = filecalls;

std::atomic<unsigned> tempCounter{0};

constexpr const char* kTempMarker = ".~tmp";

std::string ResolveTarget(const std::string& fileName) {
    std::error_code error;
    if (std::filesystem::is_symlink(fileName, error)) {
        auto target = std::filesystem::weakly_canonical(fileName, error);
        if (!error)
            return target.string();
    }
    return fileName;
}

std::string FolderOf(const std::string& path) {
    auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string TempName(const std::string& target) {
    return target + kTempMarker + std::to_string(fc::ProcessId()) + "-" +
           std::to_string(tempCounter.fetch_add(1));
}

// The process ID in "NAME.~tmpPID-N" when `entry` is a temporary of `base`; 0 otherwise.
int TempOwner(const std::string& entry, const std::string& base) {
    const std::string prefix = base + kTempMarker;
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0)
        return 0;
    std::size_t dash = entry.find('-', prefix.size());
    if (dash == std::string::npos || dash == prefix.size() || dash + 1 == entry.size())
        return 0;
    long long pid = 0;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        char c = entry[i];
        if (i == dash)
            continue;
        if (c < '0' || c > '9')
            return 0;
        if (i < dash && (pid = pid * 10 + (c - '0')) > 1 << 30)
            return 0;
    }
    return static_cast<int>(pid);
}

[[noreturn]] void SaveFailed(const std::string& fileName, const std::string& reason) {
    throw ESaveError("Cannot save \"" + fileName + "\": " + reason + ". \"" + fileName +
                     "\" is unchanged.");
}

[[noreturn]] void CallFailed(const std::string& fileName, int error) {
    SaveFailed(fileName, fc::ReasonText(error));
}

// The new file's permissions and owner. Permissions first: between the two calls the file
// must never be open to more than it will be.
void GiveOwnership(int fd, const TFileOwnership& wanted) {
    fc::TFileInfo now;
    unsigned mode = wanted.Mode;
    if (fc::HandleStat(fd, now) && (now.uid != wanted.Uid || now.gid != wanted.Gid) &&
        fc::ChangeOwner(fd, wanted.Uid, wanted.Gid) != 0) {
        // Another group would get the group's rights: nobody but the owner keeps any.
        mode &= 07700;
    }
    fc::ChangeMode(fd, mode);
}

// The temporary file, open for writing: unnamed where the file system allows it.
struct TTempFile {
    int fd = -1;
    std::string name;  // empty while unnamed
};

TTempFile CreateTemp(const std::string& fileName, const std::string& target) {
    TTempFile temp;
    // Private until it has its final permissions.
    temp.fd = fc::CreateUnnamed(FolderOf(target), 0600);
    if (temp.fd >= 0)
        return temp;
    for (int attempt = 0; attempt < 100 && temp.fd < 0; ++attempt) {
        temp.name = TempName(target);
        temp.fd = fc::CreateNew(temp.name, 0600);
        if (temp.fd < 0 && errno != EEXIST)
            break;
    }
    if (temp.fd < 0)
        throw EFileError("Cannot create file \"" + fileName + "\". " + fc::ReasonText(errno) +
                         ". \"" + fileName + "\" is unchanged.");
    return temp;
}

}  // namespace

bool ReadFileOwnership(const std::string& fileName, TFileOwnership& ownership) {
    fc::TFileInfo info;
    if (!fc::Stat(fileName, info))
        return false;
    ownership = {info.mode, info.uid, info.gid};
    return true;
}

void RemoveStaleTemporaries(const std::string& fileName) {
    std::filesystem::path target(fileName);
    const std::string base = target.filename().string();
    std::error_code error;
    std::filesystem::directory_iterator it(FolderOf(fileName), error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        int pid = TempOwner(entry, base);
        if (pid != 0 && !fc::ProcessExists(pid))
            fc::Remove(it->path().string());
    }
}

TSaveResult SaveFileAtomically(const std::string& fileName,
                               const std::function<void(TStream&)>& writeContent,
                               const TFileOwnership* ownership) {
    const std::string target = ResolveTarget(fileName);

    fc::TFileInfo existing;
    const bool exists = fc::Stat(target, existing);
    if (exists && !existing.regular)
        throw EFileError(
            "Cannot create file \"" + fileName + "\". " +
            (existing.folder ? fc::ReasonText(EISDIR) : std::string("It is not a regular file")) +
            ". \"" + fileName + "\" is unchanged.");
    TFileOwnership take{};
    const bool keepOwnership = ownership || exists;
    if (ownership)
        take = *ownership;
    else if (exists)
        take = {existing.mode, existing.uid, existing.gid};

    RemoveStaleTemporaries(target);
    TTempFile temp = CreateTemp(fileName, target);
    auto discard = [&] {
        if (!temp.name.empty())
            fc::Remove(temp.name);
    };

    {
        TFileStream stream(temp.fd, temp.name.empty() ? target : temp.name);
        try {
            writeContent(stream);
        } catch (const EWriteError& e) {
            int reason = stream.LastError();
            discard();
            SaveFailed(fileName, reason ? fc::ReasonText(reason) : std::string(e.what()));
        } catch (...) {
            discard();
            throw;
        }
        if (!keepOwnership) {
            // A new file: what the umask allows, as any program creates it.
            take = {fc::NewFileMode(), fc::EffectiveUser(), 0};
            fc::TFileInfo now;
            if (fc::HandleStat(temp.fd, now))
                take.Gid = now.gid;
        }
        GiveOwnership(temp.fd, take);
        if (fc::Sync(temp.fd) != 0) {
            int error = errno;
            discard();
            CallFailed(fileName, error);
        }
        if (temp.name.empty()) {
            // Named only now, complete and on the disk: a crash before this leaves nothing.
            temp.name = TempName(target);
            if (fc::LinkUnnamed(temp.fd, temp.name) != 0) {
                int error = errno;
                temp.name.clear();
                CallFailed(fileName, error);
            }
        }
        try {
            stream.Close();
        } catch (const EWriteError&) {
            discard();
            CallFailed(fileName, stream.LastError());
        }
    }
    if (fc::Rename(temp.name, target) != 0) {
        int error = errno;
        discard();
        CallFailed(fileName, error);
    }
    TSaveResult result;
    // Makes the rename itself durable. The file already holds the new content, so a failure
    // here is reported as what it is, not as a failed save; file systems that cannot sync a
    // folder say so with EINVAL, which is no failure at all.
    if (fc::SyncFolder(FolderOf(target)) != 0 && errno != EINVAL && errno != EROFS)
        result.Warning = "\"" + fileName +
                         "\" is saved, but the system could not confirm that it is on the disk (" +
                         fc::ReasonText(errno) + ")";
    return result;
}

}  // namespace pb
