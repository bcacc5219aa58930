#pragma once
// TInstallationConfig: what varies between the products the installer installs.
#include <string>

namespace pb {

class TInstallationConfig {
public:
    virtual ~TInstallationConfig() = default;
    // The program's executable, relative to the installation directory.
    virtual std::string GetEXEFile() const = 0;
    // The display name: the captions' "xxx", the installation folder, the shortcuts, the
    // start-up entry and the uninstall entry.
    virtual std::string GetName() const = 0;
    // The licence text, relative to the distribution folder; plain or rich text.
    virtual std::string GetEULAFile() const = 0;
    virtual int GetUserSettingsFileCount() const = 0;
    virtual std::string GetUserSettingsFile(int number) const = 0;
    virtual std::string GetVersion() const = 0;
};

}  // namespace pb
