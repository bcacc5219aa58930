#pragma once
// TFileSetupRegistry: the registry as a folder of INI files, one per root key, each key a
// section and each value a line.
#include "common/IniFile.h"
#include "setup/SetupPlatform.h"

namespace pb {

// Names the folder of the registry files; tests point it at a temporary folder.
inline constexpr const char* kRegistryFolderVariable = "PB_REGISTRY_DIR";

class TFileSetupRegistry : public TSetupRegistry {
public:
    explicit TFileSetupRegistry(std::string folder) : folder_(std::move(folder)) {}

    // $PB_REGISTRY_DIR when set; otherwise /var/lib/setup-registry system-wide and
    // $XDG_DATA_HOME/setup-registry (~/.local/share/setup-registry) for other users.
    static std::string DefaultFolder();

    const std::string& Folder() const { return folder_; }
    std::string FileOf(TRootKey root) const;

    void WriteStrings(TRootKey root, const std::string& key, const TIniValues& values) override;
    std::optional<std::string> ReadString(TRootKey root, const std::string& key,
                                          const std::string& name) override;
    // The file goes when its last key does.
    void DeleteKey(TRootKey root, const std::string& key) override;

private:
    std::string folder_;
};

}  // namespace pb
