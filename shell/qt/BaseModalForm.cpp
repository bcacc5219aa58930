/*
 * Holds the behaviour shared by the modal dialogs: an application-wide event filter that turns
 * Escape into a rejection, and centring when shown. The dialog gets no Qt parent; mainWindow_ only
 * gives the area to centre on.
 */
#include "shell/qt/BaseModalForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

namespace pb {

TfmBaseModalForm::TfmBaseModalForm(QWidget* mainWindow)
    : QDialog(nullptr), mainWindow_(mainWindow) {
    QFont font("MS Sans Serif");
    font.setPointSize(8);
    setFont(font);
    // Key preview: the dialog sees every key before its controls do.
    qApp->installEventFilter(this);
}

// The filter sees key presses for every widget of the application, so it acts only while this
// dialog is shown and the key goes to a widget inside it. Escape is consumed after FormKeyDown;
// other keys go on to their control.
bool TfmBaseModalForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            FormKeyDown(key);
            if (key == Qt::Key_Escape)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmBaseModalForm::FormKeyDown(int key) {
    if (key == Qt::Key_Escape)
        done(QDialog::Rejected);
}

// Centres after the base show so the frame size is known; with no visible main window and no
// primary screen the area stays invalid and the dialog keeps its position.
void TfmBaseModalForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QRect area;
    if (mainWindow_ && mainWindow_->isVisible())
        area = mainWindow_->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameGeometry().size(), area)
                 .topLeft());
}

}  // namespace pb
