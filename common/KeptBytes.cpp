#include "common/KeptBytes.h"

#include <cerrno>
#include <cstdio>

#include "common/Errors.h"
#include "platform/os/FileCalls.h"

namespace pb {

namespace fc = filecalls;

TKeptBytes::~TKeptBytes() {
    Clear();
}

void TKeptBytes::Clear() {
    if (scratch_ >= 0)
        fc::Discard(scratch_);
    scratch_ = -1;
    memory_ = {};
    size_ = 0;
}

bool TKeptBytes::WriteScratch(const std::vector<std::uint8_t>& bytes, const std::string& folder) {
    const int fd = fc::CreateScratch(folder);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::ptrdiff_t n = fc::WriteScratch(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fc::Discard(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    scratch_ = fd;
    return true;
}

void TKeptBytes::Keep(std::vector<std::uint8_t> bytes, const std::string& folder) {
    Clear();
    size_ = bytes.size();
    // Nothing to gain from a file for nothing.
    if (bytes.empty() || folder.empty() || !WriteScratch(bytes, folder))
        memory_ = std::move(bytes);
}

std::vector<std::uint8_t> TKeptBytes::Read() const {
    if (scratch_ < 0)
        return memory_;
    const auto fail = [](int error) {
        throw EFileError("The copy of the file kept since it was loaded cannot be read. " +
                         fc::ReasonText(error));
    };
    fc::TFileInfo info;
    if (!fc::HandleStat(scratch_, info))
        fail(errno);
    // The scratch file is this process's own; a size other than the one written means it
    // was damaged, and its bytes are not the ones kept.
    if (info.size != static_cast<std::int64_t>(size_))
        fail(EIO);
    if (fc::Seek(scratch_, 0, SEEK_SET) != 0)
        fail(errno);
    std::vector<std::uint8_t> bytes(size_);
    std::size_t done = 0;
    while (done < size_) {
        const std::ptrdiff_t n = fc::Read(scratch_, bytes.data() + done, size_ - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        if (n == 0)
            fail(EIO);
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace pb
