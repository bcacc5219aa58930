// The storage's events made again from its rows: bound to their rows, patterns linked to
// their exceptions, the ID index.
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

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

// What a rebinding puts in place: per row the event it gets (an old one, by its position in
// the current list, or one made for it), the ID index and the rows' IDs.
struct TSchedulerStorage::TBindPlan {
    std::vector<std::unique_ptr<TSchedulerEvent>> events;
    std::vector<int> kept;
    std::vector<std::pair<std::int32_t, int>> idIndex;
    std::vector<std::int32_t> rowIds;
};

// The pattern links to make: (exception row, pattern row) in linking order, with the list
// that will remember the linked events (room made for all of them).
struct TSchedulerStorage::TLinkPlan {
    bool unchanged = false;
    // The links made last time stand and `links` only adds to them: the inputs of the last
    // rebuild are all there as they were, and only exceptions follow them.
    bool added = false;
    // The record store's change count and rows when the inputs were read.
    std::uint64_t changeCount = 0;
    int rowCount = 0;
    std::vector<TLinkInput> inputs;
    std::vector<std::pair<int, int>> links;
    std::vector<TSchedulerEvent*> linked;
};

void TSchedulerStorage::RebuildEvents() {
    ++eventsVersion_;
    if (rebuildListener_)
        rebuildListener_->EventsRebuilding();
    if (updateLevel_ > 0)
        return;
    FreeOrphans();
    ++cacheStamp_;  // every event's cached times and options are stale now
    const std::vector<std::int32_t>& rowIds = dataController_.RecordIds();
    // After a mere value change every event keeps its row and position; after new events
    // were posted, the others do.
    bool rebind = !(listMatchesRows_ && rowIds.size() == events_.size() && rowIds == rowIds_ &&
                    idIndexValid_);
    const bool appended = rebind && OnlyAppendedSinceRebuild();
    if (appended) {
        rebind = false;
        // Room first: committing the new rows' IDs cannot fail then. The room grows by half
        // at least, so that posting events one by one does not copy the whole index each time.
        auto makeRoom = [n = rowIds.size()](auto& v) {
            if (v.capacity() < n)
                v.reserve(std::max(n, v.capacity() + v.capacity() / 2));
        };
        makeRoom(idIndex_);
        makeRoom(rowIds_);
    }
    TBindPlan binding;
    if (rebind)
        PlanBinding(binding);
    TLinkPlan links;
    PlanLinks(rebind, links);
    if (links.added && linked_.capacity() < linked_.size() + 2 * links.links.size())
        linked_.reserve(std::max(linked_.size() + 2 * links.links.size(),
                                 linked_.capacity() + linked_.capacity() / 2));
    if (rebind)
        CommitBinding(binding);
    if (appended)
        CommitAppended();
    CommitLinks(links);
    listMatchesRows_ = true;
    if (rebuildListener_)
        rebuildListener_->EventsRebuilt();
}

bool TSchedulerStorage::OnlyAppendedSinceRebuild() const {
    // Only PostEvent leaves the ID index valid while the list no longer matches the rows: the
    // events of the last rebuild are all where they were, and the posted ones follow them.
    const std::vector<std::int32_t>& rowIds = dataController_.RecordIds();
    const std::size_t old = rowIds_.size();
    if (listMatchesRows_ || !idIndexValid_ || static_cast<std::size_t>(idIndexCount_) != old ||
        rowIds.size() != events_.size() || rowIds.size() <= old ||
        !std::equal(rowIds_.begin(), rowIds_.end(), rowIds.begin()))
        return false;
    for (std::size_t row = old; row < rowIds.size(); ++row) {
        const TSchedulerEvent& event = *events_[row];
        const std::int32_t* id = event.cachedID_.IfInteger();
        if (event.recordIndex_ != static_cast<int>(row) ||
            event.listIndex_ != static_cast<int>(row) || !id || *id != rowIds[row])
            return false;
    }
    return true;
}

void TSchedulerStorage::CommitAppended() noexcept {
    // As a rebinding leaves them: the events in their places, the ID index over all rows.
    const std::vector<std::int32_t>& rowIds = dataController_.RecordIds();
    for (std::size_t row = rowIds_.size(); row < rowIds.size(); ++row) {
        events_[row]->patternLink_ = nullptr;
        const std::pair<std::int32_t, int> entry(rowIds[row], static_cast<int>(row));
        idIndex_.insert(std::lower_bound(idIndex_.begin(), idIndex_.end(), entry), entry);
        rowIds_.push_back(rowIds[row]);
    }
    idIndexCount_ = static_cast<int>(rowIds.size());
}

