#include "storage/SchedulerStorage.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <unordered_map>

#include "common/Errors.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorageListener.h"
#include "storage/UpdateGuards.h"

namespace pb {

namespace {

bool IntegerId(const TValue& value, std::int32_t& id) {
    if (value.Kind() != vkInteger)
        return false;
    id = std::get<std::int32_t>(value.Raw());
    return true;
}

}  // namespace

TSchedulerStorage::TSchedulerStorage(const TEngineContext& context) : context_(context) {
    if (!context_.Clock)
        throw EPocketbellError("A storage needs a clock");
    locked_ = true;
    internalFields_ = std::make_unique<TSchedulerStorageFields>(*this);
    customFields_ = std::make_unique<TSchedulerStorageFields>(*this);
    dataController_.OnChanged = [this] { FullRefresh(); };
    for (int i = 0; i < kInternalFieldCount; ++i)
        internalFields_->Add(EventFieldName(i), EventFieldValueType(i));
    locked_ = false;
}

TSchedulerStorage::~TSchedulerStorage() {
    destroying_ = true;
    std::vector<ISchedulerStorageListener*> listeners = listeners_;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        try {
            (*it)->StorageRemoved(*this);
        } catch (...) {
            // Destruction goes on; a listener's failure must not leak the events.
        }
    }
    FreeAllEvents();
    customFields_.reset();
    internalFields_.reset();
}

void TSchedulerStorage::FreeAllEvents() {
    std::vector<TSchedulerEvent*> events;
    events.swap(events_);
    listMatchesRows_ = false;
    linked_.clear();
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
    lastEditedEvent_ = nullptr;
    idIndexValid_ = false;
    events.insert(events.end(), orphans_.begin(), orphans_.end());
    orphans_.clear();
    for (TSchedulerEvent* event : events) {
        event->freeingByList_ = true;
        delete event;
    }
}

void TSchedulerStorage::DisposeEvent(TSchedulerEvent* event) {
    if (std::find(busy_.begin(), busy_.end(), event) == busy_.end()) {
        delete event;
        return;
    }
    event->freeingByList_ = false;
    event->DetachFromChains();
    UnlinkEvent(*event);
    if (event->recordIndex_ != -1)
        event->recordIndex_ = kLostRecordIndex;
    event->listIndex_ = -1;
    orphans_.push_back(event);
}

void TSchedulerStorage::FreeOrphans() {
    std::vector<TSchedulerEvent*> orphans;
    orphans.swap(orphans_);
    for (TSchedulerEvent* event : orphans) {
        if (std::find(busy_.begin(), busy_.end(), event) != busy_.end()) {
            orphans_.push_back(event);
        } else {
            event->freeingByList_ = true;
            delete event;
        }
    }
}

// --- Events -------------------------------------------------------------------------------

TSchedulerEvent& TSchedulerStorage::Events(int index) const {
    if (index < 0 || index >= EventCount())
        throw ERangeError("List index out of bounds (" + std::to_string(index) + ")");
    return *events_[index];
}

TSchedulerEvent* TSchedulerStorage::GetEventByID(const TValue& id) const {
    if (id.IsNumeric() && !idIndexValid_) {
        // fall through to the scan below
    } else if (id.IsNumeric()) {
        double number = id.AsDouble();
        if (!(number >= -2147483648.0 && number <= 2147483647.0) || std::trunc(number) != number)
            return nullptr;  // no record ID can equal it
        std::int32_t key = static_cast<std::int32_t>(number);
        auto it = std::lower_bound(idIndex_.begin(), idIndex_.end(), std::make_pair(key, -1));
        if (it != idIndex_.end() && it->first == key)
            return events_[it->second];
        // Events appended since the index was built (posted inside an open update).
        for (std::size_t i = idIndexCount_; i < events_.size(); ++i) {
            std::int32_t eventId;
            if (events_[i]->recordIndex_ != -1 && IntegerId(events_[i]->cachedID_, eventId) &&
                eventId == key)
                return events_[i];
        }
        return nullptr;
    }
    for (TSchedulerEvent* event : events_)
        if (event->recordIndex_ != -1 && event->cachedID_ == id)
            return event;
    return nullptr;
}

TSchedulerEvent* TSchedulerStorage::CreateEvent() {
    auto event = std::make_unique<TSchedulerEvent>(*this);
    event->BeginEditing();
    event->InitDefaults();
    pending_.push_back(event.get());
    return event.release();
}

bool TSchedulerStorage::IsPending(const TSchedulerEvent& event) const {
    return std::find(pending_.begin(), pending_.end(), &event) != pending_.end();
}

