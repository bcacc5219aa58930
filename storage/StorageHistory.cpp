#include "storage/StorageHistory.h"

#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"

namespace pb {

namespace {

// The steps kept; older ones go first.
constexpr std::size_t kMaxSteps = 100;

void Raise(TSchedulerStorage& storage, const TSchedulerNotificationEvent& handler,
           TSchedulerEvent& event) {
    bool handled = false;
    if (handler)
        handler(storage, event, handled);
}

}  // namespace

TStorageHistory::TStorageHistory(TSchedulerStorage& storage) : storage_(&storage) {
    storage_->AddListener(this);
}

TStorageHistory::~TStorageHistory() {
    if (storage_)
        storage_->RemoveListener(this);
}

void TStorageHistory::Open() {
    if (open_)
        return;
    open_ = true;
    current_.clear();
    idCounterAtOpen_ = storage_->DataController().RecordIdCounter();
}

void TStorageHistory::NotingChange(TSchedulerEvent& event) {
    if (applying_ || !storage_ || event.RecordIndex() < 0)
        return;
    Open();
    const TSchedulerStorageDataController& rows = storage_->DataController();
    const std::int32_t id = rows.RecordId(event.RecordIndex());
    for (const TRowChange& change : current_)
        if (change.id == id)
            return;  // the first state of the update is the one to go back to
    std::vector<TValue> values(rows.ColumnCount());
    for (int c = 0; c < rows.ColumnCount(); ++c)
        values[c] = rows.GetValue(event.RecordIndex(), c);
    current_.push_back({id, std::move(values), std::nullopt});
}

void TStorageHistory::NotingInsert() {
    if (!applying_ && storage_)
        Open();
}

TStorageHistory::TRow TStorageHistory::ReadRow(std::int32_t id) const {
    const TSchedulerStorageDataController& rows = storage_->DataController();
    const std::vector<std::int32_t>& ids = rows.RecordIds();
    for (int row = static_cast<int>(ids.size()) - 1; row >= 0; --row) {
        if (ids[row] != id)
            continue;
        std::vector<TValue> values(rows.ColumnCount());
        for (int c = 0; c < rows.ColumnCount(); ++c)
            values[c] = rows.GetValue(row, c);
        return values;
    }
    return std::nullopt;
}

void TStorageHistory::StorageChanged(TSchedulerStorage&) {
    if (!open_ || storage_->IsUpdating())
        return;
    open_ = false;
    TStep step = std::move(current_);
    current_.clear();
    for (TRowChange& change : step)
        change.after = ReadRow(change.id);
    // Rows with IDs handed out during the update are the ones it added.
    const std::vector<std::int32_t>& ids = storage_->DataController().RecordIds();
    for (std::int32_t id : ids)
        if (id >= idCounterAtOpen_)
            step.push_back({id, std::nullopt, ReadRow(id)});
    std::erase_if(step, [](const TRowChange& c) { return c.before == c.after; });
    if (step.empty())
        return;
    undo_.push_back(std::move(step));
    if (undo_.size() > kMaxSteps)
        undo_.erase(undo_.begin());
    redo_.clear();
}

void TStorageHistory::StorageRemoved(TSchedulerStorage&) {
    storage_ = nullptr;
    Clear();
}

void TStorageHistory::Clear() {
    undo_.clear();
    redo_.clear();
    current_.clear();
    open_ = false;
}

bool TStorageHistory::Undo() {
    if (undo_.empty() || !storage_)
        return false;
    TStep step = std::move(undo_.back());
    undo_.pop_back();
    Apply(step, false);
    redo_.push_back(std::move(step));
    return true;
}

bool TStorageHistory::Redo() {
    if (redo_.empty() || !storage_)
        return false;
    TStep step = std::move(redo_.back());
    redo_.pop_back();
    Apply(step, true);
    undo_.push_back(std::move(step));
    return true;
}

void TStorageHistory::Apply(const TStep& step, bool forward) {
    TSchedulerStorage& storage = *storage_;
    TSchedulerStorageDataController& rows = storage.DataController();
    struct TApplying {
        bool& flag;
        ~TApplying() { flag = false; }
    } applying{applying_ = true};
    auto write = [&](int row, const std::vector<TValue>& values) {
        for (int c = 0; c < rows.ColumnCount() && c < static_cast<int>(values.size()); ++c)
            storage.SetValue(row, c, values[c]);
    };
    TStorageUpdateGuard update(storage);
    // Rows that come back or change first; deletions last, since deleting a series takes its
    // exceptions along and the rows looked up before must still be there.
    std::vector<std::int32_t> toDelete;
    for (const TRowChange& change : step) {
        const TRow& target = forward ? change.after : change.before;
        TSchedulerEvent* event = storage.GetEventByID(TValue(change.id));
        if (!target) {
            toDelete.push_back(change.id);
            continue;
        }
        if (event && event->RecordIndex() >= 0) {
            Raise(storage, storage.OnEventModified, *event);
            write(event->RecordIndex(), *target);
            continue;
        }
        TSchedulerEvent* added = storage.CreateEvent();
        added->Post();
        if (added->RecordIndex() < 0)
            continue;  // the owner kept it out of the rows
        rows.SetRecordId(added->RecordIndex(), change.id);
        write(added->RecordIndex(), *target);
    }
    for (std::int32_t id : toDelete)
        if (TSchedulerEvent* event = storage.GetEventByID(TValue(id)))
            storage.RemoveEvent(*event);
}

}  // namespace pb
