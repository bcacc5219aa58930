/*
 * Keeps a table of rows in parallel per-row arrays: one data object per column, record IDs,
 * value-buffer flags and change stamps, all indexed by row. Each edit checks its indexes, changes
 * the arrays, stamps the touched rows from one rising change counter, hands a before/after change
 * to the journal through Record, and ends in Changed. Changed reports at once, or marks a report
 * for the outermost EndUpdate. Edits that reshape every row go through RecordsReplaced, which
 * stamps the whole store and tells the journal. Replay applies journal changes through InsertRow,
 * EraseRow and direct column writes, reporting them without recording them.
 */
#include "storage/SchedulerStorageDataController.h"

#include <algorithm>
#include <string>
#include <utility>

#include "common/Errors.h"

namespace pb {

namespace {

// Sets only the kind and the row; every other field keeps its default.
TRecordChange RowChange(TRecordChange::TKind kind, int row) {
    TRecordChange change;
    change.kind = kind;
    change.row = row;
    return change;
}

// The default `after` is a default-constructed TValue, the same value ClearValueBuffer writes into
// each column.
TRecordChange ValueChange(int row, int column, TValue before, TValue after = {}) {
    TRecordChange change = RowChange(TRecordChange::TKind::Value, row);
    change.column = column;
    change.before = std::move(before);
    change.after = std::move(after);
    return change;
}

}  // namespace

TSchedulerStorageDataController::TSchedulerStorageDataController() = default;
TSchedulerStorageDataController::~TSchedulerStorageDataController() = default;

// RecordCount is the size of ids_, so ids_ is the row count that every other per-row array is
// measured against.
void TSchedulerStorageDataController::CheckRow(int row) const {
    if (row < 0 || row >= RecordCount())
        throw EInvalidDataControllerOperation(kRecordIndexOutOfRange);
}

void TSchedulerStorageDataController::CheckColumn(int column) const {
    if (column < 0 || column >= ColumnCount())
        throw ERangeError("Column index out of range: " + std::to_string(column));
}

// Inside an update bracket this only flags a pending report. For example, with BeginUpdate called
// twice, three SetValue calls and EndUpdate called twice, the owner hears once, at the second
// EndUpdate.
void TSchedulerStorageDataController::Changed() {
    if (updateLevel_ > 0) {
        changed_ = true;
        return;
    }
    changed_ = false;
    Report();
}

// An EndUpdate without a matching BeginUpdate is ignored, so the level never goes below 0. A
// report is sent only when the level reaches 0 and something changed inside the bracket.
void TSchedulerStorageDataController::EndUpdate() {
    if (updateLevel_ == 0)
        return;
    if (--updateLevel_ > 0 || !changed_)
        return;
    changed_ = false;
    Report();
}

void TSchedulerStorageDataController::Report() {
    // The journal closes its batch first: what the owner changes on hearing of it is a batch
    // of its own.
    if (journal_)
        journal_->ChangesReported();
    if (OnChanged)
        OnChanged();
}

// Row stamps drop to 0 and wholeStamp_ takes the next count, which is above any value a reader
// took earlier. For example, with the count at 7, wholeStamp_ becomes 8: a reader holding 7 sees
// every row as changed, while a reader holding 8 sees only rows stamped later. This also sizes
// rowStamps_ to the current row count.
void TSchedulerStorageDataController::StampWhole() {
    rowStamps_.assign(ids_.size(), 0);
    wholeStamp_ = ++changeCount_;
}

bool TSchedulerStorageDataController::ChangedRowsSince(std::uint64_t since,
                                                       std::vector<int>& rows) const {
    rows.clear();
    // False tells the caller to treat every row as changed; `rows` stays empty.
    if (wholeStamp_ > since)
        return false;
    // Few rows change between two readings: blocks of stamps are passed over by their
    // largest, which the compiler reads several at a time.
    constexpr std::size_t kBlock = 16;
    const std::size_t count = rowStamps_.size();
    const std::uint64_t* stamps = rowStamps_.data();
    // With 40 rows the blocks are 0-15, 16-31 and 32-39, the last end clamped to the count. A
    // block is scanned row by row only when its largest stamp is above `since`.
    for (std::size_t first = 0; first < count; first += kBlock) {
        const std::size_t end = std::min(count, first + kBlock);
        std::uint64_t latest = 0;
        for (std::size_t row = first; row < end; ++row)
            latest = std::max(latest, stamps[row]);
        if (latest <= since)
            continue;
        for (std::size_t row = first; row < end; ++row)
            if (stamps[row] > since)
                rows.push_back(static_cast<int>(row));
    }
    return true;
}

// Called after the rows changed as a whole, so the stamps are resized here as well.
void TSchedulerStorageDataController::RecordsReplaced() {
    StampWhole();
    if (journal_)
        journal_->RecordsReplaced();
}

// Must run before ids_ and hasBuffer_ are overwritten, since the old pair is read from them as the
// image before the change.
void TSchedulerStorageDataController::RecordIdentity(int row, std::int32_t id, bool hasBuffer) {
    if (!journal_)
        return;
    TRecordChange change = RowChange(TRecordChange::TKind::Identity, row);
    change.image = {ids_[row], hasBuffer_[row] != 0, {}};
    change.imageAfter = {id, hasBuffer, {}};
    Record(std::move(change));
}

// A full snapshot of a row, taken so that an Insert or Erase change can later recreate the row
// through InsertRow.
TRecordImage TSchedulerStorageDataController::Image(int row) const {
    TRecordImage image{ids_[row], hasBuffer_[row] != 0, {}};
    image.values.reserve(columns_.size());
    for (const auto& column : columns_)
        image.values.push_back(column->Get(static_cast<std::size_t>(row)));
    return image;
}

// Value changes get the row's current ID attached. Inside an unrecorded bracket, value changes go
// to the journal as unrecorded, and any other kind degrades to a whole replacement of the rows.
void TSchedulerStorageDataController::Record(TRecordChange change) {
    if (!journal_)
        return;
    if (change.kind == TRecordChange::TKind::Value)
        change.id = ids_[change.row];
    if (unrecordedLevel_ == 0)
        journal_->Record(std::move(change));
    else if (change.kind == TRecordChange::TKind::Value)
        journal_->ValueChangedUnrecorded(change);
    else
        journal_->RecordsReplaced();
}

// Used by Replay only. Row may equal RecordCount, which appends. The image must hold one value per
// column. Values are set as stored, without Normalize. The row gets a fresh stamp, and a restored
// ID pushes the counter above it.
void TSchedulerStorageDataController::InsertRow(int row, const TRecordImage& image) {
    if (row < 0 || row > RecordCount() || image.values.size() != columns_.size())
        throw EInvalidDataControllerOperation(kRecordIndexOutOfRange);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        columns_[c]->Insert(static_cast<std::size_t>(row));
        columns_[c]->Set(static_cast<std::size_t>(row), image.values[c]);
    }
    ids_.insert(ids_.begin() + row, image.id);
    hasBuffer_.insert(hasBuffer_.begin() + row, image.hasBuffer ? 1 : 0);
    rowStamps_.insert(rowStamps_.begin() + row, ++changeCount_);
    if (image.hasBuffer)
        TakeId(image.id);
}

