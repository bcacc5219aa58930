#pragma once
// The folders of the freedesktop base-directory and user-directory conventions.
#include <string>

namespace pb {

// $HOME, else the password database's home folder.
std::string XdgHome();
// $XDG_DATA_HOME when it is a full path, else ~/.local/share.
std::string XdgDataHome();
// $XDG_CONFIG_HOME when it is a full path, else ~/.config.
std::string XdgConfigHome();
// XDG_DESKTOP_DIR from user-dirs.dirs in the configuration folder, else ~/Desktop.
std::string XdgDesktopFolder();
// Whether the installer works for the whole system (root) or for the user alone;
// $PB_SETUP_SCOPE set to "user" or "system" decides instead, so that root can test a
// per-user installation.
bool InstallsSystemWide();

}  // namespace pb
