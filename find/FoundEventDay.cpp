#include "find/FoundEventDay.h"

#include <cstdint>
#include <unordered_map>

#include "recurrence/SchedulerOccurrenceCalculator.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"

namespace pb {

TDateTime FoundEventDay(const TSchedulerEvent& event) {
    if (event.EventType() != etPattern)
        return DateOf(event.Start());
    std::unordered_map<std::int32_t, const TSchedulerEvent*> exceptions;
    for (const TSchedulerEvent* e = event.NextException(); e; e = e->NextException())
        exceptions.emplace(e->RecurrenceIndex(), e);
    // Each exception stands for one occurrence: among the first count + 1 occurrences at
    // least one is not deleted, if the series has that many.
    TSchedulerOccurrenceCalculator calculator(event.SeriesPattern(), DateOf(event.Start()),
                                              kFarFutureDay);
    for (std::size_t step = 0; step <= exceptions.size() && calculator.GetNextOccurrence();
         ++step) {
        const auto exception = exceptions.find(calculator.OccurrenceIndex());
        if (exception == exceptions.end())
            return DateOf(calculator.OccurrenceStart());
        if (exception->second->EventType() == etChangedOccurrence)
            return DateOf(exception->second->Start());
    }
    return DateOf(event.Start());
}

}  // namespace pb
