#pragma once
// IDesktopNotifier: a notification on the user's desktop, beside the program's own windows.
// Where the desktop has no notification service, notifications are silently left out.
#include <QString>
#include <functional>

namespace pb {

class IDesktopNotifier {
public:
    virtual ~IDesktopNotifier() = default;
    // Shows `summary` with `body`; `activated` runs when the user clicks the notification
    // (never after the notifier is gone).
    virtual void Notify(const QString& summary, const QString& body,
                        std::function<void()> activated) = 0;
};

}  // namespace pb
