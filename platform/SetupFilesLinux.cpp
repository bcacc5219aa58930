/*
 * Carries out the installer's file operations with std::filesystem and POSIX calls, and turns
 * every failure into an ESetupError whose text names the path and the system's reason.
 * MakeDirectory and CopyFolder add each folder and file they create to the install record.
 * CopyFolder resolves both paths, refuses a destination inside the source, and then walks the tree
 * with CopyTree, which writes each file and symlink through ReplaceFile. The delete calls treat a
 * path that is already gone as deleted.
 */
#include "platform/SetupFilesLinux.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/AtomicFile.h"
#include "setup/InstallRecord.h"

namespace fs = std::filesystem;

namespace pb {

namespace {

// Every error path ends in this throw, so callers never get a return after a failure.
[[noreturn]] void Fail(const std::string& what, const std::error_code& error) {
    throw ESetupError(what + ": " + error.message());
}

[[noreturn]] void FailErrno(const std::string& what) {
    Fail(what, std::error_code(errno, std::generic_category()));
}

// Compares path components rather than characters: folder must be a leading run of path's
// components. For example, /a/b is within /a, but /ab is not; a path equal to the folder also
// counts as within it.
bool IsWithin(const fs::path& path, const fs::path& folder) {
    auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// Writes `from` under a temporary name beside `to` and renames it over `to`: a program
// that is running from `to` keeps its old file, and `to` is never half-written.
void ReplaceFile(const fs::path& from, const fs::path& to, const fs::file_status& status) {
    // The process id keeps the temporary names of concurrent setups apart; for example,
    // /usr/bin/pb becomes /usr/bin/pb.~setup1234.
    const fs::path temp = to.string() + ".~setup" + std::to_string(::getpid());
    std::error_code error;
    // A leftover temporary from an earlier run is cleared first. Its error is not checked, and the
    // copy below sets error afresh.
    fs::remove(temp, error);
    // A symlink is copied as a link, not as the file it points to.
    if (fs::is_symlink(status))
        fs::copy_symlink(from, temp, error);
    else
        fs::copy_file(from, temp, fs::copy_options::overwrite_existing, error);
    if (error)
        Fail("Cannot copy " + from.string() + " to " + to.string(), error);
    // rename swaps in the new file in one step. On failure the rename's errno is saved before the
    // temporary is removed, because the removal could change errno.
    if (::rename(temp.c_str(), to.c_str()) != 0) {
        std::error_code renameError(errno, std::generic_category());
        fs::remove(temp, error);
        Fail("Cannot replace " + to.string(), renameError);
    }
}

// Recurses depth first. A destination folder that already exists is reused and not recorded, so
// the record holds only the folders this copy made, plus every file it wrote.
void CopyTree(const fs::path& source, const fs::path& destination, TInstallRecord& record) {
    std::error_code error;
    fs::directory_iterator entries(source, error);
    if (error)
        Fail("Cannot read " + source.string(), error);
    for (const auto& entry : entries) {
        const fs::path target = destination / entry.path().filename();
        // symlink_status does not follow links, so a link to a folder is copied as a link and
        // never descended into.
        const fs::file_status status = entry.symlink_status(error);
        if (error)
            Fail("Cannot read " + entry.path().string(), error);
        if (fs::is_directory(status)) {
            if (!fs::is_directory(fs::symlink_status(target, error))) {
                // create_directory returning false with no error means something other than a
                // folder already holds the name; this is reported as "file exists".
                if (!fs::create_directory(target, error) || error)
                    Fail("Cannot create " + target.string(),
                         error ? error : std::make_error_code(std::errc::file_exists));
                record.Add(ikDirectory, target.string());
            }
            // The folder is recorded before its contents.
            CopyTree(entry.path(), target, record);
        } else if (fs::is_regular_file(status) || fs::is_symlink(status)) {
            ReplaceFile(entry.path(), target, status);
            record.Add(ikFile, target.string());
        } else {
            throw ESetupError("Cannot copy " + entry.path().string() +
                              ": it is neither a file nor a folder");
        }
    }
}

}  // namespace

// Creates each missing ancestor in turn, from the root down, and records only the folders this
// call made.
void TLinuxSetupFiles::MakeDirectory(const std::string& path, TInstallRecord& record) {
    if (path.empty())
        throw ESetupError("Cannot create a folder without a name");
    fs::path made;
    for (const auto& part : fs::path(path)) {
        made /= part;
        // The root itself always exists and is never created or recorded.
        if (part == made.root_path())
            continue;
        struct stat info {};
        // stat follows symlinks, so a link to a folder counts as an existing folder.
        if (::stat(made.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                Fail("Cannot create " + path, std::make_error_code(std::errc::not_a_directory));
            continue;
        }
        if (::mkdir(made.c_str(), 0755) != 0) {
            // EEXIST here means the folder appeared after the stat; it is taken as existing and
            // not recorded, since this call did not make it.
            if (errno == EEXIST)
                continue;
            FailErrno("Cannot create " + made.string());
        }
        record.Add(ikDirectory, made.string());
    }
}

void TLinuxSetupFiles::CopyFolder(const std::string& source, const std::string& destination,
                                  TInstallRecord& record) {
    std::error_code error;
    // canonical needs the source to exist, while weakly_canonical also accepts a destination that
    // is not there yet, so the IsWithin check works before anything is created.
    const fs::path from = fs::canonical(source, error);
    if (error)
        Fail("Cannot read " + source, error);
    const fs::path to = fs::weakly_canonical(destination, error);
    if (error)
        Fail("Cannot open " + destination, error);
    // Copying a folder into itself would never end.
    if (IsWithin(to, from))
        throw ESetupError("Cannot copy " + source + " into " + destination +
                          ", which lies inside it");
    CopyTree(from, destination, record);
}

void TLinuxSetupFiles::DeletePath(const std::string& path) {
    std::error_code error;
    // Deletes recursively without following symlinks; a path that does not exist is not an error.
    fs::remove_all(path, error);
    if (error && error != std::errc::no_such_file_or_directory)
        Fail("Cannot delete " + path, error);
}

void TLinuxSetupFiles::DeleteFile(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a symlink to a folder is unlinked itself rather than refused
    // as a folder.
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return;
        FailErrno("Cannot delete " + path);
    }
    if (S_ISDIR(info.st_mode))
        Fail("Cannot delete " + path, std::make_error_code(std::errc::is_a_directory));
    // ENOENT here means the file vanished after the lstat, which counts as deleted.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        FailErrno("Cannot delete " + path);
}

bool TLinuxSetupFiles::RemoveEmptyDirectory(const std::string& path) {
    // Any failure returns false without an exception, whether the folder is not empty, is missing,
    // or cannot be removed.
    return ::rmdir(path.c_str()) == 0;
}

bool TLinuxSetupFiles::DirectoryExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool TLinuxSetupFiles::IsProgramFile(const std::string& path) {
    struct stat info {};
    // The file must be regular after following links, and access checks execute permission for the
    // real user.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

void TLinuxSetupFiles::WriteTextFile(const std::string& path, const std::string& text) {
    try {
        SaveFileAtomically(path,
                           [&](TStream& stream) { stream.WriteBuffer(text.data(), text.size()); });
    } catch (const EPocketbellError& error) {
        // The path is put in front of the lower layer's message.
        throw ESetupError("Cannot write " + path + ": " + error.what());
    }
}

std::optional<std::string> TLinuxSetupFiles::ReadTextFile(const std::string& path,
                                                          std::size_t maxSize) {
    struct stat info {};
    // The size is checked before reading and again on the bytes read, since the file may grow in
    // between. Every failure, a file over maxSize included, yields nullopt rather than an error.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) > maxSize)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().size() > maxSize)
        return std::nullopt;
    return text.str();
}

}  // namespace pb
