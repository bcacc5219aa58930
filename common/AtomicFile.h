#pragma once
// Replacing a file so that it is never left half-written.
#include <cstdint>
#include <functional>
#include <string>

#include "common/Stream.h"

namespace pb {

// The permission bits and owner a saved file takes.
struct TFileOwnership {
    unsigned Mode = 0;  // 07777 bits
    unsigned Uid = 0;
    unsigned Gid = 0;
};

// Which file a name stands for and the state of its content: a file whose identity is
// unchanged still holds the bytes it held when the identity was taken.
struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = -1;
    std::int64_t ModifiedNs = 0;
    bool Known() const { return Inode != 0 && Size >= 0; }
    bool operator==(const TFileIdentity&) const = default;
};

// The identity of the regular file `fileName` itself (a link is not followed); false, with
// nothing known, for anything else.
bool ReadFileIdentity(const std::string& fileName, TFileIdentity& identity);

// What a save that reached the file has to add; an empty Warning when nothing.
struct TSaveResult {
    // Set when the file holds the new content but the system could not confirm that the
    // rename is on the disk (the folder's sync failed): the change is made, not lost.
    std::string Warning;
    // The saved file as it was renamed into place.
    TFileIdentity Saved;
};

// Writes a file anew through `writeContent`: the bytes go to a temporary file in the same
// folder, which is flushed to the disk (checked), given its permissions and owner, and then
// renamed over `fileName`. The temporary file has no name while it is written (where the
// file system allows), so a crash leaves nothing behind; elsewhere it is "NAME.~tmpPID-N",
// and such files of processes that no longer run are removed by the next save beside them.
//
// The saved file takes `ownership` when given, else that of the file it replaces (a new file
// gets the umask's). When the owner cannot be given, the group and others lose their access
// rather than pass to another group. A symbolic link is followed, so the file it points to
// is replaced and the link stays.
//
// When anything fails, nothing is left beside the file, the old file (if any) is exactly as
// it was and the error names the file, the system's reason and that the file is unchanged:
// EFileError ("Cannot create file ...") when the temporary file cannot be created or the
// target is not a regular file, ESaveError when writing, flushing, closing or renaming fails
// (also for an EWriteError of `writeContent`); other errors of `writeContent` pass unchanged.
TSaveResult SaveFileAtomically(const std::string& fileName,
                               const std::function<void(TStream&)>& writeContent,
                               const TFileOwnership* ownership = nullptr);

// The ownership of an existing file; false when it cannot be read.
bool ReadFileOwnership(const std::string& fileName, TFileOwnership& ownership);

// Makes `fileName` a second name of the file `existing` (a hard link under a temporary name,
// renamed over `fileName`, so `fileName` is never missing or partial), but only while
// `existing` is still the file `expected` describes. False when it is not or when the file
// system gives no such link; `fileName` is then as it was and nothing is left beside it, and
// the caller writes a copy instead. A rename that fails is an error of the folder, which a
// copy would meet too: ESaveError as from SaveFileAtomically, `fileName` unchanged. A later atomic
// save of `existing` gives that name a new file, so `fileName` keeps the old bytes without their
// being read or written again.
bool ReplaceWithLinkTo(const std::string& existing, const TFileIdentity& expected,
                       const std::string& fileName);

// Removes the named temporary files ("NAME.~tmpPID-N") of `fileName` left by processes that
// no longer run.
void RemoveStaleTemporaries(const std::string& fileName);

}  // namespace pb
