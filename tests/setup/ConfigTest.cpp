/*
 * Tests reading the installer's Setup.dat and the check that refuses unusable values from it.
 * SetupDatTest writes the file into a temporary folder and reads it through
 * TInstallationIniConfig. TFixedConfig supplies values directly, so each refusal rule of
 * CheckInstallationConfig can be tried one field at a time. Every refusal must name the offending
 * key in quotes and mention Setup.dat.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "setup/ConfigCheck.h"
#include "setup/InstallationIniConfig.h"
#include "support/TempFolder.h"

namespace pb {
namespace {

class SetupDatTest : public ::testing::Test {
protected:
    // Rewrites the whole file in binary mode, so line endings are exactly as given and no earlier
    // content survives.
    void Put(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

    TTempFolder folder_{"pb-setupdat"};
    // Declared after folder_ and before path_ because members initialise in declaration order: the
    // folder must exist before its path is taken, and path_ is built from this reference.
    const std::filesystem::path& dir_ = folder_.Path();
    std::string path_ = (dir_ / "Setup.dat").string();
};

TEST_F(SetupDatTest, ValuesComeFromApplicationInfoAndAreReadAnewEachTime) {
    // The [Other] section's Name=Wrong checks that keys are looked up only in [Application Info].
    Put("[Application Info]\nEXEFile=Pocketbell\nName=Pocketbell\nEULAFile=License.txt\n"
        "UserSettingsFileCount=2\nUserSettingsFile1=Options.ini\nUserSettingsFile2=x.dat\n"
        "Version=1.0\n[Other]\nName=Wrong\n");
    TInstallationIniConfig config(path_);
    EXPECT_EQ(config.GetEXEFile(), "Pocketbell");
    EXPECT_EQ(config.GetName(), "Pocketbell");
    EXPECT_EQ(config.GetEULAFile(), "License.txt");
    EXPECT_EQ(config.GetUserSettingsFileCount(), 2);
    EXPECT_EQ(config.GetUserSettingsFile(1), "Options.ini");
    EXPECT_EQ(config.GetUserSettingsFile(2), "x.dat");
    // Index 3 lies past UserSettingsFileCount=2 and no such key exists, so the result is empty.
    EXPECT_EQ(config.GetUserSettingsFile(3), "");
    EXPECT_EQ(config.GetVersion(), "1.0");
    // The same object sees the rewritten file, so values are not cached. The lowercase section and
    // key still match, and EXEFile, now absent, reads as empty.
    Put("[application info]\nname=Renamed\n");
    EXPECT_EQ(config.GetName(), "Renamed");
    EXPECT_EQ(config.GetEXEFile(), "");
}

TEST_F(SetupDatTest, MissingFileReadsEmptyAndIsRefused) {
    TInstallationIniConfig config(path_);
    EXPECT_EQ(config.GetName(), "");
    EXPECT_EQ(config.GetUserSettingsFileCount(), 0);
    EXPECT_NE(CheckInstallationConfig(config), "");
}

// A configuration given value by value.
class TFixedConfig : public TInstallationConfig {
public:
    // Each default is a value the check accepts, so a case that changes one field can be refused
    // only for that field.
    std::string exe = "Pocketbell", name = "Pocketbell", eula = "License.txt", version = "1.0";
    std::string GetEXEFile() const override { return exe; }
    std::string GetName() const override { return name; }
    std::string GetEULAFile() const override { return eula; }
    int GetUserSettingsFileCount() const override { return 0; }
    std::string GetUserSettingsFile(int) const override { return ""; }
    std::string GetVersion() const override { return version; }
};

TEST(ConfigCheckTest, HostileValuesAreRefusedWithTheirKeyNamed) {
    struct Case {
        const char* what;
        std::string TFixedConfig::*field;
        std::string value;
        const char* key;  // nullptr: accepted
    };
    const Case cases[] = {
        {"plain", &TFixedConfig::name, "Pocketbell", nullptr},
        {"name with blanks and dots", &TFixedConfig::name, "My App 2.0", nullptr},
        {"empty name", &TFixedConfig::name, "", "\"Name\""},
        {"slash in name", &TFixedConfig::name, "a/b", "\"Name\""},
        {"backslash in name", &TFixedConfig::name, "a\\b", "\"Name\""},
        {"dot-dot name", &TFixedConfig::name, "..", "\"Name\""},
        {"dot name", &TFixedConfig::name, ".", "\"Name\""},
        {"newline in name", &TFixedConfig::name, "a\nb", "\"Name\""},
        {"name at the limit", &TFixedConfig::name, std::string(kMaxSetupNameLength, 'n'), nullptr},
        {"name over the limit", &TFixedConfig::name, std::string(kMaxSetupNameLength + 1, 'n'),
         "\"Name\""},
        {"program in a sub-folder", &TFixedConfig::exe, "bin/Pocketbell", nullptr},
        {"empty program", &TFixedConfig::exe, "", "\"EXEFile\""},
        {"absolute program", &TFixedConfig::exe, "/usr/bin/rm", "\"EXEFile\""},
        {"program above the folder", &TFixedConfig::exe, "../Pocketbell", "\"EXEFile\""},
        {"program through dot-dot", &TFixedConfig::exe, "bin/../../x", "\"EXEFile\""},
        {"program with empty part", &TFixedConfig::exe, "bin//x", "\"EXEFile\""},
        {"program as a folder", &TFixedConfig::exe, "bin/", "\"EXEFile\""},
        {"program over the limit", &TFixedConfig::exe, std::string(kMaxSetupFileLength + 1, 'p'),
         "\"EXEFile\""},
        {"no licence", &TFixedConfig::eula, "", nullptr},
        {"licence outside", &TFixedConfig::eula, "../../etc/shadow", "\"EULAFile\""},
        {"absolute licence", &TFixedConfig::eula, "/etc/shadow", "\"EULAFile\""},
        {"long version", &TFixedConfig::version, std::string(kMaxSetupVersionLength + 1, '1'),
         "\"Version\""},
    };
    for (const auto& c : cases) {
        TFixedConfig config;
        // Sets the chosen field through the member pointer on a fresh config. For example, "name
        // over the limit" puts kMaxSetupNameLength + 1 letters into name while the other fields
        // keep their accepted defaults.
        config.*c.field = c.value;
        std::string refusal = CheckInstallationConfig(config);
        if (!c.key) {
            EXPECT_EQ(refusal, "") << c.what;
        } else {
            // The key is searched together with its quotes, so a refusal must quote the key and
            // not merely mention the word.
            EXPECT_NE(refusal.find(c.key), std::string::npos) << c.what << ": " << refusal;
            EXPECT_NE(refusal.find("Setup.dat"), std::string::npos) << c.what;
        }
    }
}

}  // namespace
}  // namespace pb
