/*
 * Turns a --repeat text such as "weekly/2:mon,thu:count=10" into TRecurrenceData, and checks the
 * result. The text has up to three colon-separated parts: KIND[/INTERVAL], an optional detail, and
 * an optional end (count=N or until=DATE) that must come last. ApplyRepeatPattern fills the fields
 * from the text and takes any days and months left unstated from the event's start. It raises
 * EUsageError through Bad on text it cannot read. CheckRepeatPattern then checks the ranges and
 * that an until date does not lie before the start, reporting in the same message form.
 */
#include "apps/cli/RepeatPattern.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "apps/cli/CliDates.h"
#include "apps/cli/CliErrors.h"

namespace pb {

namespace {

// Empty parts are kept: "a::b" gives three parts with an empty middle one, and "" gives one empty
// part. substr with npos takes the rest of the text.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type begin = 0;
    while (true) {
        auto end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end == std::string::npos ? end : end - begin));
        if (end == std::string::npos)
            return parts;
        begin = end + 1;
    }
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

EUsageError Bad(const std::string& pattern, const std::string& why) {
    return EUsageError("--repeat \"" + pattern + "\": " + why +
                       " (see 'pocketbell-cli add --help')");
}

// At most nine digits are allowed, so stol cannot overflow int32: the largest, 999999999, fits.
// Signs and spaces are refused, so "-1" and " 2" fail. "0" passes here and is judged by
// CheckRepeatPattern or ApplyEnd.
std::int32_t Number(const std::string& pattern, const std::string& text, const char* what) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        throw Bad(pattern, std::string("\"") + text + "\" is not a number of " + what);
    return static_cast<std::int32_t>(std::stol(text));
}

// 0 = Sunday .. 6 = Saturday, or -1.
int WeekdayOf(const std::string& word) {
    static const char* const kNames[] = {"sunday",   "monday", "tuesday", "wednesday",
                                         "thursday", "friday", "saturday"};
    std::string w = Lower(word);
    for (int i = 0; i < 7; ++i)
        if (w.size() >= 3 && std::string(kNames[i]).compare(0, w.size(), w) == 0)
            return i;
    return -1;
}

// 1..12 from a name (jan, january) or a number as typed; 0 when it is neither.
std::int32_t MonthOf(const std::string& pattern, const std::string& word) {
    static const char* const kNames[] = {"january",   "february", "march",    "april",
                                         "may",       "june",     "july",     "august",
                                         "september", "october",  "november", "december"};
    // A word starting with a digit is read as a number and returned without a range check.
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))
        return Number(pattern, word, "the month");
    std::string w = Lower(word);
    for (int i = 0; i < 12; ++i)
        if (w.size() >= 3 && std::string(kNames[i]).compare(0, w.size(), w) == 0)
            return i + 1;
    throw Bad(pattern, "\"" + word + "\" is not a month");
}

// first..fourth, last -> 1..5, or 0.
std::int32_t OrdinalOf(const std::string& word) {
    static const char* const kNames[] = {"first", "second", "third", "fourth", "last"};
    std::string w = Lower(word);
    for (int i = 0; i < 5; ++i)
        if (w == kNames[i])
            return i + 1;
    return 0;
}

// day, weekday, weekend-day, sun..sat -> the day kind; false for anything else.
bool DayKindOf(const std::string& word, std::uint8_t& kind) {
    std::string w = Lower(word);
    // Only whole words match after lowering, apart from weekday names, which go through WeekdayOf
    // so that "tue" works. A weekday gives dkSunday plus 0..6.
    if (w == "day") {
        kind = dkDay;
    } else if (w == "weekday") {
        kind = dkWeekday;
    } else if (w == "weekend-day" || w == "weekendday") {
        kind = dkWeekendDay;
    } else if (int day = WeekdayOf(w); day >= 0) {
        kind = static_cast<std::uint8_t>(dkSunday + day);
    } else {
        return false;
    }
    return true;
}

