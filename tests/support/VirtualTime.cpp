/*
 * Keeps two clocks, elapsed milliseconds and a wall-clock TDateTime, along with a map of timers
 * and a multimap of scheduled wall-clock jumps keyed by elapsed moment. Advance repeatedly takes
 * the earliest timer due within the target, applies the jumps due at or before it, moves both
 * clocks to its due time and fires it. MoveTo moves the wall clock at the pace of elapsed time and
 * never backward.
 */
#include "support/VirtualTime.h"

#include "common/DateTime.h"

namespace pb {

TTimerId TVirtualTime::StartTimer(std::int64_t intervalMs, bool repeating,
                                  std::function<void()> callback) {
    if (intervalMs < 0)
        intervalMs = 0;
    TTimerId id = nextId_++;
    // order breaks ties between timers due at the same moment, so the one started first fires
    // first.
    timers_[id] =
        Timer{elapsedMs_ + intervalMs, intervalMs, repeating, nextOrder_++, std::move(callback)};
    return id;
}

void TVirtualTime::StopTimer(TTimerId id) {
    timers_.erase(id);
}

std::int64_t TVirtualTime::DueAt(TTimerId id) const {
    auto it = timers_.find(id);
    return it == timers_.end() ? -1 : it->second.due;
}

TTimerId TVirtualTime::NextDue(std::int64_t limit) const {
    TTimerId best = 0;
    const Timer* bestTimer = nullptr;
    for (const auto& [id, t] : timers_) {
        if (t.due > limit)
            continue;
        if (!bestTimer || t.due < bestTimer->due ||
            (t.due == bestTimer->due && t.order < bestTimer->order)) {
            best = id;
            bestTimer = &t;
        }
    }
    return best;
}

void TVirtualTime::MoveTo(std::int64_t elapsed) {
    if (elapsed > elapsedMs_) {
        wall_ += static_cast<double>(elapsed - elapsedMs_) / kMillisecondsPerDay;
        elapsedMs_ = elapsed;
    }
}

void TVirtualTime::Advance(std::int64_t ms) {
    const std::int64_t target = elapsedMs_ + (ms > 0 ? ms : 0);
    auto applyJumpsUpTo = [this](std::int64_t moment) {
        while (!jumps_.empty() && jumps_.begin()->first <= moment) {
            MoveTo(jumps_.begin()->first);
            wall_ += jumps_.begin()->second;
            jumps_.erase(jumps_.begin());
        }
    };
    // NextDue runs again after each callback, because a callback may start or stop timers; one
    // started during the loop fires in this same Advance if it comes due by the target.
    while (TTimerId id = NextDue(target)) {
        applyJumpsUpTo(timers_.at(id).due);
        Timer& t = timers_.at(id);
        MoveTo(t.due);
        // Copied before the timer can be erased, by this branch or by the callback itself stopping
        // it, so the function being run stays alive.
        std::function<void()> callback = t.callback;
        if (t.repeating) {
            // A repeating timer that fired late fires once, then keeps its rhythm from now,
            // as a message-loop timer does.
            t.due = elapsedMs_ + (t.interval > 0 ? t.interval : 1);
            t.order = nextOrder_++;
        } else {
            timers_.erase(id);
        }
        callback();
    }
    applyJumpsUpTo(target);
    MoveTo(target);
}

void TVirtualTime::ScheduleWallClockJump(TDateTime at, double deltaDays) {
    double ms = (at - wall_) * kMillisecondsPerDay;
    // A jump 1.5 hours of wall time ahead lands at elapsedMs_ + 5400000; a moment already past is
    // clamped to now.
    std::int64_t moment = elapsedMs_ + (ms > 0 ? static_cast<std::int64_t>(ms + 0.5) : 0);
    jumps_.emplace(moment, deltaDays);
}

void TVirtualTime::AdvanceTo(TDateTime wall) {
    double deltaMs = (wall - wall_) * kMillisecondsPerDay;
    if (deltaMs > 0)
        Advance(static_cast<std::int64_t>(deltaMs + 0.5));
}

void TVirtualTime::Sleep(std::int64_t ms) {
    if (ms > 0) {
        wall_ += static_cast<double>(ms) / kMillisecondsPerDay;
        elapsedMs_ += ms;
    }
}

}  // namespace pb
