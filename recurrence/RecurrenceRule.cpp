/*
 * Computes the dates of a recurring series by day-number arithmetic. The constructor normalizes
 * the pattern, rotates its weekday bits into week positions and, through InitFirst, fixes the
 * first occurrence and the anchor (week start, month index or year) that the closed forms count
 * from. FirstDate and NextDate serve a step-by-step walk. FirstOnOrAfter and DateOfIndex instead
 * reach an occurrence directly by counting whole periods from that anchor. Month days come from
 * DayInMonth's calendar arithmetic, and weekdays from Weekday, where weekday 0 is the weekday of
 * day 1.
 */
#include "recurrence/RecurrenceRule.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "common/DateTime.h"

namespace pb {

namespace {

constexpr std::uint8_t kAllDays = 0x7F;
constexpr std::uint8_t kWorkDayBits = kWorkDays.bits;
// Each mask has bit w for Weekday value w. The weekend set is every one of the seven days that is
// not in kWorkDays.
constexpr std::uint8_t kWeekendDayBits = kAllDays & static_cast<std::uint8_t>(~kWorkDays.bits);
// Days from 1 January 1 (counted as day 1) to day 0, 30 December 1899.
constexpr std::int64_t kDaysBeforeDayZero = 693594;
// Occurrence k lies at least k days after occurrence 0, so no index above this exists.
constexpr std::int64_t kMaxIndex =
    static_cast<std::int64_t>(kMaxDayNumber) - static_cast<std::int64_t>(kMinDayNumber);

// Rounds toward minus infinity, where / truncates toward zero: FloorDiv(-1, 7) is -1, where -1 / 7
// is 0. Without this, days before day 1 would land in the wrong week. b must not be 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// For b > 0 the result lies in 0..b-1, so FloorMod(-1, 7) is 6 rather than -1.
std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
    return a - FloorDiv(a, b) * b;
}

// CeilDiv(5, 3) = -FloorDiv(-5, 3) = -(-2) = 2.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

// Gives 0..6, with 0 for day 1 (the Sunday that CountClassBefore counts from). Day 0 gives 6.
int Weekday(std::int64_t day) {
    return static_cast<int>(FloorMod(day - 1, 7));
}

bool InYears(std::int64_t day) {
    return day >= kMinDayNumber && day <= kMaxDayNumber;
}

// Bits of the positions q..6.
std::uint8_t BitsFrom(int q) {
    // BitsFrom(3) is 0x78. BitsFrom(7), which NextDate asks for after the week's last position, is
    // 0, so no later position remains.
    return q >= 7 ? 0 : static_cast<std::uint8_t>((kAllDays << q) & kAllDays);
}

int Lowest(std::uint8_t bits) {
    return std::countr_zero(bits);
}

int Count(std::uint8_t bits) {
    return std::popcount(bits);
}

// Position of the n-th set bit (n from 0).
int NthBit(std::uint8_t bits, std::int64_t n) {
    // Returns 7, a position outside the week, when bits has fewer than n + 1 set bits.
    for (int i = 0; i < 7; ++i)
        if ((bits >> i) & 1u) {
            if (n == 0)
                return i;
            --n;
        }
    return 7;
}

// Days of the weekday set cls before day d, counted from a fixed Sunday (day 1); only
// differences of this count mean anything.
std::int64_t CountClassBefore(std::int64_t d, std::uint8_t cls) {
    // q is the number of whole weeks since day 1, and r is d's place in its week, which equals
    // Weekday(d). For cls 0x3E and d 10: q 1, r 2, count 5 + 1 = 6, these being days 2..6 and day
    // 9.
    std::int64_t q = FloorDiv(d - 1, 7);
    int r = static_cast<int>(d - 1 - q * 7);
    return q * Count(cls) + Count(static_cast<std::uint8_t>(cls & ((1u << r) - 1u)));
}

// The day of the set cls whose CountClassBefore is rank.
std::int64_t ClassDayByRank(std::int64_t rank, std::uint8_t cls) {
    // Inverts CountClassBefore. Count(cls) must be nonzero. For rank 6 and cls 0x3E: n 5, q 1,
    // NthBit(0x3E, 1) = 2, so day 1 + 7 + 2 = 10.
    std::int64_t n = Count(cls);
    std::int64_t q = FloorDiv(rank, n);
    return 1 + 7 * q + NthBit(cls, rank - q * n);
}

// First day on or after d whose weekday is in cls.
bool NextClassDay(std::int64_t d, std::uint8_t cls, std::int64_t& result) {
    // Any seven consecutive days cover every weekday once, so a non-empty set always has a hit
    // inside the loop.
    if ((cls & kAllDays) == 0)
        return false;
    for (int i = 0; i < 7; ++i)
        if ((cls >> Weekday(d + i)) & 1u) {
            result = d + i;
            return true;
        }
    return false;
}

// Year and month of a day in the supported years, by arithmetic on 400-year eras (the
// shared date decoder walks the months, which a monthly walk would pay on every step).
bool YearMonthOf(std::int64_t day, std::int64_t& year, int& month) {
    if (!InYears(day))
        return false;
    // Days from 1 March of year 0 of the proleptic Gregorian calendar (day 0 = 30 December
    // 1899 lies 693899 days later); positive for every supported day, so unsigned 32-bit
    // arithmetic serves.
    const std::uint32_t z = static_cast<std::uint32_t>(day + 693899);
    // An era is 400 Gregorian years, which are exactly 146097 days, so the leap pattern repeats
    // per era.
    const std::uint32_t era = z / 146097;
    const std::uint32_t dayOfEra = z - era * 146097;
    // The divisions by 1460, 36524 and 146096 remove the leap days of the 4-, 100- and 400-year
    // cycles before dividing by 365.
    const std::uint32_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::uint32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Counted from March, month lengths repeat in a 153-day five-month pattern. For day 0: z
    // 693899, era 4, dayOfEra 109511, yearOfEra 299, dayOfYear 304, shiftedMonth 9, giving
    // December 1899.
    const std::uint32_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
    month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    year = static_cast<std::int64_t>(yearOfEra + era * 400) + (month <= 2 ? 1 : 0);
    return true;
}

bool MonthIndexOf(std::int64_t day, std::int64_t& monthIndex) {
    std::int64_t year;
    int month;
    if (!YearMonthOf(day, year, month))
        return false;
    // Consecutive months get consecutive indices, so adding Interval steps across year ends.
    // DayInMonthIndex splits the index back into year and month.
    monthIndex = year * 12 + month - 1;
    return true;
}

}  // namespace

