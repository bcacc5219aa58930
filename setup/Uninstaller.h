#pragma once
// TUninstaller: removes what the installation record lists, and nothing else.
#include <string>
#include <vector>

#include "setup/InstallRecord.h"
#include "setup/SetupPlatform.h"

namespace pb {

class TUninstaller {
public:
    TUninstaller(TSetupFiles& files, TSetupRegistry& registry, std::string shortcutExtension)
        : files_(files), registry_(registry), shortcutExtension_(std::move(shortcutExtension)) {}

    // Reads the record of the installation in `directory`; nullopt with `error` set when
    // there is none or it is damaged.
    std::optional<TInstallRecord> ReadRecord(const std::string& directory, std::string& error);

    // Removes the uninstall entry, the shortcuts, the installed files, the record and then
    // every recorded folder that is empty. Files the program made later (its data file and
    // settings) are not in the record and stay, and so do the folders that hold them. Items
    // a record could only list if it was tampered with (a file outside the installation
    // folder that is not a shortcut, a registry key outside the uninstall entries) are left
    // alone. Returns the messages of what could not be removed.
    std::vector<std::string> Uninstall(const TInstallRecord& record);

private:
    bool MayRemove(const TInstallRecord& record, const TInstallItem& item) const;

    TSetupFiles& files_;
    TSetupRegistry& registry_;
    std::string shortcutExtension_;
};

}  // namespace pb
