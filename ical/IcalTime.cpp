/*
 * Builds libical times from the engine's zone-less date-times and turns libical times back into
 * them. Writing always gives floating or DATE values. Reading sends UTC and zoned values through
 * time_t and the process's local zone before encoding.
 */
#include "ical/IcalTime.h"

#include <ctime>

namespace pb {

icaltimetype IcalFloating(TDateTime value) {
    int year, month, day, hour, minute, second, ms;
    DecodeDate(DayNumber(value), year, month, day);
    DecodeTime(value, hour, minute, second, ms);
    icaltimetype t = icaltime_null_time();
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    // Seconds are decoded but set to zero, so 9:00:45 is written as 9:00:00.
    t.second = 0;
    t.is_date = 0;
    return t;
}

icaltimetype IcalDate(TDateTime value) {
    int year, month, day;
    DecodeDate(DayNumber(value), year, month, day);
    icaltimetype t = icaltime_null_date();
    t.year = year;
    t.month = month;
    t.day = day;
    return t;
}

bool LocalFromIcal(const icaltimetype& time, const icaltimezone* zone, TDateTime& result) {
    icaltimetype local = time;
    // Floating times (neither UTC nor zoned) and DATE values skip the conversion and keep their
    // fields as written.
    if (!time.is_date && (icaltime_is_utc(time) || zone)) {
        const icaltimezone* from = zone ? zone : icaltimezone_get_utc_timezone();
        // Through the system's zone rules: the machine's local zone is the process's.
        const time_t t = icaltime_as_timet_with_zone(time, from);
        std::tm tm{};
        if (!localtime_r(&t, &tm))
            return false;
        local.year = tm.tm_year + 1900;
        local.month = tm.tm_mon + 1;
        local.day = tm.tm_mday;
        local.hour = tm.tm_hour;
        local.minute = tm.tm_min;
        local.second = tm.tm_sec;
    }
    int dayNumber;
    if (!TryEncodeDate(local.year, local.month, local.day, dayNumber))
        return false;
    if (local.is_date) {
        result = dayNumber;
        return true;
    }
    // Fields outside a day's range give false instead of reaching EncodeDateTime. A second of 60
    // passes, and the result keeps only hour and minute.
    if (local.hour < 0 || local.hour > 23 || local.minute < 0 || local.minute > 59 ||
        local.second < 0 || local.second > 60)
        return false;
    result = EncodeDateTime(local.year, local.month, local.day, local.hour, local.minute);
    return true;
}

}  // namespace pb
