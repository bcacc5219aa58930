/*
 * Reads a data file whole, taking its identity before and after the read, and on a worker thread
 * also parses its records ahead of the load. The thread stores its result in read_ only when the
 * identity is known and did not change during the read. Take joins the thread first, so both
 * threads never touch read_ at once. It then hands the result over once, and only if the file's
 * identity still matches.
 */
#include "storage/DataFilePrefetch.h"

#include <cerrno>
#include <system_error>

#include "common/Errors.h"
#include "common/FileStream.h"
#include "common/MemoryStream.h"
#include "platform/os/MemoryAdvice.h"
#include "storage/SchedulerStorage.h"

namespace pb {

namespace fc = filecalls;

std::unique_ptr<TDataFileRead> ReadDataFile(const std::string& fileName) {
    auto read = std::make_unique<TDataFileRead>();
    ReadFileIdentity(fileName, read->before);
    {
        TFileStream file(fileName, fmOpenRead);
        if (!fc::Stat(fileName, read->info))
            throw EFileError("Cannot open file \"" + fileName + "\". " + fc::ReasonText(errno));
        // The length is the file's own size, not a count read from its content.
        std::vector<std::uint8_t>& bytes = read->bytes;
        bytes.reserve(static_cast<std::size_t>(file.Size()));
        memoryadvice::ExpectWrites(bytes.data(), bytes.capacity());
        bytes.resize(static_cast<std::size_t>(file.Size()));
        if (!bytes.empty())
            file.ReadBuffer(bytes.data(), bytes.size());
    }
    ReadFileIdentity(fileName, read->after);
    return read;
}

TDataFilePrefetch::TDataFilePrefetch(std::string fileName, std::vector<const TValueType*> columns)
    : fileName_(std::move(fileName)) {
    // No thread is started, so thread_ stays unjoinable and Wait and the destructor return at
    // once.
    if (fileName_.empty())
        return;
    try {
        thread_ = std::thread([this, columns = std::move(columns)] {
            // Whatever fails here fails again, and is reported, in the load that follows.
            try {
                std::unique_ptr<TDataFileRead> read = ReadDataFile(fileName_);
                // An unknown or changed identity leaves read_ null, so Take gives nothing and the
                // load reads the file again.
                if (!read->before.Known() || read->before != read->after)
                    return;
                TMemoryStream stream(std::move(read->bytes));
                read->records = TSchedulerStorage::ReadRecordStore(stream, columns);
                // recordsEnd marks where the parsed rows stop, so the loader can count the bytes
                // left after them as trailing bytes.
                read->recordsEnd = stream.Position();
                read->bytes = stream.TakeBytes();
                read_ = std::move(read);
            } catch (...) {
                read_.reset();
            }
        });
    } catch (const std::system_error&) {
    }
}

TDataFilePrefetch::~TDataFilePrefetch() {
    Wait();
}

void TDataFilePrefetch::Wait() {
    if (thread_.joinable())
        thread_.join();
}

std::unique_ptr<TDataFileRead> TDataFilePrefetch::Take(const std::string& fileName) {
    Wait();
    // Moving read_ out leaves it null, so a second Take returns null.
    std::unique_ptr<TDataFileRead> read = std::move(read_);
    TFileIdentity now;
    if (!read || fileName != fileName_ || !ReadFileIdentity(fileName, now) ||
        now != read->after)
        return nullptr;
    // The permissions may have changed without the content: they are taken now.
    if (!fc::Stat(fileName, read->info))
        return nullptr;
    return read;
}

}  // namespace pb
