#pragma once
// TStorageHistory: undo and redo of the changes made to a storage, one step per batch of
// changes of its rows (an update bracket, or one change outside any). It keeps the record
// store's journal (RecordStoreJournal.h), so every row the step wrote, added or removed
// comes back exactly: at its position, with its record ID and every value, Null included,
// whichever path made the change (a posting, a deletion with the exceptions of a series, a
// change of a pattern that drops them). Undo and Redo run in one update of the storage, so
// its event list is rebuilt and its listeners and rebuild listener hear of the change once.
//
// A load or a change of columns replaces the rows as a whole and forgets every step.
//
// Changes made in an unrecorded bracket (TUnrecordedChangesGuard: the reminders' dismissals
// and snoozes) are no step: the steps carry them over, so taking back an edit made before a
// snooze keeps the snooze, and a deleted event comes back with its reminder as it was last.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "storage/RecordStoreJournal.h"
#include "storage/SchedulerStorageListener.h"

namespace pb {

class TSchedulerStorage;

class TStorageHistory : public IRecordStoreJournal, public ISchedulerStorageListener {
public:
    explicit TStorageHistory(TSchedulerStorage& storage);
    ~TStorageHistory() override;
    TStorageHistory(const TStorageHistory&) = delete;
    TStorageHistory& operator=(const TStorageHistory&) = delete;

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // False when there was nothing to undo (redo), or while the storage is in an update.
    bool Undo();
    bool Redo();
    // Forgets every step.
    void Clear();

    // Called whenever CanUndo or CanRedo may have changed (a step kept, taken back, made
    // again or forgotten), so that the commands offering them follow.
    std::function<void()> OnStepsChanged;

    // The steps kept; older ones go first.
    static constexpr std::size_t kMaxSteps = 100;

    void Record(TRecordChange change) override;
    void ChangesReported() override;
    void RecordsReplaced() override;
    void ValueChangedUnrecorded(const TRecordChange& change) override;
    void StorageChanged(TSchedulerStorage&) override {}
    void StorageRemoved(TSchedulerStorage& storage) override;

private:
    using TStep = std::vector<TRecordChange>;

    bool Move(std::vector<TStep>& from, std::vector<TStep>& to, bool forward);
    void StepsChanged();
    void Apply(const TStep& step, bool forward);
    static void Carry(TRecordChange& recorded, std::int32_t id, std::size_t column,
                      const std::function<void(TValue&)>& carry);

    TSchedulerStorage* storage_;
    std::vector<TStep> undo_;
    std::vector<TStep> redo_;
    TStep current_;
};

}  // namespace pb
