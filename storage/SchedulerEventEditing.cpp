// The event's editing brackets, posting, cancelling, copying and deleting.
#include <algorithm>
#include <vector>

#include "common/ScopeExit.h"
#include "recurrence/PatternActualRange.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"

namespace pb {

// On the first level only, copies every field of the event's row into a new buffer. For a row
// index below zero, the storage reads Null. The buffer is filled completely before it replaces
// editBuffer_, so a failing read leaves the event and editingEvents_ as they were. The storage's
// counter rises once per bracket, not once per nested level.
void TSchedulerEvent::BeginEditing() {
    if (editLevel_ == 0) {
        int count = storage_->FieldCount();
        auto buffer = std::make_unique<std::vector<TValue>>();
        buffer->reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            buffer->push_back(storage_->GetValue(recordIndex_, i));
        editBuffer_ = std::move(buffer);
        ++storage_->editingEvents_;
    }
    ++editLevel_;
}

// An unbalanced call at level 0 is ignored. The scope exit lowers the level even when PostEditing
// throws. At level 0 it drops the buffer and the storage's editing count.
void TSchedulerEvent::EndEditing() {
    if (editLevel_ <= 0)
        return;
    const TScopeExit closer([this] {
        if (--editLevel_ == 0) {
            editBuffer_.reset();
            --storage_->editingEvents_;
        }
    });
    // A new event is committed only by Post; an event vetoed on insertion has no row.
    if (editLevel_ == 1 && modified_ && recordIndex_ != -1)
        PostEditing();
}

// The busy_ entry makes DisposeEvent keep this event among the orphans instead of freeing it. The
// exit removes the last matching entry, so a nested posting of the same event removes only its own
// entry.
void TSchedulerEvent::PostEditing() {
    TSchedulerStorageDataController& store = storage_->DataController();
    int rowCount = store.RecordCount();
    storage_->SetLastEditedEvent(this);
    // While this runs, a rebuild or a handler's deletion must not free the event.
    storage_->busy_.push_back(this);
    const TScopeExit busy([s = storage_, this] {
        auto it = std::find(s->busy_.rbegin(), s->busy_.rend(), this);
        if (it != s->busy_.rend())
            s->busy_.erase(std::next(it).base());
    });
    // Declared after the busy guard, so it goes out of scope first, while the event is still busy.
    // Its check runs only when rows were lost meanwhile, e.g. 10 rows before and 9 after.
    TStorageUpdateGuard update(*storage_, [&] {
        if (store.RecordCount() < rowCount)
            CheckRowStillPresent();
    });
    UpdateActualRange();
    // A rebuild or a handler inside this bracket may have marked the event lost; a lost event's
    // changes are not written.
    if (recordIndex_ != kLostRecordIndex)
        storage_->PostEditing(*this);
}

// A row index below zero means no row, so there is nothing to check. For example, an event at row
// 5 with ID 42 whose row now holds ID 43, or whose row is past the end, becomes lost. Its position
// changed, so placesVersion_ moves on.
void TSchedulerEvent::CheckRowStillPresent() {
    if (recordIndex_ < 0)
        return;
    const TSchedulerStorageDataController& store = storage_->DataController();
    // Rows may have gone under other events only; this event is lost only when its own row
    // no longer holds its ID.
    const std::int32_t* id = cachedID_.IfInteger();
    if (recordIndex_ >= store.RecordCount() || !id || *id != store.RecordId(recordIndex_)) {
        recordIndex_ = kLostRecordIndex;
        ++storage_->placesVersion_;
    }
}

void TSchedulerEvent::UpdateActualRange() {
    if (!storage_->UseActualTimeRange)
        return;
    TDateTime start = Start();
    TDateTime finish = Finish();
    if (EventType() == etPattern)
        PatternActualRange(SeriesPattern(), start, finish);
    double bias = TimeBias();
    // The stored values are the day numbers of the biased times. For example, with bias 0.25, a
    // start of 10.9 is stored as the day of 11.15.
    SetValue(fiActualStart, TValue(DayNumber(bias + start)));
    SetValue(fiActualFinish, TValue(DayNumber(bias + finish)));
}

void TSchedulerEvent::Post() {
    // Only a new event at its outermost editing level is committed. Any other call does nothing.
    if (editLevel_ == 1 && IsNewEvent())
        storage_->PostEvent(*this);
}

// Only the outermost level leaves the bracket. At a nested level only the modified flag is
// cleared.
void TSchedulerEvent::Cancel() {
    modified_ = false;
    if (editLevel_ != 1)
        return;
    editLevel_ = 0;
    editBuffer_.reset();
    // The setters keep the cached times and options of the edit: they go with it.
    cacheValid_ = false;
    --storage_->editingEvents_;
    storage_->EventCancelled(*this);
}

// assigning_ stays set for the whole copy. It is cleared, and the cache invalidated, even when a
// setter throws.
void TSchedulerEvent::Assign(const TSchedulerEvent& source) {
    if (&source == this)
        return;
    assigning_ = true;
    const TScopeExit assigning([this] {
        assigning_ = false;
        cacheValid_ = false;
    });
    TEditingGuard editing(*this);
    // The two storages may differ in custom fields, so only the fields both have are copied.
    int count = std::min(storage_->FieldCount(), source.storage_->FieldCount());
    for (int i = 0; i < count; ++i)
        SetValue(i, source.GetValue(i));
    // The raw copy carries the source storage's time bias. These setters rewrite the times with
    // this storage's bias, truncated to whole minutes.
    SetStart(source.Start());
    SetFinish(source.Finish());
}

void TSchedulerEvent::AssignAttributes(const TSchedulerEvent& source, bool withTimes) {
    // A single bracket, so all the attributes are posted together when it closes at the outermost
    // level.
    TEditingGuard editing(*this);
    if (withTimes) {
        SetStart(source.Start());
        SetFinish(source.Finish());
    }
    SetCaption(source.Caption());
    SetMessage(source.Message());
    SetState(source.State());
    SetLabelColor(source.LabelColor());
    SetResourceID(source.ResourceID());
    SetReminder(source.Reminder());
    SetReminderMinutesBeforeStart(source.ReminderMinutesBeforeStart());
}

void TSchedulerEvent::Delete() {
    switch (EventType()) {
        case etOccurrence: {
            TStorageUpdateGuard update(*storage_);
            // The new event is pending at editing level 1. The Assign below nests a second level,
            // so it does not post.
            TSchedulerEvent* exception = storage_->CreateEvent();
            exception->Assign(*this);
            exception->SetParentID(ID());
            exception->SetEventType(etDeletedOccurrence);
            break;  // posted when the update ends
        }
        case etChangedOccurrence:
            SetEventType(etDeletedOccurrence);
            break;
        default:
            storage_->DeleteEvent(listIndex_);
            break;
    }
}

// DeleteExceptions acts only on a pattern, so the exceptions go before the type changes. Becoming
// single then resets the pattern bytes.
void TSchedulerEvent::RemoveRecurrence() {
    if (EventType() != etPattern)
        return;
    DeleteExceptions();
    SetEventType(etSingle);
}

void TSchedulerEvent::DeleteExceptions() {
    if (EventType() != etPattern || !chainNext_)
        return;
    // A single bracket for all the deletions.
    TStorageUpdateGuard update(*storage_);
    for (TSchedulerEvent* exception = chainNext_; exception;) {
        // The deletion frees the exception: take the next link first.
        TSchedulerEvent* next = exception->chainNext_;
        storage_->DeleteEvent(exception->listIndex_);
        exception = next;
    }
}

// The cached ID is what CheckRowStillPresent and GetEventByID compare the row against. A row index
// below zero has no ID. The chain link is cleared, so the event must be linked again.
void TSchedulerEvent::SetRecordIndex(int recordIndex) {
    recordIndex_ = recordIndex;
    if (recordIndex >= 0)
        cachedID_.Set(storage_->DataController().RecordId(recordIndex));
    else
        cachedID_.Reset();
    cacheValid_ = false;
    chainNext_ = nullptr;
}

}  // namespace pb
