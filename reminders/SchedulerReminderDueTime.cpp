/*
 * Measures the gap between an event's start and now in whole minutes, picks a unit for it and
 * formats the text. GetDueTimeInfo feeds FormatDueTimeText.
 */
#include "reminders/SchedulerReminderDueTime.h"

#include <climits>
#include <cmath>

namespace pb {

namespace {

constexpr std::int64_t kMinutesPerHour = 60;
constexpr std::int64_t kMinutesInDay = 1440;
constexpr std::int64_t kMinutesPerWeek = 10080;

const char* UnitWord(TSchedulerReminderDueTimeUnit unit) {
    switch (unit) {
        case TSchedulerReminderDueTimeUnit::Minute:
            return "minute";
        case TSchedulerReminderDueTimeUnit::Hour:
            return "hour";
        case TSchedulerReminderDueTimeUnit::Day:
            return "day";
        case TSchedulerReminderDueTimeUnit::Week:
            return "week";
    }
    // Reached only for a value outside the enum.
    return "minute";
}

// Amounts saturate at the int32 bounds instead of wrapping.
std::int32_t Clamp32(std::int64_t value) {
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::int64_t WholeMinutesUntil(TDateTime start, TDateTime now) {
    double ms = std::round((start - now) * kMillisecondsPerDay);
    // Far beyond any calendar date; keeps the conversion defined for absurd inputs.
    constexpr double kLimit = 9.0e17;
    // The negated tests also catch NaN, which becomes kLimit.
    if (!(ms < kLimit))
        ms = kLimit;
    if (!(ms > -kLimit))
        ms = -kLimit;
    // Integer division truncates toward zero: -90000 ms gives -1 minute, and 59999 ms gives 0.
    return static_cast<std::int64_t>(ms) / 60000;
}

TSchedulerReminderDueTimeInfo GetDueTimeInfo(TDateTime start, TDateTime now) {
    TSchedulerReminderDueTimeInfo info;
    std::int64_t m = WholeMinutesUntil(start, now);
    // A gap under one minute either way keeps the defaults: Now with zero amounts.
    if (m == 0)
        return info;
    info.Direction =
        m < 0 ? TSchedulerReminderDueDirection::Overdue : TSchedulerReminderDueDirection::Ahead;
    std::int64_t minutes = m < 0 ? -m : m;
    // Minutes keeps the full span before the unit floors it.
    info.Minutes = Clamp32(minutes);
    // Each unit's amount is floored: 150 minutes gives 2 hours, 1500 gives 1 day, and 10079 gives
    // 6 days.
    if (minutes < kMinutesPerHour) {
        info.TimeUnit = TSchedulerReminderDueTimeUnit::Minute;
        info.Amount = Clamp32(minutes);
    } else if (minutes < kMinutesInDay) {
        info.TimeUnit = TSchedulerReminderDueTimeUnit::Hour;
        info.Amount = Clamp32(minutes / kMinutesPerHour);
    } else if (minutes < kMinutesPerWeek) {
        info.TimeUnit = TSchedulerReminderDueTimeUnit::Day;
        info.Amount = Clamp32(minutes / kMinutesInDay);
    } else {
        info.TimeUnit = TSchedulerReminderDueTimeUnit::Week;
        info.Amount = Clamp32(minutes / kMinutesPerWeek);
    }
    return info;
}

std::string FormatDueTimeText(const TSchedulerReminderDueTimeInfo& info) {
    if (info.Direction == TSchedulerReminderDueDirection::Now)
        return "Now";
    std::string text = std::to_string(info.Amount) + " " + UnitWord(info.TimeUnit);
    // Only amounts above 1 take the plural, so an amount of 1 gives "1 hour".
    if (info.Amount > 1)
        text += "s";
    if (info.Direction == TSchedulerReminderDueDirection::Overdue)
        text += " overdue";
    return text;
}

}  // namespace pb
