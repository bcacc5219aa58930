#pragma once
// The per-user lock that tells whether Pocketbell runs: a lock file named after the program
// in $XDG_RUNTIME_DIR (else the temp folder), held with flock. The system releases it when
// the holding process ends, however it ends, so a crashed program never blocks the next.
#include <string>

namespace pb {

class TInstanceLock {
public:
    // The lock file for a name ("Pocketbell") of the current user.
    static std::string DefaultPath(const std::string& name = "Pocketbell");

    explicit TInstanceLock(std::string path);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Takes the lock without waiting. False when another holder has it (or the lock file
    // cannot be opened, which is reported the same way: the caller may not assume it runs
    // alone).
    bool TryAcquire();
    void Release();
    bool Held() const { return fd_ >= 0; }

    // True while some process holds the lock at path; does not keep it.
    static bool IsHeld(const std::string& path);

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace pb
