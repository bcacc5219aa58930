#include "shell/qt/ModalToFront.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace pb {

namespace {

bool IsWithin(const QWidget* widget, const QWidget* ancestor) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// Whether `modal` keeps the input from `window`: an application-modal dialog blocks every
// window but itself and the windows it opened; a window-modal one only the windows it
// belongs to.
bool Blocks(const QWidget* modal, const QWidget* window) {
    if (IsWithin(window, modal))
        return false;
    return modal->windowModality() != Qt::WindowModal || IsWithin(modal, window);
}

}  // namespace

TModalToFront::TModalToFront(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            BringModalToFront();
    });
}

bool TModalToFront::BringModalToFront() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return false;
    modal->raise();
    modal->activateWindow();
    return true;
}

bool TModalToFront::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        const auto* window = static_cast<QWidget*>(watched);
        const QWidget* modal = QApplication::activeModalWidget();
        if (window->isWindow() && modal && Blocks(modal, window))
            BringModalToFront();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pb
