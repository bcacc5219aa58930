/*
 * Keeps the installer's registry keys in two INI files, one per root key, in one folder: each key
 * is an INI section and each value a name within it. Errors from the INI layer on writing and
 * deleting are rethrown as ESetupError.
 */
#include "platform/SetupRegistryFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/IniFile.h"
#include "platform/XdgFolders.h"

namespace pb {

std::string TFileSetupRegistry::DefaultFolder() {
    // The environment variable wins only when it is set and not empty.
    if (const char* folder = std::getenv(kRegistryFolderVariable); folder && *folder)
        return folder;
    // System-wide installs use a fixed folder under /var/lib, and per-user installs use the user's
    // XDG data folder.
    return InstallsSystemWide() ? "/var/lib/setup-registry" : XdgDataHome() + "/setup-registry";
}

std::string TFileSetupRegistry::FileOf(TRootKey root) const {
    // Every root other than hkLocalMachine goes to the current user's file.
    return folder_ +
           (root == hkLocalMachine ? "/HKEY_LOCAL_MACHINE.ini" : "/HKEY_CURRENT_USER.ini");
}

void TFileSetupRegistry::WriteStrings(TRootKey root, const std::string& key,
                                      const TIniValues& values) {
    std::error_code error;
    // Succeeds without error when the folder already exists.
    std::filesystem::create_directories(folder_, error);
    if (error)
        throw ESetupError("Cannot create " + folder_ + ": " + error.message());
    try {
        TIniFile(FileOf(root)).WriteStrings(key, values);
    } catch (const EPocketbellError& failure) {
        throw ESetupError(failure.what());
    }
}

std::optional<std::string> TFileSetupRegistry::ReadString(TRootKey root, const std::string& key,
                                                          const std::string& name) {
    TIniFile ini(FileOf(root));
    // A missing name yields nullopt, which keeps it apart from a name present with an empty value.
    if (!ini.ValueExists(key, name))
        return std::nullopt;
    return ini.ReadString(key, name, "");
}

void TFileSetupRegistry::DeleteKey(TRootKey root, const std::string& key) {
    TIniFile ini(FileOf(root));
    try {
        ini.EraseSection(key);
    } catch (const EPocketbellError& failure) {
        throw ESetupError(failure.what());
    }
    struct stat info {};
    // A file left empty after its last section is erased is deleted. The unlink's result is not
    // checked.
    if (::stat(ini.FileName().c_str(), &info) == 0 && info.st_size == 0)
        ::unlink(ini.FileName().c_str());
}

}  // namespace pb
