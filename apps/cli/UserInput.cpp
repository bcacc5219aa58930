/*
 * Turns typed dates and durations into values and throws EUsageError naming the option for
 * anything else. ParseUserDate first tries a bare time, then splits a date part from a time part
 * at a blank or at the "T" of an ISO form; the date part goes to ParseCliDate when it is a
 * ten-character digit form and to ReadDay otherwise. ParseDuration adds up unit-tagged numbers
 * into minutes. Both lowercase their input first, so "Monday", "1H" and "...T09:00" match.
 */
#include "apps/cli/UserInput.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "apps/cli/CliErrors.h"

namespace pb {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

EUsageError BadDate(const std::string& text, const std::string& option) {
    return EUsageError("--" + option + ": \"" + text +
                       "\" is not a date (YYYY-MM-DD, today, tomorrow, yesterday, a weekday, "
                       "+3d or -1w, each optionally followed by a time such as 9:00)");
}

// "H:MM" or "HH:MM" as a time of day; false for anything else.
bool ReadTime(const std::string& text, int& hour, int& minute) {
    const std::size_t colon = text.find(':');
    // The colon must sit at index 1 or 2 with exactly two characters after it: "9:00" and "09:00"
    // pass, "9:0" and "123:00" fail.
    if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() != colon + 3)
        return false;
    hour = 0;
    minute = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == colon)
            continue;
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        int& part = i < colon ? hour : minute;
        // Digits before the colon build the hour and those after build the minute: "09:30" gives 9
        // and 30.
        part = part * 10 + (text[i] - '0');
    }
    return hour <= 23 && minute <= 59;
}

// The day the date part names, or false when it names none. Day numbers outside the
// calendar are refused by the caller.
bool ReadDay(const std::string& word, int today, int& day) {
    static const char* const kDays[] = {"sunday",   "monday", "tuesday", "wednesday",
                                        "thursday", "friday", "saturday"};
    if (word == "today" || word == "tomorrow" || word == "yesterday") {
        day = today + (word == "tomorrow" ? 1 : word == "yesterday" ? -1 : 0);
        return true;
    }
    for (int weekday = 0; weekday < 7; ++weekday) {
        const std::string name = kDays[weekday];
        if (word == name || word == name.substr(0, 3)) {
            // The coming day of that name: one to seven days ahead.
            int ahead = (weekday - DayOfWeek(today) + 7) % 7;
            day = today + (ahead == 0 ? 7 : ahead);
            return true;
        }
    }
    // A step needs a sign, at least one digit and a unit letter, so it is at least three
    // characters long.
    if (word.size() < 3 || (word[0] != '+' && word[0] != '-'))
        return false;
    long long amount = 0;
    std::size_t pos = 1;
    for (; pos < word.size() && std::isdigit(static_cast<unsigned char>(word[pos])); ++pos) {
        amount = amount * 10 + (word[pos] - '0');
        if (amount > 10000000)  // beyond the calendar in any unit; stops overflow
            return false;
    }
    // pos == 1 means no digits were read; the unit must be the one character left, so "+3dd" and
    // "+3" fail.
    if (pos == 1 || pos + 1 != word.size())
        return false;
    if (word[0] == '-')
        amount = -amount;
    const char unit = word[pos];
    if (unit == 'd' || unit == 'w') {
        const long long target = today + amount * (unit == 'w' ? 7 : 1);
        if (target < INT32_MIN || target > INT32_MAX)
            return false;
        day = static_cast<int>(target);
        return true;
    }
    if (unit != 'm' && unit != 'y')
        return false;
    int year, month, dayOfMonth;
    DecodeDate(today, year, month, dayOfMonth);
    // Steps are counted in months since year 0: from 2026-01-31, "+1m" gives year 2026, month 2
    // and day min(31, 28) = 28. Fewer than 12 months is year 0, and 10000 * 12 or more is beyond
    // 9999.
    long long months =
        static_cast<long long>(year) * 12 + (month - 1) + amount * (unit == 'y' ? 12 : 1);
    if (months < 12 || months >= 10000LL * 12)
        return false;
    year = static_cast<int>(months / 12);
    month = static_cast<int>(months % 12) + 1;
    day = EncodeDate(year, month, std::min(dayOfMonth, DaysInMonth(year, month)));
    return true;
}

}  // namespace

