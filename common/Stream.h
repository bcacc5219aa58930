#pragma once
// TStream: a sequence of bytes with a position, read and written in blocks.
#include <cstddef>
#include <cstdint>

namespace pb {

enum TSeekOrigin : std::uint8_t { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to `count` bytes at the position and advances it; returns the bytes read,
    // fewer than asked only at the end of the data or when the medium fails.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes `count` bytes at the position and advances it; returns the bytes written,
    // fewer than asked when the medium fails (a full disk, a broken device).
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Moves the position; returns the new position. Throws EReadError for a position
    // before the start.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual std::int64_t Size() const = 0;

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, soBeginning); }

    // Reads exactly `count` bytes or throws EReadError ("Stream read error").
    void ReadBuffer(void* buffer, std::size_t count);
    // Writes exactly `count` bytes or throws EWriteError ("Stream write error").
    void WriteBuffer(const void* buffer, std::size_t count);

    // The stream's whole content when it lies in memory (from offset 0 to Size()), so a
    // reader can parse it in place; nullptr for other streams.
    virtual const std::uint8_t* Memory() const { return nullptr; }
};

}  // namespace pb
