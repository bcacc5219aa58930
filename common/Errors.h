#pragma once
// Engine failures carry the system's fixed English texts.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace pb {

// Base of every engine error.
class EPocketbellError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // Where reading a data file stopped, for an error raised while reading one: the byte
    // offset of the value that could not be read. The message stays the system's own text;
    // the offset is for those who can use it (the command line names it).
    std::optional<std::int64_t> StreamOffset() const { return streamOffset_; }
    void SetStreamOffset(std::int64_t offset) { streamOffset_ = offset; }

private:
    std::optional<std::int64_t> streamOffset_;
};

// Errors of the record store ("RecordIndex out of range", "Invalid stream format").
class EInvalidDataControllerOperation : public EPocketbellError {
public:
    using EPocketbellError::EPocketbellError;
};

// A value that cannot be converted to the requested kind.
class EConvertError : public EPocketbellError {
public:
    using EPocketbellError::EPocketbellError;
};

// A field or list index out of range.
class ERangeError : public EPocketbellError {
public:
    using EPocketbellError::EPocketbellError;
};

// "Stream read error": data that ends early or cannot be decoded.
class EReadError : public EPocketbellError {
public:
    EReadError() : EPocketbellError("Stream read error") {}
};

// "Stream write error": a value that cannot be written, or a failed write.
class EWriteError : public EPocketbellError {
public:
    EWriteError() : EPocketbellError("Stream write error") {}

protected:
    explicit EWriteError(const std::string& message) : EPocketbellError(message) {}
};

// A save of a file that did not happen: the message names the file, gives the system's
// reason and says that the file is unchanged.
class ESaveError : public EWriteError {
public:
    explicit ESaveError(const std::string& message) : EWriteError(message) {}
};

// Errors of the scheduler engine ("The recurrence pattern is not valid.").
class EScheduler : public EPocketbellError {
public:
    using EPocketbellError::EPocketbellError;
};

// Files that cannot be created or opened.
class EFileError : public EPocketbellError {
public:
    using EPocketbellError::EPocketbellError;
};

inline constexpr const char* kRecordIndexOutOfRange = "RecordIndex out of range";
inline constexpr const char* kInvalidStreamFormat = "Invalid stream format";
inline constexpr const char* kInvalidPattern = "The recurrence pattern is not valid.";
inline constexpr const char* kNoRecordIdLeft =
    "Every record ID has been given: no new event can be stored in this file";

}  // namespace pb