// Rows after the erased one shift down together with their stamps. The count still moves up, so
// ChangeCount differs after the erase.
void TSchedulerStorageDataController::EraseRow(int row) {
    CheckRow(row);
    for (auto& column : columns_)
        column->Erase(static_cast<std::size_t>(row));
    ids_.erase(ids_.begin() + row);
    hasBuffer_.erase(hasBuffer_.begin() + row);
    rowStamps_.erase(rowStamps_.begin() + row);
    ++changeCount_;
    ResetCounterIfEmpty();
}

// The rows must be as they were right after (backward) or right before (forward) the change.
// Nothing is journaled here. Changed runs once, after the change was applied.
void TSchedulerStorageDataController::Replay(const TRecordChange& change, bool forward) {
    using TKind = TRecordChange::TKind;
    switch (change.kind) {
        case TKind::Value:
            // The stored value is written without Normalize, since it was already normalized when
            // it was recorded.
            CheckRow(change.row);
            CheckColumn(change.column);
            columns_[change.column]->Set(static_cast<std::size_t>(change.row),
                                         forward ? change.after : change.before);
            StampRow(change.row);
            break;
        // Taking an insert back erases the row at the same index, which holds only because the
        // rows are as they were right after the insert.
        case TKind::Insert:
            if (forward)
                InsertRow(change.row, change.image);
            else
                EraseRow(change.row);
            break;
        case TKind::Erase:
            if (forward)
                EraseRow(change.row);
            else
                InsertRow(change.row, change.image);
            break;
        case TKind::Identity: {
            CheckRow(change.row);
            const TRecordImage& image = forward ? change.imageAfter : change.image;
            ids_[change.row] = image.id;
            hasBuffer_[change.row] = image.hasBuffer ? 1 : 0;
            // An empty row's ID of 0 is not taken, so the counter stays where it is.
            if (image.hasBuffer)
                TakeId(image.id);
            StampRow(change.row);
            break;
        }
    }
    Changed();
}

