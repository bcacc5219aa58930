/*
 * Declares the POSIX version of the installer's TSetupFiles operations. The two methods that take
 * a TInstallRecord add every folder or file they create to it. WriteTextFile and the delete
 * methods throw on failure. The query methods and RemoveEmptyDirectory answer failure with false
 * or nullopt instead.
 */
#pragma once
// TLinuxSetupFiles: the installer's file and folder operations on a POSIX file system.
#include "setup/SetupPlatform.h"

namespace pb {

class TLinuxSetupFiles : public TSetupFiles {
public:
    void MakeDirectory(const std::string& path, TInstallRecord& record) override;
    void CopyFolder(const std::string& source, const std::string& destination,
                    TInstallRecord& record) override;
    void DeletePath(const std::string& path) override;
    void DeleteFile(const std::string& path) override;
    bool RemoveEmptyDirectory(const std::string& path) override;
    bool DirectoryExists(const std::string& path) override;
    bool IsProgramFile(const std::string& path) override;
    void WriteTextFile(const std::string& path, const std::string& text) override;
    std::optional<std::string> ReadTextFile(const std::string& path, std::size_t maxSize) override;
};

}  // namespace pb
