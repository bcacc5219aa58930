/*
 * Wraps each file system call in a function that returns the system's result and leaves errno as
 * the system set it. A few kinds first pass through Fails, which counts the call in gCounts and,
 * when a request in gFaults matches, sets errno and returns -1 without calling the system. Callers
 * therefore cannot tell an injected failure from a real one. ClearFaults resets both tables, so
 * every nth counts from it.
 */
#include "platform/os/FileCalls.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace pb::filecalls {

namespace {

// One request per call kind; while requested is false the kind never fails.
struct TFault {
    bool requested = false;
    int nth = 0;  // 0: every call
    int error = 0;
};

// Shared by all threads; each is indexed by the TFileCall value.
std::array<TFault, kFileCallKinds> gFaults{};
std::array<int, kFileCallKinds> gCounts{};

// Counts the call; true (errno set) when this is the one asked to fail.
bool Fails(TFileCall call) {
    auto k = static_cast<std::size_t>(call);
    // The count rises even when no fault is asked, so CallCount sees every call; with nth 3, the
    // third call since ClearFaults fails and the fourth succeeds again.
    ++gCounts[k];
    const TFault& fault = gFaults[k];
    if (fault.requested && (fault.nth == 0 || gCounts[k] == fault.nth)) {
        errno = fault.error;
        return true;
    }
    return false;
}

void Fill(const struct stat& st, TFileInfo& info) {
    // Keeps the permission, set-id and sticky bits; the type bits go into regular and folder
    // instead.
    info.mode = st.st_mode & 07777;
    info.uid = st.st_uid;
    info.gid = st.st_gid;
    info.regular = S_ISREG(st.st_mode);
    info.folder = S_ISDIR(st.st_mode);
    info.size = static_cast<std::int64_t>(st.st_size);
    info.device = static_cast<std::uint64_t>(st.st_dev);
    info.inode = static_cast<std::uint64_t>(st.st_ino);
    // Seconds and nanoseconds join into one count: 12 s and 5 ns give 12000000005.
    info.modifiedNs =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

void InjectFault(TFileCall call, int nth, int error) {
    gFaults[static_cast<std::size_t>(call)] = {true, nth, error};
}

void ClearFaults() {
    gFaults = {};
    gCounts = {};
}

int CallCount(TFileCall call) {
    return gCounts[static_cast<std::size_t>(call)];
}

bool Stat(const std::string& path, TFileInfo& info) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    Fill(st, info);
    return true;
}

bool LinkStat(const std::string& path, TFileInfo& info) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    Fill(st, info);
    return true;
}

bool HandleStat(int fd, TFileInfo& info) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    Fill(st, info);
    return true;
}

int OpenForReading(const std::string& path, bool noFollow) {
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0);
    return ::open(path.c_str(), flags);
}

int CreateOrTruncate(const std::string& path, unsigned mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
}

int CreateNew(const std::string& path, unsigned mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

int CreateUnnamed(const std::string& folder, unsigned mode) {
    // Naming the file later goes through /proc; without it the file could never be named.
    static const bool procThere = ::access("/proc/self/fd", X_OK) == 0;
    // The check runs once per process; without /proc the call fails with EOPNOTSUPP before it is
    // counted, so an injected fault is not used up.
    if (!procThere) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (Fails(TFileCall::CreateUnnamed))
        return -1;
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

int CreateScratch(const std::string& folder) {
    if (Fails(TFileCall::Scratch))
        return -1;
    // O_EXCL with O_TMPFILE keeps the file from ever being linked to a name.
    return ::open(folder.c_str(), O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
}

int OpenLockFile(const std::string& path, unsigned mode) {
    // flock needs no write access, and O_NONBLOCK keeps a FIFO at the path from hanging the open.
    return ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
}

std::ptrdiff_t Read(int fd, void* buffer, std::size_t count) {
    return ::read(fd, buffer, count);
}

std::ptrdiff_t Write(int fd, const void* buffer, std::size_t count) {
    if (Fails(TFileCall::Write))
        return -1;
    return ::write(fd, buffer, count);
}

std::ptrdiff_t WriteScratch(int fd, const void* buffer, std::size_t count) {
    // Uses the same kind as CreateScratch, so nth counts scratch creations and writes together.
    if (Fails(TFileCall::Scratch))
        return -1;
    return ::write(fd, buffer, count);
}

std::int64_t Seek(int fd, std::int64_t offset, int whence) {
    return static_cast<std::int64_t>(::lseek(fd, static_cast<off_t>(offset), whence));
}

int Sync(int fd) {
    if (Fails(TFileCall::Sync))
        return -1;
    return ::fsync(fd);
}

int Close(int fd) {
    if (Fails(TFileCall::Close)) {
        int error = errno;
        ::close(fd);  // the handle goes whatever close reports, as the system's does
        // errno is restored after the real close, so the caller sees the injected error.
        errno = error;
        return -1;
    }
    return ::close(fd);
}

void Discard(int fd) {
    ::close(fd);
}

int ChangeMode(int fd, unsigned mode) {
    return ::fchmod(fd, mode);
}

int ChangeOwner(int fd, unsigned uid, unsigned gid) {
    return ::fchown(fd, uid, gid);
}

int LinkUnnamed(int fd, const std::string& path) {
    if (Fails(TFileCall::Link))
        return -1;
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    // AT_SYMLINK_FOLLOW makes linkat name the open file that the /proc entry points to, not the
    // entry itself.
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
}

int HardLink(const std::string& from, const std::string& to) {
    if (Fails(TFileCall::HardLink))
        return -1;
    return ::link(from.c_str(), to.c_str());
}

int Rename(const std::string& from, const std::string& to) {
    if (Fails(TFileCall::Rename))
        return -1;
    return ::rename(from.c_str(), to.c_str());
}

int Remove(const std::string& path) {
    return ::unlink(path.c_str());
}

int SyncFolder(const std::string& folder) {
    // The folder is opened before the fault check, so a failed open is not counted.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int result = Fails(TFileCall::SyncFolder) ? -1 : ::fsync(fd);
    // errno is kept across close so that the caller sees why fsync failed.
    int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

int TryLockExclusive(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB);
}

bool IsLockedByOther(int fd) {
    // If the probe succeeds, this handle keeps the shared lock it took.
    return ::flock(fd, LOCK_SH | LOCK_NB) != 0;
}

bool MayWrite(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

bool MayWriteFolder(const std::string& path) {
    return ::access(path.c_str(), W_OK | X_OK) == 0;
}

int ProcessId() {
    return static_cast<int>(::getpid());
}

unsigned EffectiveUser() {
    return ::geteuid();
}

unsigned NewFileMode() {
    // The umask can only be read by setting it, so it is set to 0 and then straight back; a mask
    // of 022 gives 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool ProcessExists(int pid) {
    // Signal 0 checks for the process without sending anything; EPERM means it exists but belongs
    // to another user.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

std::string RealPath(const std::string& path) {
    // realpath with a null buffer allocates the result, which free releases.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::string HomeOfUser(unsigned uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // A failed lookup, a missing entry or an entry without a home all give an empty string, as
    // does an entry too large for the buffer.
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

int MakeFolder(const std::string& path, unsigned mode) {
    // EEXIST also comes when a file other than a folder holds the path, and that counts as success
    // too.
    if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST)
        return 0;
    return -1;
}

void SleepMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string ReasonText(int error) {
    return std::strerror(error);
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace pb::filecalls
