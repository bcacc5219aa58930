/*
 * Tests installing into the fixture's temporary home and uninstalling from it. The checks cover
 * copied files, shortcuts for each option, the uninstall entry in the file registry, a reinstall
 * that keeps user data, and uninstalls that leave only user data. Failures are tested too: an
 * uncreatable folder, a copy that fails, an unwritable registry, a missing program, and a refused
 * Setup.dat. Further tests check a tampered record, a launch into the install folder, and how
 * desktop entries quote their Exec line. Each test gets a new fixture, so its environment and
 * temporary folder start fresh.
 */
#include <sys/stat.h>

#include "SetupFixture.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

class SetupInstallTest : public SetupFixture {
protected:
    fs::path Applications() { return home_ / ".local/share/applications"; }
    fs::path Autostart() { return home_ / ".config/autostart"; }
    fs::path Desktop() { return home_ / "Desktop"; }

    // Gathers the .desktop files from the application, autostart and desktop folders as paths
    // relative to home, so expected sets read as home paths.
    std::set<std::string> Shortcuts() {
        std::set<std::string> links;
        for (const auto& path : {Applications(), Autostart(), Desktop()})
            for (const auto& relative : Tree(path))
                if (relative.ends_with(".desktop"))
                    links.insert(fs::relative(path / relative, home_).string());
        return links;
    }
};

TEST_F(SetupInstallTest, DefaultOptionsInstallTheFolderGroupAndStartupEntry) {
    ASSERT_EQ(Install(ioCreateProgramGroup | ioLaunchAtStartup), TInstallOutcome::Completed);
    EXPECT_TRUE(messages_.shown.empty());
    const fs::path d = DefaultDirectory();
    // The Setup folder and its contents are not copied, while the hidden file is. Uninstall.dat is
    // the record the installer adds.
    EXPECT_EQ(Tree(d), (std::set<std::string>{"Pocketbell", "Uninstall", "Setup.dat", "License.txt",
                                              "Pocketbell.png", "help", "help/index.html",
                                              ".hidden", "Uninstall.dat"}));
    EXPECT_TRUE(files_.IsProgramFile((d / "Pocketbell").string()));
    EXPECT_EQ(Shortcuts(), (std::set<std::string>{
                               ".local/share/applications/Pocketbell/Pocketbell.desktop",
                               ".local/share/applications/Pocketbell/Uninstall Pocketbell.desktop",
                               ".config/autostart/Pocketbell.desktop"}));
    EXPECT_EQ(UninstallEntry("DisplayName"), "Pocketbell");
    EXPECT_EQ(UninstallEntry("UninstallString"), (d / "Uninstall").string());

    const std::string link = Get(Applications() / "Pocketbell/Pocketbell.desktop");
    EXPECT_NE(link.find("\nExec=\"" + (d / "Pocketbell").string() + "\"\n"), std::string::npos)
        << link;
    EXPECT_NE(link.find("\nName=Pocketbell\n"), std::string::npos);
    EXPECT_NE(link.find("\nIcon=" + (d / "Pocketbell.png").string() + "\n"), std::string::npos);
    // The uninstall shortcut runs the installed Uninstall script, quoted the same way.
    EXPECT_NE(Get(Applications() / "Pocketbell/Uninstall Pocketbell.desktop")
                  .find("Exec=\"" + (d / "Uninstall").string() + "\""),
              std::string::npos);
}