TRecurrenceRule::TRecurrenceRule(const TOccurrencePattern& pattern) : pattern_(pattern) {
    // Brought into 0..6 so that it can be compared with Weekday values.
    pattern_.StartOfWeek = static_cast<TDay>(pattern_.StartOfWeek % 7);
    // trunc drops the time of day. Non-finite and out-of-range starts leave hasStart_ false.
    double startDay = std::trunc(pattern_.Start);
    hasStart_ = std::isfinite(startDay) && startDay >= kMinDayNumber && startDay <= kMaxDayNumber;
    startDay_ = hasStart_ ? static_cast<std::int64_t>(startDay) : 0;
    // Bit i of weekPositions_ is the weekday StartOfWeek + i. For WeekDays bits 0 and 1 with
    // StartOfWeek 1, position 0 takes weekday 1 and position 6 takes weekday 0, giving 0x41.
    for (int i = 0; i < 7; ++i)
        if ((pattern_.WeekDays >> ((pattern_.StartOfWeek + i) % 7)) & 1u)
            weekPositions_ |= static_cast<std::uint8_t>(1u << i);
    // Cached because DayInMonth checks it on every call.
    selectsDay_ = SelectsDay();
    // A first date outside the supported years counts as no occurrence at all.
    hasFirst_ = InitFirst() && InYears(first_);
}

