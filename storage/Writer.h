#pragma once
// TWriter: writes the data file's primitive values to a stream.
//
// The writer collects bytes in a buffer of its own; FlushBuffer hands them to the stream
// and must be called when writing is done (bytes still buffered when the writer is
// destroyed are dropped, so that a write error cannot hide in a destructor).
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/Stream.h"
#include "common/Value.h"

namespace pb {

class TWriter {
public:
    static constexpr std::size_t kDefaultBufferSize = 64 * 1024;

    explicit TWriter(TStream& stream, std::size_t bufferSize = kDefaultBufferSize);
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    void WriteByte(std::uint8_t value) {
        if (used_ == buffer_.size())
            FlushBuffer();
        buffer_[used_++] = value;
    }
    void WriteInteger(std::int32_t value) { WriteRaw(&value, 4); }
    // 8-byte IEEE double.
    void WriteDateTime(double value) { WriteRaw(&value, 8); }
    // 32-bit signed length, then the bytes; EWriteError for a text longer than that holds.
    void WriteString(std::string_view text);
    // One tagged variant, with the tag the value's kind calls for. EWriteError for lists
    // nested deeper than kMaxVariantListDepth and for text too long for its length field.
    void WriteVariant(const TValue& value);
    void Write(const void* data, std::size_t count) { WriteRaw(data, count); }

    // Hands the buffered bytes to the stream; EWriteError when the stream takes fewer.
    void FlushBuffer();

private:
    void WriteRaw(const void* data, std::size_t count) {
        if (buffer_.size() - used_ < count)
            return WriteSlow(data, count);
        std::memcpy(buffer_.data() + used_, data, count);
        used_ += count;
    }
    void WriteSlow(const void* data, std::size_t count);
    void WriteVariantAt(const TValue& value, int depth);
    void WriteTaggedInteger(std::int64_t value);
    void WriteText(const std::string& text);

    TStream& stream_;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
};

}  // namespace pb