// "ORD-KIND" (KIND may itself hold a "-": weekend-day); false when `text` has no ordinal.
bool OrdinalDay(const std::string& pattern, const std::string& text, std::int32_t& index,
                std::uint8_t& kind) {
    auto dash = text.find('-');
    // Only the text before the first dash is tried as an ordinal, so "last-weekend-day" splits
    // into "last" and "weekend-day". A first part that is not an ordinal, such as "dec" in
    // "dec-24", returns false and the caller reads a plain day. A known ordinal followed by a bad
    // kind throws.
    if (dash == std::string::npos || !(index = OrdinalOf(text.substr(0, dash))))
        return false;
    if (!DayKindOf(text.substr(dash + 1), kind))
        throw Bad(pattern, "\"" + text.substr(dash + 1) +
                               "\" is not day, weekday, weekend-day or a weekday name");
    return true;
}

void ApplyEnd(const std::string& pattern, const std::string& end, TRecurrenceData& data) {
    // compare(0, 6, ...) tests the prefix. "count=" alone leaves an empty number, which Number
    // refuses.
    if (end.compare(0, 6, "count=") == 0) {
        data.OccurrenceCount = Number(pattern, end.substr(6), "occurrences");
        if (data.OccurrenceCount < 1)
            throw Bad(pattern, "count must be 1 or more");
    } else if (end.compare(0, 6, "until=") == 0) {
        TCliDate until = ParseCliDate(end.substr(6), "repeat until");
        // An OccurrenceCount of 0 marks an end date, and CheckRepeatPattern reads it that way when
        // it compares EndDate with the start.
        data.OccurrenceCount = 0;
        data.EndDate = DateOf(until.Value);
    } else {
        throw Bad(pattern, "\"" + end + "\" is neither count=N nor until=YYYY-MM-DD");
    }
}

}  // namespace

void ApplyRepeatPattern(const std::string& pattern, TDateTime start, TRecurrenceData& data) {
    std::vector<std::string> parts = Split(pattern, ':');
    if (parts.size() > 3)
        throw Bad(pattern, "too many parts");
    // The end, when given, is the last part.
    data.OccurrenceCount = -1;
    // The end is recognised only by its prefix, and only when there are at least two parts. So
    // "daily:count=5" gets an end, but "count=5" alone is read as a kind and refused.
    if (parts.size() > 1 &&
        (parts.back().compare(0, 6, "count=") == 0 || parts.back().compare(0, 6, "until=") == 0)) {
        ApplyEnd(pattern, parts.back(), data);
        parts.pop_back();
    }
    // Three parts left means the third was not an end; "daily:count=3:mon" lands here.
    if (parts.size() > 2)
        throw Bad(pattern, "the end (count=N or until=DATE) goes last");
    // Only the kind and interval are lowered. The detail keeps its case, and each helper lowers
    // what it reads.
    std::string kindText = Lower(parts[0]);
    std::string interval;
    if (auto slash = kindText.find('/'); slash != std::string::npos) {
        interval = kindText.substr(slash + 1);
        kindText.erase(slash);
    }
    const std::string detail = parts.size() > 1 ? parts[1] : std::string();
    const bool hasDetail = parts.size() > 1;

    // The start's date gives the defaults: weekly uses its weekday, monthly its day, and yearly
    // its day and month.
    int year, month, day;
    DecodeDate(DayNumber(start), year, month, day);
    const int weekday = DayOfWeek(DayNumber(start));

    if (kindText == "daily") {
        if (hasDetail)
            throw Bad(pattern, "daily takes no days; use weekly or weekdays");
        data.RecurrenceKind = rkDaily;
        data.DayKind = dkDay;
        // "daily/3" gives Interval 3. "daily/0" passes here and is refused by CheckRepeatPattern.
        data.Interval = interval.empty() ? 1 : Number(pattern, interval, "days");
    } else if (kindText == "weekdays") {
        if (hasDetail || !interval.empty())
            throw Bad(pattern, "weekdays takes no interval and no days");
        data.RecurrenceKind = rkDaily;
        data.DayKind = dkWeekday;
        data.Interval = 1;
    } else if (kindText == "weekly") {
        data.RecurrenceKind = rkWeekly;
        data.Interval = interval.empty() ? 1 : Number(pattern, interval, "weeks");
        std::uint8_t days = 0;
        if (!hasDetail) {
            days = static_cast<std::uint8_t>(1u << weekday);
        } else {
            for (const std::string& name : Split(detail, ',')) {
                int d = WeekdayOf(name);
                if (d < 0)
                    throw Bad(pattern, "\"" + name + "\" is not a weekday (sun, mon, ... sat)");
                // Bit d stands for weekday d, with Sunday as 0, so "mon,fri" gives 2|32 = 34. A
                // repeated name sets the same bit again.
                days |= static_cast<std::uint8_t>(1u << d);
            }
        }
        data.WeekDays = days;
    } else if (kindText == "monthly") {
        data.RecurrenceKind = rkMonthly;
        data.Interval = interval.empty() ? 1 : Number(pattern, interval, "months");
        std::int32_t index;
        std::uint8_t kind;
        if (!hasDetail) {
            data.DayKind = dkDayOfMonth;
            // Without a detail, a monthly series repeats on the start's day of the month; that day
            // is not adjusted here for shorter months.
            data.DayIndex = day;
        } else if (OrdinalDay(pattern, detail, index, kind)) {
            data.DayKind = kind;
            data.DayIndex = index;
        } else {
            data.DayKind = dkDayOfMonth;
            data.DayIndex = Number(pattern, detail, "the day of the month");
        }
    } else if (kindText == "yearly") {
        if (!interval.empty())
            throw Bad(pattern, "yearly takes no interval");
        data.RecurrenceKind = rkYearly;
        std::int32_t index;
        std::uint8_t kind;
        if (!hasDetail) {
            data.DayKind = dkDayOfMonth;
            data.DayIndex = day;
            // For yearly, Interval holds the month (1..12), not a repeat count, and
            // CheckRepeatPattern reads it as one.
            data.Interval = month;
        } else if (OrdinalDay(pattern, detail.substr(0, detail.rfind('-')), index, kind)) {
            data.DayKind = kind;
            data.DayIndex = index;
            data.Interval = MonthOf(pattern, detail.substr(detail.rfind('-') + 1));
        } else {
            // Here the first dash splits the month from the day: "dec-24" gives month 12 and day
            // 24.
            auto dash = detail.find('-');
            if (dash == std::string::npos)
                throw Bad(pattern, "yearly needs MON-D or ORD-KIND-MON, e.g. dec-24");
            data.DayKind = dkDayOfMonth;
            data.Interval = MonthOf(pattern, detail.substr(0, dash));
            data.DayIndex = Number(pattern, detail.substr(dash + 1), "the day of the month");
        }
    } else {
        throw Bad(pattern,
                  "\"" + parts[0] + "\" is not daily, weekdays, weekly, monthly or yearly");
    }
}

