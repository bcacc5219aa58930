/*
 * Keeps the event objects and their rows in step. Each event is owned by the event list, the
 * pending new events or the orphans, and TakeEvent and DisposeEvent move or free it among them.
 * BeginUpdate and EndUpdate bracket the changes; closing the outermost bracket posts pending
 * events and deletes the collected rows in one pass. Every change that can invalidate derived data
 * advances eventsVersion_ or placesVersion_, and clears the ID index or the row pairing where
 * positions move. Listeners are told through SendStorageChanged, which stays silent while an
 * update is open or the storage is locked. Fields register a record-store column each and are
 * renumbered by position.
 */
#include "storage/SchedulerStorage.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "common/Errors.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorageListener.h"
#include "storage/UpdateGuards.h"

namespace pb {

TSchedulerStorage::TSchedulerStorage(const TEngineContext& context) : context_(context) {
    if (!context_.Clock)
        throw EPocketbellError("A storage needs a clock");
    // While locked, any StorageChanged sent as the internal fields are registered is suppressed.
    locked_ = true;
    internalFields_ = std::make_unique<TSchedulerStorageFields>(*this);
    customFields_ = std::make_unique<TSchedulerStorageFields>(*this);
    // Every change reported by the record store invalidates the versioned data and rebuilds the
    // list.
    dataController_.OnChanged = [this] {
        ++eventsVersion_;
        FullRefresh();
    };
    for (int i = 0; i < kInternalFieldCount; ++i)
        internalFields_->Add(EventFieldName(i), EventFieldValueType(i));
    locked_ = false;
}

TSchedulerStorage::~TSchedulerStorage() {
    // With destroying_ set, IsLocked is true, so nothing more is sent. A copy is walked because a
    // listener may unregister during StorageRemoved.
    destroying_ = true;
    std::vector<ISchedulerStorageListener*> listeners = listeners_;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        try {
            (*it)->StorageRemoved(*this);
        } catch (...) {
            // Destruction goes on; a listener's failure must not leak the events.
        }
    }
    // The events go before the fields they read.
    FreeAllEvents();
    customFields_.reset();
    internalFields_.reset();
}

void TSchedulerStorage::FreeAllEvents() {
    ++eventsVersion_;
    ++placesVersion_;
    listMatchesRows_ = false;
    // The views (linked_, lastEditedEvent_) are cleared before the owning lists, so none is left
    // pointing at a freed event.
    linked_.clear();
    lastEditedEvent_ = nullptr;
    idIndexValid_ = false;
    events_.clear();
    pending_.clear();
    orphans_.clear();
}

bool TSchedulerStorage::IsBusy(const TSchedulerEvent& event) const {
    return std::find(busy_.begin(), busy_.end(), &event) != busy_.end();
}

std::unique_ptr<TSchedulerEvent> TSchedulerStorage::TakeEvent(TSchedulerEvent& event) {
    if (lastEditedEvent_ == &event)
        lastEditedEvent_ = nullptr;
    auto same = [&event](const std::unique_ptr<TSchedulerEvent>& e) { return e.get() == &event; };
    std::unique_ptr<TSchedulerEvent> taken;
    // Leaving the pending or orphan list changes no position in the event list, so no version
    // moves.
    for (TOwnedEvents* list : {&pending_, &orphans_}) {
        auto it = std::find_if(list->begin(), list->end(), same);
        if (it != list->end()) {
            taken = std::move(*it);
            list->erase(it);
            return taken;
        }
    }
    int position = event.listIndex_;
    // listIndex_ is trusted only when it still names this event. Otherwise a linear search is
    // done, and null is returned when no list owns the event.
    if (position < 0 || position >= EventCount() || events_[position].get() != &event) {
        auto it = std::find_if(events_.begin(), events_.end(), same);
        if (it == events_.end())
            return taken;
        position = static_cast<int>(it - events_.begin());
    }
    taken = std::move(events_[position]);
    events_.erase(events_.begin() + position);
    ++eventsVersion_;
    ++placesVersion_;
    idIndexValid_ = false;
    listMatchesRows_ = false;
    // Every event after the removed one shifts down by one position.
    RenumberEvents(position);
    return taken;
}

