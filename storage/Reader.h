#pragma once
// TReader: reads the data file's primitive values from a stream.
//
// The reader buffers ahead; a stream that lies in memory is parsed in place. Every length
// and count read from the data is checked against the bytes that remain before anything is
// allocated for it, so a corrupt or hostile stream ends in EReadError ("Stream read error")
// instead of a large allocation.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/Stream.h"
#include "common/Value.h"

namespace pb {

class TReader {
public:
    static constexpr std::size_t kDefaultBufferSize = 64 * 1024;

    explicit TReader(TStream& stream, std::size_t bufferSize = kDefaultBufferSize);
    // Leaves the stream positioned just after the last value read.
    ~TReader();
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    // Each read throws EReadError when the data ends before the value does.
    std::uint8_t ReadByte() {
        Need(1);
        return *cur_++;
    }
    std::int32_t ReadInteger() {
        Need(4);
        std::int32_t v = LoadLE<std::int32_t>(cur_);
        cur_ += 4;
        return v;
    }
    // 8-byte IEEE double.
    double ReadDateTime() {
        Need(8);
        double v = LoadLE<double>(cur_);
        cur_ += 8;
        return v;
    }
    // 32-bit signed length, then that many bytes; a negative length is an error.
    std::string ReadString();
    // As ReadString, into an existing string (keeps its capacity).
    void ReadString(std::string& out);
    // One tagged variant; an invalid tag, a negative length or count, lists nested deeper
    // than kMaxVariantListDepth or holding more than kMaxVariantListElements elements in
    // all are EReadError.
    TValue ReadVariant();
    void Read(void* buffer, std::size_t count);

    // The reading position in the stream: the offset of the next value to be read.
    std::int64_t Position() const { return streamEnd_ - Remaining(); }
    // Bytes left between the reading position and the end of the stream.
    std::int64_t Remaining() const { return (end_ - cur_) + streamLeft_; }
    // Fails with EReadError unless `count` bytes remain.
    void CheckRemaining(std::int64_t count) const;
    // Moves the stream's position to the reading position.
    void FixupPosition();

private:
    template <typename T>
    static T LoadLE(const std::uint8_t* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;  // the data file and every supported machine are little-endian
    }
    void Need(std::size_t count) {
        if (static_cast<std::size_t>(end_ - cur_) < count)
            Refill(count);
    }
    void Refill(std::size_t count);
    TValue ReadVariantAt(int depth);
    std::int32_t ReadListCount();
    TValue ReadList(int depth);

    TStream& stream_;
    const std::uint8_t* cur_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::int64_t streamLeft_ = 0;               // bytes still in the stream beyond the buffer
    std::int64_t streamEnd_ = 0;                // the stream's size when reading began
    const std::uint8_t* memoryBase_ = nullptr;  // set when parsing the stream in place
    std::vector<std::uint8_t> buffer_;
    // The elements of the lists being read, innermost last: each list takes its elements
    // from the end once complete, so memory follows the elements actually read, not the
    // counts the data claims.
    std::vector<TValue> listElements_;
    std::int32_t elementsLeft_ = 0;  // of the variant being read
};

}  // namespace pb
