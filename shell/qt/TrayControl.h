#pragma once
// TTrayControl: where the main window goes when it is minimised, and the way back. With
// "Place in Tray" on and a tray on the desktop, the window and its taskbar entry go and the
// icon (tip "Pocketbell") comes; a left click on the icon restores the window in front.
// Without a tray the window is only minimised onto the taskbar: the only window is never
// hidden without a way back. The icon has no menu.
#include <QObject>
#include <functional>

class QSystemTrayIcon;
class QWidget;

namespace pb {

class TTrayControl : public QObject {
    Q_OBJECT
public:
    // trayAvailable: whether the desktop has a tray now (QSystemTrayIcon's answer unless a
    // test gives its own).
    explicit TTrayControl(QWidget& window, std::function<bool()> trayAvailable = {});
    ~TTrayControl() override;

    // The window was minimised: into the tray when `tray` is on and a tray is there.
    void MinimizeToTray(bool tray);
    // Back from the tray (or the taskbar): icon gone, window shown, restored and in front.
    void RestoreFromTray();
    bool InTray() const { return inTray_; }
    void SetTrayAvailable(std::function<bool()> trayAvailable) {
        trayAvailable_ = std::move(trayAvailable);
    }
    QSystemTrayIcon& TrayIcon() const { return *icon_; }

private:
    void AddTrayIcon();
    void RemoveTrayIcon();

    QWidget& window_;
    std::function<bool()> trayAvailable_;
    QSystemTrayIcon* icon_;
    bool inTray_ = false;
};

}  // namespace pb
