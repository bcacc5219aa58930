/*
 * Reads and writes the shell's Options.ini settings and converts the data file name between its
 * stored form and a full path. A file directly in the app folder is stored as a bare name, and a
 * bare name is read back relative to the app folder. DataFileAtStart chains ChooseAppPath and
 * LoadShellSettings to find the data file from the program's folder alone.
 */
#include "shell/ShellSettings.h"

#include "common/IniFile.h"
#include "shell/AppPath.h"

namespace pb {

namespace {

// The folder part, trailing separator included; empty for a bare name.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // For example, "/home/u/a.dat" gives "/home/u/", and "a.dat" gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, by adding 32. All other bytes, UTF-8 included, must match
        // exactly.
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::string DataFileFromSetting(const std::string& value, const std::string& appPath) {
    // A value containing any '/' is used as it is. A bare "Data.dat" with appPath "/opt/pb/"
    // becomes "/opt/pb/Data.dat".
    return FolderOf(value).empty() ? appPath + value : value;
}

std::string SettingFromDataFile(const std::string& fileName, const std::string& appPath) {
    const std::string folder = FolderOf(fileName);
    // Both sides end with '/', so "/Opt/PB/x.dat" with appPath "/opt/pb/" is stored as "x.dat". A
    // file in a subfolder keeps its full path.
    if (!folder.empty() && SameIgnoringAsciiCase(folder, appPath))
        return fileName.substr(folder.size());
    return fileName;
}

TShellSettings LoadShellSettings(const TIniFile& ini, const std::string& appPath) {
    TShellSettings s;
    // The placement is read only when the key exists, and HasWindowPlacement tells the caller
    // whether there is one to apply.
    s.HasWindowPlacement = ini.ValueExists("Form", "WindowPlacement");
    if (s.HasWindowPlacement)
        s.WindowPlacement = ini.ReadHexBytes("Form", "WindowPlacement");
    s.FileName =
        DataFileFromSetting(ini.ReadString("File", "FileName", kDefaultDataFileName), appPath);
    // Only the low byte names the view.
    s.CurrentView = ini.ReadInteger("View", "CurrentView", 0) & 0xFF;
    s.TimeScale = ini.ReadInteger("View", "TimeScale", 30);
    s.AutoSave = ini.ReadBool("Options", "Autosave", true);
    s.MinimizeOnStart = ini.ReadBool("Options", "MinimizeOnStart", false);
    s.Tray = ini.ReadBool("Options", "Tray", true);
    return s;
}

std::string DataFileAtStart(const std::string& programDir) {
    const std::string appPath = ChooseAppPath(programDir);
    return LoadShellSettings(TIniFile(appPath + "Options.ini"), appPath).FileName;
}

void SaveShellSettings(TIniFile& ini, const TShellSettings& settings, const std::string& appPath,
                       const std::vector<std::uint8_t>& placement) {
    ini.WriteString("File", "FileName", SettingFromDataFile(settings.FileName, appPath));
    // The placement is passed in separately and is always written, even when it is empty.
    ini.WriteHexBytes("Form", "WindowPlacement", placement);
    ini.WriteInteger("View", "CurrentView", settings.CurrentView);
    ini.WriteInteger("View", "TimeScale", settings.TimeScale);
    ini.WriteBool("Options", "Tray", settings.Tray);
    ini.WriteBool("Options", "MinimizeOnStart", settings.MinimizeOnStart);
    ini.WriteBool("Options", "Autosave", settings.AutoSave);
}

}  // namespace pb
