#pragma once
// TFileLock: one writer at a time for a data file.
//
// The lock is an flock on a lock file beside the data file, "NAME.~lock", named after the
// data file's real path: every name of the file (a relative one, a link) and every
// environment finds the same lock. The data file itself cannot carry it, since each save
// replaces it with a new file. The system releases the lock when its holder ends, however it
// ends; the lock file stays (removing it would race with a process that has just opened it).
#include <string>

namespace pb {

class TFileLock {
public:
    explicit TFileLock(std::string fileName);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // The lock file of a data file (which need not exist yet; its folder must).
    static std::string LockPathFor(const std::string& fileName);

    // Takes the lock, waiting up to `waitMilliseconds` for another holder to let go. False
    // when the wait ran out. EFileError ("Cannot lock file ...") with the system's reason when
    // the lock file cannot be opened or created, or is not a regular file.
    bool Acquire(int waitMilliseconds);
    void Release();
    bool Held() const { return fd_ >= 0; }

    const std::string& FileName() const { return fileName_; }
    const std::string& LockPath() const { return lockPath_; }

private:
    std::string fileName_;
    std::string lockPath_;
    int fd_ = -1;
};

}  // namespace pb
