#pragma once
// Reading and writing .ics files for the front ends.
#include <string>

namespace pb {

// The bytes of a regular file, its size checked against kIcalMaxFileBytes before anything is
// read. EIcalError naming the file otherwise.
std::string ReadIcalFile(const std::string& fileName);
// Writes the text atomically (temporary file, flushed, renamed). Returns the note on a save
// the disk did not confirm (empty when none); ESaveError/EFileError when it fails.
std::string WriteIcalFile(const std::string& fileName, const std::string& text);

}  // namespace pb
