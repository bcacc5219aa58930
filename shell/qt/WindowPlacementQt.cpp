#include "shell/qt/WindowPlacementQt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pb {

namespace {

// A window is reachable when a band along its top (where the title bar is) shows on a screen.
bool OnSomeScreen(const QRect& rect) {
    const QRect top(rect.left(), rect.top(), rect.width(), std::min(rect.height(), 32));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->geometry().intersected(top);
        if (shared.width() >= std::min(48, top.width()) && shared.height() > 0)
            return true;
    }
    return false;
}

}  // namespace

bool ApplyWindowPlacement(QWidget& window, const TWindowPlacement& p) {
    // Sizes far beyond any screen are not a window anyone saved.
    constexpr std::int64_t kLimit = 1 << 16;
    const std::int64_t width = static_cast<std::int64_t>(p.Right) - p.Left;
    const std::int64_t height = static_cast<std::int64_t>(p.Bottom) - p.Top;
    if (width > kLimit || height > kLimit || p.Left < -kLimit || p.Top < -kLimit ||
        p.Left > kLimit || p.Top > kLimit)
        return false;
    const QRect rect(p.Left, p.Top, static_cast<int>(width), static_cast<int>(height));
    if (!OnSomeScreen(rect))
        return false;
    window.setGeometry(rect);
    // A window saved minimised comes back normal: minimising at start is an option of its own.
    if (p.ShowCmd == kShowMaximized || (p.ShowCmd == kShowMinimized && (p.Flags & 2) != 0))
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

TWindowPlacement ReadWindowPlacement(const QWidget& window) {
    TWindowPlacement p;
    const QRect normal = window.isMaximized() || window.isMinimized() || window.isHidden()
                             ? window.normalGeometry()
                             : window.geometry();
    const QRect rect = normal.isValid() ? normal : window.geometry();
    p.Left = rect.left();
    p.Top = rect.top();
    p.Right = rect.left() + rect.width();
    p.Bottom = rect.top() + rect.height();
    if (window.isMaximized())
        p.ShowCmd = kShowMaximized;
    else if (window.isMinimized())
        p.ShowCmd = kShowMinimized;
    else
        p.ShowCmd = kShowNormal;
    // Restores maximised (the record's flag for it).
    if (window.isMinimized() && (window.windowState() & Qt::WindowMaximized))
        p.Flags = 2;
    return p;
}

}  // namespace pb
