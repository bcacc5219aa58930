/*
 * Parses dates and whole numbers typed on the command line, and formats stored date-times back as
 * ISO text with fixed separators, so one command's output can be typed into another. Parsing
 * checks the shape by fixed character positions through ReadDigits, then lets TryEncodeDate refuse
 * days that do not exist. Formatting first checks HasCalendarDate and gives nothing or a
 * placeholder for values it cannot decode.
 */
#include "apps/cli/CliDates.h"

#include <cmath>

#include "apps/cli/CliErrors.h"
#include "common/DateTimeFormat.h"

namespace pb {

namespace {

// ISO texts take nothing from the locale but the separators, which are fixed here.
const TFormatSettings kIsoFormat = [] {
    TFormatSettings f;
    f.DateSeparator = '-';
    f.TimeSeparator = ':';
    return f;
}();

// Exactly `count` ASCII digits starting at pos.
bool ReadDigits(const std::string& text, std::size_t pos, std::size_t count, int& out) {
    // The length is checked first, so a short text fails instead of reading past its end.
    if (pos + count > text.size())
        return false;
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

EUsageError BadDate(const std::string& text, const std::string& option) {
    return EUsageError("--" + option + ": \"" + text +
                       "\" is not a date (YYYY-MM-DD or YYYY-MM-DD HH:MM)");
}

}  // namespace

TCliDate ParseCliDate(const std::string& text, const std::string& option) {
    int year, month, day;
    // The dashes must sit at positions 4 and 7: "2026-12-14".
    if (text.size() < 10 || !ReadDigits(text, 0, 4, year) || text[4] != '-' ||
        !ReadDigits(text, 5, 2, month) || text[7] != '-' || !ReadDigits(text, 8, 2, day))
        throw BadDate(text, option);
    int dayNumber;
    // A well-shaped but nonexistent day such as 2023-02-29 is refused here.
    if (!TryEncodeDate(year, month, day, dayNumber))
        throw BadDate(text, option);
    TCliDate result{static_cast<TDateTime>(dayNumber), false};
    // A date alone is midnight of that day, with HasTime false.
    if (text.size() == 10)
        return result;
    int hour, minute;
    // The time part must fill exactly 16 characters, "2026-12-14 09:30" or with T. A one-digit
    // hour such as 9:30 fails the shape here, and 24:00 fails the hour test.
    if (text.size() != 16 || (text[10] != ' ' && text[10] != 'T') ||
        !ReadDigits(text, 11, 2, hour) || text[13] != ':' || !ReadDigits(text, 14, 2, minute) ||
        hour > 23 || minute > 59)
        throw BadDate(text, option);
    result.HasTime = true;
    result.Value = EncodeDateTime(year, month, day, hour, minute);
    return result;
}

long long ParseCliInteger(const std::string& text, const std::string& option, long long min,
                          long long max) {
    std::size_t pos = 0;
    // Only a leading minus is accepted; "+5" fails as not a whole number.
    bool negative = false;
    if (pos < text.size() && text[pos] == '-') {
        negative = true;
        ++pos;
    }
    if (pos == text.size())
        throw EUsageError("--" + option + ": \"" + text + "\" is not a whole number");
    long long value = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9')
            throw EUsageError("--" + option + ": \"" + text + "\" is not a whole number");
        // Before the next multiplication the value is at most 100000000000, so value * 10 + 9
        // stays near 10^12, far below the long long limit.
        if (value > 100000000000LL)  // far beyond every range asked for; stops overflow
            throw EUsageError("--" + option + ": " + text + " is out of range");
        value = value * 10 + (text[pos] - '0');
    }
    if (negative)
        value = -value;
    // The range is checked after the sign is applied, so "-0" passes as 0.
    if (value < min || value > max)
        throw EUsageError("--" + option + ": " + text + " is out of range (" + std::to_string(min) +
                          " to " + std::to_string(max) + ")");
    return value;
}

bool HasCalendarDate(TDateTime value) {
    return IsCalendarDateTime(value);
}

std::optional<std::string> IsoDate(TDateTime value) {
    if (!HasCalendarDate(value))
        return std::nullopt;
    return FormatDateTime("yyyy-mm-dd", value, kIsoFormat);
}

std::string IsoTime(TDateTime value) {
    // Values without a calendar date print "--:--" instead of failing.
    return HasCalendarDate(value) ? FormatDateTime("hh:nn", value, kIsoFormat) : "--:--";
}

std::optional<std::string> IsoDateTime(TDateTime value) {
    if (!HasCalendarDate(value))
        return std::nullopt;
    return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", value, kIsoFormat);
}

}  // namespace pb
