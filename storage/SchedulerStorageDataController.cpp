#include "storage/SchedulerStorageDataController.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <type_traits>

#include "common/Errors.h"
#include "platform/os/MemoryAdvice.h"

namespace pb {

// Column-wise storage: a typed column keeps plain values and a Null flag per row, which
// holds a stored event in a few hundred bytes instead of one full variant per field.
class TColumnData {
public:
    virtual ~TColumnData() = default;
    virtual TValue Get(std::size_t row) const = 0;
    // The value has been normalized to the column's type.
    virtual void Set(std::size_t row, const TValue& value) = 0;
    virtual void Resize(std::size_t rows) = 0;
    // Keeps only the rows whose keep flag is set, in order.
    virtual void Compact(const std::vector<std::uint8_t>& keep) = 0;
    virtual void Expose(TSchedulerStorageDataController::TColumnArrays& arrays) = 0;
    virtual bool IntegerView(const std::int32_t*&, const std::uint8_t*&) const { return false; }
};

namespace {

// Grows or shrinks an array to `rows` entries, growing geometrically as a vector does. A
// grown array moves into a block that the system was told to expect filled in one pass, so
// the millions of rows of a large data file cost few page faults.
template <typename T>
void ResizeArray(std::vector<T>& values, std::size_t rows, const T& fill) {
    if (rows > values.capacity()) {
        std::vector<T> grown;
        grown.reserve(std::max(rows, 2 * values.capacity()));
        memoryadvice::ExpectLargeFill(grown.data(), grown.capacity() * sizeof(T));
        std::move(values.begin(), values.end(), std::back_inserter(grown));
        values.swap(grown);
    }
    values.resize(rows, fill);
}

using TColumnArrays = TSchedulerStorageDataController::TColumnArrays;
void BindValues(TColumnArrays& arrays, std::vector<std::string>& values) {
    arrays.strings = &values;
}
void BindValues(TColumnArrays& arrays, std::vector<std::int32_t>& values) {
    arrays.integers = &values;
}
void BindValues(TColumnArrays& arrays, std::vector<double>& values) {
    arrays.dates = &values;
}

template <typename T, typename Traits>
class TTypedColumn final : public TColumnData {
public:
    TValue Get(std::size_t row) const override {
        return null_[row] ? TValue() : Traits::ToValue(values_[row]);
    }
    void Set(std::size_t row, const TValue& value) override {
        if (value.IsNull()) {
            null_[row] = 1;
            values_[row] = T{};
        } else {
            values_[row] = Traits::FromValue(value);
            null_[row] = 0;
        }
    }
    void Resize(std::size_t rows) override {
        ResizeArray(values_, rows, T{});
        ResizeArray(null_, rows, std::uint8_t{1});
    }
    void Compact(const std::vector<std::uint8_t>& keep) override {
        std::size_t out = 0;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (!keep[i])
                continue;
            if (out != i) {
                values_[out] = std::move(values_[i]);
                null_[out] = null_[i];
            }
            ++out;
        }
        values_.resize(out);
        null_.resize(out);
    }
    bool IntegerView(const std::int32_t*& values, const std::uint8_t*& nulls) const override {
        if constexpr (std::is_same_v<T, std::int32_t>) {
            values = values_.data();
            nulls = null_.data();
            return true;
        }
        return false;
    }

