#pragma once
// Dates on the command line: typed as YYYY-MM-DD or YYYY-MM-DD HH:MM (local time), printed
// in the same ISO shapes so that the output of one command can be typed into another.
#include <optional>
#include <string>

#include "common/DateTime.h"

namespace pb {

struct TCliDate {
    TDateTime Value = 0.0;
    bool HasTime = false;
};

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DDTHH:MM". EUsageError naming the option for
// anything else, a date that does not exist included (2023-02-29, 24:00).
TCliDate ParseCliDate(const std::string& text, const std::string& option);
// A whole number in [min, max]; EUsageError naming the option otherwise.
long long ParseCliInteger(const std::string& text, const std::string& option, long long min,
                          long long max);

// "YYYY-MM-DD" of the day of a date-time; nothing for a value without a calendar date
// (stored garbage: not finite, or outside the years 1..9999).
std::optional<std::string> IsoDate(TDateTime value);
// "HH:MM" of the time of day.
std::string IsoTime(TDateTime value);
// "YYYY-MM-DDTHH:MM:SS"; nothing for a value without a calendar date.
std::optional<std::string> IsoDateTime(TDateTime value);

// True when the value has a calendar date, so the helpers above can decode it.
bool HasCalendarDate(TDateTime value);

}  // namespace pb