TEST_F(SetupInstallTest, EachOptionMakesItsOwnShortcutsOnly) {
    const std::string group = ".local/share/applications/Pocketbell/Pocketbell.desktop";
    const std::string groupUninstall =
        ".local/share/applications/Pocketbell/Uninstall Pocketbell.desktop";
    const std::string desktop = "Desktop/Pocketbell.desktop";
    const std::string startMenu = ".local/share/applications/Pocketbell.desktop";
    const std::string startup = ".config/autostart/Pocketbell.desktop";
    struct Case {
        unsigned options;
        std::set<std::string> links;
    };
    // Each single option makes only its own shortcuts. 15 makes all five, so it combines the four
    // options listed above it.
    const Case cases[] = {
        {0, {}},
        {ioCreateProgramGroup, {group, groupUninstall}},
        {ioAddToDesktop, {desktop}},
        {ioAddToStartMenu, {startMenu}},
        {ioLaunchAtStartup, {startup}},
        {15, {group, groupUninstall, desktop, startMenu, startup}},
    };
    // All cases share one fixture, so each uninstall must remove every shortcut before the next
    // case installs again.
    for (const auto& c : cases) {
        ASSERT_EQ(Install(c.options), TInstallOutcome::Completed) << c.options;
        EXPECT_EQ(Shortcuts(), c.links) << c.options;
        EXPECT_EQ(Uninstall(DefaultDirectory()), std::vector<std::string>{}) << c.options;
        EXPECT_EQ(Shortcuts(), std::set<std::string>{}) << c.options;
    }
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(SetupInstallTest, DesktopShortcutIsExecutable) {
    ASSERT_EQ(Install(ioAddToDesktop), TInstallOutcome::Completed);
    struct stat info {};
    ASSERT_EQ(stat((Desktop() / "Pocketbell.desktop").c_str(), &info), 0);
    // Only the owner execute bit is checked.
    EXPECT_TRUE(info.st_mode & S_IXUSR);
}

TEST_F(SetupInstallTest, DesktopFolderFollowsUserDirs) {
    // HOME points at the temporary home, so $HOME in this file resolves to home_/Schreibtisch, and
    // the desktop shortcut must land there.
    Put(home_ / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    ASSERT_EQ(Install(ioAddToDesktop), TInstallOutcome::Completed);
    EXPECT_TRUE(fs::exists(home_ / "Schreibtisch/Pocketbell.desktop"));
}

TEST_F(SetupInstallTest, ReinstallReplacesFilesAndKeepsTheUsersData) {
    ASSERT_EQ(Install(ioCreateProgramGroup), TInstallOutcome::Completed);
    const fs::path d = DefaultDirectory();
    // The installed program is overwritten with other text. Two files the distribution does not
    // contain are added, and New.txt is added to the distribution only for the second install.
    Put(d / "Pocketbell", "#!/bin/sh\n# an older version\n", true);
    Put(d / "PocketbellData.dat", "events");
    Put(d / "Options.ini", "[View]\nCurrentView=1\n");
    Put(dist_ / "New.txt", "only in the new version");
    ASSERT_EQ(Install(ioAddToDesktop), TInstallOutcome::Completed);
    // The program is overwritten with the distribution's copy, while the files the installer never
    // wrote keep their contents.
    EXPECT_EQ(Get(d / "Pocketbell"), Get(dist_ / "Pocketbell"));
    EXPECT_EQ(Get(d / "PocketbellData.dat"), "events");
    EXPECT_EQ(Get(d / "Options.ini"), "[View]\nCurrentView=1\n");
    EXPECT_TRUE(messages_.shown.empty());

    // The uninstall removes what both installations made and leaves the data.
    EXPECT_EQ(Uninstall(d.string()), std::vector<std::string>{});
    // Only the two user files remain. New.txt, which only the second installation copied, is
    // removed as well.
    EXPECT_EQ(Tree(d), (std::set<std::string>{"PocketbellData.dat", "Options.ini"}));
    EXPECT_EQ(Shortcuts(), std::set<std::string>{});
    EXPECT_FALSE(UninstallEntry("DisplayName"));
}

TEST_F(SetupInstallTest, UninstallLeavesNothingBehindButTheUsersData) {
    // The snapshot is taken before any install, and uninstalling must bring the tree back to it
    // apart from the entries listed below.
    const auto before = Tree(root_);
    ASSERT_EQ(Install(15), TInstallOutcome::Completed);
    Put(home_ / ".local/share/Pocketbell/PocketbellData.dat", "events");
    Put(home_ / ".local/share/Pocketbell/Options.ini", "[File]\n");
    EXPECT_EQ(Uninstall(DefaultDirectory()), std::vector<std::string>{});
    auto after = Tree(root_);
    auto expected = before;
    // Kept are the user data files with their parent folders and the registry folder.
    for (const char* kept : {"home/.local", "home/.local/share", "home/.local/share/Pocketbell",
                             "home/.local/share/Pocketbell/PocketbellData.dat",
                             "home/.local/share/Pocketbell/Options.ini", "registry"})
        expected.insert(kept);
    EXPECT_EQ(after, expected);
}

TEST_F(SetupInstallTest, FolderThatCannotBeCreatedKeepsThePageAndWritesNothing) {
    // A plain file cannot be the parent of a folder, so creating the target fails.
    Put(root_ / "plain-file", "x");
    const std::string d = (root_ / "plain-file/Pocketbell").string();
    const auto before = Tree(root_);
    EXPECT_EQ(Install(15, d), TInstallOutcome::StayOnPage);
    // The message names the full target path, and the tree shows nothing was created.
    EXPECT_EQ(messages_.shown, std::vector<std::string>{"Cannot create directory " + d + "."});
    EXPECT_EQ(Tree(root_), before);
}

TEST_F(SetupInstallTest, CopyFailureIsReportedAndMakesNoEntries) {
    // A file sits where the help folder must go, so copying the help folder fails partway.
    Put(fs::path(DefaultDirectory()) / "help", "a file where the folder goes");
    EXPECT_EQ(Install(15), TInstallOutcome::Failed);
    ASSERT_EQ(messages_.shown.size(), 2u);
    EXPECT_EQ(messages_.shown[0], "An error has occured while copying new files.");
    // rfind with position 0 only matches at the start, so this checks that the detail begins with
    // the source, the target and a newline.
    EXPECT_EQ(
        messages_.shown[1].rfind(
            "Cannot copy files from " + dist_.string() + "/* to " + DefaultDirectory() + "\n", 0),
        0u)
        << messages_.shown[1];
    EXPECT_NE(messages_.shown[1].find("/help"), std::string::npos);
    EXPECT_EQ(Shortcuts(), std::set<std::string>{});
    EXPECT_FALSE(UninstallEntry("DisplayName"));
    // What was copied stays, and the record lets it be removed.
    EXPECT_EQ(Uninstall(DefaultDirectory()), std::vector<std::string>{});
    EXPECT_EQ(Tree(DefaultDirectory()), std::set<std::string>{"help"});
}

TEST_F(SetupInstallTest, RegistryThatCannotBeWrittenFailsBeforeAnyShortcut) {
    Put(root_ / "plain-file", "x");
    // The registry folder's parent is a plain file, so no registry file can be written there.
    SetVariable("PB_REGISTRY_DIR", (root_ / "plain-file/registry").string());
    EXPECT_EQ(Install(15), TInstallOutcome::Failed);
    ASSERT_EQ(messages_.shown.size(), 2u);
    EXPECT_EQ(messages_.shown[0], "Cannot write to registry");
    EXPECT_NE(messages_.shown[1].find("plain-file/registry"), std::string::npos);
    // No shortcuts exist after the failure, so the registry is written before any shortcut is
    // made.
    EXPECT_EQ(Shortcuts(), std::set<std::string>{});
}

TEST_F(SetupInstallTest, MissingProgramFailsWithoutEntriesThatWouldStartIt) {
    Put(dist_ / "Setup.dat", "[Application Info]\nEXEFile=Missing\nName=Pocketbell\n");
    EXPECT_EQ(Install(15), TInstallOutcome::Failed);
    ASSERT_EQ(messages_.shown.size(), 1u);
    // The message names the program's path in the target folder.
    EXPECT_NE(messages_.shown[0].find(DefaultDirectory() + "/Missing"), std::string::npos);
    EXPECT_EQ(Shortcuts(), std::set<std::string>{});
    EXPECT_FALSE(UninstallEntry("DisplayName"));
}

TEST_F(SetupInstallTest, HostileSetupDatIsRefusedBeforeAnythingIsWritten) {
    // In order: a Name that climbs out of the folder, a Name with a slash, an EXEFile that climbs
    // out, an absolute EXEFile, and a 5000-character Name and EXEFile.
    const std::string values[] = {
        "EXEFile=Pocketbell\nName=../../evil\n",
        "EXEFile=Pocketbell\nName=a/b\n",
        "EXEFile=../../../bin/sh\nName=Pocketbell\n",
        "EXEFile=/bin/sh\nName=Pocketbell\n",
        "EXEFile=Pocketbell\nName=" + std::string(5000, 'n') + "\n",
        "EXEFile=" + std::string(5000, 'p') + "\nName=Pocketbell\n",
    };
    for (const auto& value : values) {
        Put(dist_ / "Setup.dat", "[Application Info]\n" + value);
        // Cleared for each value, so the single-message check applies to that value alone.
        messages_.shown.clear();
        const auto before = Tree(root_);
        // The target lies under root_, so anything written would show in the tree comparison.
        EXPECT_EQ(Install(15, (root_ / "target").string()), TInstallOutcome::Failed);
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_NE(messages_.shown[0].find("Setup.dat"), std::string::npos);
        // Only the first 40 characters are printed, which keeps the long values readable in a
        // failure.
        EXPECT_EQ(Tree(root_), before) << value.substr(0, 40);
    }
}

TEST_F(SetupInstallTest, InstallingIntoTheDistributionItselfIsACopyFailure) {
    EXPECT_EQ(Install(1, (dist_ / "inside").string()), TInstallOutcome::Failed);
    EXPECT_EQ(messages_.shown.front(), "An error has occured while copying new files.");
    // No file was copied into the target inside the distribution.
    EXPECT_FALSE(fs::exists(dist_ / "inside/Setup.dat"));
}

TEST_F(SetupInstallTest, RelativeDirectoryIsInstalledUnderItsFullPath) {
    const fs::path saved = fs::current_path();
    fs::current_path(root_);
    auto outcome = Install(ioCreateProgramGroup, "apps/./Pocketbell/");
    // The working directory is restored before any assertion, so a failed ASSERT cannot leave the
    // process in root_.
    fs::current_path(saved);
    ASSERT_EQ(outcome, TInstallOutcome::Completed);
    // The dot and the trailing slash are gone, and the path is resolved against root_.
    EXPECT_EQ(UninstallEntry("UninstallString"), (root_ / "apps/Pocketbell/Uninstall").string());
}

TEST_F(SetupInstallTest, TamperedRecordRemovesNothingOutsideTheInstallation) {
    ASSERT_EQ(Install(0), TInstallOutcome::Completed);
    const fs::path d = DefaultDirectory();
    Put(root_ / "precious", "keep");
    std::string record = Get(d / kInstallRecordFileName);
    // Appends an absolute path outside the installation, a path that climbs out through "..", and
    // a registry key that does not belong to the program.
    record += "file\t" + (root_ / "precious").string() + "\nfile\t" + d.string() +
              "/../../../../precious\nkey\t\\SOFTWARE\\Other\n";
    Put(d / kInstallRecordFileName, record);
    // Uninstall reports no errors, the outside file keeps its text, and the installation folder is
    // removed.
    EXPECT_EQ(Uninstall(d.string()), std::vector<std::string>{});
    EXPECT_EQ(Get(root_ / "precious"), "keep");
    EXPECT_FALSE(fs::exists(d));
}

TEST_F(SetupInstallTest, UninstallWithoutRecordSaysSoAndRemovesNothing) {
    Put(root_ / "d" / "file", "x");
    auto errors = Uninstall((root_ / "d").string());
    ASSERT_EQ(errors.size(), 1u);
    // One error is returned that mentions the missing record, and the folder's file is left in
    // place.
    EXPECT_NE(errors[0].find("missing"), std::string::npos);
    EXPECT_TRUE(fs::exists(root_ / "d/file"));
}

TEST_F(SetupInstallTest, LaunchStartsTheInstalledProgramInItsFolder) {
    ASSERT_EQ(Install(0), TInstallOutcome::Completed);
    TInstallationIniConfig config((dist_ / "Setup.dat").string());
    TFileSetupRegistry registry(TFileSetupRegistry::DefaultFolder());
    TErrorLog log(messages_);
    TInstaller installer(config, dist_.string(), {files_, registry, shell_, messages_}, log);
    ASSERT_TRUE(installer.Launch(DefaultDirectory()));
    // The program was started detached; wait for its one line, at most a few seconds.
    for (int i = 0; i < 500 && Get(home_ / "started").empty(); ++i)
        usleep(10000);
    // The script wrote its working directory, so this shows the program ran in the installation
    // folder.
    EXPECT_EQ(Get(home_ / "started"), DefaultDirectory() + "\n");
    // A path that does not exist cannot be run. With the third argument true, the result follows
    // each program's exit status.
    EXPECT_FALSE(shell_.RunProgram((root_ / "nothing").string(), "", false));
    EXPECT_TRUE(shell_.RunProgram("/bin/true", "", true));
    EXPECT_FALSE(shell_.RunProgram("/bin/false", "", true));
}

TEST(DesktopEntryTest, ExecLineQuotesWhatTheRulesReserve) {
    EXPECT_EQ(QuoteExecArgument("/opt/My Apps/Pocketbell"), "\"/opt/My Apps/Pocketbell\"");
    EXPECT_EQ(QuoteExecArgument("/a/$x`y\"z\\w%"), "\"/a/\\$x\\`y\\\"z\\\\w%%\"");
    // The value's own escaping doubles each backslash again.
    EXPECT_EQ(DesktopEntryText("A\\B", "/a\\b", "", ""),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=A\\\\B\n"
              "Exec=\"/a\\\\\\\\b\"\nTerminal=false\n");
}

}  // namespace
}  // namespace pb
