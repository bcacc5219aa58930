#include "storage/StorageHistory.h"

#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"

namespace pb {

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

void TStorageHistory::ChangesReported() {
    if (current_.empty())
        return;
    undo_.push_back(std::move(current_));
    current_.clear();
    if (undo_.size() > kMaxSteps)
        undo_.erase(undo_.begin());
    redo_.clear();
}

void TStorageHistory::RecordsReplaced() {
    Clear();
}

void TStorageHistory::StorageRemoved(TSchedulerStorage& storage) {
    storage.DataController().SetJournal(nullptr);
    storage_ = nullptr;
    Clear();
}

void TStorageHistory::Clear() {
    undo_.clear();
    redo_.clear();
    current_.clear();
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
    Apply(from.back(), forward);
    to.push_back(std::move(from.back()));
    from.pop_back();
    return true;
}

void TStorageHistory::Apply(const TStep& step, bool forward) {
    TSchedulerStorageDataController& rows = storage_->DataController();
    // Replayed changes are not recorded again: the store reports them, not the journal.
    TStorageUpdateGuard update(*storage_);
    const std::size_t n = step.size();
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
        throw;
    }
}

}  // namespace pb
