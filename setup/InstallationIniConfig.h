#pragma once
// TInstallationIniConfig: the configuration read from the "Application Info" section of
// Setup.dat.
#include "common/IniFile.h"
#include "setup/InstallationConfig.h"

namespace pb {

inline constexpr const char* kSetupFileName = "Setup.dat";

// Reads every value anew from the file at each call; a missing file or key reads as empty
// text or 0.
class TInstallationIniConfig : public TInstallationConfig {
public:
    explicit TInstallationIniConfig(std::string fileName) : ini_(std::move(fileName)) {}

    std::string GetEXEFile() const override;
    std::string GetName() const override;
    std::string GetEULAFile() const override;
    int GetUserSettingsFileCount() const override;
    std::string GetUserSettingsFile(int number) const override;
    std::string GetVersion() const override;

private:
    TIniFile ini_;
};

}  // namespace pb
