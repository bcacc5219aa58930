/*
 * Each getter reads one key of the "Application Info" section on every call, giving empty text or
 * 0 when the key is not there.
 */
#include "setup/InstallationIniConfig.h"

namespace pb {

namespace {
constexpr const char* kSection = "Application Info";
}

std::string TInstallationIniConfig::GetEXEFile() const {
    return ini_.ReadString(kSection, "EXEFile", "");
}

std::string TInstallationIniConfig::GetName() const {
    return ini_.ReadString(kSection, "Name", "");
}

std::string TInstallationIniConfig::GetEULAFile() const {
    return ini_.ReadString(kSection, "EULAFile", "");
}

int TInstallationIniConfig::GetUserSettingsFileCount() const {
    return ini_.ReadInteger(kSection, "UserSettingsFileCount", 0);
}

std::string TInstallationIniConfig::GetUserSettingsFile(int number) const {
    // Keys are numbered by appending the number, e.g. 3 reads "UserSettingsFile3".
    return ini_.ReadString(kSection, "UserSettingsFile" + std::to_string(number), "");
}

std::string TInstallationIniConfig::GetVersion() const {
    return ini_.ReadString(kSection, "Version", "");
}

}  // namespace pb
