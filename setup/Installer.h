#pragma once
// TInstaller: the work of the Install and Finish buttons.
#include <string>

#include "setup/ErrorLog.h"
#include "setup/InstallRecord.h"
#include "setup/InstallationConfig.h"
#include "setup/SetupPlatform.h"

namespace pb {

// Option bits of the Installation page.
enum TInstallOption : unsigned {
    ioCreateProgramGroup = 1,
    ioAddToDesktop = 2,
    ioAddToStartMenu = 4,
    ioLaunchAtStartup = 8,
};

enum class TInstallOutcome {
    StayOnPage,  // the folder could not be made; the user may correct it and try again
    Completed,
    Failed,  // every cause has been shown; the installer ends
};

// The installation folder a typed text names: a relative text is taken from the current
// folder, "." and ".." parts are resolved and a trailing "/" is dropped, so that shortcuts
// and the uninstall entry always hold full paths.
std::string ResolveInstallationDirectory(const std::string& text);

class TInstaller {
public:
    // `distributionFolder`: the folder whose whole content is installed.
    TInstaller(const TInstallationConfig& config, std::string distributionFolder,
               TSetupPlatform platform, TErrorLog& log)
        : config_(config), source_(std::move(distributionFolder)), platform_(platform), log_(log) {}

    // Installs into the folder the text names with the given TInstallOption bits. A
    // shortcut or start-up entry is only made once the program file is in place, and the
    // uninstall record in the installation folder lists everything made.
    TInstallOutcome Install(const std::string& directoryText, unsigned options);
    // Starts the installed program; false when it could not be started.
    bool Launch(const std::string& directoryText);

private:
    void MakeDirectory(const std::string& path);
    bool CopyFiles(const std::string& destination);
    void DeleteDirectory(const std::string& path);
    void CreateShortcut(const std::string& linkFile, const std::string& target);
    void WriteUninstallEntry(const std::string& directory);
    void MakeShortcuts(const std::string& directory, unsigned options);
    void SaveRecord(const std::string& directory);

    const TInstallationConfig& config_;
    std::string source_;
    TSetupPlatform platform_;
    TErrorLog& log_;
    TInstallRecord record_;
};

}  // namespace pb
