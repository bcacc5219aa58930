#pragma once
// The record store behind the storage: one row per stored event, one column per field.
//
// Rows. Each row carries a record ID and a value buffer holding one value per column. A row
// may have no value buffer (an "empty row", as a data file can hold): it has no record ID
// (RecordId reads 0) and every value reads Null.
//
// Record IDs. A counter starts at 1. AppendRecord and the rows added by SetRecordCount take
// the counter's value and move it up by one. When the store becomes empty (last row deleted,
// Clear, SetRecordCount(0)) the counter returns to 1. SetRecordId and AppendLoadedRecord keep
// the given ID and raise the counter to ID + 1 when it is not above that already. Once the
// counter has passed the largest ID, a row that needs a new ID is refused with
// EInvalidDataControllerOperation(kNoRecordIdLeft) and nothing changes: an ID is never
// handed out twice.
//
// Columns hold values of their value type: a value written to a column is converted to the
// column's kind (TValueType::Normalize), so a value that cannot be converted raises
// EConvertError and leaves the row unchanged.
//
// Change reports. Every change of rows or values is reported once to the owner through
// OnChanged: at once outside an update bracket, otherwise when the outermost EndUpdate closes
// (and only when something changed inside the bracket).
//
// Journal. A journal given to the store hears of every change of rows and values as it is
// made (RecordStoreJournal.h), and of each change report; Replay takes one of those changes
// back or makes it again. Loads, swaps, SetRecordCount and column changes replace the rows
// as a whole and tell the journal so.
//
// Change stamps. Every change of a row (a value written, its ID set, the row added) gives it
// the next value of a change counter, and the stamps move with their rows when rows are
// added or removed before them; a change of the rows as a whole (a load, a swap, a change of
// columns, SetRecordCount, direct access to the column arrays) counts as a change of every
// row. What was derived from some rows stays right while none of them changed since the
// counter read a value (RowChangedSince) and the rows are still where they were.
//
// Row indexes out of range raise EInvalidDataControllerOperation("RecordIndex out of range");
// column indexes out of range raise ERangeError.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Value.h"
#include "storage/RecordStoreColumn.h"
#include "storage/RecordStoreJournal.h"
#include "storage/ValueTypes.h"

namespace pb {

class TSchedulerStorageDataController {
public:
    TSchedulerStorageDataController();
    ~TSchedulerStorageDataController();
    TSchedulerStorageDataController(const TSchedulerStorageDataController&) = delete;
    TSchedulerStorageDataController& operator=(const TSchedulerStorageDataController&) = delete;

    // Called when rows or values changed (see the header comment for when).
    std::function<void()> OnChanged;

    // Columns.
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const TValueType& ColumnValueType(int column) const;
    // Appends a column of the given type; every row reads Null in it. Returns its index.
    int AddColumn(const TValueType& type);
    // Changes a column's value type; its values are converted (values that cannot be are
    // dropped to Null, since a type change must not fail halfway through the rows).
    void SetColumnValueType(int column, const TValueType& type);
    void RemoveColumn(int column);

    // Rows.
    int RecordCount() const { return static_cast<int>(ids_.size()); }
    // Appends a row with a value buffer (all Null) and the next record ID; returns its index.
    int AppendRecord();
    // Appends a row with a value buffer and the given record ID (a row read from a file).
    int AppendLoadedRecord(std::int32_t recordId);
    // Appends an empty row (no value buffer, no ID); the counter does not move.
    int AppendEmptyRecord();
    // Grows (appending rows as AppendRecord does) or shrinks (dropping the last rows) the
    // store to n rows; a negative n counts as 0.
    void SetRecordCount(int n);
    // Grows the store to n empty rows (no value buffer, record ID 0), the counter unmoved:
    // rows about to be filled from a file, where a row with values brings its own ID
    // (SetRecordId) and an empty row needs nothing more.
    void GrowForLoad(int n);
    // Raises the counter to `next` when it is below it.
    void RaiseRecordIdCounter(std::int64_t next);
    // Deletes the rows at the given indexes, which must be sorted ascending and unique; all
    // are checked before any row goes.
    void DeleteRecords(const std::vector<int>& sortedRows);
    // Removes every row; record IDs restart at 1.
    void Clear() { SetRecordCount(0); }

    // The next record ID; above the largest ID once every ID has been given.
    std::int64_t RecordIdCounter() const { return idCounter_; }
    // Whether `count` more rows can get a new record ID.
    bool HasRecordIdsLeft(std::int64_t count = 1) const;
    // Every row's record ID in row order (0 for an empty row), for scans over all rows.
    const std::vector<std::int32_t>& RecordIds() const { return ids_; }
    // Direct read access to an integer column's values and Null flags (one per row), for
    // scans over all rows. False for a column of another type.
    bool IntegerColumnView(int column, const std::int32_t*& values,
                           const std::uint8_t*& nulls) const;
    // 0 for an empty row.
    std::int32_t RecordId(int row) const;
    // Gives the row a value buffer if it has none and sets its ID (see the counter rules).
    void SetRecordId(int row, std::int32_t id);
    bool HasValueBuffer(int row) const;
    // Makes the row empty: values Null, no value buffer, record ID 0.
    void ClearValueBuffer(int row);

