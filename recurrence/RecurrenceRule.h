#pragma once
// The date rules of one recurring series: the step-by-step rules the occurrence walk uses,
// and closed forms that find occurrence k, or the first occurrence on or after a day, without
// walking from the series start.
//
// All days are day numbers. A rule never yields a day outside 1 January 1 .. 31 December
// 9999: where a step would leave that range, or could not move forward at all (an interval of
// 0 or below, an empty weekly day set, a day selection that picks no day of a month), the
// series simply has no further occurrence.
//
// Day selection within a month (monthly and yearly series) always stays inside the month:
//   - day of month D (D >= 1): day D, or the month's last day when it is shorter;
//   - the n-th day (dkDay): n = 5 is the last day, 1..4 and 6.. read as day n of the month,
//     the month's last day when it is shorter;
//   - the n-th weekday, weekend day or given weekday: n = 1..4, or 5 for the last one.
// Every other combination (D or n below 1, n above 5 for the weekday kinds, an unknown day
// kind) selects no day, so such a monthly or yearly series has no occurrence at all.
#include <cstdint>

#include "common/Days.h"
#include "recurrence/OccurrencePattern.h"

namespace pb {

class TRecurrenceRule {
public:
    explicit TRecurrenceRule(const TOccurrencePattern& pattern);

    // False when the pattern start is not a date of the supported years: then the series has
    // no occurrence.
    bool HasStart() const { return hasStart_; }
    // Day number of the series start.
    std::int64_t StartDay() const { return startDay_; }

    // First date for a walk that starts at day; for a monthly series it may lie before day.
    // False when there is none.
    bool FirstDate(std::int64_t day, std::int64_t& result) const;
    // The date that follows the occurrence on day. False when the series cannot go on.
    bool NextDate(std::int64_t day, std::int64_t& result) const;

    // Over the series as walked from its start (occurrence 0 is the first on or after the
    // start day): the first occurrence on or after day x, its index and date. When there is
    // none (the series ended, or it would fall after the year 9999) returns false, and index
    // is the number of occurrences before x.
    bool FirstOnOrAfter(std::int64_t x, std::int64_t& index, std::int64_t& date) const;
    // The date of occurrence k (k >= 0); false when the series has no such occurrence.
    bool DateOfIndex(std::int64_t k, std::int64_t& date) const;

private:
    bool SelectsDay() const;
    bool DayInMonth(std::int64_t year, int month, std::int64_t& result) const;
    bool DayInMonthIndex(std::int64_t monthIndex, std::int64_t& result) const;
    std::uint8_t DailyClass() const;
    std::int64_t WeekStart(std::int64_t day) const;

    bool InitFirst();
    bool FirstOnOrAfterWeekly(std::int64_t x, std::int64_t& index, std::int64_t& date) const;
    bool FirstOnOrAfterInYears(std::int64_t x, std::int64_t& index, std::int64_t& date) const;

    TOccurrencePattern pattern_;
    bool hasStart_ = false;
    std::int64_t startDay_ = 0;
    // Weekday bits by position in the week (bit i = StartOfWeek + i).
    std::uint8_t weekPositions_ = 0;
    bool selectsDay_ = false;

    // The series as walked from its start: whether it has an occurrence at all, the first
    // date, and per kind the anchor of the closed forms.
    bool hasFirst_ = false;
    std::int64_t first_ = 0;
    std::int64_t anchor_ = 0;              // weekly: first day of the first occurrence's week;
                                           // monthly: month index; yearly: year
    std::uint8_t firstWeekPositions_ = 0;  // weekly: positions used in the first week
    std::int64_t classBefore_ = 0;         // daily by day class: class days before first_ + 1
};

}  // namespace pb
