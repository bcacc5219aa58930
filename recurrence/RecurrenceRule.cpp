#include "recurrence/RecurrenceRule.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "common/DateTime.h"

namespace pb {

namespace {

constexpr std::uint8_t kAllDays = 0x7F;
constexpr std::uint8_t kWorkDayBits = kWorkDays.bits;
constexpr std::uint8_t kWeekendDayBits = kAllDays & static_cast<std::uint8_t>(~kWorkDays.bits);
// Days from 1 January 1 (counted as day 1) to day 0, 30 December 1899.
constexpr std::int64_t kDaysBeforeDayZero = 693594;
// Occurrence k lies at least k days after occurrence 0, so no index above this exists.
constexpr std::int64_t kMaxIndex =
    static_cast<std::int64_t>(kMaxDayNumber) - static_cast<std::int64_t>(kMinDayNumber);

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
    return a - FloorDiv(a, b) * b;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

int Weekday(std::int64_t day) {
    return static_cast<int>(FloorMod(day - 1, 7));
}

bool InYears(std::int64_t day) {
    return day >= kMinDayNumber && day <= kMaxDayNumber;
}

// Bits of the positions q..6.
std::uint8_t BitsFrom(int q) {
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
    std::int64_t q = FloorDiv(d - 1, 7);
    int r = static_cast<int>(d - 1 - q * 7);
    return q * Count(cls) + Count(static_cast<std::uint8_t>(cls & ((1u << r) - 1u)));
}

// The day of the set cls whose CountClassBefore is rank.
std::int64_t ClassDayByRank(std::int64_t rank, std::uint8_t cls) {
    std::int64_t n = Count(cls);
    std::int64_t q = FloorDiv(rank, n);
    return 1 + 7 * q + NthBit(cls, rank - q * n);
}

// First day on or after d whose weekday is in cls.
bool NextClassDay(std::int64_t d, std::uint8_t cls, std::int64_t& result) {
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
    const std::uint32_t era = z / 146097;
    const std::uint32_t dayOfEra = z - era * 146097;
    const std::uint32_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::uint32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::uint32_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
    month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = static_cast<std::int64_t>(yearOfEra + era * 400) + (month <= 2 ? 1 : 0);
    return true;
}

bool MonthIndexOf(std::int64_t day, std::int64_t& monthIndex) {
    std::int64_t year;
    int month;
    if (!YearMonthOf(day, year, month))
        return false;
    monthIndex = year * 12 + month - 1;
    return true;
}

}  // namespace

TRecurrenceRule::TRecurrenceRule(const TOccurrencePattern& pattern) : fP(pattern) {
    fP.StartOfWeek = static_cast<TDay>(fP.StartOfWeek % 7);
    double startDay = std::trunc(fP.Start);
    fHasStart = std::isfinite(startDay) && startDay >= kMinDayNumber && startDay <= kMaxDayNumber;
    fStartDay = fHasStart ? static_cast<std::int64_t>(startDay) : 0;
    for (int i = 0; i < 7; ++i)
        if ((fP.WeekDays >> ((fP.StartOfWeek + i) % 7)) & 1u)
            fWeekPositions |= static_cast<std::uint8_t>(1u << i);
    fSelectsDay = SelectsDay();
    fHasFirst = InitFirst() && InYears(fFirst);
}

bool TRecurrenceRule::SelectsDay() const {
    switch (fP.DayKind) {
        case dkDayOfMonth:
        case dkDay:
            return fP.DayIndex >= 1;
        case dkWeekday:
        case dkWeekendDay:
        case dkSunday:
        case dkMonday:
        case dkTuesday:
        case dkWednesday:
        case dkThursday:
        case dkFriday:
        case dkSaturday:
            return fP.DayIndex >= 1 && fP.DayIndex <= 5;
        default:
            return false;
    }
}

bool TRecurrenceRule::DayInMonth(std::int64_t year, int month, std::int64_t& result) const {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || !fSelectsDay)
        return false;
    // The 1st of the month by arithmetic: this runs on every step of a monthly walk.
    static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int y = static_cast<int>(year) - 1;
    const int leap = IsLeapYear(y + 1) ? 1 : 0;
    const std::int64_t first = y * 365 + y / 4 - y / 100 + y / 400 + kDaysBefore[month - 1] +
                               (month > 2 ? leap : 0) + 1 - kDaysBeforeDayZero;
    const int days = kDays[month - 1] + (month == 2 ? leap : 0);
    const std::int64_t last = first + days - 1;
    const int n = fP.DayIndex;
    switch (fP.DayKind) {
        case dkDayOfMonth:
            result = first - 1 + std::min(n, days);
            return true;
        case dkDay:
            result = n == 5 ? last : first - 1 + std::min(n, days);
            return true;
        case dkWeekday:
        case dkWeekendDay: {
            const std::uint8_t cls = fP.DayKind == dkWeekday ? kWorkDayBits : kWeekendDayBits;
            if (n == 5) {
                std::int64_t d = last;
                while (!((cls >> Weekday(d)) & 1u))
                    --d;
                result = d;
            } else {
                std::int64_t d = first;
                for (int found = 0;; ++d)
                    if (((cls >> Weekday(d)) & 1u) && ++found == n)
                        break;
                result = d;
            }
            return true;
        }
        default: {
            // A given weekday: the fifth one is the last, the fourth in a month with only four.
            int offset = static_cast<int>(FloorMod(fP.DayKind - dkSunday - Weekday(first), 7));
            offset += (n - 1) * 7;
            if (offset > days - 1)
                offset -= 7;
            result = first + offset;
            return true;
        }
    }
}