const TValueType& TSchedulerStorageDataController::ColumnValueType(int column) const {
    CheckColumn(column);
    return *types_[column];
}

// The new column is sized to the current row count, so every row reads Null in it. The whole store
// counts as replaced because journal images made earlier hold one value fewer.
int TSchedulerStorageDataController::AddColumn(const TValueType& type) {
    columns_.push_back(MakeColumn(type, ids_.size()));
    types_.push_back(&type);
    RecordsReplaced();
    Changed();
    return ColumnCount() - 1;
}

void TSchedulerStorageDataController::SetColumnValueType(int column, const TValueType& type) {
    CheckColumn(column);
    // Types are compared by address; an equal type at another address still converts.
    if (types_[column] == &type)
        return;
    // Values are converted into a fresh column that is swapped in only after the loop, so an
    // exception other than EConvertError leaves the old column in place.
    auto converted = MakeColumn(type, ids_.size());
    for (std::size_t row = 0; row < ids_.size(); ++row) {
        try {
            converted->Set(row, type.Normalize(columns_[column]->Get(row)));
        } catch (const EConvertError&) {
            // Left Null: see the header.
        }
    }
    columns_[column] = std::move(converted);
    types_[column] = &type;
    RecordsReplaced();
    Changed();
}

void TSchedulerStorageDataController::RemoveColumn(int column) {
    CheckColumn(column);
    columns_.erase(columns_.begin() + column);
    types_.erase(types_.begin() + column);
    RecordsReplaced();
    Changed();
}

// Widened before adding, so the ID INT32_MAX gives a counter of 2^31 instead of overflowing; from
// then on HasRecordIdsLeft is false.
void TSchedulerStorageDataController::TakeId(std::int32_t id) {
    RaiseRecordIdCounter(std::int64_t{id} + 1);
}

void TSchedulerStorageDataController::RaiseRecordIdCounter(std::int64_t next) {
    if (idCounter_ < next)
        idCounter_ = next;
}

// With the counter at 2147483646, a count of 2 needs IDs up to 2147483647 and passes, while a
// count of 3 fails.
bool TSchedulerStorageDataController::HasRecordIdsLeft(std::int64_t count) const {
    return count <= 0 || idCounter_ + (count - 1) <= INT32_MAX;
}

// Does not move the counter; each caller takes the ID with TakeId once the row holds it.
std::int32_t TSchedulerStorageDataController::NewId() const {
    if (!HasRecordIdsLeft())
        throw EInvalidDataControllerOperation(kNoRecordIdLeft);
    return static_cast<std::int32_t>(idCounter_);
}

void TSchedulerStorageDataController::ResetCounterIfEmpty() {
    if (ids_.empty())
        idCounter_ = 1;
}

// Each column grows by one Null entry. The journal image is taken after the row exists, so it
// holds the ID and the Null values.
int TSchedulerStorageDataController::AppendRow(std::int32_t id, bool withBuffer) {
    std::size_t n = ids_.size() + 1;
    for (auto& column : columns_)
        column->Resize(n);
    ids_.push_back(id);
    hasBuffer_.push_back(withBuffer ? 1 : 0);
    rowStamps_.push_back(++changeCount_);
    if (journal_) {
        TRecordChange change = RowChange(TRecordChange::TKind::Insert, static_cast<int>(n - 1));
        change.image = Image(static_cast<int>(n - 1));
        Record(std::move(change));
    }
    Changed();
    return static_cast<int>(n - 1);
}

int TSchedulerStorageDataController::AppendRecord() {
    // The ID is drawn before the row is added, so a refusal leaves the store unchanged.
    std::int32_t id = NewId();
    int row = AppendRow(id, true);
    TakeId(id);
    return row;
}

int TSchedulerStorageDataController::AppendLoadedRecord(std::int32_t recordId) {
    int row = AppendRow(recordId, true);
    TakeId(recordId);
    return row;
}

int TSchedulerStorageDataController::AppendEmptyRecord() {
    return AppendRow(0, false);
}

