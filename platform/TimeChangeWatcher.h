#pragma once
// TTimeChangeWatcher: tells when the system's wall clock was set (a timerfd armed with
// TFD_TIMER_CANCEL_ON_SET, watched by a QSocketNotifier) and when the machine woke from a
// suspend (the boot-time clock ran ahead of the monotonic one), so that the reminder engine
// can look at its reminders again.
#include <QObject>
#include <functional>

class QSocketNotifier;
class QTimer;

namespace pb {

class TTimeChangeWatcher : public QObject {
    Q_OBJECT
public:
    // Watches the system's clock.
    explicit TTimeChangeWatcher(std::function<void()> onChange, QObject* parent = nullptr);
    // Watches `fd` instead (not owned; made non-blocking): anything readable on it counts
    // as a change. Tests use a pipe.
    TTimeChangeWatcher(int fd, std::function<void()> onChange, QObject* parent = nullptr);
    ~TTimeChangeWatcher() override;

    // False when the system offers no time-change notification (the change is then missed,
    // the reminders still run on their own timers).
    bool Watching() const { return notifier_ != nullptr; }

private:
    void Watch(int fd);
    void Readable();
    void Arm();
    void CheckSuspend();

    std::function<void()> onChange_;
    int fd_ = -1;
    bool ownFd_ = false;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* suspendCheck_ = nullptr;
    long long sleptMs_ = 0;
};

}  // namespace pb