    // Bulk access for the data file, which moves whole tables at once. The arrays behind a
    // column: the one that fits the column's kind is set; typed columns flag Null rows with 1
    // in `nulls` (a variant column keeps Null in its values). Every array has one entry per
    // row; a caller may change entries (keeping a Null flag and its value consistent), not
    // sizes, and no change is reported for it.
    using TColumnArrays = TRecordColumnArrays;
    using TConstColumnArrays = TConstRecordColumnArrays;
    TColumnArrays ColumnArrays(int column);
    TConstColumnArrays ColumnArrays(int column) const;
    // Exchanges every row and the record ID counter with another store whose columns have
    // the same value types (EInvalidDataControllerOperation otherwise); both report a change.
    // A load reads into a store of its own and swaps it in only when the whole read succeeded.
    void SwapRecords(TSchedulerStorageDataController& other);

    // Values. Writing to an empty row gives it a value buffer and the next record ID.
    TValue GetValue(int row, int column) const;
    void SetValue(int row, int column, const TValue& value);
    // SetValue for columns 0 .. count-1 in turn, the row checked and stamped once: what a
    // posting of a whole edit buffer writes. A value that cannot be converted stops the
    // writes there with EConvertError, the earlier columns written.
    void SetValues(int row, const std::vector<TValue>& values, std::size_t count);

    // The change counter (see the header comment); it only moves up.
    std::uint64_t ChangeCount() const { return changeCount_; }
    // Whether the row (by its index now) changed since ChangeCount read `since`, or came
    // since; true for a row out of range.
    bool RowChangedSince(int row, std::uint64_t since) const {
        return wholeStamp_ > since || row < 0 ||
               static_cast<std::size_t>(row) >= rowStamps_.size() ||
               rowStamps_[static_cast<std::size_t>(row)] > since;
    }
    // The rows (by their indexes now, ascending) that changed since ChangeCount read `since`,
    // or came since; false when the rows changed as a whole since then.
    bool ChangedRowsSince(std::uint64_t since, std::vector<int>& rows) const;

    // The journal that hears of every change (not owned; nullptr for none).
    void SetJournal(IRecordStoreJournal* journal) { journal_ = journal; }
    // Takes a recorded change back (forward false) or makes it again, on rows that are as
    // they were right after (before) it; reported as any change, not recorded.
    void Replay(const TRecordChange& change, bool forward);

    // Update bracket: nests; change reports wait for the outermost EndUpdate.
    void BeginUpdate() { ++updateLevel_; }
    void EndUpdate();
    bool IsUpdating() const { return updateLevel_ > 0; }

    // Unrecorded bracket: nests; the values written meanwhile reach the journal as
    // unrecorded changes. A row added or removed meanwhile cannot be carried over into the
    // recorded changes, so the journal then hears that the rows were replaced.
    void BeginUnrecorded() { ++unrecordedLevel_; }
    void EndUnrecorded() {
        if (unrecordedLevel_ > 0)
            --unrecordedLevel_;
    }

private:
    std::vector<std::unique_ptr<TColumnData>> columns_;
    std::vector<const TValueType*> types_;
    std::vector<std::int32_t> ids_;
    std::vector<std::uint8_t> hasBuffer_;
    std::vector<std::uint64_t> rowStamps_;
    std::uint64_t changeCount_ = 0;
    std::uint64_t wholeStamp_ = 0;
    std::int64_t idCounter_ = 1;
    int updateLevel_ = 0;
    int unrecordedLevel_ = 0;
    bool changed_ = false;
    IRecordStoreJournal* journal_ = nullptr;

    void CheckRow(int row) const;
    // A checked row and column's value converted and written, unstamped and unreported.
    void WriteValue(int row, std::size_t column, const TValue& value);
    void StampRow(int row) { rowStamps_[static_cast<std::size_t>(row)] = ++changeCount_; }
    // Every row counts as changed; the stamps are resized to the rows.
    void StampWhole();
    void CheckColumn(int column) const;
    void Changed();
    void TakeId(std::int32_t id);
    std::int32_t NewId() const;
    int AppendRow(std::int32_t id, bool withBuffer);
    void ResetCounterIfEmpty();
    void Report();
    void RecordsReplaced();
    TRecordImage Image(int row) const;
    void Record(TRecordChange change);
    void RecordIdentity(int row, std::int32_t id, bool hasBuffer);
    void InsertRow(int row, const TRecordImage& image);
    void EraseRow(int row);
};

}  // namespace pb
