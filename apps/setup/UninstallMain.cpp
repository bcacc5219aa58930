// Uninstall: removes the installation it is part of. "--yes" removes without asking and
// reports on the terminal instead of in boxes.
#include <QApplication>
#include <QMessageBox>
#include <cstring>
#include <iostream>

#include "platform/SetupFilesLinux.h"
#include "platform/SetupRegistryFile.h"
#include "platform/SetupShellLinux.h"
#include "setup/Uninstaller.h"

namespace {

// Puts a newline between lines and none at the end; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    // "--yes" is recognised only as the first argument.
    const bool quiet = argc > 1 && std::strcmp(argv[1], "--yes") == 0;
    // Quiet mode builds a QCoreApplication and uses no widgets; otherwise a QApplication is needed
    // for the message boxes.
    std::unique_ptr<QCoreApplication> app;
    if (quiet)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    // The installation removed is the folder this program is in, not the current folder.
    const std::string directory = QCoreApplication::applicationDirPath().toStdString();

    pb::TLinuxSetupFiles files;
    pb::TFileSetupRegistry registry(pb::TFileSetupRegistry::DefaultFolder());
    pb::TLinuxSetupShell shell;
    pb::TUninstaller uninstaller(files, registry, shell.ShortcutExtension());
    auto report = [quiet](const std::string& text, bool error) {
        if (quiet)
            (error ? std::cerr : std::cout) << text << "\n";
        else if (error)
            QMessageBox::critical(nullptr, QStringLiteral("Error"), QString::fromStdString(text));
        else
            QMessageBox::information(nullptr, QStringLiteral("Uninstall"),
                                     QString::fromStdString(text));
    };

    std::string error;
    // On failure the reason is left in `error` and reported, with exit code 1.
    auto record = uninstaller.ReadRecord(directory, error);
    if (!record) {
        report(error, true);
        return 1;
    }
    const QString name = QString::fromStdString(record->name);
    // Anything but Yes, including closing the box, exits 0 with nothing removed.
    if (!quiet &&
        QMessageBox::question(
            nullptr, QStringLiteral("Uninstall %1").arg(name),
            QStringLiteral("Remove %1 from %2?\n\nYour own files, such as the data file and the "
                           "settings, are kept.")
                .arg(name, QString::fromStdString(directory))) != QMessageBox::Yes)
        return 0;
    auto errors = uninstaller.Uninstall(*record);
    // Every part that could not be removed is listed, and any one of them makes the exit code 1.
    if (!errors.empty()) {
        report("Some parts of " + record->name + " could not be removed:\n" + Joined(errors), true);
        return 1;
    }
    report(record->name + " has been removed.", false);
    return 0;
}
