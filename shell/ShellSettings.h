#pragma once
// The main window's settings in Options.ini, and the rules that turn the stored data file
// name into a path and back.
#include <cstdint>
#include <string>
#include <vector>

namespace pb {

class TIniFile;

inline constexpr const char* kDefaultDataFileName = "PocketbellData.dat";

struct TShellSettings {
    // The stored placement bytes as read ("Form"/"WindowPlacement"); empty when missing.
    std::vector<std::uint8_t> WindowPlacement;
    bool HasWindowPlacement = false;
    // The data file: a path as the program uses it (see DataFileFromSetting).
    std::string FileName;
    int CurrentView = 0;
    int TimeScale = 30;
    bool AutoSave = true;
    bool MinimizeOnStart = false;
    bool Tray = true;
};

// The data file a "FileName" value names: a bare name lies in appPath; a value with a
// folder part (absolute, or relative to the current folder) is used as it stands.
std::string DataFileFromSetting(const std::string& value, const std::string& appPath);
// The value stored for a data file: its bare name when its folder is appPath (compared
// without regard to the case of ASCII letters), otherwise the path as it stands.
std::string SettingFromDataFile(const std::string& fileName, const std::string& appPath);

// Reads every setting, with the defaults for missing or unreadable values.
TShellSettings LoadShellSettings(const TIniFile& ini, const std::string& appPath);

// The data file that the program started from `programDir` loads: the one its Options.ini
// names, else the default one in its folder.
std::string DataFileAtStart(const std::string& programDir);

// Writes every setting in the file's order of sections. `placement` is the encoded record.
// Throws the INI module's EFileError ("Unable to write to ...") when the file cannot be
// written; the values written before the failure stay.
void SaveShellSettings(TIniFile& ini, const TShellSettings& settings, const std::string& appPath,
                       const std::vector<std::uint8_t>& placement);

}  // namespace pb
