#pragma once
// A memory stream that fails once a given number of bytes has been read or written, for
// fault injection: every read or write that would pass the limit transfers only the bytes
// up to it, as a disk that fills up or a device that goes away would.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/MemoryStream.h"

namespace pb::test {

class TFailingStream : public TStream {
public:
    explicit TFailingStream(std::int64_t failAfter, std::vector<std::uint8_t> content = {})
        : inner_(std::move(content)), budget_(failAfter) {}

    std::size_t Read(void* buffer, std::size_t count) override {
        return inner_.Read(buffer, Allow(count));
    }
    std::size_t Write(const void* buffer, std::size_t count) override {
        return inner_.Write(buffer, Allow(count));
    }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        return inner_.Seek(offset, origin);
    }
    std::int64_t Size() const override { return inner_.Size(); }

    bool Failed() const { return failed_; }
    const std::vector<std::uint8_t>& Bytes() const { return inner_.Bytes(); }

private:
    std::size_t Allow(std::size_t count) {
        std::size_t allowed = static_cast<std::size_t>(
            std::min<std::int64_t>(budget_, static_cast<std::int64_t>(std::min<std::size_t>(
                                                count, std::numeric_limits<std::int64_t>::max()))));
        if (allowed < count)
            failed_ = true;
        budget_ -= static_cast<std::int64_t>(allowed);
        return allowed;
    }

    TMemoryStream inner_;
    std::int64_t budget_;
    bool failed_ = false;
};

}  // namespace pb::test
