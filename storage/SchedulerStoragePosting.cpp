// Events written to their rows and deleted, with the storage's notifications.
#include <algorithm>
#include <memory>

#include "common/Errors.h"
#include "common/ScopeExit.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"

namespace pb {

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
    auto pending = std::find_if(
        pending_.begin(), pending_.end(),
        [&event](const std::unique_ptr<TSchedulerEvent>& e) { return e.get() == &event; });
    if (event.recordIndex_ != -1 || pending == pending_.end())
        return;
    // Refused before anyone hears of the insert: the event stays pending, nothing changed.
    if (!dataController_.HasRecordIdsLeft())
        throw EInvalidDataControllerOperation(kNoRecordIdLeft);
    // When the list cannot grow, the event stays where it was.
    events_.push_back(std::move(*pending));
    pending_.erase(pending);
    ++eventsVersion_;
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
            event.cachedID_.Set(dataController_.RecordId(event.recordIndex_));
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
    if (event.patternLink_ && event.EventType() == etChangedOccurrence) {
        for (int i = 0; i < FieldCount(); ++i)
            PostFieldValue(event, i);
        return;
    }
    // Every other event writes its whole buffer as it stands.
    if (!event.editBuffer_)
        return;
    ++eventsVersion_;
    dataController_.SetValues(event.recordIndex_, *event.editBuffer_,
                              static_cast<std::size_t>(FieldCount()));
}

void TSchedulerStorage::PostFieldValue(TSchedulerEvent& event, int field) {
    const TValue* edited = event.EditedValue(field);
    if (!edited)
        return;
    const TValue& value = *edited;
    if (event.patternLink_ && IsPatternSharedField(field) &&
        event.EventType() == etChangedOccurrence) {
        // A changed occurrence keeps Null, and so inherits from its pattern, for every
        // shared value equal to the pattern's.
        TValue patternValue = GetValue(event.patternLink_->recordIndex_, field);
        TValue own = GetValue(event.recordIndex_, field);
        const bool sameAsPattern = value == patternValue;
        const bool ownKeptOrNull = own.IsNull() || value == own;
        if (sameAsPattern && ownKeptOrNull)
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
    const TScopeExit deleting([this] { deleting_ = false; });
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
            DisposeEvent(*exception);
            exception = next;
        }
    }
    DisposeEvent(*event);
}

void TSchedulerStorage::EventCancelled(TSchedulerEvent&) {
    SendStorageChanged();
}

}  // namespace pb
