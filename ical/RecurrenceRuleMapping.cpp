/*
 * Translates between the engine's recurrence data and libical's RRULE, accepting a rule only where
 * both give the same dates. RruleFromPattern builds the text by frequency: DaySelection supplies
 * the monthly and yearly day parts, and a COUNT or UNTIL tail follows. PatternFromRrule refuses
 * rule parts with no pattern counterpart and fills a pattern from DTSTART's date and the BY lists.
 * It turns UNTIL into an end day, then builds a TOccurrencePattern to check that the series starts
 * on DTSTART's day. Weekday bits use Sunday as bit 0, matching kDayCodes.
 */
#include "ical/RecurrenceRuleMapping.h"

#include <algorithm>
#include <array>
#include <vector>

#include "recurrence/OccurrencePattern.h"
#include "recurrence/RecurrenceRule.h"

namespace pb {

namespace {

// Indexed by weekday number with Sunday as 0; weekday d has bit 1 << d in the masks.
constexpr std::array<const char*, 7> kDayCodes = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
constexpr std::uint8_t kWorkDayBits = 0x3E;     // Monday..Friday
constexpr std::uint8_t kWeekendDayBits = 0x41;  // Saturday, Sunday

std::string DayList(std::uint8_t bits) {
    std::string out;
    // In week order from Monday, as calendars usually write them.
    for (int i = 1; i <= 7; ++i) {
        // i runs 1..7, so i % 7 visits Monday (1) through Saturday (6) and ends with Sunday (0).
        // The bits (1<<1)|(1<<0) give "MO,SU".
        int d = i % 7;
        if (bits & (1u << d))
            out += (out.empty() ? "" : ",") + std::string(kDayCodes[static_cast<std::size_t>(d)]);
    }
    return out;
}

// BYMONTHDAY/BYDAY/BYSETPOS of a monthly or yearly pattern's day selection; false when the
// selection picks no day.
bool DaySelection(const TRecurrenceData& d, std::string& out, bool& dayKindIsDay) {
    // Index 5 means the last one and is written as -1; 1..4 stay as they are.
    auto ordinal = [](std::int32_t n) { return n == 5 ? std::string("-1") : std::to_string(n); };
    auto dayOfMonth = [&](std::int32_t day) {
        if (day <= 28)
            out = ";BYMONTHDAY=" + std::to_string(day);
        else
            // Day D, or the last day of a shorter month: the first of {D, last}.
            out = ";BYMONTHDAY=" + std::to_string(std::min(day, 31)) + ",-1;BYSETPOS=1";
    };
    switch (d.DayKind) {
        case dkDayOfMonth:
            if (d.DayIndex < 1)
                return false;
            dayOfMonth(d.DayIndex);
            return true;
        case dkDay:
            if (d.DayIndex < 1)
                return false;
            // For this kind, index 5 stands for the month's last day.
            if (d.DayIndex == 5) {
                out = ";BYMONTHDAY=-1";
            } else {
                dayOfMonth(d.DayIndex);
                // Days 1..4 written as BYMONTHDAY read back like a day of the month. The flag lets
                // PatternFromRrule choose dkDay again.
                dayKindIsDay = d.DayIndex <= 4;
            }
            return true;
        case dkWeekday:
        case dkWeekendDay:
            if (d.DayIndex < 1 || d.DayIndex > 5)
                return false;
            out = ";BYDAY=" + DayList(d.DayKind == dkWeekday ? kWorkDayBits : kWeekendDayBits) +
                  ";BYSETPOS=" + ordinal(d.DayIndex);
            return true;
        default:
            // The remaining kinds are the named weekdays from dkSunday to dkSaturday. Tuesday with
            // index 2 gives "BYDAY=2TU", and index 5 gives "-1TU".
            if (d.DayKind > dkSaturday || d.DayIndex < 1 || d.DayIndex > 5)
                return false;
            out = ";BYDAY=" + ordinal(d.DayIndex) +
                  kDayCodes[static_cast<std::size_t>(d.DayKind - dkSunday)];
            return true;
    }
}

std::string Two(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

std::string UntilText(TDateTime endDate, bool allDay) {
    int year, month, day;
    DecodeDate(DayNumber(endDate), year, month, day);
    // Adding 10000 and dropping the first digit pads the year to four digits: 987 gives "0987".
    std::string date = std::to_string(year + 10000).substr(1) + Two(month) + Two(day);
    // The pattern keeps every occurrence on the end date's day, whatever its time.
    return allDay ? date : date + "T235959";
}

bool IsEnd(short v) {
    // libical ends a BY array with this value when fewer entries than its size are set.
    return v == ICAL_RECURRENCE_ARRAY_MAX;
}

template <std::size_t N>
std::vector<short> Values(const short (&array)[N]) {
    std::vector<short> out;
    for (std::size_t i = 0; i < N && !IsEnd(array[i]); ++i)
        out.push_back(array[i]);
    return out;
}

int WeekdayOf(icalrecurrencetype_weekday w) {
    // libical numbers Sunday as 1, so subtracting one matches kDayCodes and the bit layout.
    return static_cast<int>(w) - 1;
}  // SU = 0

}  // namespace

bool RruleFromPattern(const TRecurrenceData& d, TDay weekStart, bool allDay, std::string& rrule,
                      bool& dayKindIsDay) {
    dayKindIsDay = false;
    std::string rule;
    switch (d.RecurrenceKind) {
        case rkDaily:
            if (d.DayKind == dkWeekday || d.DayKind == dkWeekendDay) {
                rule = "FREQ=DAILY;BYDAY=" +
                       DayList(d.DayKind == dkWeekday ? kWorkDayBits : kWeekendDayBits);
            } else if (d.DayKind == dkDay) {
                if (d.Interval < 1)
                    return false;
                rule = "FREQ=DAILY;INTERVAL=" + std::to_string(d.Interval);
            } else {
                // Other day kinds start on the start's day and then go on by work days: the
                // caller's check of the first occurrence decides whether that is a rule.
                rule = "FREQ=DAILY;BYDAY=" + DayList(kWorkDayBits);
            }
            break;
        case rkWeekly:
            // Only the seven low bits are weekdays, and an empty set has no RRULE.
            if (d.Interval < 1 || (d.WeekDays & 0x7F) == 0)
                return false;
            rule = "FREQ=WEEKLY;INTERVAL=" + std::to_string(d.Interval) +
                   ";BYDAY=" + DayList(d.WeekDays & 0x7F) +
                   ";WKST=" + kDayCodes[static_cast<std::size_t>(weekStart)];
            break;
        case rkMonthly: {
            std::string days;
            if (d.Interval < 1 || !DaySelection(d, days, dayKindIsDay))
                return false;
            rule = "FREQ=MONTHLY;INTERVAL=" + std::to_string(d.Interval) + days;
            break;
        }
        case rkYearly: {
            std::string days;
            // A yearly pattern keeps its month in Interval and its year step in YearInterval, so
            // Interval must lie in 1..12.
            if (d.YearInterval < 1 || d.Interval < 1 || d.Interval > 12 ||
                !DaySelection(d, days, dayKindIsDay))
                return false;
            rule = "FREQ=YEARLY;INTERVAL=" + std::to_string(d.YearInterval) +
                   ";BYMONTH=" + std::to_string(d.Interval) + days;
            break;
        }
        default:
            return false;
    }
    // A positive count ends the series by number, zero ends it on EndDate, and a negative count
    // writes no end.
    if (d.OccurrenceCount > 0)
        rule += ";COUNT=" + std::to_string(d.OccurrenceCount);
    else if (d.OccurrenceCount == 0) {
        if (!IsCalendarDateTime(d.EndDate))
            return false;
        rule += ";UNTIL=" + UntilText(d.EndDate, allDay);
    }
    rrule = rule;
    return true;
}

bool PatternFromRrule(const icalrecurrencetype& r, TDateTime start, TDateTime untilLocal,
                      TDay weekStart, bool dayKindIsDay, TRecurrenceData& data) {
    // BYSECOND, BYMINUTE, BYHOUR, BYYEARDAY and BYWEEKNO have no pattern counterpart, so any of
    // them refuses the rule. So does a non-positive interval or a negative count.
    if (!Values(r.by_second).empty() || !Values(r.by_minute).empty() ||
        !Values(r.by_hour).empty() || !Values(r.by_year_day).empty() ||
        !Values(r.by_week_no).empty() || r.interval < 1 || r.count < 0)
        return false;
    // A non-empty RSCALE names another calendar system, whose dates the pattern cannot follow.
    if (r.rscale != nullptr && r.rscale[0] != '\0')
        return false;
    const std::vector<short> byDay = Values(r.by_day);
    const std::vector<short> byMonthDay = Values(r.by_month_day);
    const std::vector<short> byMonth = Values(r.by_month);
    const std::vector<short> bySetPos = Values(r.by_set_pos);

    int year, month, day;
    DecodeDate(DayNumber(start), year, month, day);
    const int startWeekday = DayOfWeek(DayNumber(start));

    TRecurrenceData p;
    // Defaults: no end, DTSTART's weekday as the weekly day, and the first day with step one. The
    // cases below overwrite whatever the rule names.
    p.OccurrenceCount = -1;
    p.EndDate = -1.0;
    p.WeekDays = static_cast<std::uint8_t>(1u << startWeekday);
    p.DayKind = dkDay;
    p.DayIndex = 1;
    p.Interval = 1;
    p.YearInterval = 1;

    // Weekdays of BYDAY without ordinals as a bit set; false when one has an ordinal.
    auto plainDays = [&](std::uint8_t& bits) {
        bits = 0;
        for (short v : byDay) {
            // An ordinal day such as "2MO" cannot belong to a plain weekday set.
            if (icalrecurrencetype_day_position(v) != 0)
                return false;
            bits |=
                static_cast<std::uint8_t>(1u << WeekdayOf(icalrecurrencetype_day_day_of_week(v)));
        }
        return true;
    };
    auto ordinalOk = [](int n) { return (n >= 1 && n <= 4) || n == -1; };

    // Monthly and yearly day selection.
    auto monthDays = [&]() {
        if (byDay.empty() && byMonthDay.empty()) {
            if (!bySetPos.empty() || day > 28)
                return false;  // day 29..31 of every month: skipped in short months
            // With no BY lists, the rule repeats DTSTART's day of the month.
            p.DayKind = dkDayOfMonth;
            p.DayIndex = day;
            return true;
        }
        if (!byMonthDay.empty()) {
            if (!byDay.empty())
                return false;
            if (byMonthDay.size() == 1 && bySetPos.empty()) {
                short v = byMonthDay[0];
                // -1 alone is the month's last day, which the pattern keeps as index 5 of dkDay.
                if (v == -1) {
                    p.DayKind = dkDay;
                    p.DayIndex = 5;
                    return true;
                }
                if (v < 1 || v > 28)
                    return false;
                // BYMONTHDAY=3 becomes "the third day" (dkDay) when the caller asks for it, and
                // day 3 of the month otherwise; both give the same dates.
                p.DayKind = dayKindIsDay && v <= 4 ? dkDay : dkDayOfMonth;
                p.DayIndex = v;
                return true;
            }
            // {D, -1} with BYSETPOS=1: day D or the month's last day when it is shorter.
            if (byMonthDay.size() == 2 && byMonthDay[1] == -1 && byMonthDay[0] >= 29 &&
                byMonthDay[0] <= 31 &&
                (bySetPos == std::vector<short>{1} || (bySetPos.empty() && byMonthDay[0] == 31))) {
                p.DayKind = dkDayOfMonth;
                p.DayIndex = byMonthDay[0];
                return true;
            }
            return false;
        }
        if (byDay.size() == 1 && bySetPos.empty()) {
            // "2TU" gives Tuesday with index 2, and "-1FR" gives Friday with index 5. ordinalOk
            // refuses positions such as 5 or -2.
            int pos = icalrecurrencetype_day_position(byDay[0]);
            if (!ordinalOk(pos))
                return false;
            p.DayKind = static_cast<std::uint8_t>(
                dkSunday + WeekdayOf(icalrecurrencetype_day_day_of_week(byDay[0])));
            p.DayIndex = pos == -1 ? 5 : pos;
            return true;
        }
        std::uint8_t bits;
        // Plain BYDAY plus one BYSETPOS picks the n-th of those days in the month. Only a single
        // weekday, all work days or both weekend days match a pattern kind.
        if (!plainDays(bits) || bySetPos.size() != 1 || !ordinalOk(bySetPos[0]))
            return false;
        const int n = bySetPos[0] == -1 ? 5 : bySetPos[0];
        if (byDay.size() == 1)
            p.DayKind = static_cast<std::uint8_t>(
                dkSunday + WeekdayOf(icalrecurrencetype_day_day_of_week(byDay[0])));
        else if (bits == kWorkDayBits)
            p.DayKind = dkWeekday;
        else if (bits == kWeekendDayBits)
            p.DayKind = dkWeekendDay;
        else
            return false;
        p.DayIndex = n;
        return true;
    };

    switch (r.freq) {
        case ICAL_DAILY_RECURRENCE: {
            if (!byMonthDay.empty() || !byMonth.empty() || !bySetPos.empty())
                return false;
            p.RecurrenceKind = rkDaily;
            if (byDay.empty()) {
                p.DayKind = dkDay;
                p.Interval = r.interval;
                break;
            }
            std::uint8_t bits;
            // A daily BYDAY maps only with interval 1 and exactly the work days or the weekend
            // days.
            if (r.interval != 1 || !plainDays(bits))
                return false;
            if (bits == kWorkDayBits)
                p.DayKind = dkWeekday;
            else if (bits == kWeekendDayBits)
                p.DayKind = dkWeekendDay;
            else
                return false;
            break;
        }
        case ICAL_WEEKLY_RECURRENCE: {
            if (!byMonthDay.empty() || !byMonth.empty() || !bySetPos.empty())
                return false;
            p.RecurrenceKind = rkWeekly;
            p.Interval = r.interval;
            std::uint8_t bits = p.WeekDays;
            if (!byDay.empty() && !plainDays(bits))
                return false;
            p.WeekDays = bits;
            // Weeks that begin on another day group the days the same way only when every
            // chosen day lies the same distance further into one week than into the other.
            const int wkst = r.week_start == ICAL_NO_WEEKDAY ? 1 : WeekdayOf(r.week_start);
            if (r.interval > 1 && wkst != weekStart) {
                // -100 marks that no chosen day has been seen yet.
                int shift = -100;
                for (int d = 0; d < 7; ++d) {
                    if (!(bits & (1u << d)))
                        continue;
                    // Take pattern weeks starting Monday (1) and rule weeks starting Sunday (0).
                    // Monday and Wednesday both give s = 1 and are accepted. Sunday gives -6 while
                    // Monday gives 1, so Sunday plus Monday is refused.
                    int s = (d - wkst + 7) % 7 - (d - weekStart + 7) % 7;
                    if (shift != -100 && s != shift)
                        return false;
                    shift = s;
                }
            }
            break;
        }
        case ICAL_MONTHLY_RECURRENCE:
            if (!byMonth.empty())
                return false;
            p.RecurrenceKind = rkMonthly;
            p.Interval = r.interval;
            if (!monthDays())
                return false;
            break;
        case ICAL_YEARLY_RECURRENCE: {
            p.RecurrenceKind = rkYearly;
            p.YearInterval = r.interval;
            if (byMonth.size() > 1)
                return false;
            if (byMonth.empty()) {
                // A day or weekday selection without a month picks in every month.
                if (!byDay.empty() || !byMonthDay.empty() || !bySetPos.empty())
                    return false;
                // DTSTART's month then fixes the yearly date.
                p.Interval = month;
            } else {
                if (byMonth[0] < 1 || byMonth[0] > 12)
                    return false;
                p.Interval = byMonth[0];
            }
            if (!monthDays())
                return false;
            break;
        }
        default:
            return false;
    }

    if (r.count > 0) {
        p.OccurrenceCount = r.count;
    } else if (!icaltime_is_null_time(r.until)) {
        // The last date whose occurrence starts no later than UNTIL.
        TDateTime endDay = DateOf(untilLocal);
        // A DATE UNTIL covers its whole day. With a time, an occurrence on UNTIL's day starts at
        // DTSTART's time: DTSTART 09:00 with UNTIL 08:00 on the 10th ends the pattern on the 9th.
        if (!r.until.is_date && TimeOf(untilLocal) < TimeOf(start))
            endDay = IncDateTime(endDay, -1);
        // Count zero with EndDate is the pattern's end-by-date form, which RruleFromPattern writes
        // back as UNTIL.
        p.OccurrenceCount = 0;
        p.EndDate = endDay;
    }

    // DTSTART is always an occurrence of an RRULE; the pattern's series starts with its
    // first matching day on or after its start. They agree only when that day is DTSTART's.
    TOccurrencePattern op = TOccurrencePattern::FromData(p, start, 0, 0, weekStart);
    TRecurrenceRule rule(op);
    std::int64_t index, first;
    // The first day equal to DTSTART's and an index of 0 mean the pattern's first occurrence is
    // DTSTART. A weekday rule whose DTSTART is a Saturday fails here, since the pattern would
    // start on Monday.
    if (!rule.FirstOnOrAfter(DayNumber(start), index, first) || first != DayNumber(start) ||
        index != 0)
        return false;
    data = p;
    return true;
}

}  // namespace pb
