#include "platform/QtTimerService.h"

#include <QTimer>
#include <limits>

namespace pb {

TQtTimerService::~TQtTimerService() {
    for (auto& [id, entry] : timers_)
        delete entry.timer;
}

TTimerId TQtTimerService::StartTimer(std::int64_t intervalMs, bool repeating,
                                     std::function<void()> callback) {
    const TTimerId id = nextId_++;
    auto* timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    // QTimer takes an int: longer intervals (a day at most in the engine) still fit.
    const std::int64_t clamped =
        std::clamp<std::int64_t>(intervalMs, 0, std::numeric_limits<int>::max());
    timer->setInterval(static_cast<int>(clamped));
    QObject::connect(timer, &QTimer::timeout, [this, id] { Fire(id); });
    timers_.emplace(id, TEntry{timer, repeating, std::move(callback)});
    timer->start();
    return id;
}

void TQtTimerService::StopTimer(TTimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    it->second.timer->stop();
    // The timer may be the one whose timeout is running right now.
    it->second.timer->deleteLater();
    timers_.erase(it);
}

void TQtTimerService::Fire(TTimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    // The callback may stop this timer or start others: it runs on its own copy.
    std::function<void()> callback = it->second.callback;
    if (!it->second.repeating)
        StopTimer(id);
    callback();
}

}  // namespace pb