void TSchedulerStorage::PlanBinding(TBindPlan& plan) {
    // Old events by ID. Rows keep their order from one rebuild to the next, so both the old
    // list and the rows are usually already in ascending ID order: a merge walk then finds
    // each event in constant time, and only rows out of order fall back to a binary search.
    // An entry holds the event's position in the current list.
    std::vector<std::pair<std::int32_t, int>> old;
    old.reserve(events_.size());
    for (int i = 0; i < EventCount(); ++i) {
        const std::int32_t* id = events_[i]->cachedID_.IfInteger();
        if (events_[i]->recordIndex_ != -1 && id)
            old.emplace_back(*id, i);
    }
    auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(old.begin(), old.end(), byId))
        std::stable_sort(old.begin(), old.end(), byId);

    const int rowCount = dataController_.RecordCount();
    const std::vector<std::int32_t>& rowIds = dataController_.RecordIds();
    plan.events.resize(static_cast<std::size_t>(rowCount));
    plan.kept.assign(static_cast<std::size_t>(rowCount), -1);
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
                std::lower_bound(old.begin(), old.end(), std::make_pair(id, -1), byId) -
                old.begin());
        }
        if (position < old.size() && old[position].first == id) {
            std::size_t& next = runNext[position];
            if (next < old.size() && old[next].first == id) {
                plan.kept[row] = old[next].second;
                ++next;
                continue;
            }
        }
        plan.events[row] = std::make_unique<TSchedulerEvent>(*this, row);
    }

    // Every bound event reads its row's ID: the index covers all rows.
    plan.idIndex.reserve(static_cast<std::size_t>(rowCount));
    for (int row = 0; row < rowCount; ++row)
        plan.idIndex.emplace_back(rowIds[row], row);
    // Sorted by ID, then by list position, so the first match is the first in list order.
    if (!std::is_sorted(plan.idIndex.begin(), plan.idIndex.end()))
        std::sort(plan.idIndex.begin(), plan.idIndex.end());
    plan.rowIds = rowIds;
    // Room for the events that are posting right now, should they have lost their rows.
    orphans_.reserve(orphans_.size() + busy_.size());
}

void TSchedulerStorage::CommitBinding(TBindPlan& plan) noexcept {
    ++placesVersion_;
    const int rowCount = static_cast<int>(plan.events.size());
    for (int row = 0; row < rowCount; ++row) {
        std::unique_ptr<TSchedulerEvent>& event = plan.events[row];
        if (plan.kept[row] >= 0) {
            event = std::move(events_[plan.kept[row]]);
            event->SetRecordIndex(row);
        }
        event->patternLink_ = nullptr;
        event->listIndex_ = row;
    }
    // What is left of the old list had no row: it goes, except an event that is posting its
    // changes right now, which stays lost until the rebuild after that.
    events_.swap(plan.events);
    linked_.clear();  // their links were reset above, or they are freed below
    for (std::unique_ptr<TSchedulerEvent>& event : plan.events) {
        if (!event)
            continue;
        if (event.get() == lastEditedEvent_)
            lastEditedEvent_ = nullptr;
        if (!IsBusy(*event))
            continue;
        event->patternLink_ = nullptr;
        event->chainNext_ = nullptr;
        if (event->recordIndex_ != -1)
            event->recordIndex_ = kLostRecordIndex;
        event->listIndex_ = -1;
        orphans_.push_back(std::move(event));
    }
    plan.events.clear();
    idIndex_.swap(plan.idIndex);
    idIndexCount_ = rowCount;
    idIndexValid_ = true;
    rowIds_.swap(plan.rowIds);
}

