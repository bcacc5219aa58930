/*
 * Wraps a raw operating-system file handle as a TStream, refusing anything but regular files when
 * opening for reading. Reads and writes loop through TransferAll until the count is moved or it
 * stops, recording errno in lastError_. Seek and Size throw EReadError on failure, while Flush and
 * Close throw EWriteError so that late write failures surface. The handle is owned: Close or the
 * destructor releases it.
 */
#include "common/FileStream.h"

#include <cerrno>
#include <cstdio>

#include "common/Errors.h"
#include "common/TransferAll.h"
#include "platform/os/FileCalls.h"

namespace pb {

namespace {

std::string FileErrorText(const char* action, const std::string& fileName, int error) {
    return std::string("Cannot ") + action + " file \"" + fileName + "\". " +
           filecalls::ReasonText(error);
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
    if (mode == fmCreate) {
        // An existing file is truncated rather than refused.
        handle_ = filecalls::CreateOrTruncate(fileName, 0666);
        if (handle_ < 0)
            throw EFileError(FileErrorText("create", fileName, errno));
    } else {
        // Opened without blocking and checked before the first read: a FIFO or a device
        // would otherwise hang the open or the read for good.
        handle_ = filecalls::OpenForReading(fileName);
        if (handle_ < 0)
            throw EFileError(FileErrorText("open", fileName, errno));
        filecalls::TFileInfo info;
        if (!filecalls::HandleStat(handle_, info) || !info.regular) {
            filecalls::Discard(handle_);
            handle_ = -1;
            // A folder is reported with the system's "is a directory" reason text; any other
            // non-regular file, or a failed stat, gets the fixed text.
            throw EFileError(info.folder ? FileErrorText("open", fileName, EISDIR)
                                         : "Cannot open file \"" + fileName +
                                               "\". It is not a regular file");
        }
    }
}

TFileStream::TFileStream(int handle, std::string fileName)
    : handle_(handle), fileName_(std::move(fileName)) {}

TFileStream::~TFileStream() {
    if (handle_ >= 0)
        filecalls::Discard(handle_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<char*>(buffer);
    // The lambda is given the bytes done so far, so each call reads into the part of the buffer
    // still unfilled.
    return TransferAll(count, lastError_, [&](std::size_t done) {
        return filecalls::Read(handle_, out + done, count - done);
    });
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    const auto* in = static_cast<const char*>(buffer);
    return TransferAll(count, lastError_, [&](std::size_t done) {
        return filecalls::Write(handle_, in + done, count - done);
    });
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // Anything other than soBeginning or soCurrent is taken as an offset from the end.
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    std::int64_t result = filecalls::Seek(handle_, offset, whence);
    // Any failed seek reports EReadError, also on a stream opened for writing.
    if (result < 0)
        throw EReadError();
    return result;
}

std::int64_t TFileStream::Size() const {
    filecalls::TFileInfo info;
    if (!filecalls::HandleStat(handle_, info))
        throw EReadError();
    return info.size;
}

void TFileStream::Flush() {
    if (handle_ < 0)
        throw EWriteError();
    if (filecalls::Sync(handle_) != 0) {
        lastError_ = errno;
        throw EWriteError();
    }
}

void TFileStream::Close() {
    if (handle_ < 0)
        return;
    int handle = handle_;
    // Cleared before closing, so a throwing close leaves neither a second Close nor the destructor
    // closing the handle again.
    handle_ = -1;
    // An interrupted close is not counted as a failure.
    if (filecalls::Close(handle) != 0 && errno != EINTR) {
        lastError_ = errno;
        throw EWriteError();
    }
}

}  // namespace pb