void TSchedulerStorage::DisposeEvent(TSchedulerEvent& event) {
    const bool busy = IsBusy(event);
    // Room first: once the event has left the list, keeping it cannot fail.
    if (busy)
        orphans_.reserve(orphans_.size() + 1);
    event.DetachFromChains();
    std::unique_ptr<TSchedulerEvent> taken = TakeEvent(event);
    if (!busy || !taken)
        return;
    // Only an event that had a row is marked lost. A rowless new event keeps -1.
    if (event.recordIndex_ != -1)
        event.recordIndex_ = kLostRecordIndex;
    event.listIndex_ = -1;
    orphans_.push_back(std::move(taken));
}

void TSchedulerStorage::FreeOrphans() {
    // Orphans whose posting has ended are freed; those still busy stay.
    std::erase_if(orphans_, [this](const std::unique_ptr<TSchedulerEvent>& e) {
        return !IsBusy(*e);
    });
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
        // Out of the int32 range or fractional, e.g. 3.5 or 3e10, the value cannot match any ID.
        if (!(number >= -2147483648.0 && number <= 2147483647.0) || std::trunc(number) != number)
            return nullptr;  // no record ID can equal it
        std::int32_t key = static_cast<std::int32_t>(number);
        // Positions are never below zero, so pairing the key with -1 lands on the key's lowest
        // position: the first event in list order.
        auto it = std::lower_bound(idIndex_.begin(), idIndex_.end(), std::make_pair(key, -1));
        if (it != idIndex_.end() && it->first == key)
            return events_[it->second].get();
        // Events appended since the index was built (posted inside an open update).
        for (std::size_t i = idIndexCount_; i < events_.size(); ++i) {
            const std::int32_t* eventId = events_[i]->cachedID_.IfInteger();
            if (events_[i]->recordIndex_ != -1 && eventId && *eventId == key)
                return events_[i].get();
        }
        return nullptr;
    }
    // Non-numeric IDs, and numeric ones while the index is invalid, are found by a full scan that
    // skips rowless new events.
    for (const std::unique_ptr<TSchedulerEvent>& event : events_)
        if (event->recordIndex_ != -1 && event->cachedID_ == id)
            return event.get();
    return nullptr;
}

TSchedulerEvent* TSchedulerStorage::CreateEvent() {
    auto event = std::make_unique<TSchedulerEvent>(*this);
    // The event is at editing level 1 before its defaults are written, so they go into its edit
    // buffer. The remembered template is used when it still fits; otherwise InitDefaults runs and
    // becomes the template.
    event->BeginEditing();
    if (!CopyNewEventDefaults(*event)) {
        event->InitDefaults();
        KeepNewEventDefaults(*event);
    }
    pending_.push_back(std::move(event));
    return pending_.back().get();
}

void TSchedulerStorage::DiscardNewEvent(TSchedulerEvent& event) {
    // A posted event, or one not on the pending list, is left alone.
    if (event.recordIndex_ == -1 && IsPending(event))
        DisposeEvent(event);
}

bool TSchedulerStorage::IsPending(const TSchedulerEvent& event) const {
    return std::find_if(pending_.begin(), pending_.end(),
                        [&event](const std::unique_ptr<TSchedulerEvent>& e) {
                            return e.get() == &event;
                        }) != pending_.end();
}

void TSchedulerStorage::RenumberEvents(int from) {
    for (int i = std::max(from, 0); i < EventCount(); ++i)
        events_[i]->listIndex_ = i;
}

// --- Update brackets ----------------------------------------------------------------------

void TSchedulerStorage::BeginUpdate() {
    ++updateLevel_;
    // Each bracket also opens one on the record store, so the two levels stay paired.
    dataController_.BeginUpdate();
}