void TSchedulerStorage::UnlinkEvent(TSchedulerEvent& event) {
    if (lastEditedEvent_ == &event)
        lastEditedEvent_ = nullptr;
    auto orphan = std::find(orphans_.begin(), orphans_.end(), &event);
    if (orphan != orphans_.end())
        orphans_.erase(orphan);
    auto pending = std::find(pending_.begin(), pending_.end(), &event);
    if (pending != pending_.end())
        pending_.erase(pending);
    int position = event.listIndex_;
    if (position < 0 || position >= EventCount() || events_[position] != &event) {
        auto it = std::find(events_.begin(), events_.end(), &event);
        if (it == events_.end())
            return;
        position = static_cast<int>(it - events_.begin());
    }
    events_.erase(events_.begin() + position);
    idIndexValid_ = false;
    listMatchesRows_ = false;
    RenumberEvents(position);
}

void TSchedulerStorage::RenumberEvents(int from) {
    for (int i = std::max(from, 0); i < EventCount(); ++i)
        events_[i]->listIndex_ = i;
}

// --- Update brackets ----------------------------------------------------------------------

void TSchedulerStorage::BeginUpdate() {
    ++updateLevel_;
    dataController_.BeginUpdate();
}

void TSchedulerStorage::EndUpdate() {
    if (updateLevel_ <= 0)
        return;
    std::exception_ptr error;
    if (updateLevel_ == 1) {
        try {
            // An event whose editing level is not 1 cannot be posted; it stays pending (its
            // own Post can commit it later) and the loop moves on to the others.
            for (;;) {
                auto last = std::find_if(pending_.rbegin(), pending_.rend(),
                                         [](TSchedulerEvent* e) { return e->editLevel_ == 1; });
                if (last == pending_.rend())
                    break;
                TStorageUpdateGuard nested(*this);
                (*last)->Post();
            }
            if (!deletedRows_.empty()) {
                std::vector<int> rows;
                rows.swap(deletedRows_);
                std::sort(rows.begin(), rows.end());
                rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
                dataController_.DeleteRecords(rows);
            }
        } catch (...) {
            error = std::current_exception();
            deletedRows_.clear();
        }
    }
    --updateLevel_;
    if (error) {
        try {
            dataController_.EndUpdate();
        } catch (...) {
        }
        std::rethrow_exception(error);
    }
    dataController_.EndUpdate();
}

void TSchedulerStorage::Clear() {
    // Collected row indexes would point at other rows once these are gone.
    deletedRows_.clear();
    dataController_.Clear();
}

// --- Rebuild ------------------------------------------------------------------------------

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
        std::int32_t id;
        if (event->recordIndex_ != -1 && IntegerId(event->cachedID_, id))
            old.emplace_back(id, event);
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
        std::int32_t id;
        if (events_[i]->recordIndex_ >= 0 && IntegerId(events_[i]->cachedID_, id))
            idIndex_.emplace_back(id, i);
    }
    // Sorted by ID, then by list position, so the first match is the first in list order.
    if (!std::is_sorted(idIndex_.begin(), idIndex_.end()))
        std::sort(idIndex_.begin(), idIndex_.end());
    idIndex_.shrink_to_fit();
    idIndexCount_ = EventCount();
    idIndexValid_ = true;
}

// --- Posting and deleting -----------------------------------------------------------------

bool TSchedulerStorage::RaiseNotification(const TSchedulerNotificationEvent& handler,
                                          TSchedulerEvent& event) {
    if (!handler)
        return false;
    bool handled = false;
    handler(*this, event, handled);
    return handled;
}

void TSchedulerStorage::PostEvent(TSchedulerEvent& event) {
    TStorageUpdateGuard update(*this);
    if (event.recordIndex_ != -1 || !IsPending(event))
        return;
    // Refused before anyone hears of the insert: the event stays pending, nothing changed.
    if (!dataController_.HasRecordIdsLeft())
        throw EInvalidDataControllerOperation(kNoRecordIdLeft);
    pending_.erase(std::find(pending_.begin(), pending_.end(), &event));
    events_.push_back(&event);
    listMatchesRows_ = false;
    event.listIndex_ = EventCount() - 1;
    if (RaiseNotification(OnEventInserted, event))
        return;  // no row: the event goes at the next rebuild
    int rowCount = dataController_.RecordCount();
    dataController_.AppendRecord();
    if (dataController_.RecordCount() > rowCount) {
        event.SetRecordIndex(rowCount);
        event.EndEditing();
        if (event.recordIndex_ >= 0)
            event.cachedID_ = TValue(dataController_.RecordId(event.recordIndex_));
    }
}

void TSchedulerStorage::PostEditing(TSchedulerEvent& event) {
    if (!event.assigning_ && RaiseNotification(OnEventModified, event))
        return;
    // The handler may have removed rows (Clear): write only while the event's row is there.
    event.CheckRowStillPresent();
    if (event.recordIndex_ < 0)
        return;
    TStorageUpdateGuard update(*this);
    for (int i = 0; i < FieldCount(); ++i)
        PostFieldValue(event, i);
}

