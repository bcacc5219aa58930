#pragma once
// Date and time texts in the locale's d/m/y/h/n/s notation.
#include <cstdint>
#include <string>

#include "common/DateTime.h"
#include "common/FormatSettings.h"

namespace pb {

// Formats value by format. Letters are case-insensitive:
//   d dd ddd dddd   day, two-digit day, short and long day name
//   ddddd dddddd    the locale's short and long date
//   t tt            the locale's short and long time
//   m mm mmm mmmm   month, two-digit month, short and long month name; m or mm right after
//                   an hour reads as minutes
//   yy yyyy         two- and four-digit year
//   h hh n nn s ss  hour, minute, second (one or two digits); z zzz milliseconds
//   AM/PM am/pm a/p 12-hour clock with that marker
//   / :             the locale's date and time separators
//   "..." '...'     literal text
// Every other character stands for itself. A date outside the years 1..9999 gives an empty
// text.
std::string FormatDateTime(const std::string& format, TDateTime value,
                           const TFormatSettings& settings);

// The duration text of whole minutes: weeks when it is a whole number of weeks, days when a
// day count with at most two decimals, minutes below an hour or when not a tenth of an hour,
// otherwise hours (for example "2 weeks", "1.5 days", "45 minutes", "2.5 hours"), with the
// locale's decimal separator.
std::string MinutesToText(std::int64_t minutes, const TFormatSettings& settings);

}  // namespace pb
