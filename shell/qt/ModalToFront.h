#pragma once
// TModalToFront: while a modal dialog is open, the program's other windows take no input.
// When the user comes back to the program (it becomes the active application, or one of
// its windows that the dialog blocks is activated, e.g. from the taskbar), the dialog comes
// to the front and takes the focus, so the user never faces a window that ignores them with
// the dialog hidden behind it. Leaving the program changes nothing: raising the dialog
// then would put it above the program the user went to.
#include <QObject>

class QWidget;

namespace pb {

class TModalToFront : public QObject {
    Q_OBJECT
public:
    // Watches the whole application for as long as it lives.
    explicit TModalToFront(QObject* parent = nullptr);

    // Brings the open modal dialog that is in front of the others (the one opened last) to
    // the front and activates it; false when no modal dialog is shown.
    static bool BringModalToFront();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace pb
