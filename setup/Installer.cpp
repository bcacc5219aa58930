/*
 * Install runs fixed steps in order: check the configuration, resolve the folder, start a fresh
 * record, make the folder, copy the distribution, drop its copied Setup folder, check the program,
 * write the uninstall entry, make shortcuts and save the record. The helpers and the platform's
 * file calls add what they make to record_ and report into the shared log. Install tests HasErrors
 * after a step and clears the log where those failures must not fail the run.
 */
#include "setup/Installer.h"

#include <filesystem>

#include "setup/ConfigCheck.h"

namespace pb {

namespace {

std::string FolderOf(const std::string& path) {
    // "/a/b/x.lnk" gives "/a/b".
    return std::filesystem::path(path).parent_path().string();
}

}  // namespace

std::string ResolveInstallationDirectory(const std::string& text) {
    if (text.empty())
        return text;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(text, error);
    if (error)
        path = text;
    std::string resolved = path.lexically_normal().string();
    // The size test keeps a lone root "/"; e.g. "apps/../opt/x/" typed from "/home/u" becomes
    // "/home/u/opt/x".
    while (resolved.size() > 1 && resolved.back() == '/')
        resolved.pop_back();
    return resolved;
}

void TInstaller::MakeDirectory(const std::string& path) {
    try {
        // Failures are logged only, not shown; callers detect them through HasErrors.
        platform_.files.MakeDirectory(path, record_);
    } catch (const EPocketbellError& error) {
        log_.ReportError("Cannot create " + path);
        log_.ReportError(error.what());
    }
}

bool TInstaller::CopyFiles(const std::string& destination) {
    try {
        platform_.files.CopyFolder(source_, destination, record_);
        return true;
    } catch (const EPocketbellError& error) {
        log_.ReportError("Cannot copy files from " + source_ + "/* to " + destination);
        log_.ReportError(error.what());
        return false;
    }
}

void TInstaller::DeleteDirectory(const std::string& path) {
    if (!platform_.files.DirectoryExists(path))
        return;
    try {
        platform_.files.DeletePath(path);
    } catch (const EPocketbellError& error) {
        log_.ReportError("Cannot delete " + path);
    }
    // Forgets the folder's items only once the folder is really gone, so a partly failed delete
    // keeps what remains listed.
    if (!platform_.files.DirectoryExists(path))
        record_.Forget(path);
}

void TInstaller::CreateShortcut(const std::string& linkFile, const std::string& target) {
    MakeDirectory(FolderOf(linkFile));
    try {
        platform_.shell.CreateShortcut(linkFile, target, "");
        record_.Add(ikShortcut, linkFile);
    } catch (const EPocketbellError& error) {
        log_.ReportError(error.what());
    }
}

void TInstaller::WriteUninstallEntry(const std::string& directory) {
    const std::string name = config_.GetName();
    const std::string key = kUninstallKeyPrefix + name;
    try {
        // The key is added before the write, so it stays in the record even when the write throws.
        record_.Add(ikRegistryKey, key);
        platform_.registry.WriteStrings(
            hkLocalMachine, key,
            {{"DisplayName", name}, {"UninstallString", directory + "/" + kUninstallerFileName}});
    } catch (const EPocketbellError& error) {
        // Shown and logged, so ShowUntold will not show this line again but will show the detail
        // logged below it.
        log_.ReportError("Cannot write to registry", emShowBox | emLog);
        log_.ReportError(error.what());
    }
}

void TInstaller::MakeShortcuts(const std::string& directory, unsigned options) {
    const std::string name = config_.GetName();
    const std::string program = directory + "/" + config_.GetEXEFile();
    const std::string link = platform_.shell.ShortcutExtension();
    if (options & ioCreateProgramGroup) {
        const std::string group = platform_.shell.SpecialFolder(sfPrograms) + "/" + name;
        MakeDirectory(group);
        CreateShortcut(group + "/" + name + link, program);
        CreateShortcut(group + "/Uninstall " + name + link, directory + "/" + kUninstallerFileName);
    }
    if (options & ioAddToDesktop)
        CreateShortcut(platform_.shell.SpecialFolder(sfDesktop) + "/" + name + link, program);
    if (options & ioAddToStartMenu)
        CreateShortcut(platform_.shell.SpecialFolder(sfStartMenu) + "/" + name + link, program);
    if (options & ioLaunchAtStartup)
        CreateShortcut(platform_.shell.SpecialFolder(sfStartup) + "/" + name + link, program);
}

// The record of an earlier installation into the same folder is kept within the new one,
// so that an uninstall after a reinstall still removes what only the earlier one made.
void TInstaller::SaveRecord(const std::string& directory) {
    const std::string path = directory + "/" + kInstallRecordFileName;
    // An older record in the same folder that can be read within the size limit and parses is
    // merged ahead of the new items.
    if (auto text = platform_.files.ReadTextFile(path, kMaxInstallRecordSize))
        if (auto older = TInstallRecord::FromText(*text))
            record_.Merge(*older);
    // The record lists itself so the uninstaller removes it too.
    record_.Add(ikFile, path);
    try {
        platform_.files.WriteTextFile(path, record_.ToText());
    } catch (const EPocketbellError& error) {
        log_.ReportError("Cannot write " + path);
        log_.ReportError(error.what());
    }
}

TInstallOutcome TInstaller::Install(const std::string& directoryText, unsigned options) {
    if (std::string refusal = CheckInstallationConfig(config_); !refusal.empty()) {
        // Shown but not logged, so the log stays as it was.
        log_.ReportError(refusal, emShowBox);
        return TInstallOutcome::Failed;
    }
    const std::string directory = ResolveInstallationDirectory(directoryText);
    record_ = TInstallRecord();
    record_.name = config_.GetName();
    record_.directory = directory;

    log_.ClearErrors();
    MakeDirectory(directory);
    if (log_.HasErrors()) {
        // The detailed messages are replaced by a single box; the user stays on the page to change
        // the folder.
        log_.ClearErrors();
        log_.ReportError("Cannot create directory " + directory + ".", emShowBox);
        return TInstallOutcome::StayOnPage;
    }

    try {
        if (!CopyFiles(directory)) {
            // Box only; the causes CopyFiles logged are shown later by ShowUntold.
            log_.ReportError("An error has occured while copying new files.", emShowBox);
        } else {
            DeleteDirectory(directory + "/Setup");
            // Drops any failure to delete the copied Setup folder, which must not fail the
            // installation.
            log_.ClearErrors();
            const std::string program = directory + "/" + config_.GetEXEFile();
            // Nothing may point at a program that is not there.
            if (!platform_.files.IsProgramFile(program)) {
                log_.ReportError("The program " + program + " is not in the installation.");
            } else {
                WriteUninstallEntry(directory);
                // Shortcuts are made only when the uninstall entry was written; their own failures
                // are then cleared and do not fail the installation.
                if (!log_.HasErrors()) {
                    MakeShortcuts(directory, options);
                    log_.ClearErrors();
                }
            }
        }
    } catch (const std::exception& error) {
        log_.ReportError(error.what());
    }

    // Runs after failures too, so the uninstaller can remove whatever the failed run made.
    SaveRecord(directory);
    if (log_.HasErrors()) {
        log_.ShowUntold();
        log_.ClearErrors();
        return TInstallOutcome::Failed;
    }
    return TInstallOutcome::Completed;
}

bool TInstaller::Launch(const std::string& directoryText) {
    const std::string program =
        ResolveInstallationDirectory(directoryText) + "/" + config_.GetEXEFile();
    try {
        return platform_.shell.RunProgram(program, "", false);
    } catch (const EPocketbellError&) {
        return false;
    }
}

}  // namespace pb
