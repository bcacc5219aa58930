#pragma once
// The per-user lock that tells whether Pocketbell runs: a lock file named after the program,
// held with flock. The system releases it when the holding process ends, however it ends, so
// a crashed program never blocks the next.
//
// The lock file lies in a folder only the user can write, found the same way whatever the
// environment says (a program started from a terminal and one started by cron must find the
// same lock): /run/user/UID, else ~/.cache/Pocketbell of the user's home in the password
// database, else /tmp/Pocketbell-UID; a folder is taken only when it is a real folder (not a
// link) of the user's that nobody else can write. POCKETBELL_RUNTIME_DIR names another such
// folder, for tests. The lock file is opened without following links.
#include <string>

namespace pb {

class TInstanceLock {
public:
    // The lock file for a name ("Pocketbell") of the current user. EFileError when no
    // private folder can be found or made.
    static std::string DefaultPath(const std::string& name = "Pocketbell");
    // The folder of DefaultPath.
    static std::string RuntimeFolder();

    explicit TInstanceLock(std::string path);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Takes the lock without waiting. False when another holder has it (or the lock file
    // cannot be opened, or is not a regular file of the user's, which is reported the same
    // way: the caller may not assume it runs alone).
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