// When growing, room for every new ID is checked before anything changes. For example, with the
// counter at 5, growing by 3 rows gives IDs 5, 6 and 7 and leaves the counter at 8. Shrinking
// drops the last rows. No per-row journal entries are made; RecordsReplaced resizes the stamps.
void TSchedulerStorageDataController::SetRecordCount(int n) {
    if (n < 0)
        n = 0;
    std::size_t target = static_cast<std::size_t>(n);
    if (target == ids_.size())
        return;
    if (target > ids_.size()) {
        std::size_t old = ids_.size();
        if (!HasRecordIdsLeft(static_cast<std::int64_t>(target - old)))
            throw EInvalidDataControllerOperation(kNoRecordIdLeft);
        ids_.reserve(target);
        hasBuffer_.reserve(target);
        for (auto& column : columns_)
            column->Resize(target);
        for (std::size_t i = old; i < target; ++i) {
            ids_.push_back(static_cast<std::int32_t>(idCounter_));
            hasBuffer_.push_back(1);
            ++idCounter_;
        }
    } else {
        for (auto& column : columns_)
            column->Resize(target);
        ids_.resize(target);
        hasBuffer_.resize(target);
        ResetCounterIfEmpty();
    }
    RecordsReplaced();
    Changed();
}

// A request at or below the current row count does nothing, so this never shrinks the store. New
// rows have ID 0 and no buffer, and the stamps are sized by RecordsReplaced.
void TSchedulerStorageDataController::GrowForLoad(int n) {
    const auto target = static_cast<std::size_t>(std::max(n, 0));
    if (target <= ids_.size())
        return;
    // The reader grows the store in steps of its own: each is sized exactly.
    for (auto& column : columns_) {
        column->Reserve(target);
        column->Resize(target);
    }
    ReserveArray(ids_, target);
    ReserveArray(hasBuffer_, target);
    ids_.resize(target, 0);
    hasBuffer_.resize(target, 0);
    RecordsReplaced();
    Changed();
}

void TSchedulerStorageDataController::DeleteRecords(const std::vector<int>& sortedRows) {
    if (sortedRows.empty())
        return;
    // Every index is checked before anything changes. For example, [2, 2] and [3, 1] both fail on
    // their second entry.
    int previous = -1;
    for (int row : sortedRows) {
        CheckRow(row);
        if (row <= previous)
            throw EInvalidDataControllerOperation(
                "Row indexes to delete must be sorted and unique");
        previous = row;
    }
    // From the last row up, so that each erased row's index holds when the changes replay
    // one by one.
    if (journal_)
        for (auto it = sortedRows.rbegin(); it != sortedRows.rend(); ++it) {
            TRecordChange change = RowChange(TRecordChange::TKind::Erase, *it);
            change.image = Image(*it);
            Record(std::move(change));
        }
    // For example, deleting [1, 3] from 5 rows gives the flags 1,0,1,0,1. The columns compact with
    // the same flags, and rows 0, 2 and 4 become 0, 1 and 2, each keeping its ID, flag and stamp.
    std::vector<std::uint8_t> keep(ids_.size(), 1);
    for (int row : sortedRows)
        keep[row] = 0;
    for (auto& column : columns_)
        column->Compact(keep);
    std::size_t out = 0;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        if (!keep[i])
            continue;
        ids_[out] = ids_[i];
        hasBuffer_[out] = hasBuffer_[i];
        rowStamps_[out] = rowStamps_[i];
        ++out;
    }
    ids_.resize(out);
    hasBuffer_.resize(out);
    rowStamps_.resize(out);
    // One count for the whole deletion; the surviving rows keep their stamps.
    ++changeCount_;
    ResetCounterIfEmpty();
    Changed();
}

std::int32_t TSchedulerStorageDataController::RecordId(int row) const {
    CheckRow(row);
    return hasBuffer_[row] ? ids_[row] : 0;
}

// The identity change is journaled first, while the old ID and flag can still be read.
void TSchedulerStorageDataController::SetRecordId(int row, std::int32_t id) {
    CheckRow(row);
    RecordIdentity(row, id, true);
    ids_[row] = id;
    hasBuffer_[row] = 1;
    TakeId(id);
    StampRow(row);
    Changed();
}

bool TSchedulerStorageDataController::HasValueBuffer(int row) const {
    CheckRow(row);
    return hasBuffer_[row] != 0;
}

