#pragma once
// Builders shared by the occurrence calculation tests.
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "recurrence/OccurrencePattern.h"
#include "recurrence/SchedulerOccurrenceCalculator.h"

namespace pb::test {

inline TOccurrencePattern Series(std::uint8_t kind, TDateTime start,
                                 TDateTime duration = 1.0 / 24) {
    TOccurrencePattern p;
    p.RecurrenceKind = kind;
    p.Start = start;
    p.Duration = duration;
    p.OccurrenceCount = -1;
    return p;
}

inline std::string Ymd(std::int64_t day) {
    int y, m, d;
    if (!TryDecodeDate(static_cast<int>(day), y, m, d))
        return "out of range";
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

// Dates of the first `max` occurrences a fresh calculator yields before its first false.
inline std::vector<std::string> Walk(const TOccurrencePattern& p, std::size_t max = 50,
                                     TDateTime rangeFinish = kFarFutureDay) {
    TSchedulerOccurrenceCalculator c(p, DateOf(p.Start), rangeFinish);
    std::vector<std::string> out;
    while (out.size() < max && c.GetNextOccurrence())
        out.push_back(Ymd(DayNumber(c.OccurrenceStart())));
    return out;
}

}  // namespace pb::test