bool TRecurrenceRule::SelectsDay() const {
    switch (pattern_.DayKind) {
        case dkDayOfMonth:
        case dkDay:
            return pattern_.DayIndex >= 1;
        case dkWeekday:
        case dkWeekendDay:
        case dkSunday:
        case dkMonday:
        case dkTuesday:
        case dkWednesday:
        case dkThursday:
        case dkFriday:
        case dkSaturday:
            return pattern_.DayIndex >= 1 && pattern_.DayIndex <= 5;
        default:
            return false;
    }
}

bool TRecurrenceRule::DayInMonth(std::int64_t year, int month, std::int64_t& result) const {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || !selectsDay_)
        return false;
    // The 1st of the month by arithmetic: this runs on every step of a monthly walk.
    static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int y = static_cast<int>(year) - 1;
    const int leap = IsLeapYear(y + 1) ? 1 : 0;
    // Counts days with 1 January of year 1 as day 1, then shifts to day numbers. For January 1900:
    // y 1899, 693135 + 474 - 18 + 4 + 1 = 693596, minus 693594 gives day 2.
    const std::int64_t first = y * 365 + y / 4 - y / 100 + y / 400 + kDaysBefore[month - 1] +
                               (month > 2 ? leap : 0) + 1 - kDaysBeforeDayZero;
    const int days = kDays[month - 1] + (month == 2 ? leap : 0);
    const std::int64_t last = first + days - 1;
    const int n = pattern_.DayIndex;
    switch (pattern_.DayKind) {
        case dkDayOfMonth:
            // Clamped to the month: DayIndex 31 in a 30-day month gives the 30th.
            result = first - 1 + std::min(n, days);
            return true;
        case dkDay:
            result = n == 5 ? last : first - 1 + std::min(n, days);
            return true;
        case dkWeekday:
        case dkWeekendDay: {
            const std::uint8_t cls = pattern_.DayKind == dkWeekday ? kWorkDayBits : kWeekendDayBits;
            // n is 1..5 here, since selectsDay_ rejected every other index for the weekday kinds.
            if (n == 5) {
                std::int64_t d = last;
                while (!((cls >> Weekday(d)) & 1u))
                    --d;
                result = d;
            } else {
                std::int64_t d = first;
                // For n up to 4 the class day falls within the first 28 days when the class has
                // any day, so the walk stays in the month.
                for (int found = 0;; ++d)
                    if (((cls >> Weekday(d)) & 1u) && ++found == n)
                        break;
                result = d;
            }
            return true;
        }
        default: {
            // A given weekday: the fifth one is the last, the fourth in a month with only four.
            int offset =
                static_cast<int>(FloorMod(pattern_.DayKind - dkSunday - Weekday(first), 7));
            offset += (n - 1) * 7;
            if (offset > days - 1)
                offset -= 7;
            result = first + offset;
            return true;
        }
    }
}

bool TRecurrenceRule::DayInMonthIndex(std::int64_t monthIndex, std::int64_t& result) const {
    // Month index 22799 splits into year 1899, month 12.
    return DayInMonth(FloorDiv(monthIndex, 12), static_cast<int>(FloorMod(monthIndex, 12)) + 1,
                      result);
}

std::uint8_t TRecurrenceRule::DailyClass() const {
    // Every day kind except dkWeekendDay steps over the work days.
    return pattern_.DayKind == dkWeekendDay ? kWeekendDayBits : kWorkDayBits;
}

std::int64_t TRecurrenceRule::WeekStart(std::int64_t day) const {
    // With StartOfWeek 1, a day of weekday 0 gives FloorMod(-1, 7) = 6, so the week began six days
    // earlier.
    return day - FloorMod(Weekday(day) - pattern_.StartOfWeek, 7);
}

