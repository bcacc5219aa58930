#include "queries/SchedulerPeriodIndex.h"

#include <algorithm>
#include <cmath>

#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

namespace {

// Single events that last longer than this are offered to every query instead of widening
// the look-back of all the others.
constexpr TDateTime kLongestIndexedSpan = 31.0;
// Kept around both ends of a look-up, so that no rounding of the subtractions can leave out an
// event at an exact end; the candidates are tested exactly by the query.
constexpr TDateTime kMargin = 1.0;

}  // namespace

TSchedulerPeriodIndex* TSchedulerPeriodIndex::For(TSchedulerStorage& storage) {
    if (storage.IsUpdating() || storage.IsLocked() || storage.EditingEventCount() != 0 ||
        storage.OnFilterEvent()) {
        return nullptr;
    }
    auto& cache = storage.QueryCache();
    auto* index = dynamic_cast<TSchedulerPeriodIndex*>(cache.get());
    if (!index) {
        cache = std::make_unique<TSchedulerPeriodIndex>();
        index = static_cast<TSchedulerPeriodIndex*>(cache.get());
    }
    if (!index->built_ || index->version_ != storage.EventsVersion()) {
        index->built_ = false;
        index->Build(storage);
        // Reading the events' times may not change the storage; should it ever, the index
        // describes nothing and the query scans.
        if (index->version_ != storage.EventsVersion())
            return nullptr;
        index->built_ = true;
    }
    return index;
}

void TSchedulerPeriodIndex::Build(TSchedulerStorage& storage) {
    version_ = storage.EventsVersion();
    byStart_.clear();
    always_.clear();
    longestSpan_ = 0;
    const TSchedulerStorageDataController& store = storage.DataController();
    const std::int32_t* types = nullptr;
    const std::uint8_t* nulls = nullptr;
    if (!store.IntegerColumnView(fiEventType, types, nulls))
        types = nullptr;
    const int rows = store.RecordCount();
    for (int i = 0; i < storage.EventCount(); ++i) {
        const TSchedulerEvent& event = storage.Events(i);
        const int row = event.RecordIndex();
        // The same reading of the type as the query's scan: anything it would not read from
        // the row is always offered.
        if (!types || event.EditingLevel() != 0 || row < 0 || row >= rows) {
            always_.push_back(i);
            continue;
        }
        const std::int32_t type = nulls[row] ? std::int32_t{etSingle} : types[row];
        if (type == etDeletedOccurrence || type == etChangedOccurrence || type == etOccurrence)
            continue;
        if (type != etSingle) {
            always_.push_back(i);
            continue;
        }
        const TDateTime start = TimeLine(event.Start());
        const TDateTime span = TimeLine(event.Finish()) - start;
        if (!std::isfinite(start) || !std::isfinite(span) || span > kLongestIndexedSpan) {
            always_.push_back(i);
            continue;
        }
        longestSpan_ = std::max(longestSpan_, span);
        byStart_.emplace_back(start, i);
    }
    std::sort(byStart_.begin(), byStart_.end());
}

bool TSchedulerPeriodIndex::Candidates(TDateTime start, TDateTime finish,
                                       std::vector<int>& positions) const {
    positions.clear();
    const TDateTime from = TimeLine(start) - longestSpan_ - kMargin;
    const TDateTime to = TimeLine(finish) + kMargin;
    if (std::isnan(from) || std::isnan(to))
        return false;
    // An event is listed only when it starts by the period's finish and finishes on or after
    // its start, so its start lies within [start - longest span, finish].
    auto first =
        std::lower_bound(byStart_.begin(), byStart_.end(), from,
                         [](const auto& entry, TDateTime key) { return entry.first < key; });
    singles_.clear();
    for (auto it = first; it != byStart_.end() && !(it->first > to); ++it)
        singles_.push_back(it->second);
    std::sort(singles_.begin(), singles_.end());
    positions.resize(singles_.size() + always_.size());
    std::merge(singles_.begin(), singles_.end(), always_.begin(), always_.end(), positions.begin());
    return true;
}

}  // namespace pb
