/*
 * Keeps the content in a byte vector and the position as an index that a Seek may put past the
 * end. Read stops at the end of the content. Write either appends or overwrites in place, growing
 * the vector as needed. Seek rejects only positions before zero.
 */
#include "common/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "common/Errors.h"

namespace pb {

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // A position past the end after a Seek reads nothing, and this check also keeps the
    // subtraction below from wrapping.
    if (position_ >= data_.size())
        return 0;
    std::size_t n = std::min(count, data_.size() - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0)
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (position_ == data_.size()) {
        // Appending, the usual case: no zero fill of memory about to be overwritten.
        data_.insert(data_.end(), bytes, bytes + count);
    } else {
        // A position beyond the end (after a Seek) leaves a zero-filled gap, as a file would.
        if (position_ + count > data_.size())
            data_.resize(position_ + count);
        std::memcpy(data_.data() + position_, bytes, count);
    }
    position_ += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // soEnd counts from Size(), so Seek(-4, soEnd) on 10 bytes lands at 6.
    std::int64_t base = origin == soBeginning ? 0
                        : origin == soCurrent ? static_cast<std::int64_t>(position_)
                                              : Size();
    std::int64_t target = base + offset;
    if (target < 0)
        throw EReadError();
    position_ = static_cast<std::size_t>(target);
    return target;
}

void TMemoryStream::SetSize(std::int64_t size) {
    if (size < 0)
        size = 0;
    data_.resize(static_cast<std::size_t>(size));
    // Pulls the position back inside shortened content, so the next Read or Write starts at the
    // new end.
    position_ = std::min(position_, data_.size());
}

void TMemoryStream::Clear() {
    data_.clear();
    data_.shrink_to_fit();
    position_ = 0;
}

std::vector<std::uint8_t> TMemoryStream::TakeBytes() {
    std::vector<std::uint8_t> bytes = std::move(data_);
    // A moved-from vector is left valid but unspecified; clearing it makes the stream surely
    // empty.
    data_.clear();
    position_ = 0;
    return bytes;
}

}  // namespace pb
