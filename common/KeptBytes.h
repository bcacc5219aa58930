#pragma once
// TKeptBytes: bytes a program has to write out again much later, such as a data file as it was
// loaded, kept for the backup copy that precedes the next save. A program that stays open all
// day should not hold a whole file in its memory for that: where the file system allows, the
// bytes go to a scratch file (unnamed, readable by this user only, gone with the process) in a
// folder the caller names, and are read back when needed. Where no scratch file can be made or
// written they stay in memory; nothing is lost either way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pb {

class TKeptBytes {
public:
    TKeptBytes() = default;
    ~TKeptBytes();
    TKeptBytes(const TKeptBytes&) = delete;
    TKeptBytes& operator=(const TKeptBytes&) = delete;

    // Keeps `bytes` in place of what was kept: in a scratch file in `folder` when `folder` is
    // not empty and the file can be made and written whole, else in memory.
    void Keep(std::vector<std::uint8_t> bytes, const std::string& folder);
    void Clear();

    std::size_t Size() const { return size_; }
    // True when the bytes are held in memory (none kept, or no scratch file could be had).
    bool InMemory() const { return scratch_ < 0; }
    // The kept bytes. EFileError with the system's reason when the scratch file cannot be read
    // back whole and unchanged (its length and a checksum of its bytes are checked): the
    // bytes are never given incomplete or altered.
    std::vector<std::uint8_t> Read() const;

private:
    bool WriteScratch(const std::vector<std::uint8_t>& bytes, const std::string& folder);

    std::vector<std::uint8_t> memory_;
    int scratch_ = -1;
    std::size_t size_ = 0;
    std::uint64_t checksum_ = 0;
};

}  // namespace pb
