#pragma once
// One column of the record store (SchedulerStorageDataController.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/Value.h"
#include "platform/os/MemoryAdvice.h"
#include "storage/ValueTypes.h"

namespace pb {

template <typename T>
class TPooledColumn;

// The arrays behind one column (see TSchedulerStorageDataController::ColumnArrays): plain
// arrays for numbers and dates, the pooled column itself for texts and variants.
struct TRecordColumnArrays {
    TPooledColumn<std::string>* texts = nullptr;
    std::vector<std::int32_t>* integers = nullptr;
    std::vector<double>* dates = nullptr;
    TPooledColumn<TValue>* variants = nullptr;
    std::vector<std::uint8_t>* nulls = nullptr;
};
struct TConstRecordColumnArrays {
    const TPooledColumn<std::string>* texts = nullptr;
    const std::vector<std::int32_t>* integers = nullptr;
    const std::vector<double>* dates = nullptr;
    const TPooledColumn<TValue>* variants = nullptr;
    const std::vector<std::uint8_t>* nulls = nullptr;
};

// Column-wise storage: a typed column keeps plain values and a Null flag per row, which
// holds a stored event in a few hundred bytes instead of one full variant per field.
class TColumnData {
public:
    virtual ~TColumnData() = default;
    virtual TValue Get(std::size_t row) const = 0;
    // The value has been normalized to the column's type.
    virtual void Set(std::size_t row, const TValue& value) = 0;
    virtual void Resize(std::size_t rows) = 0;
    // Room for `rows` rows, exactly, so that growing to them moves nothing.
    virtual void Reserve(std::size_t rows) = 0;
    // A Null row at the index / the row at the index gone, the rows after it moving.
    virtual void Insert(std::size_t row) = 0;
    virtual void Erase(std::size_t row) = 0;
    // Keeps only the rows whose keep flag is set, in order.
    virtual void Compact(const std::vector<std::uint8_t>& keep) = 0;
    virtual void Expose(TRecordColumnArrays& arrays) = 0;
    virtual bool IntegerView(const std::int32_t*&, const std::uint8_t*&) const { return false; }
};

// Moves an array into a block of room for exactly `rows` entries when it has less. The
// block is one that the system was told to expect filled in one pass, so the millions of
// rows of a large data file cost few page faults; the pages of the first `filled` entries
// (all of them unless told) are made present at once. Serves the columns and the record
// store's own row arrays alike.
template <typename T>
void ReserveArray(std::vector<T>& values, std::size_t rows, std::size_t filled = SIZE_MAX) {
    if (rows <= values.capacity())
        return;
    std::vector<T> grown;
    grown.reserve(rows);
    memoryadvice::ExpectLargeFill(grown.data(), grown.capacity() * sizeof(T));
    memoryadvice::ExpectWrites(grown.data(), std::min(filled, rows) * sizeof(T));
    std::move(values.begin(), values.end(), std::back_inserter(grown));
    values.swap(grown);
}

// Grows or shrinks an array to `rows` entries, growing geometrically as a vector does.
template <typename T>
void ResizeArray(std::vector<T>& values, std::size_t rows, const T& fill) {
    // One row more, the common case of a row appended, without the general resize.
    if (rows == values.size() + 1 && rows <= values.capacity()) {
        values.push_back(fill);
        return;
    }
    if (rows > values.capacity())
        ReserveArray(values, std::max(rows, 2 * values.capacity()), rows);
    values.resize(rows, fill);
}

// An empty column of the kind of `type`, with `rows` Null rows.
std::unique_ptr<TColumnData> MakeColumn(const TValueType& type, std::size_t rows);

}  // namespace pb
