/*
 * Prepares an isolated installation environment for setup tests. SetUp points HOME, the XDG data
 * and config folders and the file registry into one temporary folder, then writes a small
 * distribution folder there. Every environment variable a test changes is saved the first time it
 * is touched and restored in TearDown. Install, Uninstall and UninstallEntry each build fresh
 * installer, uninstaller or registry objects, so they read the environment and Setup.dat as they
 * are at the moment of the call. Put, Get and Tree write, read and list files for the checks.
 */
#pragma once
// An installation into a temporary home: HOME, the XDG folders and the registry point into
// one temporary folder, which also holds a small distribution folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/SetupFilesLinux.h"
#include "platform/SetupRegistryFile.h"
#include "platform/SetupShellLinux.h"
#include "setup/InstallationIniConfig.h"
#include "setup/Installer.h"
#include "setup/Uninstaller.h"
#include "support/TempFolder.h"

namespace pb {

// Records each error text in order, so tests can compare the exact messages shown.
class TRecordedMessages : public TSetupMessages {
public:
    std::vector<std::string> shown;
    void ShowError(const std::string& text) override { shown.push_back(text); }
};

class SetupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The home folder is created before any variable points at it.
        std::filesystem::create_directories(home_);
        SetVariable("HOME", home_.string());
        SetVariable("XDG_DATA_HOME", (home_ / ".local/share").string());
        SetVariable("XDG_CONFIG_HOME", (home_ / ".config").string());
        SetVariable("PB_REGISTRY_DIR", (root_ / "registry").string());
        SetVariable("PB_SETUP_SCOPE", "user");
        // Removing the variable means no session bus address is available to the code under test.
        UnsetVariable("DBUS_SESSION_BUS_ADDRESS");
        MakeDistribution();
    }
    void TearDown() override {
        // Each variable gets back the value it had before the test first changed it, or is unset
        // again if it had none.
        for (const auto& [name, value] : savedVariables_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    void SetVariable(const std::string& name, const std::string& value) {
        Save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void UnsetVariable(const std::string& name) {
        Save(name);
        unsetenv(name.c_str());
    }
    void Save(const std::string& name) {
        // Only the first save of a name is kept. A test that calls SetVariable a second time, as
        // the registry test does, still gets the original value restored.
        if (savedVariables_.count(name))
            return;
        const char* value = getenv(name.c_str());
        savedVariables_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }

    static void Put(const std::filesystem::path& path, const std::string& text,
                    bool executable = false) {
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is flushed and closed at the end of this statement, before the
        // permissions are changed.
        std::ofstream(path, std::ios::binary) << text;
        if (executable)
            std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                                   std::filesystem::perms::group_read |
                                                   std::filesystem::perms::group_exec);
    }
    static std::string Get(const std::filesystem::path& path) {
        // A missing file reads as an empty string. The launch test relies on this while it polls
        // for a file to appear.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The program writes its working folder to a file in HOME, so a test sees it started.
    void MakeDistribution() {
        Put(dist_ / "Setup.dat",
            "[Application Info]\nEXEFile=Pocketbell\nName=Pocketbell\nEULAFile=License.txt\n"
            "Version=1.0\n");
        // The script records its working directory in HOME, which lets the launch test see the
        // folder the program was started in.
        Put(dist_ / "Pocketbell", "#!/bin/sh\npwd > \"$HOME/started\"\n", true);
        Put(dist_ / "Uninstall", "#!/bin/sh\n", true);
        Put(dist_ / "License.txt", "Licence\n");
        Put(dist_ / "Pocketbell.png", "png");
        Put(dist_ / "help" / "index.html", "<html></html>");
        Put(dist_ / ".hidden", "h");
        Put(dist_ / "Setup" / "left-over", "x");  // a folder named Setup is not installed
    }

    std::string DefaultDirectory() { return (home_ / ".local/opt/Pocketbell").string(); }

    TInstallOutcome Install(unsigned options, std::string directory = "") {
        // An empty directory stands for the default folder under the temporary home.
        if (directory.empty())
            directory = DefaultDirectory();
        TInstallationIniConfig config((dist_ / "Setup.dat").string());
        // The registry folder comes from the environment at call time, so a test can change
        // PB_REGISTRY_DIR before calling Install.
        TFileSetupRegistry registry(TFileSetupRegistry::DefaultFolder());
        TErrorLog log(messages_);
        TInstaller installer(config, dist_.string(), {files_, registry, shell_, messages_}, log);
        return installer.Install(directory, options);
    }

    std::vector<std::string> Uninstall(const std::string& directory) {
        TFileSetupRegistry registry(TFileSetupRegistry::DefaultFolder());
        TUninstaller uninstaller(files_, registry, shell_.ShortcutExtension());
        std::string error;
        auto record = uninstaller.ReadRecord(directory, error);
        // If the record cannot be read, its error is returned as the only entry. Otherwise the
        // uninstaller's own error list is returned, which is empty on success.
        if (!record)
            return {error};
        return uninstaller.Uninstall(*record);
    }

    // Reads one value of the program's uninstall key; tests use it as false when the value is
    // absent.
    std::optional<std::string> UninstallEntry(const std::string& name) {
        TFileSetupRegistry registry(TFileSetupRegistry::DefaultFolder());
        return registry.ReadString(hkLocalMachine, std::string(kUninstallKeyPrefix) + "Pocketbell",
                                   name);
    }

    // Every path below `folder`, relative to it.
    static std::set<std::string> Tree(const std::filesystem::path& folder) {
        std::set<std::string> paths;
        // A missing folder lists as empty. Folders are listed as well as files.
        if (!std::filesystem::exists(folder))
            return paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            paths.insert(std::filesystem::relative(entry.path(), folder).string());
        return paths;
    }

    TTempFolder folder_{"pb-setup"};
    // A reference into folder_, which is declared first, so the temporary folder exists before
    // root_, home_ and dist_ are built from it.
    const std::filesystem::path& root_ = folder_.Path();
    std::filesystem::path home_ = root_ / "home", dist_ = root_ / "dist";
    TLinuxSetupFiles files_;
    TLinuxSetupShell shell_;
    TRecordedMessages messages_;
    std::map<std::string, std::optional<std::string>> savedVariables_;
};

}  // namespace pb
