#pragma once
// TInstallRecord: everything an installation made, kept in the installation folder so
// that the uninstaller removes exactly that and nothing else.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pb {

inline constexpr const char* kInstallRecordFileName = "Uninstall.dat";
inline constexpr const char* kUninstallerFileName = "Uninstall";
inline constexpr const char* kUninstallKeyPrefix =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// A record is a few lines per installed file; anything larger is not one of ours.
inline constexpr std::size_t kMaxInstallRecordSize = 4 << 20;

enum TInstallItemKind { ikDirectory, ikFile, ikShortcut, ikRegistryKey };

struct TInstallItem {
    TInstallItemKind kind;
    std::string path;  // a full path, or for a registry key its path under the machine root
    bool operator==(const TInstallItem&) const = default;
};

class TInstallRecord {
public:
    std::string name;       // the application's name
    std::string directory;  // the installation folder

    // Adds an item once; a second add of the same item keeps the first place.
    void Add(TInstallItemKind kind, const std::string& path);
    // Adds the other record's items that this one lacks, after its own.
    void Merge(const TInstallRecord& older);
    // Drops the items at or below a folder that no longer exists.
    void Forget(const std::string& folder);
    const std::vector<TInstallItem>& Items() const { return items_; }

    // One item per line. Throws EConvertError for a path that holds a line break.
    std::string ToText() const;
    // nullopt for text that is not a record.
    static std::optional<TInstallRecord> FromText(const std::string& text);

private:
    std::vector<TInstallItem> items_;
};

}  // namespace pb
