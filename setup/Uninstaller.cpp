/*
 * Checks the installation record kept in the installation folder and then deletes what it lists in
 * a fixed order: uninstall registry keys, shortcuts, files, and last the recorded folders that
 * have become empty. ReadRecord has to succeed before its record is passed to Uninstall. MayRemove
 * filters every item, so an item outside the places an intact record could name is skipped. A
 * deletion that throws is turned into a message and the run goes on with the next item.
 */
#include "setup/Uninstaller.h"

#include <algorithm>
#include <filesystem>

namespace pb {

namespace {

// A purely textual test that is true only when `path` is `folder` + "/" + at least one more
// character and holds no ".." segment. With folder "/opt/app": "/opt/app/bin" passes; "/opt/app",
// "/opt/app/", "/opt/apps/x" and "/opt/app/../etc" do not.
bool IsBelow(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/' && path.find("/../") == std::string::npos &&
           !path.ends_with("/..");
}

// An empty `ending` gives false, so an empty shortcut extension lets no shortcut be removed.
bool EndsWith(const std::string& text, const std::string& ending) {
    return !ending.empty() && text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

std::optional<TInstallRecord> TUninstaller::ReadRecord(const std::string& directory,
                                                       std::string& error) {
    const std::string path = directory + "/" + kInstallRecordFileName;
    auto text = files_.ReadTextFile(path, kMaxInstallRecordSize);
    // ReadTextFile also gives nullopt for a file over kMaxInstallRecordSize, so an oversized
    // record is reported as missing.
    if (!text) {
        error =
            "There is no installation to remove in " + directory + " (" + path + " is missing).";
        return std::nullopt;
    }
    auto record = TInstallRecord::FromText(*text);
    std::error_code sameFolderError;
    // The non-throwing std::filesystem::equivalent compares identity on disk, so "/opt/app" and
    // "/opt/app/" match. When either path does not exist it returns false, and the record then
    // counts as damaged.
    if (!record || !std::filesystem::equivalent(record->directory, directory, sameFolderError)) {
        error = "The installation record " + path + " is damaged; nothing was removed.";
        return std::nullopt;
    }
    return record;
}

// Each kind has its own bound. Registry keys must be exactly the uninstall prefix plus the
// record's name. Files must lie below the installation folder. Shortcuts may be anywhere absolute
// but must end with the shortcut extension. Directories only need an absolute path, because they
// are only ever removed when empty.
bool TUninstaller::MayRemove(const TInstallRecord& record, const TInstallItem& item) const {
    switch (item.kind) {
        case ikRegistryKey:
            return item.path == kUninstallKeyPrefix + record.name;
        case ikFile:
            return IsBelow(item.path, record.directory);
        case ikShortcut:
            return item.path.front() == '/' && EndsWith(item.path, shortcutExtension_) &&
                   item.path.find("/../") == std::string::npos;
        case ikDirectory:
            return item.path.front() == '/';
    }
    // Reached only for a kind value outside the enumerators.
    return false;
}

std::vector<std::string> TUninstaller::Uninstall(const TInstallRecord& record) {
    std::vector<std::string> errors;
    const auto& items = record.Items();
    // Makes one pass over the items for one kind, in record order. Registry keys are deleted under
    // hkLocalMachine and all other kinds through DeleteFile, which never deletes a folder.
    auto removeAll = [&](TInstallItemKind kind) {
        for (const auto& item : items) {
            if (item.kind != kind || !MayRemove(record, item))
                continue;
            try {
                if (kind == ikRegistryKey)
                    registry_.DeleteKey(hkLocalMachine, item.path);
                else
                    files_.DeleteFile(item.path);
            } catch (const EPocketbellError& error) {
                errors.push_back(error.what());
            }
        }
    };
    // The entries that point at the program go first, so none is left pointing at nothing.
    removeAll(ikRegistryKey);
    // Shortcuts go before the files they start.
    removeAll(ikShortcut);
    removeAll(ikFile);
    // MakeDirectory records the outermost folder first, so walking backwards empties children
    // before parents: for "/opt/app" then "/opt/app/bin", bin is tried first. A false result, a
    // folder still holding data, is not an error.
    for (auto item = items.rbegin(); item != items.rend(); ++item)
        if (item->kind == ikDirectory && MayRemove(record, *item))
            files_.RemoveEmptyDirectory(item->path);
    return errors;
}

}  // namespace pb
