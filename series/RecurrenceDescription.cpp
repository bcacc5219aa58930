/*
 * Turns an event's decoded recurrence data into English text. PatternText words the pattern
 * according to its kind. TimeText words the pattern event's time span. GetRecurrenceDescription
 * joins the two into a short phrase or a full sentence. Names and formats come from the storage
 * context's format settings, or from default-constructed settings when the context has none.
 */
#include "series/RecurrenceDescription.h"

#include <cmath>
#include <vector>

#include "common/DateTimeFormat.h"
#include "common/EngineContext.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

TRecurrenceDescriptionFunc GetRecurrenceDescriptionProc = &GetRecurrenceDescription;

namespace {

std::string Ordinal(std::int32_t dayIndex) {
    static const char* const kOrdinals[] = {"first", "second", "third", "fourth", "last"};
    // Index 5 gives "last". Any index outside 1..5 gives an empty word.
    return dayIndex >= 1 && dayIndex <= 5 ? kOrdinals[dayIndex - 1] : "";
}

std::string DayWord(std::uint8_t dayKind, const TFormatSettings& fs) {
    switch (dayKind) {
        case dkDay:
            return "day";
        case dkWeekday:
            return "weekday";
        case dkWeekendDay:
            return "weekend day";
        default:
            // dkSunday..dkSaturday are mapped onto LongDayNames by their offset from dkSunday.
            return dayKind >= dkSunday && dayKind <= dkSaturday
                       ? fs.LongDayNames[dayKind - dkSunday]
                       : "";
    }
}

std::string MonthName(std::int32_t month, const TFormatSettings& fs) {
    return month >= 1 && month <= 12 ? fs.LongMonthNames[month - 1] : "";
}

// "Monday", "Monday and Friday", "Monday, Wednesday and Friday".
std::string DayList(TDays days, const TFormatSettings& fs) {
    // For Monday, Wednesday and Friday: "Monday, " while two names remain, then "Wednesday ", then
    // "and Friday". An empty set gives "". Day constants index LongDayNames directly.
    std::vector<int> chosen;
    for (int d = dSunday; d <= dSaturday; ++d)
        if (days.Contains(d))
            chosen.push_back(d);
    if (chosen.size() == 1)
        return fs.LongDayNames[chosen[0]];
    std::string out;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const std::size_t left = chosen.size() - 1 - i;
        const std::string& name = fs.LongDayNames[chosen[i]];
        if (left > 1)
            out += name + ", ";
        else if (left == 1)
            out += name + " ";
        else
            out += "and " + name;
    }
    return out;
}

std::string PatternText(const TRecurrenceData& d, const TFormatSettings& fs) {
    const std::string interval = std::to_string(d.Interval);
    const std::string dayIndex = std::to_string(d.DayIndex);
    switch (d.RecurrenceKind) {
        case rkDaily:
            // A weekday daily pattern ignores the interval.
            if (d.DayKind == dkWeekday)
                return "every weekday";
            return d.Interval == 1 ? "every day" : "every " + interval + " days";
        case rkWeekly:
            if (d.Interval == 1)
                return "every " + DayList(TDays(d.WeekDays), fs);
            return "every " + interval + " weeks on " + DayList(TDays(d.WeekDays), fs);
        case rkMonthly:
            // For example, DayIndex 15 with Interval 2 gives "day 15 of every 2 months".
            if (d.DayKind == dkDayOfMonth)
                return d.Interval == 1 ? "day " + dayIndex + " of every month"
                                       : "day " + dayIndex + " of every " + interval + " months";
            return "the " + Ordinal(d.DayIndex) + " " + DayWord(d.DayKind, fs) +
                   (d.Interval == 1 ? " of every month" : " of every " + interval + " months");
        case rkYearly:
            // Yearly patterns keep the month in Interval, so Interval 3 with DayIndex 7 gives
            // "every March 7" when the month name is March.
            if (d.DayKind == dkDayOfMonth)
                return "every " + MonthName(d.Interval, fs) + " " + dayIndex;
            return "the " + Ordinal(d.DayIndex) + " " + DayWord(d.DayKind, fs) + " of " +
                   MonthName(d.Interval, fs);
        default:
            return "";
    }
}

// The times of the pattern event an occurrence or exception belongs to.
std::string TimeText(const TSchedulerEvent& event, const TFormatSettings& fs) {
    const TSchedulerEvent* pattern = &event;
    // Occurrences and exceptions describe the times of their pattern event.
    if (event.EventType() != etPattern && event.Pattern() != nullptr)
        pattern = event.Pattern();
    const TDateTime duration = pattern->Duration();
    // A one-day all-day event adds no time text.
    if (pattern->AllDayEvent() && duration == 1.0)
        return "";
    std::string text = " from " + FormatDateTime(fs.ShortTimeFormat, pattern->Start(), fs);
    if (duration < 1.0)
        return text + " to " + FormatDateTime(fs.ShortTimeFormat, pattern->Finish(), fs);
    // Ties go to the even minute.
    const double minutes = std::nearbyint(duration * kMinutesPerDay);
    return text + " for " +
           MinutesToText(std::isfinite(minutes) && std::fabs(minutes) < 1e15
                             ? static_cast<std::int64_t>(minutes)
                             : 0,
                         fs);
}

}  // namespace

void GetRecurrenceDescription(const TSchedulerEventRecurrenceInfo* info, bool full,
                              std::string& text) {
    // The text is cleared first, so a null or non-recurring info leaves no stale text.
    text.clear();
    if (info == nullptr || !info->Event().IsRecurring())
        return;
    const TSchedulerEvent& event = info->Event();
    static const TFormatSettings kDefaultFormat;
    const TFormatSettings* format = event.Storage().Context().Format;
    const TFormatSettings& fs = format ? *format : kDefaultFormat;
    const TRecurrenceData data = info->GetData();
    const std::string pattern = PatternText(data, fs);
    const std::string times = TimeText(event, fs);
    if (!full) {
        text = pattern + times;
        return;
    }
    text = "Occurs " + pattern + " effective " +
           FormatDateTime(fs.ShortDateFormat, DateOf(event.Start()), fs);
    // A negative OccurrenceCount adds no " until " part.
    if (data.OccurrenceCount >= 0)
        text += " until " + FormatDateTime(fs.ShortDateFormat, info->DisplayFinish(), fs);
    text += times + ".";
}

}  // namespace pb
