// Desktop notifications over a private session bus of the test's own, with a stand-in for
// the desktop's notification service on a second connection.
#include "platform/DBusNotifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace pb::test {
namespace {

// What the desktop's service would record of each notification.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Each Notify call appends one entry to every list, so index i describes the i-th notification
    // received.
    QStringList apps, summaries, bodies;
    QList<QStringList> actions;
    // Notify returns ++next, so the first notification gets id 42 and the second 43. These are the
    // ids the tests emit signals for.
    uint next = 41;

public slots:
    // Exported through ExportAllSlots. The unnamed parameters are accepted so the D-Bus signature
    // matches, and they are ignored.
    uint Notify(const QString& app, uint, const QString&, const QString& summary,
                const QString& body, const QStringList& actionList, const QVariantMap&, int) {
        apps << app;
        summaries << summary;
        bodies << body;
        actions << actionList;
        return ++next;
    }
};

class DBusNotifierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QtDBus needs a QCoreApplication to deliver messages. The static argc and argv outlive
        // the static app, because QCoreApplication keeps referring to them.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "tests_platform";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }
    void SetUp() override {
        // The daemon writes its bus address to its standard output, and the next lines read that
        // first line.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon.waitForStarted()) << "dbus-daemon is not installed";
        // Waits up to 10 s for the address line before the test gives up.
        ASSERT_TRUE(daemon.waitForReadyRead(10000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override {
        // Every named connection a test opened is closed before the daemon is killed, so no
        // connection name stays registered for the next test.
        for (const QString& name : connections)
            QDBusConnection::disconnectFromBus(name);
        daemon.kill();
        daemon.waitForFinished();
    }
    // Each name is recorded for TearDown. Qt keeps a named connection until disconnectFromBus is
    // called with that name.
    QDBusConnection Connect(const QString& name) {
        connections << name;
        return QDBusConnection::connectToBus(address, name);
    }
    // The desktop's service, on a connection of its own.
    QDBusConnection StartService() {
        QDBusConnection bus = Connect("service");
        EXPECT_TRUE(bus.registerService("org.freedesktop.Notifications"));
        EXPECT_TRUE(bus.registerObject("/org/freedesktop/Notifications", &service,
                                       QDBusConnection::ExportAllSlots));
        return bus;
    }
    // The signal is sent on the service's connection, so it reaches the notifier with the service
    // as its sender. It carries the id and one argument: an action name or a close reason.
    void Emit(QDBusConnection& bus, const char* name, uint id, const QVariant& second) {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications", name);
        signal << id << second;
        bus.send(signal);
    }
    // Runs the event loop until `done` (the bus is a real one, its messages take their time).
    static bool Until(const std::function<bool()>& done) {
        // Polls for up to 10 s, letting events run for 50 ms at a time. It returns a final check
        // of done so callers can assert on the result.
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    }

    QProcess daemon;
    QString address;
    QStringList connections;
    // The service is registered by pointer, so it must stay alive as long as its connection; being
    // a member of the fixture keeps it alive.
    FakeNotificationService service;
};

TEST_F(DBusNotifierTest, ANotificationCarriesItsTextsAndAClickRunsItsAction) {
    QDBusConnection serviceBus = StartService();
    // The notifier's connection is separate from the service's, as a program's and a desktop
    // service's would be.
    TDBusNotifier notifier(Connect("program"));
    ASSERT_TRUE(notifier.Connected());
    int clicks = 0, otherClicks = 0;
    notifier.Notify("Dentist", "Start time: Monday, 14 December 2026 10:20", [&] { ++clicks; });
    notifier.Notify("Call", "Start time: later", [&] { ++otherClicks; });
    // Two waiting notifications means both Notify replies have arrived with their ids.
    ASSERT_TRUE(Until([&] { return notifier.Waiting() == 2; }));
    EXPECT_EQ(service.apps, (QStringList{"Pocketbell", "Pocketbell"}));
    EXPECT_EQ(service.summaries, (QStringList{"Dentist", "Call"}));
    EXPECT_EQ(service.bodies.front(), "Start time: Monday, 14 December 2026 10:20");
    EXPECT_TRUE(service.actions.front().contains("default"));

    // Another action, another notification's number: nothing happens.
    Emit(serviceBus, "ActionInvoked", 42, QString("dismiss"));
    // The id 99 was never handed out. Together with the dismiss action on 42, neither may count as
    // a click.
    Emit(serviceBus, "ActionInvoked", 99, QString("default"));
    Emit(serviceBus, "ActionInvoked", 42, QString("default"));
    // Messages from one connection arrive in order, so by the time the third signal is handled the
    // first two have been too.
    ASSERT_TRUE(Until([&] { return clicks == 1; }));
    EXPECT_EQ(otherClicks, 0);

    // Closed: a late click does nothing.
    Emit(serviceBus, "NotificationClosed", 43, uint(2));
    // The count drops from 2 to 1 once the close for 43 is handled.
    ASSERT_TRUE(Until([&] { return notifier.Waiting() == 1; }));
    Emit(serviceBus, "ActionInvoked", 43, QString("default"));
    Emit(serviceBus, "ActionInvoked", 42, QString("default"));
    // Waiting for the click on 42 makes sure the earlier click on 43 was handled, so otherClicks
    // can be checked.
    ASSERT_TRUE(Until([&] { return clicks == 2; }));
    EXPECT_EQ(otherClicks, 0);
}

TEST_F(DBusNotifierTest, WithoutTheServiceOrTheBusNothingIsShownAndNothingFails) {
    // No service owns the notification name on this bus, so the Notify call gets an error reply
    // instead of an id.
    TDBusNotifier notifier(Connect("program"));
    ASSERT_TRUE(notifier.Connected());
    int clicks = 0;
    notifier.Notify("Dentist", "Start time", [&] { ++clicks; });
    // A blocking call after it: its answer comes after the bus's error for the notification.
    QDBusConnection program("program");
    // The bus daemon always owns its own name, so this call gets a valid answer.
    ASSERT_TRUE(program.interface()->serviceOwner("org.freedesktop.DBus").isValid());
    // These passes deliver the error reply that arrived before the blocking call's answer.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(notifier.Waiting(), 0);
    EXPECT_EQ(clicks, 0);

    // No bus listens at this path, so the connection never becomes connected. Its name is still
    // recorded so TearDown removes it.
    TDBusNotifier offline(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "none"));
    connections << "none";
    EXPECT_FALSE(offline.Connected());
    offline.Notify("Dentist", "Start time", [] {});
    // An unconnected notifier keeps nothing waiting.
    EXPECT_EQ(offline.Waiting(), 0);
}

}  // namespace
}  // namespace pb::test

#include "DBusNotifierTest.moc"
