/*
 * Converts between QDateTime and the engine's TDateTime part by part: the date through its day
 * number, and the time through hours, minutes, seconds and milliseconds.
 */
#include "platform/QtDateTime.h"

#include <QTime>

namespace pb {

TDateTime FromQDateTime(const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

QDateTime ToQDateTime(TDateTime value) {
    int hour = 0, minute = 0, second = 0, ms = 0;
    DecodeTime(value, hour, minute, second, ms);
    return QDateTime(ToQDate(DayNumber(value)), QTime(hour, minute, second, ms));
}

}  // namespace pb
