#pragma once
// TDataFilePrefetch: the data file read, and its records parsed, on a thread of its own while
// the program starts, so that the load at start finds the work done. The load takes the
// result only while the file is still the one that was read (TFileIdentity: same file, size
// and modification time, unchanged during the read and since); any other case, a read that
// failed included, loads the file anew on the caller's thread, which reports the errors as
// an ordinary load does. A prefetch never changes a file.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/AtomicFile.h"
#include "platform/os/FileCalls.h"
#include "storage/SchedulerStorageDataController.h"

namespace pb {

class TValueType;

// A data file as read into memory: its bytes and what was known of it at the time.
struct TDataFileRead {
    std::vector<std::uint8_t> bytes;
    filecalls::TFileInfo info;
    // Before the read and after it: equal and known when the file did not change meanwhile.
    TFileIdentity before, after;
    // Parsed ahead by a prefetch (null otherwise), and where its records end in the bytes.
    std::unique_ptr<TSchedulerStorageDataController> records;
    std::int64_t recordsEnd = 0;
};

// Reads the regular file whole. EFileError ("Cannot open file ...") when it cannot be.
std::unique_ptr<TDataFileRead> ReadDataFile(const std::string& fileName);

class TDataFilePrefetch {
public:
    // Starts reading `fileName` on a thread (an empty name reads nothing), its records
    // parsed into columns of the given types. A thread that cannot be started leaves nothing
    // to take.
    TDataFilePrefetch(std::string fileName, std::vector<const TValueType*> columns);
    ~TDataFilePrefetch();
    TDataFilePrefetch(const TDataFilePrefetch&) = delete;
    TDataFilePrefetch& operator=(const TDataFilePrefetch&) = delete;

    // Waits until the thread is done.
    void Wait();
    // The read of `fileName` when it succeeded and the file is still the one read; null
    // otherwise. Called under the data file's lock, so that the file cannot change between
    // this check and the use of the result. A result is given once.
    std::unique_ptr<TDataFileRead> Take(const std::string& fileName);

private:
    std::thread thread_;
    std::string fileName_;
    std::unique_ptr<TDataFileRead> read_;
};

}  // namespace pb