    void Expose(TColumnArrays& arrays) override {
        BindValues(arrays, values_);
        arrays.nulls = &null_;
    }

private:
    std::vector<T> values_;
    std::vector<std::uint8_t> null_;
};

struct TStringTraits {
    static TValue ToValue(const std::string& v) { return TValue(v); }
    static std::string FromValue(const TValue& v) { return v.StringRef(); }
};
struct TIntegerTraits {
    static TValue ToValue(std::int32_t v) { return TValue(v); }
    static std::int32_t FromValue(const TValue& v) { return v.AsInteger(); }
};
struct TDateTimeTraits {
    static TValue ToValue(double v) { return TValue::Date(v); }
    static double FromValue(const TValue& v) { return v.AsDouble(); }
};

class TVariantColumn final : public TColumnData {
public:
    TValue Get(std::size_t row) const override { return values_[row]; }
    void Set(std::size_t row, const TValue& value) override { values_[row] = value; }
    void Resize(std::size_t rows) override { ResizeArray(values_, rows, TValue()); }
    void Compact(const std::vector<std::uint8_t>& keep) override {
        std::size_t out = 0;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (!keep[i])
                continue;
            if (out != i)
                values_[out] = std::move(values_[i]);
            ++out;
        }
        values_.resize(out);
    }

    void Expose(TColumnArrays& arrays) override { arrays.variants = &values_; }

private:
    std::vector<TValue> values_;
};

std::unique_ptr<TColumnData> MakeColumn(const TValueType& type, std::size_t rows) {
    std::unique_ptr<TColumnData> column;
    switch (type.Kind()) {
        case TValueTypeKind::String:
            column = std::make_unique<TTypedColumn<std::string, TStringTraits>>();
            break;
        case TValueTypeKind::Integer:
            column = std::make_unique<TTypedColumn<std::int32_t, TIntegerTraits>>();
            break;
        case TValueTypeKind::DateTime:
            column = std::make_unique<TTypedColumn<double, TDateTimeTraits>>();
            break;
        case TValueTypeKind::Variant:
            column = std::make_unique<TVariantColumn>();
            break;
    }
    column->Resize(rows);
    return column;
}

}  // namespace

TSchedulerStorageDataController::TSchedulerStorageDataController() = default;
TSchedulerStorageDataController::~TSchedulerStorageDataController() = default;

void TSchedulerStorageDataController::CheckRow(int row) const {
    if (row < 0 || row >= RecordCount())
        throw EInvalidDataControllerOperation(kRecordIndexOutOfRange);
}

void TSchedulerStorageDataController::CheckColumn(int column) const {
    if (column < 0 || column >= ColumnCount())
        throw ERangeError("Column index out of range: " + std::to_string(column));
}

void TSchedulerStorageDataController::Changed() {
    if (updateLevel_ > 0) {
        changed_ = true;
        return;
    }
    changed_ = false;
    if (OnChanged)
        OnChanged();
}

void TSchedulerStorageDataController::EndUpdate() {
    if (updateLevel_ == 0)
        return;
    if (--updateLevel_ > 0 || !changed_)
        return;
    changed_ = false;
    if (OnChanged)
        OnChanged();
}

const TValueType& TSchedulerStorageDataController::ColumnValueType(int column) const {
    CheckColumn(column);
    return *types_[column];
}

int TSchedulerStorageDataController::AddColumn(const TValueType& type) {
    columns_.push_back(MakeColumn(type, ids_.size()));
    types_.push_back(&type);
    Changed();
    return ColumnCount() - 1;
}

void TSchedulerStorageDataController::SetColumnValueType(int column, const TValueType& type) {
    CheckColumn(column);
    if (types_[column] == &type)
        return;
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
    Changed();
}

void TSchedulerStorageDataController::RemoveColumn(int column) {
    CheckColumn(column);
    columns_.erase(columns_.begin() + column);
    types_.erase(types_.begin() + column);
    Changed();
}

void TSchedulerStorageDataController::TakeId(std::int32_t id) {
    RaiseRecordIdCounter(std::int64_t{id} + 1);
}

void TSchedulerStorageDataController::RaiseRecordIdCounter(std::int64_t next) {
    if (idCounter_ < next)
        idCounter_ = next;
}

bool TSchedulerStorageDataController::HasRecordIdsLeft(std::int64_t count) const {
    return count <= 0 || idCounter_ + (count - 1) <= INT32_MAX;
}

std::int32_t TSchedulerStorageDataController::NewId() const {
    if (!HasRecordIdsLeft())
        throw EInvalidDataControllerOperation(kNoRecordIdLeft);
    return static_cast<std::int32_t>(idCounter_);
}

