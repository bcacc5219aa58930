/*
 * Reads the local wall-clock time through Qt as an engine date-time.
 */
#include "platform/QtClock.h"

#include <QDateTime>

#include "platform/QtDateTime.h"

namespace pb {

TDateTime TQtClock::Now() const {
    return FromQDateTime(QDateTime::currentDateTime());
}

}  // namespace pb
