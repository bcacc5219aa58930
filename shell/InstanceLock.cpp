#include "shell/InstanceLock.h"

#include "common/Errors.h"
#include "platform/os/FileCalls.h"

namespace pb {

namespace fc = filecalls;

namespace {

// A folder of the user's that nobody else can write into, and not a link to one.
bool IsPrivateFolder(const std::string& path, unsigned uid) {
    fc::TFileInfo info;
    return fc::LinkStat(path, info) && info.folder && info.uid == uid && (info.mode & 022) == 0;
}

bool MakePrivateFolder(const std::string& path, unsigned uid) {
    fc::MakeFolder(path, 0700);
    return IsPrivateFolder(path, uid);
}

// A lock file is only trusted when it is a plain file of the user's.
bool IsOwnLockFile(int fd) {
    fc::TFileInfo info;
    return fc::HandleStat(fd, info) && info.regular && info.uid == fc::EffectiveUser();
}

}  // namespace

std::string TInstanceLock::RuntimeFolder() {
    const unsigned uid = fc::EffectiveUser();
    const std::string chosen = fc::Environment("POCKETBELL_RUNTIME_DIR");
    if (!chosen.empty()) {
        if (!IsPrivateFolder(chosen, uid))
            throw EFileError("POCKETBELL_RUNTIME_DIR (" + chosen +
                             ") is not a folder of this user's that only the user can write");
        return chosen;
    }
    const std::string id = std::to_string(uid);
    if (IsPrivateFolder("/run/user/" + id, uid))
        return "/run/user/" + id;
    const std::string home = fc::HomeOfUser(uid);
    if (!home.empty()) {
        fc::MakeFolder(home + "/.cache", 0700);
        if (MakePrivateFolder(home + "/.cache/Pocketbell", uid))
            return home + "/.cache/Pocketbell";
    }
    // A folder of its own in the shared temp folder; one that another user made first is
    // refused above, never used.
    if (MakePrivateFolder("/tmp/Pocketbell-" + id, uid))
        return "/tmp/Pocketbell-" + id;
    throw EFileError("No private folder for Pocketbell's lock file (tried /run/user/" + id + ", " +
                     home + "/.cache/Pocketbell and /tmp/Pocketbell-" + id + ")");
}

std::string TInstanceLock::DefaultPath(const std::string& name) {
    return RuntimeFolder() + "/" + name + ".lock";
}

TInstanceLock::TInstanceLock(std::string path) : path_(std::move(path)) {}

TInstanceLock::~TInstanceLock() {
    Release();
}

bool TInstanceLock::TryAcquire() {
    if (fd_ >= 0)
        return true;
    int fd = fc::OpenLockFile(path_, 0600);
    if (fd < 0)
        return false;
    if (!IsOwnLockFile(fd) || fc::TryLockExclusive(fd) != 0) {
        fc::Discard(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void TInstanceLock::Release() {
    if (fd_ >= 0) {
        // The file stays: removing it would race with a process that has just opened it.
        fc::Discard(fd_);
        fd_ = -1;
    }
}

bool TInstanceLock::IsHeld(const std::string& path) {
    int fd = fc::OpenForReading(path, true);
    if (fd < 0)
        return false;  // never created: nobody has held it
    bool held = fc::IsLockedByOther(fd);
    fc::Discard(fd);
    return held;
}

}  // namespace pb