void TSchedulerStorage::EndUpdate() {
    if (updateLevel_ <= 0)
        return;
    std::exception_ptr error;
    // Only the outermost close posts and deletes. Each post runs inside a nested bracket, so this
    // branch is not entered again while it runs.
    if (updateLevel_ == 1) {
        try {
            // An event whose editing level is not 1 cannot be posted; it stays pending (its
            // own Post can commit it later) and the loop moves on to the others.
            for (;;) {
                auto last = std::find_if(
                    pending_.rbegin(), pending_.rend(),
                    [](const std::unique_ptr<TSchedulerEvent>& e) { return e->editLevel_ == 1; });
                if (last == pending_.rend())
                    break;
                TStorageUpdateGuard nested(*this);
                (*last)->Post();
            }
            if (!deletedRows_.empty()) {
                std::vector<int> rows;
                // The swap empties deletedRows_ before DeleteRecords runs. Sorting and removing
                // duplicates turn, for example, {7, 3, 7} into {3, 7}.
                rows.swap(deletedRows_);
                std::sort(rows.begin(), rows.end());
                rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
                dataController_.DeleteRecords(rows);
            }
        } catch (...) {
            error = std::current_exception();
            // After a failure the collected rows are dropped, not deleted.
            deletedRows_.clear();
        }
    }
    --updateLevel_;
    // The level falls and the record-store bracket is closed whatever happened. A second error
    // from closing is swallowed so the first reaches the caller.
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

// --- Row values ---------------------------------------------------------------------------

TValue TSchedulerStorage::GetValue(int recordIndex, int field) const {
    if (recordIndex < 0) {
        // A row index below zero still checks the field index, then reads Null.
        if (field < 0 || field >= FieldCount())
            throw ERangeError("Field index out of range: " + std::to_string(field));
        return TValue();
    }
    return dataController_.GetValue(recordIndex, field);
}

void TSchedulerStorage::SetValue(int recordIndex, int field, const TValue& value) {
    // Writes to rowless new events and to the lost-row marker are dropped without moving the
    // version.
    if (recordIndex < 0)
        return;
    ++eventsVersion_;
    dataController_.SetValue(recordIndex, field, value);
}

// --- Listeners and settings ---------------------------------------------------------------

void TSchedulerStorage::AddListener(ISchedulerStorageListener* listener) {
    // Null and already-registered listeners are ignored.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void TSchedulerStorage::RemoveListener(ISchedulerStorageListener* listener) {
    // Every registration of the listener is removed.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TSchedulerStorage::SendStorageChanged() {
    if (updateLevel_ > 0 || IsLocked())
        return;
    // A listener may unregister itself, or another one, while it is told.
    std::vector<ISchedulerStorageListener*> listeners = listeners_;
    // Walked in reverse over a copy. Each listener is checked against the live list first, so one
    // removed by an earlier listener is not called.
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
    // The offset counts only while the setting is on. For example, on with -0.125 gives a bias of
    // -0.125; off gives 0 whatever is passed. cacheStamp_ moves on so events refill their cached
    // times.
    timeBias_ = on ? timeZoneOffsetDays : 0.0;
    ++cacheStamp_;
    ++eventsVersion_;
    SendStorageChanged();
}

// --- Fields -------------------------------------------------------------------------------

TSchedulerStorageField& TSchedulerStorage::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw ERangeError("Field index out of range: " + std::to_string(index));
    return *fieldList_[index];
}

void TSchedulerStorage::RegisterField(TSchedulerStorageField& field) {
    // The field is listed before its column is added and removed again if that fails, so fields
    // and columns stay the same length.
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
    // The column at the field's position is removed before the field leaves the list, while the
    // two positions still agree.
    dataController_.RemoveColumn(static_cast<int>(it - fieldList_.begin()));
    fieldList_.erase(it);
    RenumberFields();
    SendStorageChanged();
}

void TSchedulerStorage::RenumberFields() {
    // Each field's index_ equals its position, which is also its column in the record store.
    for (int i = 0; i < FieldCount(); ++i)
        fieldList_[i]->index_ = i;
}

}  // namespace pb
