/*
 * Loads an .ics file into memory, refusing anything that is not a regular file or is larger than
 * kIcalMaxFileBytes, and saves text through the atomic file writer.
 */
#include "ical/IcalFile.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "common/AtomicFile.h"
#include "common/Stream.h"
#include "ical/IcalError.h"
#include "ical/IcalLimits.h"

namespace pb {

std::string ReadIcalFile(const std::string& name) {
    struct stat st {};
    // stat also refuses directories and missing paths before any open.
    if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EIcalError(name + ": not a file that can be read");
    if (static_cast<std::uint64_t>(st.st_size) > kIcalMaxFileBytes)
        throw EIcalError(name + ": " + std::to_string(st.st_size) + " bytes; more than " +
                         std::to_string(kIcalMaxFileBytes) + " are not imported");
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw EIcalError(name + ": cannot be opened");
    // Read up to one byte past the limit: a file that grew since is refused, not swallowed.
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount trims the buffer when the file shrank after stat.
    text.resize(static_cast<std::size_t>(in.gcount()));
    char extra;
    // A successful extra byte means the file grew, so the rest is read and the total is checked
    // against the limit again.
    if (in.read(&extra, 1).gcount() == 1) {
        text += extra;
        text.append(std::istreambuf_iterator<char>(in), {});
        if (text.size() > kIcalMaxFileBytes)
            throw EIcalError(name + ": more than " + std::to_string(kIcalMaxFileBytes) +
                             " bytes are not imported");
    }
    return text;
}

std::string WriteIcalFile(const std::string& fileName, const std::string& text) {
    // Only the save's warning is returned; failures come as exceptions from SaveFileAtomically.
    return SaveFileAtomically(
               fileName, [&](TStream& stream) { stream.WriteBuffer(text.data(), text.size()); })
        .Warning;
}

}  // namespace pb
