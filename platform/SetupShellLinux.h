#pragma once
// TLinuxSetupShell: special folders, shortcuts and program start on a freedesktop desktop.
#include "setup/SetupPlatform.h"

namespace pb {

// Folders for a system-wide installation or for the user alone (InstallsSystemWide):
//   program files   /opt                          ~/.local/opt
//   programs, Start menu  /usr/local/share/applications  $XDG_DATA_HOME/applications
//   desktop         the XDG desktop folder
//   start-up        /etc/xdg/autostart             $XDG_CONFIG_HOME/autostart
// Shortcuts are .desktop files.
class TLinuxSetupShell : public TSetupShell {
public:
    std::string SpecialFolder(TSpecialFolder folder) override;
    std::string ShortcutExtension() override { return ".desktop"; }
    // A shortcut on the desktop is made executable and, where the desktop keeps such a
    // mark, marked trusted, so that it starts without a warning.
    void CreateShortcut(const std::string& linkFile, const std::string& target,
                        const std::string& arguments) override;
    // The parameters are split at blanks.
    bool RunProgram(const std::string& path, const std::string& parameters, bool wait) override;
};

// The text of a .desktop file that starts `target`.
std::string DesktopEntryText(const std::string& title, const std::string& target,
                             const std::string& arguments, const std::string& icon);
// One argument of an Exec line, quoted as the freedesktop rules ask.
std::string QuoteExecArgument(const std::string& argument);

}  // namespace pb
