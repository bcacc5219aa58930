#pragma once
// TQtClock: the machine's local wall-clock time and a monotonic clock, through Qt.
#include <QElapsedTimer>

#include "common/Clock.h"

namespace pb {

class TQtClock : public IClock {
public:
    TQtClock() { elapsed_.start(); }
    TDateTime Now() const override;
    std::int64_t ElapsedMs() const override { return elapsed_.elapsed(); }

private:
    QElapsedTimer elapsed_;
};

}  // namespace pb