bool TRecurrenceRule::FirstDate(std::int64_t day, std::int64_t& result) const {
    if (!InYears(day))
        return false;
    switch (pattern_.RecurrenceKind) {
        case rkDaily:
            if (pattern_.DayKind == dkWeekday || pattern_.DayKind == dkWeekendDay) {
                if (!NextClassDay(day, DailyClass(), result))
                    return false;
            } else {
                result = day;
            }
            break;
        case rkWeekly: {
            if (!weekPositions_)
                return false;
            const std::int64_t ws = WeekStart(day);
            // Positions from day's own position onward, day included.
            const std::uint8_t left = weekPositions_ & BitsFrom(static_cast<int>(day - ws));
            // With none left this week, it takes the first position of the following week. The
            // walk's start ignores Interval.
            result = left ? ws + Lowest(left) : ws + 7 + Lowest(weekPositions_);
            break;
        }
        case rkMonthly: {
            std::int64_t year;
            int month;
            // Takes day's own month even when its selected day lies before day.
            if (!YearMonthOf(day, year, month) || !DayInMonth(year, month, result))
                return false;
            break;
        }
        case rkYearly: {
            std::int64_t year;
            int month;
            // For a yearly series, Interval holds the month (1..12). YearInterval holds the step
            // in years.
            if (pattern_.Interval < 1 || pattern_.Interval > 12 || !YearMonthOf(day, year, month) ||
                !DayInMonth(year, pattern_.Interval, result))
                return false;
            // The selected day has already passed in day's year, so the next year's is used.
            if (result < day && !DayInMonth(year + 1, pattern_.Interval, result))
                return false;
            break;
        }
        default:
            result = day;
            break;
    }
    return InYears(result);
}

bool TRecurrenceRule::NextDate(std::int64_t day, std::int64_t& result) const {
    if (!InYears(day))
        return false;
    switch (pattern_.RecurrenceKind) {
        case rkDaily:
            if (pattern_.DayKind == dkDay) {
                if (pattern_.Interval <= 0)
                    return false;
                // Stepping by Interval days applies only to dkDay. Every other day kind moves to
                // the next day of DailyClass's set.
                result = day + pattern_.Interval;
            } else if (!NextClassDay(day + 1, DailyClass(), result)) {
                return false;
            }
            break;
        case rkWeekly: {
            if (!weekPositions_)
                return false;
            const std::int64_t ws = WeekStart(day);
            // The +1 excludes day's own position, so only later positions in the week count.
            const std::uint8_t left = weekPositions_ & BitsFrom(static_cast<int>(day - ws) + 1);
            if (left) {
                result = ws + Lowest(left);
            } else {
                if (pattern_.Interval <= 0)
                    return false;
                // Weeks with no selected position are jumped over in one step of Interval weeks
                // from this week's start.
                result =
                    ws + 7 * static_cast<std::int64_t>(pattern_.Interval) + Lowest(weekPositions_);
            }
            break;
        }
        case rkMonthly: {
            std::int64_t monthIndex;
            if (pattern_.Interval <= 0 || !MonthIndexOf(day, monthIndex) ||
                !DayInMonthIndex(monthIndex + pattern_.Interval, result))
                return false;
            break;
        }
        case rkYearly: {
            std::int64_t year;
            int month;
            if (pattern_.YearInterval <= 0 || pattern_.Interval < 1 || pattern_.Interval > 12 ||
                !YearMonthOf(day, year, month) ||
                !DayInMonth(year + pattern_.YearInterval, pattern_.Interval, result))
                return false;
            break;
        }
        default:
            // An unknown kind never moves: its series is its first date only.
            return false;
    }
    // Every rule moves forward; anything else would repeat a date forever.
    return InYears(result) && result > day;
}

