/*
 * Works out the user's home, data, configuration and desktop folders from environment variables,
 * falling back to fixed folders under the home folder, and decides whether an installation is
 * system-wide. Each folder is built on XdgHome, and XdgDesktopFolder also reads user-dirs.dirs
 * from XdgConfigHome.
 */
#include "platform/XdgFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace pb {

namespace {

// An unset variable and one that does not start with '/' both give an empty string, so a relative
// value falls back to the default.
std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

std::string XdgHome() {
    if (std::string home = AbsoluteVariable("HOME"); !home.empty())
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? std::string(entry->pw_dir) : std::string("/");
}

std::string XdgDataHome() {
    std::string folder = AbsoluteVariable("XDG_DATA_HOME");
    return folder.empty() ? XdgHome() + "/.local/share" : folder;
}

std::string XdgConfigHome() {
    std::string folder = AbsoluteVariable("XDG_CONFIG_HOME");
    return folder.empty() ? XdgHome() + "/.config" : folder;
}

std::string XdgDesktopFolder() {
    // Lines such as XDG_DESKTOP_DIR="$HOME/Schreibtisch"; only $HOME is expanded.
    std::ifstream dirs(XdgConfigHome() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DESKTOP_DIR=\"";
    while (std::getline(dirs, line)) {
        // Skips lines that lack the key, are too short to hold a closing quote, or do not end in
        // one; for XDG_DESKTOP_DIR="$HOME/Desk" the value taken is $HOME/Desk.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            value = XdgHome() + value.substr(5);
        // A value that is still relative or holds an inner quote is passed over, and later lines
        // are tried.
        if (!value.empty() && value.front() == '/' && value.find('"') == std::string::npos)
            return value;
    }
    return XdgHome() + "/Desktop";
}

bool InstallsSystemWide() {
    if (const char* scope = std::getenv("PB_SETUP_SCOPE")) {
        if (std::string(scope) == "user")
            return false;
        if (std::string(scope) == "system")
            return true;
    }
    // Without a recognised scope, only an effective user of root installs system-wide.
    return ::geteuid() == 0;
}

}  // namespace pb
