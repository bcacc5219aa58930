#include "common/KeptBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/Errors.h"
#include "common/TransferAll.h"
#include "platform/os/FileCalls.h"

namespace pb {

namespace fc = filecalls;

namespace {

// A checksum of the bytes, to tell bytes that came back changed: a page of the scratch file
// that the system failed to write out and then dropped reads back as other bytes of the same
// length. Eight bytes a step, so that a file of a few megabytes costs well under a
// millisecond.
std::uint64_t Checksum(const std::vector<std::uint8_t>& bytes) {
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    std::uint64_t hash = 0xcbf29ce484222325ULL ^ bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        hash = (hash ^ word) * kPrime;
        hash ^= hash >> 29;
    }
    for (; i < bytes.size(); ++i)
        hash = (hash ^ bytes[i]) * kPrime;
    return hash;
}

}  // namespace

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
    int error = 0;
    const std::size_t written = TransferAll(bytes.size(), error, [&](std::size_t done) {
        return fc::WriteScratch(fd, bytes.data() + done, bytes.size() - done);
    });
    if (written != bytes.size()) {
        fc::Discard(fd);
        return false;
    }
    scratch_ = fd;
    checksum_ = Checksum(bytes);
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
    int error = 0;
    const std::size_t read = TransferAll(size_, error, [&](std::size_t done) {
        return fc::Read(scratch_, bytes.data() + done, size_ - done);
    });
    // A read that ended early without a reason met the end of a file shorter than written.
    if (read != size_)
        fail(error != 0 ? error : EIO);
    if (Checksum(bytes) != checksum_)
        fail(EIO);
    return bytes;
}

}  // namespace pb