bool TRecurrenceRule::DayInMonthIndex(std::int64_t monthIndex, std::int64_t& result) const {
    return DayInMonth(FloorDiv(monthIndex, 12), static_cast<int>(FloorMod(monthIndex, 12)) + 1,
                      result);
}

std::uint8_t TRecurrenceRule::DailyClass() const {
    return fP.DayKind == dkWeekendDay ? kWeekendDayBits : kWorkDayBits;
}

std::int64_t TRecurrenceRule::WeekStart(std::int64_t day) const {
    return day - FloorMod(Weekday(day) - fP.StartOfWeek, 7);
}

bool TRecurrenceRule::FirstDate(std::int64_t day, std::int64_t& result) const {
    if (!InYears(day))
        return false;
    switch (fP.RecurrenceKind) {
        case rkDaily:
            if (fP.DayKind == dkWeekday || fP.DayKind == dkWeekendDay) {
                if (!NextClassDay(day, DailyClass(), result))
                    return false;
            } else {
                result = day;
            }
            break;
        case rkWeekly: {
            if (!fWeekPositions)
                return false;
            const std::int64_t ws = WeekStart(day);
            const std::uint8_t left = fWeekPositions & BitsFrom(static_cast<int>(day - ws));
            result = left ? ws + Lowest(left) : ws + 7 + Lowest(fWeekPositions);
            break;
        }
        case rkMonthly: {
            std::int64_t year;
            int month;
            if (!YearMonthOf(day, year, month) || !DayInMonth(year, month, result))
                return false;
            break;
        }
        case rkYearly: {
            std::int64_t year;
            int month;
            if (fP.Interval < 1 || fP.Interval > 12 || !YearMonthOf(day, year, month) ||
                !DayInMonth(year, fP.Interval, result))
                return false;
            if (result < day && !DayInMonth(year + 1, fP.Interval, result))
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
    switch (fP.RecurrenceKind) {
        case rkDaily:
            if (fP.DayKind == dkDay) {
                if (fP.Interval <= 0)
                    return false;
                result = day + fP.Interval;
            } else if (!NextClassDay(day + 1, DailyClass(), result)) {
                return false;
            }
            break;
        case rkWeekly: {
            if (!fWeekPositions)
                return false;
            const std::int64_t ws = WeekStart(day);
            const std::uint8_t left = fWeekPositions & BitsFrom(static_cast<int>(day - ws) + 1);
            if (left) {
                result = ws + Lowest(left);
            } else {
                if (fP.Interval <= 0)
                    return false;
                result = ws + 7 * static_cast<std::int64_t>(fP.Interval) + Lowest(fWeekPositions);
            }
            break;
        }
        case rkMonthly: {
            std::int64_t monthIndex;
            if (fP.Interval <= 0 || !MonthIndexOf(day, monthIndex) ||
                !DayInMonthIndex(monthIndex + fP.Interval, result))
                return false;
            break;
        }
        case rkYearly: {
            std::int64_t year;
            int month;
            if (fP.YearInterval <= 0 || fP.Interval < 1 || fP.Interval > 12 ||
                !YearMonthOf(day, year, month) ||
                !DayInMonth(year + fP.YearInterval, fP.Interval, result))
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
    if (!fHasStart)
        return false;
    const std::int64_t start = fStartDay;
    switch (fP.RecurrenceKind) {
        case rkDaily:
            if (!FirstDate(start, fFirst))
                return false;
            if (fP.DayKind != dkDay)
                fClassBefore = CountClassBefore(fFirst + 1, DailyClass());
            return true;
        case rkWeekly: {
            if (!fWeekPositions)
                return false;
            const std::int64_t ws = WeekStart(start);
            const std::uint8_t left = fWeekPositions & BitsFrom(static_cast<int>(start - ws));
            fAnchor = left ? ws : ws + 7;
            fFirstWeekPositions = left ? left : fWeekPositions;
            fFirst = fAnchor + Lowest(fFirstWeekPositions);
            return true;
        }
        case rkMonthly: {
            std::int64_t monthIndex;
            if (!MonthIndexOf(start, monthIndex) || !DayInMonthIndex(monthIndex, fFirst))
                return false;
            fAnchor = monthIndex;
            if (fFirst < start) {
                // The start month's day lies before the start: the series begins one step on.
                if (fP.Interval <= 0)
                    return false;
                fAnchor = monthIndex + fP.Interval;
                return DayInMonthIndex(fAnchor, fFirst);
            }
            return true;
        }
        case rkYearly: {
            std::int64_t year;
            int month;
            if (!FirstDate(start, fFirst) || !YearMonthOf(fFirst, year, month))
                return false;
            fAnchor = year;
            return true;
        }
        default:
            fFirst = start;
            return true;
    }
}

bool TRecurrenceRule::FirstOnOrAfterWeekly(std::int64_t x, std::int64_t& index,
                                           std::int64_t& date) const {
    const std::int64_t all = Count(fWeekPositions);
    const std::int64_t inFirstWeek = Count(fFirstWeekPositions);
    const std::int64_t ws = WeekStart(x);
    const std::uint8_t left = fWeekPositions & BitsFrom(static_cast<int>(x - ws));
    const std::int64_t weeks = (ws - fAnchor) / 7;
    if (fP.Interval <= 0) {
        if (weeks == 0 && left) {
            index = inFirstWeek - Count(left);
            date = ws + Lowest(left);
            return true;
        }
        index = inFirstWeek;
        return false;
    }
    const std::int64_t interval = fP.Interval;
    const std::int64_t j = weeks / interval;
    if (weeks % interval == 0 && left) {
        index = inFirstWeek + (j - 1) * all + (all - Count(left));
        date = ws + Lowest(left);
    } else {
        index = inFirstWeek + j * all;
        date = fAnchor + 7 * interval * (j + 1) + Lowest(fWeekPositions);
    }
    return true;
}

bool TRecurrenceRule::FirstOnOrAfterInYears(std::int64_t x, std::int64_t& index,
                                            std::int64_t& date) const {
    switch (fP.RecurrenceKind) {
        case rkDaily:
            if (fP.DayKind == dkDay) {
                if (fP.Interval <= 0) {
                    index = 1;
                    return false;
                }
                index = CeilDiv(x - fFirst, fP.Interval);
                date = fFirst + index * fP.Interval;
                return true;
            }
            if (!NextClassDay(x, DailyClass(), date)) {
                index = 1;
                return false;
            }
            index = 1 + CountClassBefore(date, DailyClass()) - fClassBefore;
            return true;
        case rkWeekly:
            return FirstOnOrAfterWeekly(x, index, date);
        case rkMonthly:
        case rkYearly: {
            const bool monthly = fP.RecurrenceKind == rkMonthly;
            const std::int64_t step = monthly ? fP.Interval : fP.YearInterval;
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
                return monthly ? DayInMonthIndex(p, d) : DayInMonth(p, fP.Interval, d);
            };
            index = CeilDiv(period - fAnchor, step);
            if (fAnchor + index * step == period) {
                // x's own period holds an occurrence: it is the answer unless it lies before x.
                std::int64_t d;
                if (dayOf(period, d) && d >= x) {
                    date = d;
                    return true;
                }
                ++index;
            }
            return dayOf(fAnchor + index * step, date);
        }
        default:
            index = 1;
            return false;
    }
}

bool TRecurrenceRule::FirstOnOrAfter(std::int64_t x, std::int64_t& index,
                                     std::int64_t& date) const {
    index = 0;
    if (!fHasFirst)
        return false;
    if (x <= fFirst) {
        date = fFirst;
        return true;
    }
    if (x > kMaxDayNumber) {
        // Everything that exists lies before x: count up to the last representable day.
        std::int64_t last;
        if (FirstOnOrAfterInYears(kMaxDayNumber, index, last) && last <= kMaxDayNumber)
            ++index;
        return false;
    }
    return FirstOnOrAfterInYears(x, index, date) && date <= kMaxDayNumber;
}

bool TRecurrenceRule::DateOfIndex(std::int64_t k, std::int64_t& date) const {
    if (!fHasFirst || k < 0 || k > kMaxIndex)
        return false;
    if (k == 0) {
        date = fFirst;
        return true;
    }
    switch (fP.RecurrenceKind) {
        case rkDaily:
            if (fP.DayKind == dkDay) {
                if (fP.Interval <= 0)
                    return false;
                date = fFirst + k * fP.Interval;
            } else {
                date = ClassDayByRank(fClassBefore + k - 1, DailyClass());
            }
            break;
        case rkWeekly: {
            const std::int64_t inFirstWeek = Count(fFirstWeekPositions);
            if (k < inFirstWeek) {
                date = fAnchor + NthBit(fFirstWeekPositions, k);
                break;
            }
            if (fP.Interval <= 0)
                return false;
            const std::int64_t all = Count(fWeekPositions);
            const std::int64_t rest = k - inFirstWeek;
            date = fAnchor + 7 * static_cast<std::int64_t>(fP.Interval) * (1 + rest / all) +
                   NthBit(fWeekPositions, rest % all);
            break;
        }
        case rkMonthly:
            if (fP.Interval <= 0 || !DayInMonthIndex(fAnchor + k * fP.Interval, date))
                return false;
            break;
        case rkYearly:
            if (fP.YearInterval <= 0 ||
                !DayInMonth(fAnchor + k * fP.YearInterval, fP.Interval, date))
                return false;
            break;
        default:
            return false;
    }
    return InYears(date);
}

}  // namespace pb
