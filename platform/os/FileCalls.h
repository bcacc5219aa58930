#pragma once
// The operating system's file calls that the file layer uses, each behind one small function,
// so that they sit together (and can move behind a platform interface as a whole).
//
// Each function returns what the system call returns (-1 on failure) and leaves the reason
// in errno. The calls that write a file (write, fsync, close, link, rename) can be made to
// fail on purpose: a test asks for the Nth call of a kind to fail with a given errno, to see
// that every step of a save fails cleanly.
#include <cstddef>

#include <cstdint>
#include <string>

namespace pb::filecalls {

enum class TFileCall : std::uint8_t {
    CreateUnnamed,
    Write,
    Sync,
    Close,
    Link,
    Rename,
    SyncFolder,
    HardLink,
    Scratch
};
inline constexpr int kFileCallKinds = 9;

// The `nth` call (1 = the first after ClearFaults) of `call` fails with `error`; with `nth`
// 0, every call of it does. One request per kind; requests of several kinds hold together.
void InjectFault(TFileCall call, int nth, int error);
// Drops every request and starts counting anew.
void ClearFaults();
// Calls of `call` since the last ClearFaults.
int CallCount(TFileCall call);

// The mode bits, owner and type of a file.
struct TFileInfo {
    unsigned mode = 0;  // permission bits (07777)
    unsigned uid = 0;
    unsigned gid = 0;
    bool regular = false;
    bool folder = false;
    std::int64_t size = 0;
    // Which file it is and when its content last changed: equal values mean the same bytes
    // unless someone rewrote them within the same nanosecond.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNs = 0;
};

// stat (follows links) / lstat / fstat; false with errno set when the file is not there.
bool Stat(const std::string& path, TFileInfo& info);
bool LinkStat(const std::string& path, TFileInfo& info);
bool HandleStat(int fd, TFileInfo& info);

// Opens an existing file for reading without blocking (a FIFO or a device never hangs the
// open) and without following a link in the last component when `noFollow` is set.
int OpenForReading(const std::string& path, bool noFollow = false);
// Creates a file for writing, or empties an existing one.
int CreateOrTruncate(const std::string& path, unsigned mode);
// Creates a new file (O_EXCL, no link followed) for writing.
int CreateNew(const std::string& path, unsigned mode);
// An unnamed file in `folder` (O_TMPFILE) for writing; -1 where the file system has none.
int CreateUnnamed(const std::string& folder, unsigned mode);
// An unnamed file in `folder` for writing and reading back, readable by this user only, that
// goes when its handle is closed; -1 where the file system has none. A scratch file is never
// named, so nothing of it outlives the process.
int CreateScratch(const std::string& folder);
// Opens or creates a lock file: never through a link.
int OpenLockFile(const std::string& path, unsigned mode);

std::ptrdiff_t Read(int fd, void* buffer, std::size_t count);
std::ptrdiff_t Write(int fd, const void* buffer, std::size_t count);
// A write to a scratch file, counted apart from the writes of the files a program saves.
std::ptrdiff_t WriteScratch(int fd, const void* buffer, std::size_t count);
std::int64_t Seek(int fd, std::int64_t offset, int whence);
int Sync(int fd);
int Close(int fd);
// Closes a handle whose close result does not matter (a file only read, or given up).
void Discard(int fd);
int ChangeMode(int fd, unsigned mode);
int ChangeOwner(int fd, unsigned uid, unsigned gid);
// Gives the unnamed file `fd` (CreateUnnamed) the name `path`.
int LinkUnnamed(int fd, const std::string& path);
// A second name `to` for the existing file `from` (a link in its last component is not
// followed, so `from` must name the file itself).
int HardLink(const std::string& from, const std::string& to);
int Rename(const std::string& from, const std::string& to);
int Remove(const std::string& path);
// fsync of a folder, which makes a rename in it durable.
int SyncFolder(const std::string& folder);

// Non-blocking exclusive flock: 0 when taken, -1 (errno EWOULDBLOCK) when another holds it.
int TryLockExclusive(int fd);
// True while some process holds an flock on the file `fd` refers to.
bool IsLockedByOther(int fd);

// access(W_OK): whether the process may write the file.
bool MayWrite(const std::string& path);
// Whether this user may create files in the folder (write and search permission).
bool MayWriteFolder(const std::string& path);

// The process's own ID and effective user; whether a process of that ID still exists.
int ProcessId();
unsigned EffectiveUser();
// The permissions a program's new file gets: 0666 less the process's umask.
unsigned NewFileMode();
bool ProcessExists(int pid);
// The absolute path with every link resolved; empty when it cannot be resolved.
std::string RealPath(const std::string& path);
// The user's home folder from the password database (not from $HOME).
std::string HomeOfUser(unsigned uid);
// Creates a folder with the given mode; 0 also when it already exists.
int MakeFolder(const std::string& path, unsigned mode);
void SleepMilliseconds(int milliseconds);
// The value of an environment variable; empty when it is not set.
std::string Environment(const char* name);

// The system's text for an errno value ("No space left on device").
std::string ReasonText(int error);

}  // namespace pb::filecalls
