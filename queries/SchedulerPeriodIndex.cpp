#include "queries/SchedulerPeriodIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/FormatSettings.h"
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
// Above this share of changed positions a rebuild sorts everything afresh.
constexpr std::size_t kMergeDivisor = 16;
// Up to this many pairs of keys change in place in the sorted pairs, one by one.
constexpr std::size_t kPointChanges = 4;

bool SameKey(TDateTime a, TDateTime b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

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
    if (!index->built_ || index->version_ != storage.EventsVersion() ||
        !(index->settings_ == SettingsOf(storage))) {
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

TSchedulerPeriodIndex::TSettings TSchedulerPeriodIndex::SettingsOf(
    const TSchedulerStorage& storage) {
    const TFormatSettings* format = storage.Context().Format;
    return {storage.TimeBias(), format ? static_cast<int>(format->StartOfWeek) : -1,
            storage.FieldCount()};
}

// The stored times as the events read them (Null as 0, else less the time bias), straight
// from the columns, which saves filling every event's cache after each change.
struct TSchedulerPeriodIndex::TRowView {
    const std::int32_t* types = nullptr;
    const std::uint8_t* nulls = nullptr;
    TSchedulerStorageDataController::TConstColumnArrays starts, finishes;
    bool columnTimes = false;
    double bias = 0;
    int rows = 0;

    explicit TRowView(const TSchedulerStorage& storage) {
        const TSchedulerStorageDataController& store = storage.DataController();
        if (!store.IntegerColumnView(fiEventType, types, nulls))
            types = nullptr;
        starts = store.ColumnArrays(fiStart);
        finishes = store.ColumnArrays(fiFinish);
        columnTimes = starts.dates && starts.nulls && finishes.dates && finishes.nulls;
        bias = storage.TimeBias();
        rows = store.RecordCount();
    }
    double StoredTime(const TSchedulerStorageDataController::TConstColumnArrays& column,
                      int row) const {
        return (*column.nulls)[row] ? 0.0 : (*column.dates)[row] - bias;
    }
};

TSchedulerPeriodIndex::TKind TSchedulerPeriodIndex::Classify(const TSchedulerEvent& event,
                                                             const TRowView& view,
                                                             TDateTime& key, TDateTime& span) {
    const int row = event.RecordIndex();
    // The same reading of the type as the query's scan: anything it would not read from
    // the row is always offered.
    if (!view.types || event.EditingLevel() != 0 || row < 0 || row >= view.rows)
        return TKind::Other;
    const std::int32_t type = view.nulls[row] ? std::int32_t{etSingle} : view.types[row];
    if (type == etDeletedOccurrence || type == etChangedOccurrence || type == etOccurrence)
        return TKind::Skipped;
    if (type == etPattern)
        return TKind::Series;
    if (type != etSingle)
        return TKind::Other;
    const TDateTime start =
        TimeLine(view.columnTimes ? view.StoredTime(view.starts, row) : event.Start());
    span = TimeLine(view.columnTimes ? view.StoredTime(view.finishes, row) : event.Finish()) -
           start;
    if (!std::isfinite(start) || !std::isfinite(span) || span > kLongestIndexedSpan)
        return TKind::Other;
    key = start;
    return TKind::Single;
}

void TSchedulerPeriodIndex::Build(TSchedulerStorage& storage) {
    version_ = storage.EventsVersion();
    if (PlanUpdate(storage)) {
        Update(storage);
        return;
    }
    always_.clear();
    longestSpan_ = 0;
    // The entries of the last build serve only under the same settings.
    const TSettings settings = SettingsOf(storage);
    std::vector<TSeriesSlot> previous;
    std::vector<int> previousSlotOf;
    const bool sameSettings = settings == settings_;
    if (sameSettings) {
        previous = std::move(series_);
        previousSlotOf = std::move(slotOf_);
    }
    series_.clear();
    stretches_.clear();
    previousLookup_.Reset();
    settings_ = settings;
    placesVersion_ = storage.PlacesVersion();
    aligned_ = false;

    const TSchedulerStorageDataController& store = storage.DataController();
    // What the last build found holds for the positions whose rows did not change since.
    const bool keep = sameSettings && positionsKept_;
    const std::uint64_t since = changeCount_;
    positionsKept_ = false;
    changeCount_ = store.ChangeCount();
    const TRowView view(storage);
    const TSeriesRowReader reader(store);
    const int rows = view.rows;
    const std::vector<std::int32_t>& ids = store.RecordIds();
    const int count = storage.EventCount();
    const auto size = static_cast<std::size_t>(std::max(count, 0));
    const std::size_t kept = keep ? std::min(size, rowOf_.size()) : 0;
    slotOf_.assign(size, -1);
    chainOwner_.assign(static_cast<std::size_t>(std::max(rows, 0)), -1);
    rowOf_.resize(size, -1);
    idOf_.resize(size, 0);
    kindOf_.resize(size, TKind::Other);
    spanOf_.resize(size, 0);
    bool aligned = count == rows;
    // The key of every position, not-a-number where the position is not indexed.
    std::vector<TDateTime> keys(size, std::numeric_limits<TDateTime>::quiet_NaN());
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const TSchedulerEvent& event = storage.Events(i);
        const int row = event.RecordIndex();
        aligned = aligned && row == i;
        // Rows keep their stamps when rows before them go, so the record ID tells that the
        // position still holds the same row.
        if (at < kept && rowOf_[at] == row && view.types && event.EditingLevel() == 0 &&
            row >= 0 && row < rows && idOf_[at] == ids[static_cast<std::size_t>(row)] &&
            !store.RowChangedSince(row, since)) {
            const TKind kind = kindOf_[at];
            if (kind == TKind::Skipped)
                continue;
            if (kind == TKind::Single) {
                keys[at] = keyOf_[at];
                longestSpan_ = std::max(longestSpan_, spanOf_[at]);
                continue;
            }
            if (kind == TKind::Series && previousSlotOf[at] >= 0 &&
                KeepSeries(i, event, store, since,
                           previous[static_cast<std::size_t>(previousSlotOf[at])])) {
                previousLookup_.Passed(static_cast<std::size_t>(previousSlotOf[at]));
                continue;
            }
        }
        rowOf_[at] = row;
        idOf_[at] = row >= 0 && row < rows ? ids[static_cast<std::size_t>(row)] : 0;
        TDateTime key = 0, span = 0;
        TKind kind = Classify(event, view, key, span);
        if (kind == TKind::Series && !IndexSeries(i, event, reader, previous))
            kind = TKind::Other;
        kindOf_[at] = kind;
        if (kind == TKind::Other) {
            always_.push_back(i);
        } else if (kind == TKind::Single) {
            longestSpan_ = std::max(longestSpan_, span);
            keys[at] = key;
            spanOf_[at] = span;
        }
    }
    Sort(keys);
    keyOf_ = std::move(keys);
    positionsKept_ = true;
    aligned_ = aligned;
}

bool TSchedulerPeriodIndex::PlanUpdate(TSchedulerStorage& storage) {
    const TSchedulerStorageDataController& store = storage.DataController();
    const int count = storage.EventCount();
    const auto size = static_cast<std::size_t>(std::max(count, 0));
    const std::size_t old = rowOf_.size();
    if (!positionsKept_ || !aligned_ || placesVersion_ != storage.PlacesVersion() ||
        !(settings_ == SettingsOf(storage)) || count != store.RecordCount() || size < old ||
        !store.ChangedRowsSince(changeCount_, revisit_))
        return false;
    // The changed rows are the changed positions; the rows added are the positions added.
    while (!revisit_.empty() && static_cast<std::size_t>(revisit_.back()) >= old)
        revisit_.pop_back();
    for (std::size_t p = old; p < size; ++p)
        revisit_.push_back(static_cast<int>(p));
    // Past this share a build from scratch costs no more.
    if (revisit_.size() > size / kMergeDivisor)
        return false;
    // A series whose exceptions came or went is read again: the one whose exception a changed
    // row was and the one it is linked to now, the ones the exceptions of a changed series
    // were linked to before or are linked to now.
    bool known = true;
    auto patternOf = [&](const TSchedulerEvent& exception) {
        const TSchedulerEvent* pattern = exception.Pattern();
        if (!pattern)
            return;
        const int at = pattern->ListIndex();
        known = known && at >= 0 && at < count && &storage.Events(at) == pattern;
        revisit_.push_back(at);
    };
    auto ownerOf = [&](int row) {
        if (row >= 0 && static_cast<std::size_t>(row) < old && chainOwner_[row] >= 0) {
            revisit_.push_back(chainOwner_[row]);
        }
    };
    const std::size_t direct = revisit_.size();
    for (std::size_t k = 0; k < direct && known; ++k) {
        const int p = revisit_[k];
        const auto at = static_cast<std::size_t>(p);
        const TSchedulerEvent& event = storage.Events(p);
        ownerOf(p);
        patternOf(event);
        if (at < old && slotOf_[at] >= 0)
            for (const TSeriesRows::TLink& link :
                 series_[static_cast<std::size_t>(slotOf_[at])].rows.chain)
                patternOf(*link.event);
        for (const TSchedulerEvent* e = event.NextException(); e; e = e->NextException())
            ownerOf(e->RecordIndex());
    }
    if (!known)
        return false;
    std::sort(revisit_.begin(), revisit_.end());
    revisit_.erase(std::unique(revisit_.begin(), revisit_.end()), revisit_.end());
    for (int p : revisit_)
        if (storage.Events(p).RecordIndex() != p)
            return false;
    return true;
}

void TSchedulerPeriodIndex::Update(TSchedulerStorage& storage) {
    const TSchedulerStorageDataController& store = storage.DataController();
    // Until the update is through, the next build starts from scratch and sorts everything.
    positionsKept_ = false;
    std::vector<TDateTime> keyOf = std::move(keyOf_);
    keyOf_.clear();
    changeCount_ = store.ChangeCount();
    const TRowView view(storage);
    const TSeriesRowReader reader(store);
    const std::vector<std::int32_t>& ids = store.RecordIds();
    const auto size = static_cast<std::size_t>(storage.EventCount());
    constexpr TDateTime kNone = std::numeric_limits<TDateTime>::quiet_NaN();
    rowOf_.resize(size, -1);
    idOf_.resize(size, 0);
    kindOf_.resize(size, TKind::Other);
    spanOf_.resize(size, 0);
    slotOf_.resize(size, -1);
    chainOwner_.resize(size, -1);
    keyOf.resize(size, kNone);
    std::vector<std::pair<TDateTime, int>> gone, added;
    std::vector<int> offered;
    bool shorter = false;
    for (const int p : revisit_) {
        const auto at = static_cast<std::size_t>(p);
        const TSchedulerEvent& event = storage.Events(p);
        rowOf_[at] = p;
        idOf_[at] = ids[at];
        TDateTime key = kNone, span = 0;
        TKind kind = Classify(event, view, key, span);
        if (kind == TKind::Series) {
            if (!UpdateSeries(p, event, reader))
                kind = TKind::Other;
        } else if (slotOf_[at] >= 0) {
            RemoveSeries(p);
        }
        if (kindOf_[at] == TKind::Single && spanOf_[at] == longestSpan_ &&
            (kind != TKind::Single || span < longestSpan_))
            shorter = true;
        kindOf_[at] = kind;
        if (kind == TKind::Single) {
            spanOf_[at] = span;
            longestSpan_ = std::max(longestSpan_, span);
        } else {
            key = kNone;
        }
        if (kind == TKind::Other)
            offered.push_back(p);
        if (!SameKey(keyOf[at], key)) {
            if (!std::isnan(keyOf[at]))
                gone.emplace_back(keyOf[at], p);
            if (!std::isnan(key))
                added.emplace_back(key, p);
            keyOf[at] = key;
        }
    }
    if (shorter) {
        longestSpan_ = 0;
        for (std::size_t i = 0; i < size; ++i)
            if (kindOf_[i] == TKind::Single)
                longestSpan_ = std::max(longestSpan_, spanOf_[i]);
    }
    std::erase_if(always_, [&](int p) {
        return std::binary_search(revisit_.begin(), revisit_.end(), p);
    });
    const auto middle = static_cast<std::ptrdiff_t>(always_.size());
    always_.insert(always_.end(), offered.begin(), offered.end());
    std::inplace_merge(always_.begin(), always_.begin() + middle, always_.end());
    ReplaceKeys(gone, added);
    keyOf_ = std::move(keyOf);
    positionsKept_ = true;
}

bool TSchedulerPeriodIndex::UpdateSeries(int position, const TSchedulerEvent& event,
                                         const TSeriesRowReader& reader) {
    const auto at = static_cast<std::size_t>(position);
    if (!reader.Read(event, scratch_)) {
        if (slotOf_[at] >= 0)
            RemoveSeries(position);
        return false;
    }
    const int s = slotOf_[at];
    if (s < 0) {
        TSeriesSlot slot;
        slot.position = position;
        slot.event = &event;
        slot.entry = std::make_unique<TIndexedSeries>(event);
        slot.rows = std::move(scratch_);
        scratch_ = {};
        const auto place = std::lower_bound(
            series_.begin(), series_.end(), position,
            [](const TSeriesSlot& a, int p) { return a.position < p; });
        const auto index = static_cast<std::size_t>(place - series_.begin());
        const TIndexedSeries& entry = *slot.entry;
        stretches_.insert(stretches_.begin() + static_cast<std::ptrdiff_t>(index),
                          {entry.bounded ? entry.from : -std::numeric_limits<TDateTime>::infinity(),
                           entry.bounded ? entry.to : std::numeric_limits<TDateTime>::infinity(),
                           position});
        series_.insert(place, std::move(slot));
        MarkChain(series_[index], position);
        RenumberSlots(index);
        return true;
    }
    TSeriesSlot& slot = series_[static_cast<std::size_t>(s)];
    MarkChain(slot, -1);
    if (slot.entry && slot.event == &event && slot.rows == scratch_) {
        // The values hold fields the rows above do not cover.
        slot.entry->values.reset();
    } else {
        slot.entry = std::make_unique<TIndexedSeries>(event);
    }
    slot.event = &event;
    std::swap(slot.rows, scratch_);
    const TIndexedSeries& entry = *slot.entry;
    stretches_[static_cast<std::size_t>(s)] = {
        entry.bounded ? entry.from : -std::numeric_limits<TDateTime>::infinity(),
        entry.bounded ? entry.to : std::numeric_limits<TDateTime>::infinity(), position};
    MarkChain(slot, position);
    return true;
}

void TSchedulerPeriodIndex::RemoveSeries(int position) {
    const auto s = static_cast<std::size_t>(slotOf_[static_cast<std::size_t>(position)]);
    MarkChain(series_[s], -1);
    series_.erase(series_.begin() + static_cast<std::ptrdiff_t>(s));
    stretches_.erase(stretches_.begin() + static_cast<std::ptrdiff_t>(s));
    slotOf_[static_cast<std::size_t>(position)] = -1;
    RenumberSlots(s);
}

void TSchedulerPeriodIndex::RenumberSlots(std::size_t from) {
    for (std::size_t s = from; s < series_.size(); ++s)
        slotOf_[static_cast<std::size_t>(series_[s].position)] = static_cast<int>(s);
}

void TSchedulerPeriodIndex::MarkChain(const TSeriesSlot& slot, int owner) {
    for (const TSeriesRows::TLink& link : slot.rows.chain) {
        const auto row = static_cast<std::size_t>(link.row);
        if (row >= chainOwner_.size())
            continue;
        if (owner >= 0)
            chainOwner_[row] = owner;
        else if (chainOwner_[row] == slot.position)
            chainOwner_[row] = -1;
    }
}

bool TSchedulerPeriodIndex::KeepSeries(int position, const TSchedulerEvent& event,
                                       const TSchedulerStorageDataController& store,
                                       std::uint64_t since, TSeriesSlot& old) {
    if (old.event != &event || !old.entry || old.rows.row != event.RecordIndex())
        return false;
    const TSchedulerEvent* e = event.NextException();
    for (const TSeriesRows::TLink& link : old.rows.chain) {
        if (e != link.event || e->EditingLevel() != 0 || e->RecordIndex() != link.row ||
            store.RowChangedSince(link.row, since))
            return false;
        e = e->NextException();
    }
    if (e)
        return false;
    old.position = position;
    AddSlot(std::move(old));
    return true;
}

void TSchedulerPeriodIndex::AddSlot(TSeriesSlot slot) {
    const TIndexedSeries& entry = *slot.entry;
    stretches_.push_back({entry.bounded ? entry.from : -std::numeric_limits<TDateTime>::infinity(),
                          entry.bounded ? entry.to : std::numeric_limits<TDateTime>::infinity(),
                          slot.position});
    slotOf_[static_cast<std::size_t>(slot.position)] = static_cast<int>(series_.size());
    series_.push_back(std::move(slot));
    MarkChain(series_.back(), series_.back().position);
}

bool TSchedulerPeriodIndex::IndexSeries(int position, const TSchedulerEvent& event,
                                        const TSeriesRowReader& reader,
                                        std::vector<TSeriesSlot>& previous) {
    if (!reader.Read(event, scratch_))
        return false;
    // Series keep their order from one build to the next; one out of order is looked up.
    TSeriesSlot* match = previousLookup_.Find(previous, &event);
    TSeriesSlot slot;
    slot.position = position;
    slot.event = &event;
    if (match && match->entry && match->rows == scratch_) {
        slot.entry = std::move(match->entry);
        // The values hold fields the rows above do not cover.
        slot.entry->values.reset();
    } else {
        slot.entry = std::make_unique<TIndexedSeries>(event);
    }
    slot.rows = std::move(scratch_);
    // The next reading reuses the room of the rows it replaced.
    if (match)
        scratch_ = std::move(match->rows);
    AddSlot(std::move(slot));
    return true;
}

TIndexedSeries* TSchedulerPeriodIndex::Series(int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= slotOf_.size())
        return nullptr;
    const int slot = slotOf_[static_cast<std::size_t>(position)];
    return slot < 0 ? nullptr : series_[static_cast<std::size_t>(slot)].entry.get();
}

