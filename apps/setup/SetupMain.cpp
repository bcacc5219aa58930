// Setup: installs the program of the distribution folder it runs from.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/SetupFilesLinux.h"
#include "platform/SetupRegistryFile.h"
#include "platform/SetupShellLinux.h"
#include "setup/InstallationIniConfig.h"
#include "setup/qt/QtSetupMessages.h"
#include "setup/qt/SetupForm.h"

namespace {

// The distribution is the current folder when it holds Setup.dat; started from elsewhere
// (a file manager, "dist/Setup" from a terminal) it is the folder Setup itself is in.
std::string DistributionFolder() {
    if (QFileInfo::exists(QDir::current().filePath(pb::kSetupFileName)))
        return QDir::currentPath().toStdString();
    return QCoreApplication::applicationDirPath().toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    pb::TLinuxSetupFiles files;
    pb::TFileSetupRegistry registry(pb::TFileSetupRegistry::DefaultFolder());
    pb::TLinuxSetupShell shell;
    pb::TQtSetupMessages messages;
    pb::TErrorLog log(messages);
    pb::TSetupServices services{DistributionFolder(), {files, registry, shell, messages}, log};
    pb::TForm1 form(services);
    if (!form.Started())
        return 1;
    messages.SetParent(&form);
    form.exec();
    return 0;
}
