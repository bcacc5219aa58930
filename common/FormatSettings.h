/*
 * Holds the locale's names, patterns and separators that the date-time and duration formatting
 * read; defaults are English names with dot separators.
 */
#pragma once
#include <array>
#include <string>

#include "common/Days.h"

namespace pb {

// The user's locale as the engine needs it.
struct TFormatSettings {
    TDay StartOfWeek = dSunday;
    // Indexed by weekday number with Sunday at 0, as the day names are looked up by the decoded
    // weekday.
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Indexed by month minus one, so entry 0 is month 1.
    std::array<std::string, 12> LongMonthNames{"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Patterns in the usual d/m/y/h/n/s notation (n = minutes), as the locale gives them.
    std::string ShortDateFormat = "dd.mm.yyyy";
    std::string LongDateFormat = "dddd, d mmmm yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    // DateSeparator replaces each '/' and TimeSeparator each ':' in a format; DecimalSeparator
    // replaces the '.' in decimal duration texts.
    char DateSeparator = '.';
    char TimeSeparator = ':';
    char DecimalSeparator = '.';
};

}  // namespace pb
