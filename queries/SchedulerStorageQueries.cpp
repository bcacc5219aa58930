// The storage's period queries. They are members of the storage, as its users know them, but
// live with the lists they fill: the storage itself never calls them.
#include <cmath>
#include <memory>

#include "queries/SchedulerFilteredEventList.h"
#include "queries/SchedulerPeriodIndex.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

namespace {

// Offers the stored events at the given positions of the storage's list (every event when
// `positions` is null), in storage order. The event types are read straight from the rows'
// column where that is safe (an event that is not editing reads its row): exceptions, which a
// list never takes on their own, are then skipped without a call, and the list is given the
// type of the others, and a series its entry of the period index when there is one.
template <typename TSkip>
void OfferEvents(TSchedulerStorage& storage,
                 const std::vector<std::unique_ptr<TSchedulerEvent>>& events,
                 const std::vector<int>* positions, const TSchedulerPeriodIndex* index,
                 TSchedulerFilteredEventList& list, const TValue& resource, TSkip skip) {
    const TSchedulerStorageDataController& store = storage.DataController();
    const std::int32_t* types = nullptr;
    const std::uint8_t* nulls = nullptr;
    if (!store.IntegerColumnView(fiEventType, types, nulls))
        types = nullptr;
    int rows = store.RecordCount();
    // A filter handler runs code of the owner's, which may even change the storage: then
    // the rows are looked at afresh for every event, and the events are taken by index.
    const bool reread = static_cast<bool>(storage.OnFilterEvent());
    const std::size_t count = positions ? positions->size() : events.size();
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t i = positions ? static_cast<std::size_t>((*positions)[n]) : n;
        if (i >= events.size())
            break;
        TSchedulerEvent& event = *events[i];
        if (skip(event))
            continue;
        if (reread) {
            rows = store.RecordCount();
            if (!store.IntegerColumnView(fiEventType, types, nulls))
                types = nullptr;
        }
        const int row = event.RecordIndex();
        if (types && event.EditingLevel() == 0 && row >= 0 && row < rows) {
            const std::int32_t type = nulls[row] ? std::int32_t{etSingle} : types[row];
            if (type == etDeletedOccurrence || type == etChangedOccurrence || type == etOccurrence)
                continue;
            TIndexedSeries* series =
                index && type == etPattern ? index->Series(static_cast<int>(i)) : nullptr;
            list.AddStoredEvent(event, type, resource, series);
        } else {
            list.AddEvent(event, resource);
        }
    }
}

}  // namespace

bool TSchedulerStorage::GetEvents(TSchedulerFilteredEventList& list, TDateTime start,
                                  TDateTime finish) {
    return GetEvents(list, start, finish, TValue());
}

bool TSchedulerStorage::GetEvents(TSchedulerFilteredEventList& list, TDateTime start,
                                  TDateTime finish, const TValue& resource) {
    list.Init(*this, start, finish);
    list.SetReminderMode(false);
    // The day range, one day past the finish, that a stored actual range must touch.
    const int fromDay = DayNumber(start);
    const int finishDay = DayNumber(finish);
    const int toDay = finishDay < 2147483647 ? finishDay + 1 : finishDay;
    const bool useRange = UseActualTimeRange;
    auto outsideRange = [&](TSchedulerEvent& event) {
        return useRange && !event.IntersectsDays(fromDay, toDay);
    };
    // Only the candidates of the period index when there is one: the events it leaves out
    // are exactly those that the list would pass over. The list's period, which may be
    // wider than the one asked for, decides.
    std::vector<int> positions;
    TSchedulerPeriodIndex* index =
        list.UsePeriodIndex ? TSchedulerPeriodIndex::For(*this) : nullptr;
    if (index && index->Candidates(list.PeriodStart(), list.PeriodFinish(), positions))
        OfferEvents(*this, events_, &positions, index, list, resource, outsideRange);
    else
        OfferEvents(*this, events_, nullptr, nullptr, list, resource, outsideRange);
    list.DropUnusedCopies();
    list.AfterFill();
    return list.Count() > 0;
}

bool TSchedulerStorage::GetReminderEvents(TSchedulerFilteredEventList& list, TDateTime until) {
    // The clock's present to the millisecond, as the reminder engine reads it.
    const double now = std::llround(context_.Clock->Now() * kMillisecondsPerDay);
    return GetReminderEvents(list, until, now / kMillisecondsPerDay);
}

bool TSchedulerStorage::GetReminderEvents(TSchedulerFilteredEventList& list, TDateTime until,
                                          TDateTime now) {
    list.Init(*this, kFarPast, until);
    list.SetReminderMode(true);
    // The present that tells the past from today.
    list.SetNow(now);
    OfferEvents(*this, events_, nullptr, nullptr, list, TValue(),
                [](TSchedulerEvent&) { return false; });
    list.DropUnusedCopies();
    list.AfterFill();
    return list.Count() > 0;
}

}  // namespace pb
