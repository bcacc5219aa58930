#pragma once
// TFileDialogs: the open and save dialogs of the data file commands. Each offers
// "Reminder files (*.dat)" and "All files (*)", gives a typed name without extension ".dat",
// never asks before overwriting, and remembers the name last chosen in it. Tests put their
// own answers in place of the dialogs.
#include <QString>
#include <functional>

class QWidget;

namespace pb {

class TFileDialogs {
public:
    // Shows a dialog and returns the chosen name, or an empty text on cancel.
    using TAsk = std::function<QString(QWidget* owner, bool save, const QString& lastName)>;

    TFileDialogs();
    // The name chosen in the open dialog (odLoad); empty on cancel. Names of missing files
    // are accepted.
    QString OpenFileName(QWidget* owner);
    // The name chosen in the save dialog (sdSave); empty on cancel.
    QString SaveFileName(QWidget* owner);
    void SetAsk(TAsk ask) { ask_ = std::move(ask); }

    static QString AskWithQt(QWidget* owner, bool save, const QString& lastName);

private:
    TAsk ask_;
    QString lastOpen_;
    QString lastSave_;
};

}  // namespace pb
