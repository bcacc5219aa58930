/*
 * Finds the folder for the program's fixed-name files. It uses the program's own folder when that
 * folder can be written, and otherwise a per-user data folder under XDG_DATA_HOME or
 * ~/.local/share, which is created on demand.
 */
#include "shell/AppPath.h"

#include <filesystem>
#include <system_error>

#include "platform/os/FileCalls.h"

namespace pb {

namespace {

std::string WithSlash(std::string path) {
    // "a" becomes "a/", "a/" stays as it is, and an empty path becomes "/".
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

}  // namespace

std::string UserDataAppPath() {
    const std::string dataHome = filecalls::Environment("XDG_DATA_HOME");
    std::string base;
    if (!dataHome.empty()) {
        base = dataHome;
    } else {
        const std::string home = filecalls::Environment("HOME");
        // When neither variable is set, the base is /tmp/.local/share.
        base = (home.empty() ? std::string("/tmp") : home) + "/.local/share";
    }
    return WithSlash(base) + "Pocketbell/";
}

std::string ChooseAppPath(const std::string& programDir) {
    if (!programDir.empty() && filecalls::MayWriteFolder(programDir))
        return WithSlash(programDir);
    std::string path = UserDataAppPath();
    std::error_code ignored;
    // Errors are ignored: the path is returned even when the folder could not be created.
    std::filesystem::create_directories(path, ignored);
    return path;
}

}  // namespace pb
