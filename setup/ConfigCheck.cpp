/*
 * Checks the Setup.dat values before anything is written. Each test returns at once with the first
 * refusal it finds, and an empty string means every value passed. Name, EXEFile and EULAFile are
 * checked for presence where required, length, control characters and path shape; Version is
 * checked only for length and control characters.
 */
#include "setup/ConfigCheck.h"

#include <algorithm>
#include <sstream>

namespace pb {

namespace {

bool HasControlCharacter(const std::string& text) {
    // The cast makes bytes 0x80 and up count as ordinary, so UTF-8 text passes; only bytes below
    // 0x20 and DEL are refused.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// A relative path that names something below its base folder: no root, no "." or ".."
// part, no empty part.
bool IsInsidePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\')
        return false;
    std::string part;
    std::istringstream parts(path);
    // getline yields no part after a final '/', so a trailing slash is caught by the last test
    // instead: "bin/app" passes, "bin//app" and "a/../b" fail here, and "bin/" fails below.
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos)
            return false;
    return path.back() != '/';
}

std::string Refusal(const std::string& reason) {
    return std::string("The setup information in Setup.dat cannot be used: ") + reason + ".";
}

}  // namespace

std::string CheckInstallationConfig(const TInstallationConfig& config) {
    const std::string name = config.GetName();
    const std::string exeFile = config.GetEXEFile();
    const std::string eulaFile = config.GetEULAFile();
    const std::string version = config.GetVersion();

    if (name.empty())
        return Refusal("\"Name\" is missing");
    if (name.size() > kMaxSetupNameLength)
        return Refusal("\"Name\" is longer than " + std::to_string(kMaxSetupNameLength) +
                       " characters");
    if (HasControlCharacter(name) || name.find_first_of("/\\") != std::string::npos ||
        name == "." || name == "..")
        return Refusal(
            "\"Name\" must be a plain name without \"/\", \"\\\", \"..\" or control "
            "characters");
    if (exeFile.empty())
        return Refusal("\"EXEFile\" is missing");
    if (exeFile.size() > kMaxSetupFileLength)
        return Refusal("\"EXEFile\" is longer than " + std::to_string(kMaxSetupFileLength) +
                       " characters");
    if (HasControlCharacter(exeFile) || !IsInsidePath(exeFile))
        return Refusal("\"EXEFile\" must name a file inside the installation folder");
    if (eulaFile.size() > kMaxSetupFileLength)
        return Refusal("\"EULAFile\" is longer than " + std::to_string(kMaxSetupFileLength) +
                       " characters");
    // An empty EULAFile is allowed and skips the path tests; an empty Version passes too.
    if (!eulaFile.empty() && (HasControlCharacter(eulaFile) || !IsInsidePath(eulaFile)))
        return Refusal("\"EULAFile\" must name a file inside the setup folder");
    if (version.size() > kMaxSetupVersionLength || HasControlCharacter(version))
        return Refusal("\"Version\" must be a short line of text");
    return "";
}

}  // namespace pb
