/*
 * Keeps one heap-allocated QTimer per started timer in a map keyed by ids that count up from 1.
 * Copying is disabled because the map holds raw QTimer pointers, which the destructor deletes.
 */
#pragma once
// TQtTimerService: the engine's timers as QTimers of the user-interface thread's event loop.
#include <QObject>
#include <map>

#include "common/TimerService.h"

class QTimer;

namespace pb {

class TQtTimerService : public ITimerService {
public:
    TQtTimerService() = default;
    ~TQtTimerService() override;
    TQtTimerService(const TQtTimerService&) = delete;
    TQtTimerService& operator=(const TQtTimerService&) = delete;

    TTimerId StartTimer(std::int64_t intervalMs, bool repeating,
                        std::function<void()> callback) override;
    void StopTimer(TTimerId id) override;
    std::size_t ActiveTimerCount() const { return timers_.size(); }

private:
    void Fire(TTimerId id);

    struct TEntry {
        QTimer* timer;
        // When false, Fire removes the entry before running its callback.
        bool repeating;
        std::function<void()> callback;
    };
    std::map<TTimerId, TEntry> timers_;
    // Ids are never reused, so a stopped timer's id cannot match a later timer.
    TTimerId nextId_ = 1;
};

}  // namespace pb
