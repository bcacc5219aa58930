#include "shell/qt/TrayControl.h"

#include <QSystemTrayIcon>
#include <QWidget>

#include "shell/qt/ProgramIcon.h"

namespace pb {

TTrayControl::TTrayControl(QWidget& window, std::function<bool()> trayAvailable)
    : QObject(&window),
      window_(window),
      trayAvailable_(trayAvailable ? std::move(trayAvailable)
                                   : [] { return QSystemTrayIcon::isSystemTrayAvailable(); }),
      icon_(new QSystemTrayIcon(ProgramIcon(), this)) {
    icon_->setObjectName("FTrayIcon");
    icon_->setToolTip("Pocketbell");
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Only the left button restores; the icon has no menu.
        if (r == QSystemTrayIcon::Trigger)
            RestoreFromTray();
    });
}

TTrayControl::~TTrayControl() {
    RemoveTrayIcon();
}

void TTrayControl::MinimizeToTray(bool tray) {
    if (!tray || !trayAvailable_())
        return;
    // After the minimising has run its course: a window shown minimised is made visible
    // again at the end of it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!window_.isMinimized() || inTray_)
                return;
            AddTrayIcon();
            window_.hide();
            inTray_ = true;
        },
        Qt::QueuedConnection);
}

void TTrayControl::RestoreFromTray() {
    RemoveTrayIcon();
    inTray_ = false;
    window_.setWindowState((window_.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window_.show();
    window_.raise();
    window_.activateWindow();
}

void TTrayControl::AddTrayIcon() {
    icon_->show();
}

void TTrayControl::RemoveTrayIcon() {
    icon_->hide();
}

}  // namespace pb
