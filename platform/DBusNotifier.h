#pragma once
// TDBusNotifier: desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). Without a session bus, or when the
// service does not answer, nothing is shown and nothing is reported.
#include <QDBusConnection>
#include <QObject>
#include <map>
#include <optional>

#include "platform/DesktopNotifier.h"

namespace pb {

class TDBusNotifier : public QObject, public IDesktopNotifier {
    Q_OBJECT
public:
    // On the session bus, reached with the first notification: most runs show none, and a
    // connection costs a thread of its own and memory from the program's start on.
    explicit TDBusNotifier(QObject* parent = nullptr);
    // On the given bus (tests use a private one).
    explicit TDBusNotifier(const QDBusConnection& bus, QObject* parent = nullptr);

    void Notify(const QString& summary, const QString& body,
                std::function<void()> activated) override;

    // Whether a bus is there to send to.
    bool Connected() { return Bus().isConnected(); }
    // Notifications shown whose clicks are still awaited.
    int Waiting() const { return static_cast<int>(waiting_.size()); }

private slots:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    const QDBusConnection& Bus();
    void Listen();
    std::optional<QDBusConnection> bus_;
    std::map<uint, std::function<void()>> waiting_;
};

}  // namespace pb
