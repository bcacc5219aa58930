#pragma once
// TStorageHistory: undo and redo of the changes made to a storage, one step per update (the
// changes between two StorageChanged reports). A step keeps, for every row it touched, the
// row's values and record ID before and after, so undoing a deletion brings the rows back
// with their own IDs (the exceptions of a series keep finding their pattern) and undoing an
// edit restores the stored values exactly, Null included.
//
// The owner forwards the storage's notifications (Inserted, Modified, Deleted) to Noting...
// calls; the history listens to the storage for the end of each update. Undo and Redo go
// through the storage in one update and raise the notifications of the rows they change, so
// whoever saves or redraws on a change sees an ordinary one.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/Value.h"
#include "storage/SchedulerStorageListener.h"

namespace pb {

class TSchedulerEvent;
class TSchedulerStorage;

class TStorageHistory : public ISchedulerStorageListener {
public:
    explicit TStorageHistory(TSchedulerStorage& storage);
    ~TStorageHistory() override;
    TStorageHistory(const TStorageHistory&) = delete;
    TStorageHistory& operator=(const TStorageHistory&) = delete;

    // Before the storage writes or deletes this stored event, or posts a new one.
    void NotingChange(TSchedulerEvent& event);
    void NotingInsert();

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // False when there was nothing to undo (redo).
    bool Undo();
    bool Redo();
    // Forgets every step (a file was loaded).
    void Clear();

    void StorageChanged(TSchedulerStorage& storage) override;
    void StorageRemoved(TSchedulerStorage& storage) override;

private:
    using TRow = std::optional<std::vector<TValue>>;  // no value: the row does not exist
    struct TRowChange {
        std::int32_t id;
        TRow before;
        TRow after;
    };
    using TStep = std::vector<TRowChange>;

    void Open();
    TRow ReadRow(std::int32_t id) const;
    void Apply(const TStep& step, bool forward);

    TSchedulerStorage* storage_;
    std::vector<TStep> undo_;
    std::vector<TStep> redo_;
    bool open_ = false;
    bool applying_ = false;
    std::int64_t idCounterAtOpen_ = 0;
    TStep current_;
};

}  // namespace pb
