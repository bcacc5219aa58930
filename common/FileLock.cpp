#include "common/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include "common/Errors.h"
#include "platform/os/FileCalls.h"

namespace pb {

namespace fc = filecalls;

TFileLock::TFileLock(std::string fileName)
    : fileName_(std::move(fileName)), lockPath_(LockPathFor(fileName_)) {}

TFileLock::~TFileLock() {
    Release();
}

std::string TFileLock::LockPathFor(const std::string& fileName) {
    std::string real = fc::RealPath(fileName);
    if (real.empty()) {
        // Not there yet: the real folder and the name the file will have.
        std::filesystem::path path(fileName);
        std::string folder =
            fc::RealPath(path.parent_path().empty() ? "." : path.parent_path().string());
        real = folder.empty() ? fileName : folder + "/" + path.filename().string();
    }
    return real + ".~lock";
}

bool TFileLock::Acquire(int waitMilliseconds) {
    if (fd_ >= 0)
        return true;
    // Whoever may read the data file may take its lock; nobody else learns of it.
    fc::TFileInfo data;
    unsigned mode = fc::Stat(fileName_, data) ? data.mode & 0666 : fc::NewFileMode();
    int fd = fc::OpenLockFile(lockPath_, mode);
    if (fd < 0)
        throw EFileError("Cannot lock file \"" + fileName_ + "\" (" + lockPath_ + "). " +
                         fc::ReasonText(errno));
    fc::TFileInfo info;
    if (!fc::HandleStat(fd, info) || !info.regular) {
        fc::Discard(fd);
        throw EFileError("Cannot lock file \"" + fileName_ + "\" (" + lockPath_ +
                         "). It is not a regular file");
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    int pause = 1;
    while (fc::TryLockExclusive(fd) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            int error = errno;
            fc::Discard(fd);
            throw EFileError("Cannot lock file \"" + fileName_ + "\" (" + lockPath_ + "). " +
                             fc::ReasonText(error));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            fc::Discard(fd);
            return false;
        }
        // Short pauses: a change holds the lock for a moment, and a waiter that slept long
        // would let others overtake it again and again.
        fc::SleepMilliseconds(pause);
        pause = std::min(pause * 2, 2);
    }
    fd_ = fd;
    return true;
}

void TFileLock::Release() {
    if (fd_ >= 0) {
        fc::Discard(fd_);  // closing the last handle releases the flock
        fd_ = -1;
    }
}

}  // namespace pb