// The entries are the (key, position) pairs of the indexed positions, in ascending order.
// After a change of a few events most pairs are those of the last build, already in order:
// they are kept and only the pairs of the changed positions are sorted and merged in, which
// gives the same sequence as sorting everything.
void TSchedulerPeriodIndex::Sort(const std::vector<TDateTime>& keys) {
    // Until the pairs are made again they match no keys: a failure on the way leaves the next
    // build a full sort.
    const std::vector<TDateTime> keyOf = std::move(keyOf_);
    keyOf_.clear();
    std::vector<std::size_t> changed;
    const std::size_t shared = std::min(keys.size(), keyOf.size());
    bool merge = !byStart_.empty();
    for (std::size_t i = 0; merge && i < keys.size(); ++i) {
        if (i < shared && SameKey(keys[i], keyOf[i]))
            continue;
        changed.push_back(i);
        merge = changed.size() <= keys.size() / kMergeDivisor;
    }
    if (!merge) {
        byStart_.clear();
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (!std::isnan(keys[i]))
                byStart_.emplace_back(keys[i], static_cast<int>(i));
        std::sort(byStart_.begin(), byStart_.end());
        return;
    }
    // Pairs of positions that changed, or that are gone, leave.
    std::erase_if(byStart_, [&](const std::pair<TDateTime, int>& entry) {
        const auto i = static_cast<std::size_t>(entry.second);
        return i >= shared || !SameKey(keys[i], keyOf[i]);
    });
    std::vector<std::pair<TDateTime, int>> added;
    for (std::size_t i : changed)
        if (!std::isnan(keys[i]))
            added.emplace_back(keys[i], static_cast<int>(i));
    std::sort(added.begin(), added.end());
    const auto middle = static_cast<std::ptrdiff_t>(byStart_.size());
    byStart_.insert(byStart_.end(), added.begin(), added.end());
    std::inplace_merge(byStart_.begin(), byStart_.begin() + middle, byStart_.end());
}