// Works on data already filled in, and raises EUsageError through Bad for the first rule broken,
// in this order: interval, day and month, then end date.
void CheckRepeatPattern(const std::string& pattern, TDateTime start, const TRecurrenceData& data) {
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    // A yearly pattern keeps its month where the others keep their interval.
    if (data.RecurrenceKind != rkYearly && data.Interval < 1)
        throw Bad(pattern, "an interval of " + std::to_string(data.Interval) +
                               " repeats nothing; give 1 or more");
    // The range 1..31 applies only to day-of-month kinds. Ordinal kinds keep an index of 1..5 from
    // OrdinalOf.
    if (data.DayKind == dkDayOfMonth &&
        (data.RecurrenceKind == rkMonthly || data.RecurrenceKind == rkYearly)) {
        if (data.DayIndex < 1 || data.DayIndex > 31)
            throw Bad(pattern, "day " + std::to_string(data.DayIndex) +
                                   " lies outside every month (1 to 31)");
        if (data.RecurrenceKind == rkYearly) {
            // Checking against DaysInMonth of the leap year 2000 gives each month its longest
            // length, so "feb-29" is kept and "feb-30" refused.
            if (data.Interval < 1 || data.Interval > 12)
                throw Bad(pattern,
                          "month " + std::to_string(data.Interval) + " is not a month (1 to 12)");
            // 29 February exists in leap years.
            if (data.DayIndex > DaysInMonth(2000, data.Interval))
                throw Bad(pattern, std::string(kMonths[data.Interval - 1]) + " has no day " +
                                       std::to_string(data.DayIndex));
        }
    }
    // Only dates are compared, because the start is cut to its date; an until on the start's own
    // day passes.
    if (data.OccurrenceCount == 0 && TimeLine(data.EndDate) < TimeLine(DateOf(start))) {
        auto end = IsoDate(data.EndDate);
        auto first = IsoDate(start);
        throw Bad(pattern, "the end " + (end ? *end : "?") + " lies before the start " +
                               (first ? *first : "?"));
    }
}

}  // namespace pb