void TSchedulerStorage::PostFieldValue(TSchedulerEvent& event, int field) {
    if (static_cast<std::size_t>(field) >= event.editBuffer_.size())
        return;
    const TValue& value = event.editBuffer_[field];
    if (event.patternLink_ && IsPatternSharedField(field) &&
        event.EventType() == etChangedOccurrence) {
        // A changed occurrence keeps Null, and so inherits from its pattern, for every
        // shared value equal to the pattern's.
        TValue patternValue = GetValue(event.patternLink_->recordIndex_, field);
        TValue own = GetValue(event.recordIndex_, field);
        if (!(!(value == patternValue) || (!(value == own) && !own.IsNull())))
            return;
    }
    SetValue(event.recordIndex_, field, value);
}

void TSchedulerStorage::DeleteEvent(int listIndex) {
    TSchedulerEvent* event = &Events(listIndex);
    if (IsLocked() || deleting_)
        return;
    if (RaiseNotification(OnEventDeleted, *event))
        return;
    deleting_ = true;
    struct TDeleting {
        TSchedulerStorage& s;
        int from;
        ~TDeleting() { s.deleting_ = false; }
    } deleting{*this, listIndex};
    TStorageUpdateGuard update(*this);
    if (event->recordIndex_ >= 0)
        deletedRows_.push_back(event->recordIndex_);
    if (event->EventType() == etPattern) {
        for (TSchedulerEvent* exception = event->chainNext_; exception;) {
            TSchedulerEvent* next = exception->chainNext_;
            bool ignored = false;
            if (OnEventDeleted)
                OnEventDeleted(*this, *exception, ignored);
            if (exception->recordIndex_ >= 0)
                deletedRows_.push_back(exception->recordIndex_);
            DisposeEvent(exception);
            exception = next;
        }
    }
    DisposeEvent(event);
}

void TSchedulerStorage::EventCancelled(TSchedulerEvent&) {
    SendStorageChanged();
}

// --- Row values ---------------------------------------------------------------------------

TValue TSchedulerStorage::GetValue(int recordIndex, int field) const {
    if (recordIndex < 0) {
        if (field < 0 || field >= FieldCount())
            throw ERangeError("Field index out of range: " + std::to_string(field));
        return TValue();
    }
    return dataController_.GetValue(recordIndex, field);
}

void TSchedulerStorage::SetValue(int recordIndex, int field, const TValue& value) {
    if (recordIndex < 0)
        return;
    dataController_.SetValue(recordIndex, field, value);
}

// --- Listeners and settings ---------------------------------------------------------------

void TSchedulerStorage::AddListener(ISchedulerStorageListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void TSchedulerStorage::RemoveListener(ISchedulerStorageListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TSchedulerStorage::SendStorageChanged() {
    if (updateLevel_ > 0 || IsLocked())
        return;
    // A listener may unregister itself, or another one, while it is told.
    std::vector<ISchedulerStorageListener*> listeners = listeners_;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        if (std::find(listeners_.begin(), listeners_.end(), *it) != listeners_.end())
            (*it)->StorageChanged(*this);
}

void TSchedulerStorage::SetOnFilterEvent(TSchedulerFilterEventEvent handler) {
    onFilterEvent_ = std::move(handler);
    SendStorageChanged();
}

void TSchedulerStorage::SetStoreUsingGlobalTime(bool on, double timeZoneOffsetDays) {
    storeUsingGlobalTime_ = on;
    timeBias_ = on ? timeZoneOffsetDays : 0.0;
    ++cacheStamp_;
    SendStorageChanged();
}

// --- Fields -------------------------------------------------------------------------------

TSchedulerStorageField& TSchedulerStorage::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw ERangeError("Field index out of range: " + std::to_string(index));
    return *fieldList_[index];
}

void TSchedulerStorage::RegisterField(TSchedulerStorageField& field) {
    fieldList_.push_back(&field);
    try {
        int column = dataController_.AddColumn(TStringValueType::Instance());
        dataController_.SetColumnValueType(column, field.ValueTypeClass());
    } catch (...) {
        fieldList_.pop_back();
        throw;
    }
    RenumberFields();
    SendStorageChanged();
}

void TSchedulerStorage::UnregisterField(TSchedulerStorageField& field) {
    auto it = std::find(fieldList_.begin(), fieldList_.end(), &field);
    if (it == fieldList_.end())
        return;
    dataController_.RemoveColumn(static_cast<int>(it - fieldList_.begin()));
    fieldList_.erase(it);
    RenumberFields();
    SendStorageChanged();
}

void TSchedulerStorage::RenumberFields() {
    for (int i = 0; i < FieldCount(); ++i)
        fieldList_[i]->index_ = i;
}

}  // namespace pb
