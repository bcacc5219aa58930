#pragma once
// Replacing a file so that it is never left half-written.
#include <functional>
#include <string>

#include "common/Stream.h"

namespace pb {

// Writes a file anew through `writeContent`: the bytes go to a temporary file in the same
// folder, which is flushed to the disk (checked) and then renamed over `fileName`. When
// anything fails, the temporary file is removed, the error reaches the caller and the old
// file (if any) is left exactly as it was. A symbolic link is followed, so the file it
// points to is replaced and the link stays. Throws EFileError ("Cannot create file ...")
// when the temporary file cannot be created, EWriteError when writing, flushing or
// renaming fails, and whatever `writeContent` throws.
void SaveFileAtomically(const std::string& fileName,
                        const std::function<void(TStream&)>& writeContent);

}  // namespace pb