void TSchedulerPeriodIndex::ReplaceKeys(std::vector<std::pair<TDateTime, int>>& gone,
                                       std::vector<std::pair<TDateTime, int>>& added) {
    // A few pairs are found by binary search; more are taken out in one pass and merged in.
    if (gone.size() + added.size() <= kPointChanges) {
        for (const auto& pair : gone) {
            const auto it = std::lower_bound(byStart_.begin(), byStart_.end(), pair);
            if (it != byStart_.end() && it->second == pair.second)
                byStart_.erase(it);
        }
        for (const auto& pair : added)
            byStart_.insert(std::lower_bound(byStart_.begin(), byStart_.end(), pair), pair);
        return;
    }
    std::sort(gone.begin(), gone.end());
    std::erase_if(byStart_, [&](const std::pair<TDateTime, int>& entry) {
        const auto it = std::lower_bound(gone.begin(), gone.end(), entry);
        return it != gone.end() && it->second == entry.second && !(entry < *it);
    });
    std::sort(added.begin(), added.end());
    const auto middle = static_cast<std::ptrdiff_t>(byStart_.size());
    byStart_.insert(byStart_.end(), added.begin(), added.end());
    std::inplace_merge(byStart_.begin(), byStart_.begin() + middle, byStart_.end());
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
    // A series is a candidate when its stretch touches the period.
    const TDateTime lineStart = TimeLine(start), lineFinish = TimeLine(finish);
    touched_.clear();
    for (const TStretch& s : stretches_)
        if (s.from <= lineFinish && s.to >= lineStart)
            touched_.push_back(s.position);
    merged_.resize(singles_.size() + touched_.size());
    std::merge(singles_.begin(), singles_.end(), touched_.begin(), touched_.end(), merged_.begin());
    positions.resize(merged_.size() + always_.size());
    std::merge(merged_.begin(), merged_.end(), always_.begin(), always_.end(), positions.begin());
    return true;
}

}  // namespace pb
