#pragma once
// TSchedulerPeriodIndex: the storage's events arranged so that a period query looks only at
// the events that can fall in its period. Stored single events are kept sorted by the time
// line of their start, with the longest of their spans as the look-back; every other event a
// query offers (series, events without a readable type) is always a candidate. Exceptions and
// stored occurrences, which a query never offers on their own, are left out.
//
// The index describes the event list of one EventsVersion of the storage and is rebuilt
// lazily after any change; it is not used while the storage is updating or locked, while an
// event is being edited (it then reads its edit buffer), or while a filter handler runs code
// of the owner's for every event.
#include <cstdint>
#include <utility>
#include <vector>

#include "common/DateTime.h"
#include "storage/SchedulerStorageQueryCache.h"

namespace pb {

class TSchedulerStorage;

class TSchedulerPeriodIndex final : public TSchedulerStorageQueryCache {
public:
    // The storage's index, made or rebuilt as needed; nullptr when the storage's state does
    // not allow one right now (see above), and the caller scans every event instead.
    static TSchedulerPeriodIndex* For(TSchedulerStorage& storage);

    // Positions in the storage's event list of every event that may touch [start, finish]
    // (time-line values), ascending; a superset of the events a query would list. False
    // when the period's ends are not numbers: the caller scans every event then.
    bool Candidates(TDateTime start, TDateTime finish, std::vector<int>& positions) const;

private:
    void Build(TSchedulerStorage& storage);
    // Makes byStart_ the sorted pairs of `keys` (by position, not-a-number: not indexed).
    void Sort(const std::vector<TDateTime>& keys);

    std::uint64_t version_ = 0;
    bool built_ = false;
    // (time line of the start, position), sorted.
    std::vector<std::pair<TDateTime, int>> byStart_;
    // The keys byStart_ was last made from, by position.
    std::vector<TDateTime> keyOf_;
    // The longest finish-minus-start of the indexed events (at least 0).
    TDateTime longestSpan_ = 0;
    // Positions offered to every query, ascending.
    std::vector<int> always_;
    // Scratch for the sorted single events of one query.
    mutable std::vector<int> singles_;
};

}  // namespace pb