bool TRecurrenceRule::InitFirst() {
    if (!hasStart_)
        return false;
    const std::int64_t start = startDay_;
    switch (pattern_.RecurrenceKind) {
        case rkDaily:
            if (!FirstDate(start, first_))
                return false;
            // classBefore_ counts class days up to and including first_, so in
            // FirstOnOrAfterInYears the next class day after first_ gets index 1.
            if (pattern_.DayKind != dkDay)
                classBefore_ = CountClassBefore(first_ + 1, DailyClass());
            return true;
        case rkWeekly: {
            if (!weekPositions_)
                return false;
            const std::int64_t ws = WeekStart(start);
            const std::uint8_t left = weekPositions_ & BitsFrom(static_cast<int>(start - ws));
            // If start's week still has a selected position at or after start, the series begins
            // in that week; otherwise it begins in the next week, where all positions count.
            anchor_ = left ? ws : ws + 7;
            firstWeekPositions_ = left ? left : weekPositions_;
            first_ = anchor_ + Lowest(firstWeekPositions_);
            return true;
        }
        case rkMonthly: {
            std::int64_t monthIndex;
            if (!MonthIndexOf(start, monthIndex) || !DayInMonthIndex(monthIndex, first_))
                return false;
            anchor_ = monthIndex;
            // DayInMonth clamps within the month, so for day 5 each month with a start on the
            // 20th, the series begins Interval months later.
            if (first_ < start) {
                // The start month's day lies before the start: the series begins one step on.
                if (pattern_.Interval <= 0)
                    return false;
                anchor_ = monthIndex + pattern_.Interval;
                return DayInMonthIndex(anchor_, first_);
            }
            return true;
        }
        case rkYearly: {
            std::int64_t year;
            int month;
            if (!FirstDate(start, first_) || !YearMonthOf(first_, year, month))
                return false;
            // The year is that of first_, which FirstDate may have moved to the next year.
            anchor_ = year;
            return true;
        }
        default:
            // An unknown kind has the start as its only occurrence.
            first_ = start;
            return true;
    }
}

bool TRecurrenceRule::FirstOnOrAfterWeekly(std::int64_t x, std::int64_t& index,
                                           std::int64_t& date) const {
    const std::int64_t all = Count(weekPositions_);
    const std::int64_t inFirstWeek = Count(firstWeekPositions_);
    const std::int64_t ws = WeekStart(x);
    const std::uint8_t left = weekPositions_ & BitsFrom(static_cast<int>(x - ws));
    // Callers ensure x > first_, so ws is at or after anchor_, which is itself a week start. weeks
    // is therefore exact and not negative.
    const std::int64_t weeks = (ws - anchor_) / 7;
    if (pattern_.Interval <= 0) {
        // Without a positive interval only the first week exists. index counts the first-week
        // occurrences that lie before x.
        if (weeks == 0 && left) {
            index = inFirstWeek - Count(left);
            date = ws + Lowest(left);
            return true;
        }
        index = inFirstWeek;
        return false;
    }
    const std::int64_t interval = pattern_.Interval;
    const std::int64_t j = weeks / interval;
    if (weeks % interval == 0 && left) {
        // Example with positions 0, 2, 4, Interval 2, and start at position 0 (inFirstWeek 3): x =
        // anchor_ + 16 gives weeks 2, j 1, left {2, 4}. index is 3 + 0 + 1 = 4 and the date is
        // anchor_ + 16, after anchor_, +2, +4 and +14.
        index = inFirstWeek + (j - 1) * all + (all - Count(left));
        date = ws + Lowest(left);
    } else {
        index = inFirstWeek + j * all;
        // x's week is off-step or already past its positions, so the answer is the first position
        // of occurrence week j + 1.
        date = anchor_ + 7 * interval * (j + 1) + Lowest(weekPositions_);
    }
    return true;
}

bool TRecurrenceRule::FirstOnOrAfterInYears(std::int64_t x, std::int64_t& index,
                                            std::int64_t& date) const {
    switch (pattern_.RecurrenceKind) {
        case rkDaily:
            if (pattern_.DayKind == dkDay) {
                if (pattern_.Interval <= 0) {
                    index = 1;
                    return false;
                }
                // With first_ 100, Interval 3 and x 105: CeilDiv(5, 3) = 2, so the date is 106,
                // after 100 and 103.
                index = CeilDiv(x - first_, pattern_.Interval);
                date = first_ + index * pattern_.Interval;
                return true;
            }
            if (!NextClassDay(x, DailyClass(), date)) {
                // Only first_ exists, and it lies before x.
                index = 1;
                return false;
            }
            index = 1 + CountClassBefore(date, DailyClass()) - classBefore_;
            return true;
        case rkWeekly:
            return FirstOnOrAfterWeekly(x, index, date);
        case rkMonthly:
        case rkYearly: {
            const bool monthly = pattern_.RecurrenceKind == rkMonthly;
            const std::int64_t step = monthly ? pattern_.Interval : pattern_.YearInterval;
            if (step <= 0) {
                index = 1;
                return false;
            }
            // The period (month or year) that holds x, as the anchor counts them.
            std::int64_t year, period;
            int month;
            if (!YearMonthOf(x, year, month))
                return false;
            period = monthly ? year * 12 + month - 1 : year;
            auto dayOf = [&](std::int64_t p, std::int64_t& d) {
                return monthly ? DayInMonthIndex(p, d) : DayInMonth(p, pattern_.Interval, d);
            };
            // The first stepped period at or after x's period. Example with Interval 2 and anchor_
            // 24000: for x in month 24004 after its selected day, index 2 falls on x's own month.
            // Its day is before x, so index becomes 3 and the date comes from month 24006.
            index = CeilDiv(period - anchor_, step);
            if (anchor_ + index * step == period) {
                // x's own period holds an occurrence: it is the answer unless it lies before x.
                std::int64_t d;
                if (dayOf(period, d) && d >= x) {
                    date = d;
                    return true;
                }
                ++index;
            }
            return dayOf(anchor_ + index * step, date);
        }
        default:
            index = 1;
            return false;
    }
}

