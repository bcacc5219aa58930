/*
 * Sends desktop notifications as Notify calls to the freedesktop notification service and runs the
 * caller's callback when the user clicks one. The bus is either given to the constructor or, by
 * default, taken as the session bus the first time Bus() is called. Either way, Listen()
 * subscribes to the service's ActionInvoked and NotificationClosed signals. Each Notify reply
 * carries the id the service gave the notification, and that id keys the callback in waiting_.
 * ActionInvoked looks the callback up by id, and NotificationClosed removes it.
 */
#include "platform/DBusNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace pb {

namespace {

const QString kService = "org.freedesktop.Notifications";
const QString kPath = "/org/freedesktop/Notifications";
const QString kInterface = "org.freedesktop.Notifications";
// The action a click on the notification's body invokes.
const QString kDefaultAction = "default";

}  // namespace

TDBusNotifier::TDBusNotifier(QObject* parent) : QObject(parent) {}

TDBusNotifier::TDBusNotifier(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
    Listen();
}

const QDBusConnection& TDBusNotifier::Bus() {
    // An empty bus_ means the default constructor was used and nothing has been sent yet. The
    // session bus is fetched once and then kept even when it is not connected, so a missing bus is
    // not looked for again.
    if (!bus_) {
        bus_ = QDBusConnection::sessionBus();
        Listen();
    }
    return *bus_;
}

void TDBusNotifier::Listen() {
    if (!bus_->isConnected())
        return;
    // Any sender: the service may start (by activation) only with the first notification.
    bus_->connect(QString(), kPath, kInterface, "ActionInvoked", this,
                  SLOT(ActionInvoked(uint, QString)));
    bus_->connect(QString(), kPath, kInterface, "NotificationClosed", this,
                  SLOT(NotificationClosed(uint, uint)));
}

void TDBusNotifier::Notify(const QString& summary, const QString& body,
                           std::function<void()> activated) {
    if (!Bus().isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    // Arguments in the order the freedesktop spec gives: application name, replaces id (0 for a
    // new notification), icon name, summary, body, actions as key and label pairs, hints (urgency
    // 1 is the spec's normal level), and expire timeout (-1 leaves it to the server).
    call << QString("Pocketbell") << uint(0) << QString("appointment-soon") << summary << body
         << QStringList{kDefaultAction, "Show reminders"}
         << QVariantMap{{"urgency", QVariant::fromValue(uchar(1))}} << int(-1);
    // Asynchronous: a missing service answers with an error, which leaves the notification
    // out; the program never waits for the desktop.
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, activated = std::move(activated)](QDBusPendingCallWatcher* w) {
                // On success the reply holds the id the server gave this notification, which
                // ActionInvoked and NotificationClosed later receive.
                QDBusPendingReply<uint> reply = *w;
                if (!reply.isError())
                    waiting_[reply.value()] = activated;
                w->deleteLater();
            });
}

void TDBusNotifier::ActionInvoked(uint id, const QString& action) {
    auto it = waiting_.find(id);
    // Signals arrive for every notification on the bus, other programs' included. Ids not in
    // waiting_, and any action other than a click on the body, are ignored.
    if (it == waiting_.end() || action != kDefaultAction)
        return;
    // The callback runs on a copy, which stays valid even if the callback's work leads to the map
    // entry being erased or replaced.
    std::function<void()> activated = it->second;
    if (activated)
        activated();
}

void TDBusNotifier::NotificationClosed(uint id, uint) {
    // The close reason is not used. Erasing an unknown id does nothing, so closes of other
    // programs' notifications are harmless.
    waiting_.erase(id);
}

}  // namespace pb
