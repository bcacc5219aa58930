/*
 * Runs the open and save dialogs through the replaceable ask_ function and keeps the last name
 * chosen in each one separately, to preselect it next time.
 */
#include "shell/qt/FileDialogs.h"

#include <QFileDialog>

namespace pb {

// AskWithQt is the default; SetAsk replaces it.
TFileDialogs::TFileDialogs() : ask_(&TFileDialogs::AskWithQt) {}

QString TFileDialogs::AskWithQt(QWidget* owner, bool save, const QString& lastName) {
    QFileDialog dialog(owner);
    dialog.setNameFilter("Reminder files (*.dat);;All files (*)");
    dialog.setNameFilters({"Reminder files (*.dat)", "All files (*)"});
    dialog.setDefaultSuffix("dat");
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The open dialog takes names of files that are not there; the command then does nothing.
    dialog.setFileMode(QFileDialog::AnyFile);
    // With no earlier choice the dialog opens at Qt's default place.
    if (!lastName.isEmpty())
        dialog.selectFile(lastName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString TFileDialogs::OpenFileName(QWidget* owner) {
    // A cancel returns empty and leaves the remembered name unchanged.
    const QString name = ask_(owner, false, lastOpen_);
    if (!name.isEmpty())
        lastOpen_ = name;
    return name;
}

QString TFileDialogs::SaveFileName(QWidget* owner) {
    const QString name = ask_(owner, true, lastSave_);
    if (!name.isEmpty())
        lastSave_ = name;
    return name;
}

}  // namespace pb