void TSchedulerStorageDataController::ResetCounterIfEmpty() {
    if (ids_.empty())
        idCounter_ = 1;
}

int TSchedulerStorageDataController::AppendRow(std::int32_t id, bool withBuffer) {
    std::size_t n = ids_.size() + 1;
    for (auto& column : columns_)
        column->Resize(n);
    ids_.push_back(id);
    hasBuffer_.push_back(withBuffer ? 1 : 0);
    Changed();
    return static_cast<int>(n - 1);
}

int TSchedulerStorageDataController::AppendRecord() {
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
    Changed();
}

void TSchedulerStorageDataController::GrowForLoad(int n) {
    const auto target = static_cast<std::size_t>(std::max(n, 0));
    if (target <= ids_.size())
        return;
    for (auto& column : columns_)
        column->Resize(target);
    ResizeArray(ids_, target, std::int32_t{0});
    ResizeArray(hasBuffer_, target, std::uint8_t{1});
    Changed();
}

void TSchedulerStorageDataController::DeleteRecords(const std::vector<int>& sortedRows) {
    if (sortedRows.empty())
        return;
    int previous = -1;
    for (int row : sortedRows) {
        CheckRow(row);
        if (row <= previous)
            throw EInvalidDataControllerOperation(
                "Row indexes to delete must be sorted and unique");
        previous = row;
    }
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
        ++out;
    }
    ids_.resize(out);
    hasBuffer_.resize(out);
    ResetCounterIfEmpty();
    Changed();
}

std::int32_t TSchedulerStorageDataController::RecordId(int row) const {
    CheckRow(row);
    return hasBuffer_[row] ? ids_[row] : 0;
}

void TSchedulerStorageDataController::SetRecordId(int row, std::int32_t id) {
    CheckRow(row);
    ids_[row] = id;
    hasBuffer_[row] = 1;
    TakeId(id);
    Changed();
}

bool TSchedulerStorageDataController::HasValueBuffer(int row) const {
    CheckRow(row);
    return hasBuffer_[row] != 0;
}

void TSchedulerStorageDataController::ClearValueBuffer(int row) {
    CheckRow(row);
    for (auto& column : columns_)
        column->Set(row, TValue());
    hasBuffer_[row] = 0;
    ids_[row] = 0;
    Changed();
}

bool TSchedulerStorageDataController::IntegerColumnView(int column, const std::int32_t*& values,
                                                        const std::uint8_t*& nulls) const {
    CheckColumn(column);
    return columns_[column]->IntegerView(values, nulls);
}

TSchedulerStorageDataController::TColumnArrays TSchedulerStorageDataController::ColumnArrays(
    int column) {
    CheckColumn(column);
    TColumnArrays arrays;
    columns_[column]->Expose(arrays);
    return arrays;
}

TSchedulerStorageDataController::TConstColumnArrays TSchedulerStorageDataController::ColumnArrays(
    int column) const {
    TColumnArrays a = const_cast<TSchedulerStorageDataController*>(this)->ColumnArrays(column);
    return {a.strings, a.integers, a.dates, a.variants, a.nulls};
}

void TSchedulerStorageDataController::SwapRecords(TSchedulerStorageDataController& other) {
    if (types_ != other.types_)
        throw EInvalidDataControllerOperation("Record stores with different columns");
    columns_.swap(other.columns_);
    ids_.swap(other.ids_);
    hasBuffer_.swap(other.hasBuffer_);
    std::swap(idCounter_, other.idCounter_);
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
    TValue normalized = types_[column]->Normalize(value);
    if (!hasBuffer_[row]) {
        const std::int32_t id = NewId();
        hasBuffer_[row] = 1;
        ids_[row] = id;
        TakeId(id);
    }
    columns_[column]->Set(row, normalized);
    Changed();
}

}  // namespace pb
