// The storage's events made again from its rows: bound to their rows, patterns linked to
// their exceptions, the ID index.
#include <algorithm>
#include <unordered_map>

#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/SchedulerStorageListener.h"

namespace pb {

void TSchedulerStorage::FullRefresh() {
    if (IsLocked())
        return;
    locked_ = true;
    try {
        RebuildEvents();
    } catch (...) {
        locked_ = false;
        SendStorageChanged();
        throw;
    }
    locked_ = false;
    SendStorageChanged();
}

void TSchedulerStorage::RebuildEvents() {
    ++eventsVersion_;
    if (rebuildListener_)
        rebuildListener_->EventsRebuilding();
    if (updateLevel_ > 0)
        return;
    FreeOrphans();
    ++cacheStamp_;  // every event's cached times and options are stale now
    const std::vector<std::int32_t>& rowIds = dataController_.RecordIds();
    // After a mere value change every event keeps its row and position.
    bool rebind = !(listMatchesRows_ && rowIds.size() == events_.size() && rowIds == rowIds_ &&
                    idIndexValid_);
    if (rebind) {
        BindEventsToRows();
        rowIds_ = rowIds;
        RebuildIdIndex();
    }
    LinkPatterns(rebind);
    listMatchesRows_ = true;
    if (rebuildListener_)
        rebuildListener_->EventsRebuilt();
}

void TSchedulerStorage::BindEventsToRows() {
    // Old events by ID. Rows keep their order from one rebuild to the next, so both the old
    // list and the rows are usually already in ascending ID order: a merge walk then finds
    // each event in constant time, and only rows out of order fall back to a binary search.
    std::vector<std::pair<std::int32_t, TSchedulerEvent*>> old;
    std::vector<TSchedulerEvent*> unmatched;
    old.reserve(events_.size());
    for (TSchedulerEvent* event : events_) {
        const std::int32_t* id = event->cachedID_.IfInteger();
        if (event->recordIndex_ != -1 && id)
            old.emplace_back(*id, event);
        else
            unmatched.push_back(event);
    }
    auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(old.begin(), old.end(), byId))
        std::stable_sort(old.begin(), old.end(), byId);

    const int rowCount = dataController_.RecordCount();
    const std::vector<std::int32_t>& rowIds = dataController_.RecordIds();
    std::vector<TSchedulerEvent*> rebuilt(rowCount, nullptr);
    // Rows sharing one ID take the old events of that ID in order, so the ones left of a run
    // of equal IDs are always its tail: where that tail begins is kept at the run's first
    // entry, and no row walks past the entries taken before it.
    std::vector<std::size_t> runNext(old.size());
    for (std::size_t i = 0; i < old.size(); ++i)
        runNext[i] = i;
    std::size_t cursor = 0;
    for (int row = 0; row < rowCount; ++row) {
        std::int32_t id = rowIds[row];
        std::size_t position;
        if (row == 0 || id > rowIds[row - 1]) {
            while (cursor < old.size() && old[cursor].first < id)
                ++cursor;
            position = cursor;
        } else {
            position = static_cast<std::size_t>(
                std::lower_bound(old.begin(), old.end(), std::make_pair(id, nullptr), byId) -
                old.begin());
        }
        TSchedulerEvent* event = nullptr;
        if (position < old.size() && old[position].first == id) {
            std::size_t& next = runNext[position];
            if (next < old.size() && old[next].first == id) {
                event = old[next].second;
                old[next].second = nullptr;
                ++next;
            }
        }
        if (event)
            event->SetRecordIndex(row);
        else
            event = new TSchedulerEvent(*this, row);
        event->patternLink_ = nullptr;
        event->listIndex_ = row;
        rebuilt[row] = event;
    }

    for (auto& entry : old)
        if (entry.second)
            unmatched.push_back(entry.second);
    events_.swap(rebuilt);
    linked_.clear();  // their links were reset above, or they are freed below
    for (TSchedulerEvent* event : unmatched) {
        if (event == lastEditedEvent_)
            lastEditedEvent_ = nullptr;
        event->freeingByList_ = true;
        DisposeEvent(event);
    }
}

