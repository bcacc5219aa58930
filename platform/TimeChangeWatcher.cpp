#include "platform/TimeChangeWatcher.h"

#include <fcntl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <limits>

namespace pb {

namespace {

long long ClockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Time spent suspended so far: the boot-time clock counts it, the monotonic one does not.
long long SleptMs() {
    return ClockMs(CLOCK_BOOTTIME) - ClockMs(CLOCK_MONOTONIC);
}

// A look once a minute costs nothing worth measuring and notices a resume in time for the
// reminders' own minute steps.
constexpr int kSuspendCheckMs = 60 * 1000;
constexpr long long kSuspendNoticeMs = 2000;

}  // namespace

TTimeChangeWatcher::TTimeChangeWatcher(std::function<void()> onChange, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange)) {
    const int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd >= 0) {
        ownFd_ = true;
        fd_ = fd;
        Arm();
        Watch(fd);
    }
    sleptMs_ = SleptMs();
    suspendCheck_ = new QTimer(this);
    suspendCheck_->setInterval(kSuspendCheckMs);
    connect(suspendCheck_, &QTimer::timeout, this, [this] { CheckSuspend(); });
    suspendCheck_->start();
}

TTimeChangeWatcher::TTimeChangeWatcher(int fd, std::function<void()> onChange, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange)) {
    fd_ = fd;
    // Read to the end without waiting for more.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    Watch(fd);
}

TTimeChangeWatcher::~TTimeChangeWatcher() {
    delete notifier_;
    if (ownFd_)
        ::close(fd_);
}

void TTimeChangeWatcher::Watch(int fd) {
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Readable(); });
}

void TTimeChangeWatcher::Arm() {
    // An expiry that never comes; the set-time cancel is what wakes the watcher.
    itimerspec farAhead{};
    farAhead.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &farAhead, nullptr);
}

void TTimeChangeWatcher::Readable() {
    char buffer[64];
    // A cancelled timerfd reads ECANCELED; a pipe reads its bytes. Either is a change.
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
    if (ownFd_)
        Arm();
    if (onChange_)
        onChange_();
}

void TTimeChangeWatcher::CheckSuspend() {
    const long long slept = SleptMs();
    const bool resumed = slept - sleptMs_ > kSuspendNoticeMs;
    sleptMs_ = slept;
    if (resumed && onChange_)
        onChange_();
}

}  // namespace pb
