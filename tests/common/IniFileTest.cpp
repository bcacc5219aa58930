/*
 * Tests TIniFile against real files in a fresh temporary folder. The fixture's Put writes raw file
 * bytes and Get reads them back, so each test can set up a file and check its exact bytes. Between
 * these, TIniFile is used only through its read and write calls. Together the tests require
 * several things: no state is cached between calls, names match without regard to case, untouched
 * lines survive byte for byte, and rejected writes leave the file as it was.
 */
#include "common/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/Errors.h"
#include "support/TempFolder.h"

namespace pb {
namespace {

// Each test gets its own folder, so files never carry over from one test to the next.
class IniFileTest : public ::testing::Test {
protected:
    // Binary mode keeps "\r\n" and a missing final line break exactly as given; the unnamed stream
    // is flushed and closed at the end of the statement, before TIniFile opens the file.
    void Put(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Get() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Members are initialised in declaration order, so folder_ must stay above dir_ and path_;
    // otherwise dir_ would bind to the path of a folder not yet built.
    TTempFolder folder_{"pb-ini"};
    const std::filesystem::path& dir_ = folder_.Path();
    std::string path_ = (dir_ / "Options.ini").string();
};

// With no file, every read returns its default. The first write creates the file, sections are
// appended in the order they are first written, lines end in "\n" and a false bool is stored as 0.
TEST_F(IniFileTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("File", "FileName", "PocketbellData.dat"), "PocketbellData.dat");
    EXPECT_EQ(ini.ReadInteger("View", "TimeScale", 30), 30);
    EXPECT_TRUE(ini.ReadBool("Options", "Tray", true));
    EXPECT_FALSE(ini.SectionExists("File"));
    ini.WriteString("File", "FileName", "a.dat");
    ini.WriteInteger("View", "TimeScale", 15);
    ini.WriteBool("Options", "Tray", false);
    EXPECT_EQ(Get(), "[File]\nFileName=a.dat\n[View]\nTimeScale=15\n[Options]\nTray=0\n");
}

// The first section whose name matches wins, and so does its first matching key. The write
// replaces only that line's value and keeps its spelling "NAME"; the later "Name=Second" and the
// second section stay as they were.
TEST_F(IniFileTest, NamesCompareWithoutCaseAndTheFirstMatchCounts) {
    Put("[application info]\nNAME=First\nName=Second\n[Application Info]\nName=Third\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("Application Info", "name", ""), "First");
    EXPECT_TRUE(ini.ValueExists("APPLICATION INFO", "nAmE"));
    ini.WriteString("Application Info", "name", "Changed");
    EXPECT_EQ(Get(),
              "[application info]\nNAME=Changed\nName=Second\n[Application Info]\nName=Third\n");
}

// The replaced line is rewritten as bare Key=Value without its blanks. A new key goes after the
// section's last non-blank line, ahead of the blank line. A final line with no break gets "\r\n"
// before the appended line, and every added line copies the file's "\r\n".
TEST_F(IniFileTest, WritesKeepEveryOtherLineByteForByte) {
    const std::string before =
        "; settings\r\n[Form]\r\n  WindowPlacement = 2C00 \r\n\r\n[View]\r\nCurrentView=1\r\n"
        "odd line without equals\r\n\r\n[Options]\r\nTray=1";
    Put(before);
    TIniFile ini(path_);
    ini.WriteInteger("View", "TimeScale", 60);         // new key after the section's last line
    ini.WriteBool("Options", "Autosave", true);        // section at the end without a line break
    ini.WriteString("Form", "WindowPlacement", "FF");  // replaced in place
    ini.WriteString("File", "FileName", "x.dat");      // new section, in the file's line breaks
    EXPECT_EQ(Get(),
              "; settings\r\n[Form]\r\nWindowPlacement=FF\r\n\r\n[View]\r\nCurrentView=1\r\n"
              "odd line without equals\r\nTimeScale=60\r\n\r\n[Options]\r\nTray=1\r\n"
              "Autosave=1\r\n[File]\r\nFileName=x.dat\r\n");
}

// Two objects on one path see each other's writes, and a change made outside is read at once, so
// each call must reopen the file rather than keep a copy.
TEST_F(IniFileTest, EveryWriteReachesTheFileAtOnce) {
    TIniFile writer(path_), reader(path_);
    writer.WriteString("S", "K", "1");
    EXPECT_EQ(reader.ReadString("S", "K", ""), "1");
    Put("[S]\nK=changed outside\n");
    EXPECT_EQ(writer.ReadString("S", "K", ""), "changed outside");
    writer.WriteString("S", "Other", "2");
    EXPECT_EQ(Get(), "[S]\nK=changed outside\nOther=2\n");
}

// The section and keys match "Key" and "DisplayName" despite case, and the missing key is
// appended. When one value is refused, the whole call throws before anything is written, so the
// earlier valid pair is not stored either.
TEST_F(IniFileTest, SeveralValuesGoInOneRewriteOrNotAtAll) {
    Put("[Key]\nDisplayName=Old\n");
    TIniFile ini(path_);
    ini.WriteStrings("key", {{"displayname", "New"}, {"UninstallString", "/opt/x/Uninstall"}});
    EXPECT_EQ(Get(), "[Key]\nDisplayName=New\nUninstallString=/opt/x/Uninstall\n");
    EXPECT_THROW(ini.WriteStrings("Key", {{"DisplayName", "Newer"}, {"Bad", "two\nlines"}}),
                 EConvertError);
    EXPECT_EQ(Get(), "[Key]\nDisplayName=New\nUninstallString=/opt/x/Uninstall\n");
}

// Blanks around a value go first. Then one pair of matching quotes, double or single, is removed:
// e's text keeps its inner quotes and d's lone quote stays. A line starting with ';' is a comment,
// so it is neither a key nor listed by ReadSection.
TEST_F(IniFileTest, ValuesLoseBlanksAndOnePairOfEnclosingQuotes) {
    Put("[S]\na=  spaced  \nb=\"quoted value\"\nc='single'\nd=\"unbalanced\ne=\"\"x\"\"\n"
        "f=\n;g=comment\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("S", "a", "?"), "spaced");
    EXPECT_EQ(ini.ReadString("S", "b", "?"), "quoted value");
    EXPECT_EQ(ini.ReadString("S", "c", "?"), "single");
    EXPECT_EQ(ini.ReadString("S", "d", "?"), "\"unbalanced");
    EXPECT_EQ(ini.ReadString("S", "e", "?"), "\"x\"");
    EXPECT_EQ(ini.ReadString("S", "f", "?"), "");
    EXPECT_EQ(ini.ReadString("S", ";g", "?"), "?");
    EXPECT_EQ(ini.ReadSection("S"), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

// Every case sits in one section as k0, k1 and so on, read with default 77. Decimal may be signed
// and leading zeros stay decimal, so 007 gives 7. Hex takes 0x, 0X or $ and wraps into 32 bits:
// $FFFFFFFF gives -1, but 0x100000000 is refused. Decimal beyond the int32 range, trailing text
// and inner blanks give the default.
TEST_F(IniFileTest, IntegerTexts) {
    struct Case {
        const char* text;
        std::int32_t expected;  // 77 is the default: the text does not convert
    };
    const Case cases[] = {
        {"12", 12},
        {"-12", -12},
        {"+7", 7},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$1F", 31},
        {"0x", 77},
        {"$", 77},
        {"0xG", 77},
        {"yes", 77},
        {"12abc", 77},
        {"", 77},
        {"2147483647", 2147483647},
        {"2147483648", 77},
        {"-2147483648", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"0x100000000", 77},
        {"007", 7},
        {"1 2", 77},
    };
    std::string text = "[N]\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        text += "k" + std::to_string(i) + "=" + cases[i].text + "\n";
    Put(text);
    TIniFile ini(path_);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini.ReadInteger("N", "k" + std::to_string(i), 77), cases[i].expected)
            << cases[i].text;
}

// ReadBool reads the value as an integer, so text like "yes" gives the default, any non-zero
// number is true, and 0x0 is false just as 0 is.
TEST_F(IniFileTest, BooleansAreNonZeroIntegers) {
    Put("[O]\nAutosave=yes\nTray=2\nMin=0\nHex=0x0\n");
    TIniFile ini(path_);
    EXPECT_TRUE(ini.ReadBool("O", "Autosave", true));
    EXPECT_FALSE(ini.ReadBool("O", "Autosave", false));
    EXPECT_TRUE(ini.ReadBool("O", "Tray", false));
    EXPECT_FALSE(ini.ReadBool("O", "Min", true));
    EXPECT_FALSE(ini.ReadBool("O", "Hex", true));
}

// Each byte is written as two upper-case hex digits. Reading takes pairs from the left and stops
// at the first pair that is not hex, so "2c0aZZ01" yields 2C 0A and drops the 01 after ZZ. A
// trailing odd digit is dropped too: "ABC" yields AB.
TEST_F(IniFileTest, HexBytesRoundTripAndStopAtTheFirstBadPair) {
    TIniFile ini(path_);
    ini.WriteHexBytes("Form", "WindowPlacement", {0x2C, 0x00, 0xAB, 0xff});
    EXPECT_EQ(ini.ReadString("Form", "WindowPlacement", ""), "2C00ABFF");
    EXPECT_EQ(ini.ReadHexBytes("Form", "WindowPlacement"),
              (std::vector<std::uint8_t>{0x2C, 0x00, 0xAB, 0xFF}));
    Put("[Form]\nWindowPlacement=2c0aZZ01\nOdd=ABC\n");
    EXPECT_EQ(ini.ReadHexBytes("Form", "WindowPlacement"), (std::vector<std::uint8_t>{0x2C, 0x0A}));
    EXPECT_EQ(ini.ReadHexBytes("Form", "Odd"), (std::vector<std::uint8_t>{0xAB}));
}

TEST_F(IniFileTest, LongValuesReadAsTheirFirst2047Bytes) {
    Put("[S]\nName=" + std::string(5000, 'n') + "\n");
    // A 5000-byte value comes back cut to kMaxIniValueLength bytes, not as the default.
    EXPECT_EQ(TIniFile(path_).ReadString("S", "Name", ""), std::string(kMaxIniValueLength, 'n'));
}

// Deleting a missing key changes nothing. EraseSection removes the header, its keys and the blank
// line after them, so the file starts at "[B]".
TEST_F(IniFileTest, DeleteKeyAndEraseSection) {
    Put("[A]\nx=1\ny=2\n\n[B]\nz=3\n");
    TIniFile ini(path_);
    ini.DeleteKey("a", "X");
    ini.DeleteKey("A", "missing");
    EXPECT_EQ(Get(), "[A]\ny=2\n\n[B]\nz=3\n");
    ini.EraseSection("a");
    EXPECT_EQ(Get(), "[B]\nz=3\n");
    EXPECT_FALSE(ini.SectionExists("A"));
}

// Refused are a value with a line break, a key holding '=', an empty key, a key starting with '[',
// a section holding ']' and a section holding '\r'. Every refusal throws EConvertError before the
// file is touched.
TEST_F(IniFileTest, NamesAndValuesTheFormatCannotHoldAreRefused) {
    Put("[S]\nk=v\n");
    TIniFile ini(path_);
    EXPECT_THROW(ini.WriteString("S", "k", "two\nlines"), EConvertError);
    EXPECT_THROW(ini.WriteString("S", "a=b", "v"), EConvertError);
    EXPECT_THROW(ini.WriteString("S", "", "v"), EConvertError);
    EXPECT_THROW(ini.WriteString("S", "[x", "v"), EConvertError);
    EXPECT_THROW(ini.WriteString("S]", "k", "v"), EConvertError);
    EXPECT_THROW(ini.WriteString("S\r", "k", "v"), EConvertError);
    EXPECT_EQ(Get(), "[S]\nk=v\n");
}

// The path's folder is a regular file, so the write cannot succeed. The error must name the full
// path, and the existing file is untouched.
TEST_F(IniFileTest, FailedWriteReportsTheFile) {
    Put("not a folder");
    const std::string inside = path_ + "/Options.ini";  // its folder is a plain file
    TIniFile ini(inside);
    try {
        ini.WriteString("S", "k", "new");
        FAIL() << "the write went through";
    } catch (const EFileError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + inside);
    }
    EXPECT_EQ(Get(), "not a folder");
}

// The file is kMaxIniFileSize plus 8 bytes. Reads treat it as empty, so the present k gives its
// default, and writes throw EFileError without rewriting it.
TEST_F(IniFileTest, OversizedFileReadsAsEmptyAndIsNeverRewritten) {
    std::string big = "[S]\nk=v\n" + std::string(kMaxIniFileSize, ';');
    Put(big);
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("S", "k", "default"), "default");
    EXPECT_THROW(ini.WriteString("S", "k", "new"), EFileError);
    EXPECT_EQ(Get(), big);
}

}  // namespace
}  // namespace pb
