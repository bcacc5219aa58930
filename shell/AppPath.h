#pragma once
// The program's folder for the files it opens by a fixed name (Options.ini, the default data
// file): the folder of the running program when the user can write there (a per-user
// installation, the build tree), otherwise $XDG_DATA_HOME/Pocketbell/ (by default
// ~/.local/share/Pocketbell/), which is created when missing.
#include <string>

namespace pb {

// programDir: the folder of the running program file. The result ends with '/'.
std::string ChooseAppPath(const std::string& programDir);

// The per-user data folder used when the program's folder is not writable, ending with '/'.
std::string UserDataAppPath();

}  // namespace pb
