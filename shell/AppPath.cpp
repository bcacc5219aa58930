#include "shell/AppPath.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace pb {

namespace {

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

}  // namespace

std::string UserDataAppPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (dataHome && *dataHome) {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    return WithSlash(base) + "Pocketbell/";
}

std::string ChooseAppPath(const std::string& programDir) {
    if (!programDir.empty() && access(programDir.c_str(), W_OK | X_OK) == 0)
        return WithSlash(programDir);
    std::string path = UserDataAppPath();
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return path;
}

}  // namespace pb
