/*
 * Turns a date-time value into text by a format pattern, and whole minutes into a duration text,
 * using the locale's names and separators from TFormatSettings. FormatDateTime hands the work to
 * Format, which decodes the value once and then walks the pattern letter run by letter run,
 * appending fields. The locale's own date and time patterns are formatted by calling Format again
 * on them with inLocalePattern set, so they are expanded one level deep only. MinutesToText picks
 * the largest unit that shows the count exactly with at most two decimals.
 */
#include "common/DateTimeFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace pb {

namespace {

// Zero-pads to at least digits characters and never cuts a longer value, so Number(5, 2) gives
// "05" and Number(2024, 2) gives "2024".
std::string Number(long long value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", digits, value);
    return text;
}

// The word must be given in lower case, since only the text's side is lowered before comparing;
// reaching the end of s before the word ends is a mismatch.
bool StartsWithNoCase(const std::string& s, std::size_t at, const char* word) {
    for (std::size_t i = 0; word[i] != '\0'; ++i)
        if (at + i >= s.size() || std::tolower(static_cast<unsigned char>(s[at + i])) != word[i])
            return false;
    return true;
}

// A whole or decimal number in its shortest form, with the locale's separator.
std::string Decimal(double value, char separator) {
    char text[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 1.5 gives "1.5" and 2.0 gives "2".
    auto result = std::to_chars(text, text + sizeof text, value);
    std::string out(text, result.ptr);
    for (char& c : out)
        if (c == '.')
            c = separator;
    return out;
}

// Declared ahead because FormatDateTime below calls it before its definition.
std::string Format(const std::string& format, TDateTime value, const TFormatSettings& settings,
                   bool inLocalePattern);

}  // namespace

std::string FormatDateTime(const std::string& format, TDateTime value,
                           const TFormatSettings& settings) {
    return Format(format, value, settings, false);
}

namespace {

// inLocalePattern: formatting one of the locale's own patterns, where the letters that stand
// for those patterns (ddddd, dddddd, t, tt) are not expanded again.
std::string Format(const std::string& format, TDateTime value, const TFormatSettings& settings,
                   bool inLocalePattern) {
    // NaN or infinity has no date to decode and gives an empty text, as a date outside the
    // decodable range does.
    if (!std::isfinite(value))
        return {};
    int year, month, day;
    if (!TryDecodeDate(DayNumber(value), year, month, day))
        return {};
    int hour, minute, second, ms;
    DecodeTime(value, hour, minute, second, ms);
    // Used as the index into the 7-entry day-name arrays.
    const int weekday = DayOfWeek(DayNumber(value));

    // A 12-hour clock when the format holds an AM/PM marker anywhere.
    bool twelveHour = false;
    for (std::size_t i = 0; i < format.size(); ++i)
        if (StartsWithNoCase(format, i, "am/pm") || StartsWithNoCase(format, i, "a/p"))
            twelveHour = true;
    // Hour 0 shows as 12 and 13 as 1 on a 12-hour clock; the AM/PM choice below still uses the
    // 24-hour value.
    const int shownHour = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;

    std::string out;
    // Set by an h run and cleared by any other letter run, so "hh:mm" reads mm as minutes while
    // "hh mmmm" and "dd/mm" read it as the month.
    bool afterHour = false;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The quoted text is copied without its quotes; an unclosed quote runs to the end of the
        // format, and i then passes the end, which ends the loop.
        if (c == '"' || c == '\'') {
            std::size_t end = format.find(c, i + 1);
            if (end == std::string::npos)
                end = format.size();
            out.append(format, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // The case of the marker's first letter sets the case of the whole output, so "Am/pm"
        // gives "AM" or "PM".
        if (StartsWithNoCase(format, i, "am/pm")) {
            const bool upper = std::isupper(static_cast<unsigned char>(format[i])) != 0;
            out += hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
            continue;
        }
        if (StartsWithNoCase(format, i, "a/p")) {
            const bool upper = std::isupper(static_cast<unsigned char>(format[i])) != 0;
            out += hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
            i += 3;
            continue;
        }
        // A run is the maximal stretch of the same letter in any case, so "dDd" counts as ddd.
        std::size_t run = 1;
        while (i + run < format.size() &&
               std::tolower(static_cast<unsigned char>(format[i + run])) == lower)
            ++run;
        switch (lower) {
            case 'd':
                // Inside a locale pattern, five or more d's fall through to the long day name
                // rather than expanding a date pattern again, which would recurse without end.
                if (run >= 5 && !inLocalePattern)
                    out += Format(run == 5 ? settings.ShortDateFormat : settings.LongDateFormat,
                                  value, settings, true);
                else if (run >= 4)
                    out += settings.LongDayNames[weekday];
                else if (run == 3)
                    out += settings.ShortDayNames[weekday];
                else
                    out += Number(day, static_cast<int>(run));
                break;
            case 'm':
                // Only runs of one or two count as minutes after an hour; "hh mmm" still gives the
                // short month name.
                if (afterHour && run <= 2)
                    out += Number(minute, static_cast<int>(run));
                else if (run >= 4)
                    out += settings.LongMonthNames[month - 1];
                else if (run == 3)
                    out += settings.ShortMonthNames[month - 1];
                else
                    out += Number(month, static_cast<int>(run));
                break;
            case 'y':
                // Three or more y's give the four-digit year; for 2024, "yy" gives "24" and "yyy"
                // gives "2024".
                out += run <= 2 ? Number(year % 100, 2) : Number(year, 4);
                break;
            case 'h':
                out += Number(shownHour, run >= 2 ? 2 : 1);
                break;
            case 'n':
                out += Number(minute, run >= 2 ? 2 : 1);
                break;
            case 's':
                out += Number(second, run >= 2 ? 2 : 1);
                break;
            case 'z':
                out += Number(ms, run >= 3 ? 3 : 1);
                break;
            case 't':
                // Inside a locale pattern, t letters are copied as they stand.
                if (inLocalePattern)
                    out.append(format, i, run);
                else
                    out += Format(run == 1 ? settings.ShortTimeFormat : settings.LongTimeFormat,
                                  value, settings, true);
                break;
            case '/':
                out.append(run, settings.DateSeparator);
                break;
            case ':':
                out.append(run, settings.TimeSeparator);
                break;
            default:
                out.append(format, i, run);
                break;
        }
        // Quoted text and AM/PM markers skip this step through their continue, so they leave
        // afterHour as it was.
        if (lower == 'h')
            afterHour = true;
        else if (std::isalpha(static_cast<unsigned char>(lower)))
            afterHour = false;
        i += run;
    }
    return out;
}

}  // namespace

std::string MinutesToText(std::int64_t m, const TFormatSettings& settings) {
    constexpr std::int64_t kWeek = 10080, kDay = 1440, kHour = 60;
    // Negative counts pass every test below and end as minutes. Worked: 20160 is 2 weeks; 2160 is
    // divisible by 72, giving 1.5 days; 150 is divisible by 6, giving 2.5 hours; 45 is below an
    // hour and stays "45 minutes".
    if (m >= kWeek && m % kWeek == 0)
        return std::to_string(m / kWeek) + (m == kWeek ? " week" : " weeks");
    // m x 100 a multiple of 1440, and m x 10 one of 60, without overflowing.
    if (m >= kDay && m % 72 == 0)
        return Decimal(static_cast<double>(m) / kDay, settings.DecimalSeparator) +
               (m == kDay ? " day" : " days");
    // Zero also lands here and gives "0 minutes"; only exactly 1 takes the singular.
    if (m < kHour || m % 6 != 0)
        return std::to_string(m) + (m == 1 ? " minute" : " minutes");
    // Divisible by 6 means at most one decimal, for example 90 gives "1.5 hours".
    return Decimal(static_cast<double>(m) / kHour, settings.DecimalSeparator) +
           (m == kHour ? " hour" : " hours");
}

}  // namespace pb