bool TRecurrenceRule::FirstOnOrAfter(std::int64_t x, std::int64_t& index,
                                     std::int64_t& date) const {
    index = 0;
    if (!hasFirst_)
        return false;
    // Occurrence 0 itself; index stays 0.
    if (x <= first_) {
        date = first_;
        return true;
    }
    if (x > kMaxDayNumber) {
        // Everything that exists lies before x: count up to the last representable day.
        std::int64_t last;
        // An occurrence found on the last day still lies before x, so it adds one to the count.
        if (FirstOnOrAfterInYears(kMaxDayNumber, index, last) && last <= kMaxDayNumber)
            ++index;
        return false;
    }
    // An occurrence past the year 9999 is reported as none, but index still counts the ones before
    // x.
    return FirstOnOrAfterInYears(x, index, date) && date <= kMaxDayNumber;
}

bool TRecurrenceRule::DateOfIndex(std::int64_t k, std::int64_t& date) const {
    // kMaxIndex bounds k so that k times an int32 interval cannot overflow.
    if (!hasFirst_ || k < 0 || k > kMaxIndex)
        return false;
    if (k == 0) {
        date = first_;
        return true;
    }
    switch (pattern_.RecurrenceKind) {
        case rkDaily:
            if (pattern_.DayKind == dkDay) {
                if (pattern_.Interval <= 0)
                    return false;
                date = first_ + k * pattern_.Interval;
            } else {
                // The rank after classBefore_ - 1 counts k class days beyond first_.
                date = ClassDayByRank(classBefore_ + k - 1, DailyClass());
            }
            break;
        case rkWeekly: {
            const std::int64_t inFirstWeek = Count(firstWeekPositions_);
            if (k < inFirstWeek) {
                date = anchor_ + NthBit(firstWeekPositions_, k);
                break;
            }
            if (pattern_.Interval <= 0)
                return false;
            const std::int64_t all = Count(weekPositions_);
            const std::int64_t rest = k - inFirstWeek;
            // rest / all gives the whole occurrence weeks after the first, and rest % all the
            // position within one. With the example above, k 4 gives rest 1, so 7 × 2 × 1 + NthBit
            // = 2, which is anchor_ + 16.
            date = anchor_ + 7 * static_cast<std::int64_t>(pattern_.Interval) * (1 + rest / all) +
                   NthBit(weekPositions_, rest % all);
            break;
        }
        case rkMonthly:
            if (pattern_.Interval <= 0 || !DayInMonthIndex(anchor_ + k * pattern_.Interval, date))
                return false;
            break;
        case rkYearly:
            if (pattern_.YearInterval <= 0 ||
                !DayInMonth(anchor_ + k * pattern_.YearInterval, pattern_.Interval, date))
                return false;
            break;
        default:
            return false;
    }
    // Monthly and yearly results are already range-checked by DayInMonth; this catches daily and
    // weekly steps that run past the year 9999.
    return InYears(date);
}

}  // namespace pb