TCliDate ParseUserDate(const std::string& text, const std::string& option, TDateTime now) {
    const std::string lower = Lower(text);
    // Only the day of `now` counts; relative words ignore its time of day.
    const int today = DayNumber(DateOf(now));
    int hour = 0, minute = 0;
    if (ReadTime(lower, hour, minute))
        return {IncDateTime(static_cast<TDateTime>(today), EncodeTime(hour, minute)), true};

    std::string datePart = lower, timePart;
    std::size_t split = lower.find(' ');
    // With no blank, an ISO "YYYY-MM-DDTHH:MM" splits at index 10, where the lowercased "t" sits.
    if (split == std::string::npos && lower.size() > 10 &&
        std::isdigit(static_cast<unsigned char>(lower[0])) && lower[10] == 't')
        split = 10;
    if (split != std::string::npos) {
        datePart = lower.substr(0, split);
        timePart = lower.substr(split + 1);
        if (timePart.empty() || !ReadTime(timePart, hour, minute))
            throw BadDate(text, option);
    }
    // The flag in the result is set exactly when a time was typed after the date.
    if (datePart.size() == 10 && std::isdigit(static_cast<unsigned char>(datePart[0]))) {
        TCliDate date = ParseCliDate(datePart, option);
        if (timePart.empty())
            return date;
        return {IncDateTime(date.Value, EncodeTime(hour, minute)), true};
    }
    int day = 0;
    // ReadDay can produce a day number outside the calendar (for example "+9999999d"), which
    // IsCalendarDateTime refuses.
    if (!ReadDay(datePart, today, day) || !IsCalendarDateTime(static_cast<TDateTime>(day)))
        throw BadDate(text, option);
    if (timePart.empty())
        return {static_cast<TDateTime>(day), false};
    return {IncDateTime(static_cast<TDateTime>(day), EncodeTime(hour, minute)), true};
}

long long ParseDuration(const std::string& text, const std::string& option, long long maxMinutes) {
    const std::string lower = Lower(text);
    auto bad = [&] {
        return EUsageError("--" + option + ": \"" + text +
                           "\" is not a duration (minutes such as 90, or 1h30m, 2d, 1w)");
    };
    if (lower.empty())
        throw bad();
    // A leading minus gets its own range message instead of the syntax message.
    if (lower[0] == '-')
        throw EUsageError("--" + option + ": " + text +
                          " is out of range (a length is never negative)");
    long long total = 0, number = 0;
    bool digits = false, units = false;
    for (char c : lower) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            number = number * 10 + (c - '0');
            digits = true;
            // The cap of 10^12 keeps number * unit within long long even for weeks (10^12 * 10080
            // is about 10^16).
            if (number > 1000000000000LL)
                throw EUsageError("--" + option + ": " + text + " is too long");
            continue;
        }
        if (!digits)
            throw bad();
        const long long unit = c == 'w'   ? 7 * 1440
                               : c == 'd' ? 1440
                               : c == 'h' ? 60
                               : c == 'm' ? 1
                                          : 0;
        if (unit == 0)
            throw bad();
        // "1h30m" adds 1 * 60 and then 30 * 1, giving 90.
        total += number * unit;
        number = 0;
        digits = false;
        units = true;
        if (total > 1000000000000LL)
            throw EUsageError("--" + option + ": " + text + " is too long");
    }
    // A trailing number with no unit counts as plain minutes only when it is the whole text: "90"
    // gives 90.
    if (digits) {
        if (units)  // "1h30" leaves the unit of its last number unknown
            throw bad();
        total = number;
    }
    if (total > maxMinutes)
        throw EUsageError("--" + option + ": " + text + " is too long (at most " +
                          std::to_string(maxMinutes) + " minutes)");
    return total;
}

}  // namespace pb