// Each non-Null value is journaled as a change to Null, and then the identity change to ID 0 with
// no buffer.
void TSchedulerStorageDataController::ClearValueBuffer(int row) {
    CheckRow(row);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (journal_) {
            TValue before = columns_[c]->Get(row);
            if (!before.IsNull())
                Record(ValueChange(row, static_cast<int>(c), std::move(before)));
        }
        columns_[c]->Set(row, TValue());
    }
    RecordIdentity(row, 0, false);
    hasBuffer_[row] = 0;
    ids_[row] = 0;
    StampRow(row);
    Changed();
}

bool TSchedulerStorageDataController::IntegerColumnView(int column, const std::int32_t*& values,
                                                        const std::uint8_t*& nulls) const {
    CheckColumn(column);
    return columns_[column]->IntegerView(values, nulls);
}

// Writes through the arrays bypass stamping, so the whole store counts as changed as soon as they
// are handed out.
TSchedulerStorageDataController::TColumnArrays TSchedulerStorageDataController::ColumnArrays(
    int column) {
    CheckColumn(column);
    // Values may be written through the arrays without a report.
    StampWhole();
    TColumnArrays arrays;
    columns_[column]->Expose(arrays);
    return arrays;
}

// Read-only access, so nothing is stamped; the pointers are copied into the const form.
TSchedulerStorageDataController::TConstColumnArrays TSchedulerStorageDataController::ColumnArrays(
    int column) const {
    CheckColumn(column);
    TColumnArrays a;
    columns_[column]->Expose(a);
    return {a.texts, a.integers, a.dates, a.variants, a.nulls};
}

// The type lists must match in order and by address. The ID counter moves with the rows, while
// each store keeps its own change counter and restamps its new rows as a whole.
void TSchedulerStorageDataController::SwapRecords(TSchedulerStorageDataController& other) {
    if (types_ != other.types_)
        throw EInvalidDataControllerOperation("Record stores with different columns");
    columns_.swap(other.columns_);
    ids_.swap(other.ids_);
    hasBuffer_.swap(other.hasBuffer_);
    rowStamps_.swap(other.rowStamps_);
    std::swap(idCounter_, other.idCounter_);
    RecordsReplaced();
    other.RecordsReplaced();
    Changed();
    other.Changed();
}

TValue TSchedulerStorageDataController::GetValue(int row, int column) const {
    CheckRow(row);
    CheckColumn(column);
    return columns_[column]->Get(row);
}

void TSchedulerStorageDataController::SetValue(int row, int column, const TValue& value) {
    CheckRow(row);
    CheckColumn(column);
    WriteValue(row, static_cast<std::size_t>(column), value);
    StampRow(row);
    Changed();
}

void TSchedulerStorageDataController::SetValues(int row, const std::vector<TValue>& values,
                                                std::size_t count) {
    CheckRow(row);
    // For example, with count 5 and a conversion failing at column 3, columns 0 to 2 stay written,
    // the row is stamped and reported, and the exception is rethrown. A failure at column 0
    // changes nothing, and nothing is reported.
    count = std::min(count, values.size());
    std::size_t column = 0;
    // What was written stays written and is reported, also before a column that failed.
    auto report = [&] {
        if (column > 0) {
            StampRow(row);
            Changed();
        }
    };
    try {
        for (; column < count; ++column) {
            CheckColumn(static_cast<int>(column));
            WriteValue(row, column, values[column]);
        }
    } catch (...) {
        report();
        throw;
    }
    report();
}

// Normalize runs first, so a value that cannot be converted leaves the row unchanged, and an empty
// row stays empty. An empty row gets its new ID, journaled as an identity change, before its value
// change.
void TSchedulerStorageDataController::WriteValue(int row, std::size_t column,
                                                 const TValue& value) {
    TValue normalized = types_[column]->Normalize(value);
    if (!hasBuffer_[row]) {
        const std::int32_t id = NewId();
        RecordIdentity(row, id, true);
        hasBuffer_[row] = 1;
        ids_[row] = id;
        TakeId(id);
    }
    if (journal_) {
        TValue before = columns_[column]->Get(row);
        // Equal values of different kinds (1 and 1.0 in a variant column) save differently.
        if (before.Raw().index() != normalized.Raw().index() || !(before == normalized))
            Record(ValueChange(row, static_cast<int>(column), std::move(before), normalized));
    }
    columns_[column]->Set(row, normalized);
}

}  // namespace pb
