/*
 * Makes a uniquely named folder with mkdtemp from a prefix and a parent folder, and removes it
 * with everything in it in the destructor unless Keep was called. When the first removal fails,
 * owner rights are added back on the root and on every subfolder the walk reaches, and removal is
 * tried once more. Every error on that path goes into an error_code, so the destructor never
 * throws.
 */
#include "support/TempFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

namespace pb {

namespace fs = std::filesystem;

TTempFolder::TTempFolder(const std::string& prefix)
    : TTempFolder(prefix, fs::temp_directory_path()) {}

TTempFolder::TTempFolder(const std::string& prefix, const fs::path& under) {
    // mkdtemp fills in the six trailing X characters, so the pattern must end with them.
    const std::string pattern = (under / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the name into its argument, hence a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        throw fs::filesystem_error("cannot make a temporary folder", pattern,
                                   std::error_code(errno, std::generic_category()));
    path_ = name.data();
}

std::unique_ptr<TTempFolder> TTempFolder::InMemory(const std::string& prefix) {
    try {
        return std::make_unique<TTempFolder>(prefix, "/dev/shm");
    } catch (const fs::filesystem_error&) {
        return nullptr;
    }
}

TTempFolder::~TTempFolder() {
    if (keep_)
        return;
    std::error_code error;
    // remove_all returns uintmax_t(-1) on failure; any other count means the folder is gone.
    if (fs::remove_all(path_, error) != static_cast<std::uintmax_t>(-1))
        return;
    // A test took the rights of a folder away: give them back, then remove again.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    for (auto it = fs::recursive_directory_iterator(path_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_directory(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path_, error);
}

}  // namespace pb
