#pragma once
// TFileStream: a stream over an operating-system file.
#include <string>

#include "common/Stream.h"

namespace pb {

enum TFileMode : std::uint8_t {
    fmCreate,    // create anew for writing; an existing file is emptied
    fmOpenRead,  // open an existing file for reading
};

class TFileStream : public TStream {
public:
    // Throws EFileError ("Cannot create file ..." / "Cannot open file ...") when the file
    // cannot be created or opened. Only a regular file is opened for reading: a folder, a
    // FIFO or a device is refused without waiting on it.
    TFileStream(const std::string& fileName, TFileMode mode);
    // Takes over an open file handle (closed by the stream).
    TFileStream(int handle, std::string fileName);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() const override;

    // Forces the written bytes onto the disk. A write that the system only cached can
    // still fail (a full disk, a lost device) and would otherwise go unnoticed, so a
    // failure here throws EWriteError.
    void Flush();
    // Closes the file and reports a failed close (some file systems only report a failed
    // write there) as EWriteError. The destructor closes silently.
    void Close();

    const std::string& FileName() const { return fileName_; }
    // The system's reason (errno) for the last failed read, write, flush or close; 0 when
    // none failed.
    int LastError() const { return lastError_; }

private:
    int handle_ = -1;
    int lastError_ = 0;
    std::string fileName_;
};

}  // namespace pb
