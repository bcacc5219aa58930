#pragma once
// TDBusNotifier: desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). Without a session bus, or when the
// service does not answer, nothing is shown and nothing is reported.
#include <QDBusConnection>
#include <QObject>
#include <map>

#include "platform/DesktopNotifier.h"

namespace pb {

class TDBusNotifier : public QObject, public IDesktopNotifier {
    Q_OBJECT
public:
    // On the session bus.
    explicit TDBusNotifier(QObject* parent = nullptr);
    // On the given bus (tests use a private one).
    explicit TDBusNotifier(const QDBusConnection& bus, QObject* parent = nullptr);

    void Notify(const QString& summary, const QString& body,
                std::function<void()> activated) override;

    // Whether a bus is there to send to.
    bool Connected() const { return bus_.isConnected(); }
    // Notifications shown whose clicks are still awaited.
    int Waiting() const { return static_cast<int>(waiting_.size()); }

private slots:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    std::map<uint, std::function<void()>> waiting_;
};

}  // namespace pb
