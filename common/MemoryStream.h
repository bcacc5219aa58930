#pragma once
// TMemoryStream: a stream over a growable block of memory.
#include <cstdint>
#include <vector>

#include "common/Stream.h"

namespace pb {

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }
    const std::uint8_t* Memory() const override { return data_.data(); }

    // Cuts or extends (with zeros) the content; the position stays within it.
    void SetSize(std::int64_t size);
    void Clear();
    const std::vector<std::uint8_t>& Bytes() const { return data_; }
    // Hands the content over and leaves the stream empty.
    std::vector<std::uint8_t> TakeBytes();

private:
    std::vector<std::uint8_t> data_;
    std::size_t position_ = 0;
};

}  // namespace pb
