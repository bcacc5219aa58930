#pragma once
// Conversions between the engine's day counts and Qt's dates. Day 0 (30 December 1899) is
// Julian day 2415019.
#include <QDate>
#include <QDateTime>

#include "common/DateTime.h"

namespace pb {

inline constexpr qint64 kJulianDayOfDayZero = 2415019;

inline QDate ToQDate(int dayNumber) {
    return QDate::fromJulianDay(dayNumber + kJulianDayOfDayZero);
}
inline int DayNumberOf(const QDate& date) {
    return static_cast<int>(date.toJulianDay() - kJulianDayOfDayZero);
}
// The same date-time as EncodeDateTime gives for its parts (one canonical rounding).
TDateTime FromQDateTime(const QDateTime& value);
// Local date-time of a day count (to the millisecond).
QDateTime ToQDateTime(TDateTime value);

}  // namespace pb
