#pragma once
// How the scheduler's dialogs are run: modally by default. Tests put a function in its place
// that fills in the dialog's widgets and closes it, so that no modal loop blocks them.
#include <QDialog>
#include <functional>

namespace pb {

using TDialogRunner = std::function<int(QDialog& dialog)>;

// Runs the dialog with the runner, or modally when there is none; returns its result.
inline int RunDialog(const TDialogRunner& runner, QDialog& dialog) {
    return runner ? runner(dialog) : dialog.exec();
}

}  // namespace pb
