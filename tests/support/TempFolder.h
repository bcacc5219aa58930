#pragma once
// A folder of a test's own under the system's temporary folder: made fresh (by mkdtemp, so
// that tests running side by side, or a crashed run's leftovers, never share one) and removed
// with everything in it when the folder object goes, folders a test made read-only included.
#include <filesystem>
#include <memory>
#include <string>

namespace pb {

class TTempFolder {
public:
    // The folder's name starts with `prefix`; throws when none can be made.
    explicit TTempFolder(const std::string& prefix);
    TTempFolder(const std::string& prefix, const std::filesystem::path& under);
    // A folder on the memory file system, where syncs cost nothing; none where there is no
    // such file system.
    static std::unique_ptr<TTempFolder> InMemory(const std::string& prefix);
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Leaves the folder behind, to look at what a failing test left in it.
    void Keep() { keep_ = true; }

private:
    std::filesystem::path path_;
    bool keep_ = false;
};

}  // namespace pb
