/*
 * Keeps undo and redo stacks of steps, each step being the row changes the record store passed to
 * Record during one batch. ChangesReported closes that batch into a new undo step and clears the
 * redo stack. Undo and Redo replay the last step of one stack inside a storage update, then move
 * it to the other stack. Values changed outside any step are carried into every kept change. A
 * reload of the rows, or removal of the storage, forgets all steps.
 */
#include "storage/StorageHistory.h"

#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"

namespace pb {

// Registers as the store's journal and as a storage listener; the destructor reverses both unless
// StorageRemoved already detached it.
TStorageHistory::TStorageHistory(TSchedulerStorage& storage) : storage_(&storage) {
    storage_->DataController().SetJournal(this);
    storage_->AddListener(this);
}

TStorageHistory::~TStorageHistory() {
    if (!storage_)
        return;
    storage_->DataController().SetJournal(nullptr);
    storage_->RemoveListener(this);
}

void TStorageHistory::Record(TRecordChange change) {
    current_.push_back(std::move(change));
}

// A batch that recorded nothing makes no step and leaves the redo stack intact.
void TStorageHistory::ChangesReported() {
    if (current_.empty())
        return;
    undo_.push_back(std::move(current_));
    current_.clear();
    // With 100 steps already kept, the 101st drops the oldest step from the front.
    if (undo_.size() > kMaxSteps)
        undo_.erase(undo_.begin());
    // Once a new step exists, the steps that were taken back no longer follow from the current
    // rows.
    redo_.clear();
    StepsChanged();
}

void TStorageHistory::StepsChanged() {
    if (OnStepsChanged)
        OnStepsChanged();
}

void TStorageHistory::RecordsReplaced() {
    Clear();
}

void TStorageHistory::ValueChangedUnrecorded(const TRecordChange& change) {
    // Every state the steps lead to holds the change: each value of that row and column, and
    // each image of the row, before and after every step.
    auto carry = [&](TValue& value) {
        value = ApplyValueChange(value, change.before, change.after);
    };
    const auto column = static_cast<std::size_t>(change.column);
    // Walks both stacks and the batch that is still open, so every value and row image in them
    // holds the change.
    for (std::vector<TStep>* steps : {&undo_, &redo_})
        for (TStep& step : *steps)
            for (TRecordChange& recorded : step)
                Carry(recorded, change.id, column, carry);
    for (TRecordChange& recorded : current_)
        Carry(recorded, change.id, column, carry);
}

void TStorageHistory::Carry(TRecordChange& recorded, std::int32_t id, std::size_t column,
                            const std::function<void(TValue&)>& carry) {
    using TKind = TRecordChange::TKind;
    // Value changes match on row ID and column; inserts and erases match only a saved image that
    // has a buffer and reaches that column.
    if (recorded.kind == TKind::Value) {
        if (recorded.id == id && static_cast<std::size_t>(recorded.column) == column) {
            carry(recorded.before);
            carry(recorded.after);
        }
    } else if (recorded.kind == TKind::Insert || recorded.kind == TKind::Erase) {
        TRecordImage& image = recorded.image;
        if (image.hasBuffer && image.id == id && column < image.values.size())
            carry(image.values[column]);
    }
}

// Detaches here, because the destructor skips its own cleanup once storage_ is null.
void TStorageHistory::StorageRemoved(TSchedulerStorage& storage) {
    storage.DataController().SetJournal(nullptr);
    storage_ = nullptr;
    Clear();
}

void TStorageHistory::Clear() {
    undo_.clear();
    redo_.clear();
    current_.clear();
    StepsChanged();
}

bool TStorageHistory::Undo() {
    return Move(undo_, redo_, false);
}

bool TStorageHistory::Redo() {
    return Move(redo_, undo_, true);
}

bool TStorageHistory::Move(std::vector<TStep>& from, std::vector<TStep>& to, bool forward) {
    if (from.empty() || !storage_ || storage_->IsUpdating())
        return false;
    // Replays the step before moving it, so a throwing replay leaves the step on its original
    // stack.
    Apply(from.back(), forward);
    to.push_back(std::move(from.back()));
    from.pop_back();
    StepsChanged();
    return true;
}

void TStorageHistory::Apply(const TStep& step, bool forward) {
    TSchedulerStorageDataController& rows = storage_->DataController();
    // Replayed changes are not recorded again: the store reports them, not the journal.
    TStorageUpdateGuard update(*storage_);
    const std::size_t n = step.size();
    // Undo walks the step back to front (for three changes: 2, 1, 0), while Redo walks it front to
    // back.
    auto at = [&](std::size_t i) -> const TRecordChange& {
        return forward ? step[i] : step[n - 1 - i];
    };
    std::size_t done = 0;
    try {
        for (; done < n; ++done)
            rows.Replay(at(done), forward);
    } catch (...) {
        // Half a step must not stay: what was replayed goes back, and the step stays where
        // it was.
        while (done > 0)
            rows.Replay(at(--done), !forward);
        // The guard ends the update while the exception leaves.
        throw;
    }
}

}  // namespace pb
