#pragma once
// The outside world of the installer: files and folders, the registry, the desktop shell
// and message boxes. The platform layer implements them; tests give fakes.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Errors.h"

namespace pb {

class TInstallRecord;

// A failed operation of the platform, with the system's reason in its text.
class ESetupError : public EPocketbellError {
public:
    using EPocketbellError::EPocketbellError;
};

enum TSpecialFolder : std::uint8_t {
    sfProgramFiles,  // parent of the default installation folder
    sfPrograms,      // parent of the program group
    sfDesktop,
    sfStartMenu,
    sfStartup,  // entries here start with the user's session
};

enum TRootKey : std::uint8_t { hkCurrentUser, hkLocalMachine };

class TSetupFiles {
public:
    virtual ~TSetupFiles() = default;
    // Creates the folder and its missing parents; each folder it made goes into `record`,
    // outermost first. Throws ESetupError.
    virtual void MakeDirectory(const std::string& path, TInstallRecord& record) = 0;
    // Copies every entry of the folder `source` (hidden ones and sub-folders too) into the
    // existing folder `destination`, replacing files there without asking; a replaced
    // file is swapped in whole, so a running copy of it is not disturbed. Each file
    // written and folder created goes into `record`. Throws ESetupError at the first
    // failure; what was copied stays.
    virtual void CopyFolder(const std::string& source, const std::string& destination,
                            TInstallRecord& record) = 0;
    // Deletes a file, or a folder with everything in it. A path that does not exist counts
    // as deleted. Throws ESetupError.
    virtual void DeletePath(const std::string& path) = 0;
    // Deletes a file but never a folder; a missing file counts as deleted. Throws.
    virtual void DeleteFile(const std::string& path) = 0;
    // Removes a folder only when it is empty; false otherwise.
    virtual bool RemoveEmptyDirectory(const std::string& path) = 0;
    virtual bool DirectoryExists(const std::string& path) = 0;
    // True for a regular file the user may run.
    virtual bool IsProgramFile(const std::string& path) = 0;
    // Replaces the file atomically. Throws ESetupError.
    virtual void WriteTextFile(const std::string& path, const std::string& text) = 0;
    // The file's text when it exists and is at most `maxSize` bytes; nullopt otherwise.
    virtual std::optional<std::string> ReadTextFile(const std::string& path,
                                                    std::size_t maxSize) = 0;
};

class TSetupRegistry {
public:
    virtual ~TSetupRegistry() = default;
    // Sets string values (name, value) of one key at once, creating the key when it is
    // missing. Throws ESetupError.
    virtual void WriteStrings(TRootKey root, const std::string& key,
                              const std::vector<std::pair<std::string, std::string>>& values) = 0;
    virtual std::optional<std::string> ReadString(TRootKey root, const std::string& key,
                                                  const std::string& name) = 0;
    // Removes the key with its values; a missing key counts as removed. Throws.
    virtual void DeleteKey(TRootKey root, const std::string& key) = 0;
};

class TSetupShell {
public:
    virtual ~TSetupShell() = default;
    virtual std::string SpecialFolder(TSpecialFolder folder) = 0;
    // The file name ending of a shortcut (".desktop").
    virtual std::string ShortcutExtension() = 0;
    // Writes the shortcut file `linkFile` (its folder exists) that starts `target` with
    // `arguments`. Throws ESetupError.
    virtual void CreateShortcut(const std::string& linkFile, const std::string& target,
                                const std::string& arguments) = 0;
    // Starts the program in its own folder. With `wait`, true when it ran and ended with
    // exit code 0; otherwise true when it started.
    virtual bool RunProgram(const std::string& path, const std::string& parameters, bool wait) = 0;
};

// Message boxes captioned "Error" with the error icon.
class TSetupMessages {
public:
    virtual ~TSetupMessages() = default;
    virtual void ShowError(const std::string& text) = 0;
};

// The services one installation works with.
struct TSetupPlatform {
    TSetupFiles& files;
    TSetupRegistry& registry;
    TSetupShell& shell;
    TSetupMessages& messages;
};

}  // namespace pb
