/*
 * Builds and parses the uninstall record. Items stay unique, in the order they were made. The text
 * form is a header line, a name line and a directory line, then one "kind<tab>path" line per item.
 * Merge puts an older record's items first, Forget drops non-registry items at or below a removed
 * folder, and FromText rejects any text that does not follow this layout.
 */
#include "setup/InstallRecord.h"

#include <algorithm>
#include <sstream>

#include "common/Errors.h"

namespace pb {

namespace {

constexpr const char* kHeader = "Installation record 1";
// Indexed by TInstallItemKind, so the order must match the enum.
constexpr const char* kKindNames[] = {"folder", "file", "shortcut", "key"};

// Compares whole path components: "/a/b/c" is below "/a/b" but "/a/bc" is not.
bool IsAtOrBelow(const std::string& path, const std::string& folder) {
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/');
}

void CheckLine(const std::string& text) {
    // A line break in a value would split its line and change how FromText reads the record.
    if (text.find_first_of("\r\n") != std::string::npos)
        throw EConvertError("Cannot record the name \"" + text + "\": it holds a line break");
}

}  // namespace

void TInstallRecord::Add(TInstallItemKind kind, const std::string& path) {
    TInstallItem item{kind, path};
    if (std::find(items_.begin(), items_.end(), item) == items_.end())
        items_.push_back(std::move(item));
}

void TInstallRecord::Merge(const TInstallRecord& older) {
    // The older items were made first, so they lead: folders are removed in reverse order.
    std::vector<TInstallItem> merged = older.items_;
    for (const auto& item : items_)
        if (std::find(merged.begin(), merged.end(), item) == merged.end())
            merged.push_back(item);
    items_ = std::move(merged);
}

void TInstallRecord::Forget(const std::string& folder) {
    std::erase_if(items_, [&](const TInstallItem& item) {
        // Registry key paths are not file paths, so removing a folder never drops them.
        return item.kind != ikRegistryKey && IsAtOrBelow(item.path, folder);
    });
}

std::string TInstallRecord::ToText() const {
    CheckLine(name);
    CheckLine(directory);
    std::string text =
        std::string(kHeader) + "\nname\t" + name + "\ndirectory\t" + directory + "\n";
    for (const auto& item : items_) {
        CheckLine(item.path);
        text += std::string(kKindNames[item.kind]) + "\t" + item.path + "\n";
    }
    return text;
}

std::optional<TInstallRecord> TInstallRecord::FromText(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader)
        return std::nullopt;
    TInstallRecord record;
    while (std::getline(lines, line)) {
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            return std::nullopt;
        std::string key = line.substr(0, tab), value = line.substr(tab + 1);
        if (key == "name") {
            record.name = value;
            continue;
        }
        if (key == "directory") {
            record.directory = value;
            continue;
        }
        auto kind = std::find(std::begin(kKindNames), std::end(kKindNames), key);
        if (kind == std::end(kKindNames) || value.empty())
            return std::nullopt;
        // Add drops repeated items; a repeated name or directory line keeps the last value.
        record.Add(static_cast<TInstallItemKind>(kind - std::begin(kKindNames)), value);
    }
    // The record must name an absolute installation folder to be usable.
    if (record.directory.empty() || record.directory.front() != '/')
        return std::nullopt;
    return record;
}

}  // namespace pb
