#pragma once
// TfmBaseModalForm: the base of the program's own modal dialogs. Escape closes the dialog
// (modal result Cancel) whichever control has the focus and whatever modifiers are held, and
// the dialog opens centred on the main window.
#include <QDialog>

namespace pb {

class TfmBaseModalForm : public QDialog {
    Q_OBJECT
public:
    // mainWindow: the window to centre on (nullptr: the screen); it does not own the dialog.
    explicit TfmBaseModalForm(QWidget* mainWindow = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape: the modal result Cancel, which closes the dialog.
    void FormKeyDown(int key);

private:
    QWidget* mainWindow_;
};

}  // namespace pb