void TSchedulerStorage::LinkPatterns(bool force) {
    // Each pattern's chain lists its exceptions in reverse list order. The types and parents
    // are read straight from the rows (position i is row i here), and patterns are found by
    // ID through a table, so this stays linear instead of comparing every pattern with every
    // event; when nothing it depends on changed, the links made last time stand.
    const std::int32_t *types, *parents;
    const std::uint8_t *typeNulls, *parentNulls;
    std::vector<TLinkInput> inputs;
    const int count = EventCount();
    if (dataController_.IntegerColumnView(fiEventType, types, typeNulls) &&
        dataController_.IntegerColumnView(fiParentID, parents, parentNulls)) {
        inputs.reserve(linkInputs_.size());
        for (int i = 0; i < count; ++i) {
            if (typeNulls[i])
                continue;
            if (types[i] == etPattern)
                inputs.push_back({i, 0, true});
            else if ((types[i] == etDeletedOccurrence || types[i] == etChangedOccurrence) &&
                     !parentNulls[i])
                inputs.push_back({i, parents[i], false});
        }
    }
    if (!force && inputs == linkInputs_)
        return;
    for (TSchedulerEvent* event : linked_) {
        event->chainNext_ = nullptr;
        event->patternLink_ = nullptr;
    }
    linked_.clear();
    linkInputs_ = std::move(inputs);

    const std::vector<std::int32_t>& ids = rowIds_;
    std::int32_t maxId = -1;
    for (const TLinkInput& input : linkInputs_)
        if (input.isPattern)
            maxId = std::max(maxId, ids[input.row]);
    if (maxId < 0)
        return;
    // Pattern row by ID; with repeated IDs the last pattern in the list wins.
    const bool direct = maxId <= 4 * static_cast<std::int64_t>(count) + 16;
    std::vector<int> byId;
    std::vector<std::pair<std::int32_t, int>> sorted;
    if (direct)
        byId.assign(static_cast<std::size_t>(maxId) + 1, -1);
    for (const TLinkInput& input : linkInputs_) {
        if (!input.isPattern || ids[input.row] < 0)
            continue;
        if (direct)
            byId[ids[input.row]] = input.row;
        else
            sorted.emplace_back(ids[input.row], input.row);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto find = [&](std::int32_t id) -> int {
        if (direct)
            return id >= 0 && id <= maxId ? byId[id] : -1;
        auto it = std::upper_bound(sorted.begin(), sorted.end(), id,
                                   [](std::int32_t v, const auto& e) { return v < e.first; });
        return it != sorted.begin() && (it - 1)->first == id ? (it - 1)->second : -1;
    };
    for (const TLinkInput& input : linkInputs_) {
        if (input.isPattern)
            continue;
        int row = find(input.parent);
        if (row < 0)
            continue;
        TSchedulerEvent* pattern = events_[row];
        TSchedulerEvent* event = events_[input.row];
        if (!pattern->chainNext_)
            linked_.push_back(pattern);
        linked_.push_back(event);
        event->patternLink_ = pattern;
        event->chainNext_ = pattern->chainNext_;
        pattern->chainNext_ = event;
    }
}

void TSchedulerStorage::RebuildIdIndex() {
    idIndex_.clear();
    idIndex_.reserve(events_.size());
    for (int i = 0; i < EventCount(); ++i) {
        const std::int32_t* id = events_[i]->cachedID_.IfInteger();
        if (events_[i]->recordIndex_ >= 0 && id)
            idIndex_.emplace_back(*id, i);
    }
    // Sorted by ID, then by list position, so the first match is the first in list order.
    if (!std::is_sorted(idIndex_.begin(), idIndex_.end()))
        std::sort(idIndex_.begin(), idIndex_.end());
    idIndex_.shrink_to_fit();
    idIndexCount_ = EventCount();
    idIndexValid_ = true;
}

}  // namespace pb
