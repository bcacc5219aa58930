#include "common/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/Errors.h"

namespace pb {

namespace {

std::string FileErrorText(const char* action, const std::string& fileName, int error) {
    return std::string("Cannot ") + action + " file \"" + fileName + "\". " + std::strerror(error);
}

// Repeats a read or write until count bytes are through, the end is reached or it fails; a
// call interrupted by a signal is repeated. Returns the bytes transferred.
template <typename Call>
std::size_t TransferAll(std::size_t count, Call call) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = call(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
    if (mode == fmCreate) {
        handle_ = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (handle_ < 0)
            throw EFileError(FileErrorText("create", fileName, errno));
    } else {
        handle_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (handle_ < 0)
            throw EFileError(FileErrorText("open", fileName, errno));
        struct stat info {};
        if (::fstat(handle_, &info) == 0 && S_ISDIR(info.st_mode)) {
            ::close(handle_);
            handle_ = -1;
            throw EFileError(FileErrorText("open", fileName, EISDIR));
        }
    }
}

TFileStream::TFileStream(int handle, std::string fileName)
    : handle_(handle), fileName_(std::move(fileName)) {}

TFileStream::~TFileStream() {
    if (handle_ >= 0)
        ::close(handle_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<char*>(buffer);
    return TransferAll(count,
                       [&](std::size_t done) { return ::read(handle_, out + done, count - done); });
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    const auto* in = static_cast<const char*>(buffer);
    return TransferAll(count,
                       [&](std::size_t done) { return ::write(handle_, in + done, count - done); });
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    off_t result = ::lseek(handle_, static_cast<off_t>(offset), whence);
    if (result < 0)
        throw EReadError();
    return static_cast<std::int64_t>(result);
}

std::int64_t TFileStream::Size() const {
    struct stat info {};
    if (::fstat(handle_, &info) != 0)
        throw EReadError();
    return static_cast<std::int64_t>(info.st_size);
}

void TFileStream::Flush() {
    if (handle_ < 0 || ::fsync(handle_) != 0)
        throw EWriteError();
}

void TFileStream::Close() {
    if (handle_ < 0)
        return;
    int handle = handle_;
    handle_ = -1;
    if (::close(handle) != 0 && errno != EINTR)
        throw EWriteError();
}

}  // namespace pb
