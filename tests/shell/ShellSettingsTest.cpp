// The settings file's values and defaults, the stored data file name, the placement record
// and the error report's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/IniFile.h"
#include "shell/ErrorReport.h"
#include "shell/ShellSettings.h"
#include "shell/WindowPlacement.h"
#include "support/TempFolder.h"

namespace pb {
namespace {

// Each test writes Options.ini into its own temporary folder. folder is declared first, so it
// exists before dir and ini are built from it.
class ShellSettingsTest : public ::testing::Test {
protected:
    TTempFolder folder{"pb-shellsettings"};
    const std::filesystem::path& dir = folder.Path();
    std::string ini = (dir / "Options.ini").string();
    void Put(const std::string& text) { std::ofstream(ini, std::ios::binary) << text; }
};

TEST_F(ShellSettingsTest, DefaultsWithoutAFile) {
    // No file exists yet, so every value is its default and the data file is the default name
    // inside the given program folder.
    const TShellSettings s = LoadShellSettings(TIniFile(ini), "/opt/pb/");
    EXPECT_FALSE(s.HasWindowPlacement);
    EXPECT_EQ(s.FileName, "/opt/pb/PocketbellData.dat");
    EXPECT_EQ(s.CurrentView, 0);
    EXPECT_EQ(s.TimeScale, 30);
    EXPECT_TRUE(s.AutoSave);
    EXPECT_FALSE(s.MinimizeOnStart);
    EXPECT_TRUE(s.Tray);
}

TEST_F(ShellSettingsTest, ValuesReadWithTheirEncodings) {
    // 0x101 is 257, whose low byte gives view 1; $C is 12 in hex; MinimizeOnStart=0x1 turns a
    // false default into true.
    Put("[view]\nCURRENTVIEW=0x101\ntimescale=$C\n[Options]\nAutosave=yes\nTray=2\n"
        "MinimizeOnStart=0x1\n[File]\nFileName=sub/Data.dat\n");
    const TShellSettings s = LoadShellSettings(TIniFile(ini), "/opt/pb/");
    EXPECT_EQ(s.CurrentView, 1);  // the low byte
    EXPECT_EQ(s.TimeScale, 12);
    EXPECT_TRUE(s.AutoSave);  // "yes" does not convert: the default
    EXPECT_TRUE(s.Tray);
    EXPECT_TRUE(s.MinimizeOnStart);
    // A relative folder part is relative to the current folder, not to the program's.
    EXPECT_EQ(s.FileName, "sub/Data.dat");
}

TEST_F(ShellSettingsTest, StoredFileNameIsBareOnlyInTheProgramsFolder) {
    const struct {
        const char* file;
        const char* stored;
    } cases[] = {
        {"/opt/pb/PocketbellData.dat", "PocketbellData.dat"},
        {"/OPT/Pb/Mine.dat", "Mine.dat"},  // ASCII case ignored
        {"/opt/pb/sub/Mine.dat", "/opt/pb/sub/Mine.dat"},
        {"/home/u/Mine.dat", "/home/u/Mine.dat"},
        {"rel/Mine.dat", "rel/Mine.dat"},
    };
    for (const auto& c : cases) {
        // Only a file directly in the program folder, compared ignoring ASCII case, is stored as
        // its bare name. A file in a sub-folder, elsewhere or given relatively is stored as given.
        EXPECT_EQ(SettingFromDataFile(c.file, "/opt/pb/"), c.stored) << c.file;
        // And back: the stored value names the same file.
        EXPECT_EQ(DataFileFromSetting(SettingFromDataFile(c.file, "/opt/pb/"), "/opt/pb/"),
                  std::string(c.stored).find('/') == std::string::npos
                      ? std::string("/opt/pb/") + c.stored
                      : std::string(c.file))
            << c.file;
    }
}

TEST_F(ShellSettingsTest, SaveWritesEveryValueAndKeepsOtherLines) {
    // A comment and a foreign section that saving must leave in place.
    Put("; mine\n[Other]\nKeep=this\n");
    TIniFile file(ini);
    TShellSettings s;
    s.FileName = dir.string() + "/x/Data.dat";
    s.CurrentView = 1;
    s.TimeScale = 12;
    s.AutoSave = false;
    s.MinimizeOnStart = true;
    s.Tray = false;
    TWindowPlacement p;
    p.Left = 10, p.Top = 20, p.Right = 710, p.Bottom = 600;
    // Saving takes the program folder with its trailing slash, the same form loading uses,
    // together with the encoded placement record.
    SaveShellSettings(file, s, dir.string() + "/", p.Encode());
    EXPECT_EQ(file.ReadString("Other", "Keep", ""), "this");
    const TShellSettings back = LoadShellSettings(file, dir.string() + "/");
    EXPECT_EQ(back.FileName, s.FileName);
    EXPECT_EQ(back.CurrentView, 1);
    EXPECT_EQ(back.TimeScale, 12);
    EXPECT_FALSE(back.AutoSave);
    EXPECT_TRUE(back.MinimizeOnStart);
    EXPECT_FALSE(back.Tray);
    // 88 characters, twice the record's 44 bytes.
    EXPECT_EQ(file.ReadString("Form", "WindowPlacement", "").size(), 88u);
    const auto decoded = TWindowPlacement::Decode(back.WindowPlacement);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Right, 710);
    // Length is the record's own size field, which Encode sets to 44.
    EXPECT_EQ(decoded->Length, 44);
}

TEST(WindowPlacementTest, RecordBytesAndBadRecords) {
    TWindowPlacement p;
    p.ShowCmd = kShowMaximized;
    p.Left = -8, p.Top = 200, p.Right = 692, p.Bottom = 780;
    const auto bytes = p.Encode();
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes[0], 44);     // length, little-endian
    EXPECT_EQ(bytes[8], 3);      // show command
    // Left occupies bytes 28 to 31 as little-endian two's complement, so -8 is F8 followed by
    // three FF bytes; the test checks the first and last of them.
    EXPECT_EQ(bytes[28], 0xF8);  // -8
    EXPECT_EQ(bytes[31], 0xFF);
    const auto back = TWindowPlacement::Decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Left, -8);
    EXPECT_EQ(back->Bottom, 780);
    // Fewer than 44 bytes, and rectangles no window could take, are not a placement.
    EXPECT_FALSE(
        TWindowPlacement::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)));
    TWindowPlacement inverted = p;
    // Right equal to Left gives zero width, which Decode refuses.
    inverted.Right = inverted.Left;
    EXPECT_FALSE(TWindowPlacement::Decode(inverted.Encode()));
    // Extra bytes after the record are ignored.
    auto longer = bytes;
    longer.push_back(0xAB);
    EXPECT_TRUE(TWindowPlacement::Decode(longer));
}

TEST(ErrorReportTest, FullStopOnlyAfterACharacterThatSortsAfterIt) {
    // A full stop is added only when the last character's code is above '.' (0x2E). '?' at 0x3F
    // gains one, while '.', ')' at 0x29 and '-' at 0x2D do not, and empty text stays empty.
    EXPECT_EQ(ErrorReportText("Stream read error"), "Stream read error.");
    EXPECT_EQ(ErrorReportText("Done."), "Done.");
    EXPECT_EQ(ErrorReportText("Really?"), "Really?.");  // '?' sorts after '.'
    EXPECT_EQ(ErrorReportText("a (b)"), "a (b)");       // ')' sorts before '.'
    EXPECT_EQ(ErrorReportText("x-"), "x-");             // '-' sorts before '.'
    EXPECT_EQ(ErrorReportText(""), "");
}

}  // namespace
}  // namespace pb
