#include "common/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/Errors.h"
#include "common/FileStream.h"

namespace pb {

namespace {

std::atomic<unsigned> tempCounter{0};

std::string ResolveTarget(const std::string& fileName) {
    std::error_code error;
    if (std::filesystem::is_symlink(fileName, error)) {
        auto target = std::filesystem::weakly_canonical(fileName, error);
        if (!error)
            return target.string();
    }
    return fileName;
}

std::string FolderOf(const std::string& path) {
    auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Makes the rename itself durable; file systems that cannot sync a folder say so with
// EINVAL, which is not a failure of the save.
void SyncFolder(const std::string& folder) {
    int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    int result = ::fsync(handle);
    int error = errno;
    ::close(handle);
    if (result != 0 && error != EINVAL && error != EROFS)
        throw EWriteError();
}

}  // namespace

void SaveFileAtomically(const std::string& fileName,
                        const std::function<void(TStream&)>& writeContent) {
    const std::string target = ResolveTarget(fileName);

    std::string tempName;
    int handle = -1;
    for (int attempt = 0; attempt < 100 && handle < 0; ++attempt) {
        tempName = target + ".~tmp" + std::to_string(::getpid()) + "-" +
                   std::to_string(tempCounter.fetch_add(1));
        handle = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle < 0 && errno != EEXIST)
            break;
    }
    if (handle < 0)
        throw EFileError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));

    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        ::fchmod(handle, old.st_mode & 07777);

    try {
        TFileStream stream(handle, tempName);
        writeContent(stream);
        stream.Flush();
        stream.Close();
        if (::rename(tempName.c_str(), target.c_str()) != 0)
            throw EWriteError();
    } catch (...) {
        ::unlink(tempName.c_str());
        throw;
    }
    SyncFolder(FolderOf(target));
}

}  // namespace pb