void TSchedulerStorage::PlanLinks(bool force, TLinkPlan& plan) const {
    // Each pattern's chain lists its exceptions in reverse list order. The types and parents
    // are read straight from the rows (position i is row i once bound), and patterns are
    // found by ID through a table, so this stays linear instead of comparing every pattern
    // with every event; when nothing it depends on changed, the links made last time stand.
    const std::int32_t *types, *parents;
    const std::uint8_t *typeNulls, *parentNulls;
    const int count = dataController_.RecordCount();
    plan.changeCount = dataController_.ChangeCount();
    plan.rowCount = count;
    std::vector<TLinkInput>& inputs = plan.inputs;
    if (dataController_.IntegerColumnView(fiEventType, types, typeNulls) &&
        dataController_.IntegerColumnView(fiParentID, parents, parentNulls)) {
        auto inputOf = [&](int row, TLinkInput& input) {
            if (typeNulls[row])
                return false;
            if (types[row] == etPattern)
                input = {row, 0, true};
            else if ((types[row] == etDeletedOccurrence || types[row] == etChangedOccurrence) &&
                     !parentNulls[row])
                input = {row, parents[row], false};
            else
                return false;
            return true;
        };
        if (!force && PlanFromChangedRows(plan, inputOf))
            return;
        inputs.clear();
        inputs.reserve(linkInputs_.size());
        TLinkInput input{};
        for (int i = 0; i < count; ++i)
            if (inputOf(i, input))
                inputs.push_back(input);
    }
    if (!force && inputs == linkInputs_) {
        plan.unchanged = true;
        return;
    }
    if (!force && PlanAddedLinks(plan))
        return;
    // A pattern enters the linked list once, an exception at most once.
    plan.linked.reserve(inputs.size());

    const std::vector<std::int32_t>& ids = dataController_.RecordIds();
    std::int32_t maxId = -1;
    for (const TLinkInput& input : inputs)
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
    for (const TLinkInput& input : inputs) {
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
    for (const TLinkInput& input : inputs) {
        if (input.isPattern)
            continue;
        int row = find(input.parent);
        if (row >= 0)
            plan.links.emplace_back(input.row, row);
    }
}

template <class F>
bool TSchedulerStorage::PlanFromChangedRows(TLinkPlan& plan, F inputOf) const {
    // The inputs of the rows that changed since the last linking are read alone; the other
    // rows' inputs are as they were. Rows that went would have forced a linking of all.
    std::vector<int> rows;
    if (!linksKnown_ || plan.rowCount < linkRowCount_ ||
        !dataController_.ChangedRowsSince(linkChangeCount_, rows))
        return false;
    std::vector<TLinkInput> added;
    TLinkInput input{};
    for (const int row : rows) {
        const bool has = inputOf(row, input);
        if (row >= linkRowCount_) {
            if (has)
                added.push_back(input);
            continue;
        }
        auto it = std::lower_bound(
            linkInputs_.begin(), linkInputs_.end(), row,
            [](const TLinkInput& a, int r) { return a.row < r; });
        const bool had = it != linkInputs_.end() && it->row == row;
        if (had != has || (has && !(*it == input)))
            return false;
    }
    if (added.empty()) {
        plan.unchanged = true;
        return true;
    }
    plan.inputs.reserve(linkInputs_.size() + added.size());
    plan.inputs = linkInputs_;
    plan.inputs.insert(plan.inputs.end(), added.begin(), added.end());
    return PlanAddedLinks(plan);
}

bool TSchedulerStorage::PlanAddedLinks(TLinkPlan& plan) const {
    // Each exception goes to the head of its pattern's chain in the order of the inputs: the
    // exceptions after all the inputs of the last linking go on top of its chains, and the
    // chains come out as a linking of everything would make them.
    const std::vector<TLinkInput>& inputs = plan.inputs;
    const std::size_t old = linkInputs_.size();
    if (inputs.size() <= old || !idIndexValid_ ||
        !std::equal(linkInputs_.begin(), linkInputs_.end(), inputs.begin()))
        return false;
    for (std::size_t i = old; i < inputs.size(); ++i)
        if (inputs[i].isPattern)
            return false;
    const std::int32_t* types;
    const std::uint8_t* typeNulls;
    if (!dataController_.IntegerColumnView(fiEventType, types, typeNulls))
        return false;
    // Pattern row by ID, the last pattern in the list with it, as a linking of everything
    // finds it; the ID index covers every row of the last rebuild, which holds every pattern.
    for (std::size_t i = old; i < inputs.size(); ++i) {
        const std::int32_t parent = inputs[i].parent;
        if (parent < 0)
            continue;  // no pattern is found by a negative ID
        auto it = std::upper_bound(idIndex_.begin(), idIndex_.begin() + idIndexCount_,
                                   std::make_pair(parent, std::numeric_limits<int>::max()));
        while (it != idIndex_.begin() && (it - 1)->first == parent) {
            --it;
            const int row = it->second;
            if (!typeNulls[row] && types[row] == etPattern) {
                plan.links.emplace_back(inputs[i].row, row);
                break;
            }
        }
    }
    plan.added = true;
    return true;
}

void TSchedulerStorage::CommitLinks(TLinkPlan& plan) noexcept {
    linksKnown_ = true;
    linkChangeCount_ = plan.changeCount;
    linkRowCount_ = plan.rowCount;
    if (plan.unchanged)
        return;
    // Links only added go on top of the ones there; otherwise every link is made anew.
    if (!plan.added) {
        for (TSchedulerEvent* event : linked_) {
            event->chainNext_ = nullptr;
            event->patternLink_ = nullptr;
        }
        linked_.swap(plan.linked);
    }
    linkInputs_.swap(plan.inputs);
    for (const auto& [row, patternRow] : plan.links) {
        TSchedulerEvent* pattern = events_[patternRow].get();
        TSchedulerEvent* event = events_[row].get();
        if (!pattern->chainNext_)
            linked_.push_back(pattern);
        linked_.push_back(event);
        event->patternLink_ = pattern;
        event->chainNext_ = pattern->chainNext_;
        pattern->chainNext_ = event;
    }
}

}  // namespace pb
