#include "storage/RecordStoreFile.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "common/Errors.h"
#include "common/ScopeExit.h"
#include "storage/Filer.h"
#include "storage/RecordStorePooledColumn.h"

namespace pb {

namespace {

constexpr std::uint8_t kRowWithValues = 0;
constexpr std::uint8_t kEmptyRow = 1;
constexpr std::uint8_t kValuePresent = 0;
constexpr std::uint8_t kValueNull = 1;
// Rows made before the first doubling at least: small enough for the fixed allowance.
constexpr std::int64_t kFirstRowChunk = 4096;
// The bytes of a row with values besides its columns' flags: its own flag and record ID.
constexpr std::int64_t kSmallestRowWithValues = 5;

[[noreturn]] void InvalidFormat() {
    throw EInvalidDataControllerOperation(kInvalidStreamFormat);
}

// A column's arrays as plain pointers, resolved once per load or save.
template <bool Writable>
struct TColumnView {
    template <typename T>
    using Ptr = std::conditional_t<Writable, T*, const T*>;
    TValueTypeKind kind;
    Ptr<std::uint8_t> nulls;
    Ptr<TTextColumn> texts;
    Ptr<std::int32_t> integers;
    Ptr<double> dates;
    Ptr<TVariantColumn> variants;
};

template <typename Vector>
auto DataOf(Vector* values) -> decltype(values->data()) {
    return values ? values->data() : nullptr;
}

template <typename Arrays>
auto ViewOf(TValueTypeKind kind, const Arrays& a) {
    constexpr bool writable =
        std::is_same_v<Arrays, TSchedulerStorageDataController::TColumnArrays>;
    return TColumnView<writable>{kind,         DataOf(a.nulls), a.texts,
                                 DataOf(a.integers), DataOf(a.dates), a.variants};
}

// A Null value is its flag alone; any other is flag 0 and the column's encoding.
inline void WriteCell(TWriter& writer, const TColumnView<false>& column, int row) {
    if (column.kind == TValueTypeKind::Variant) {
        const TValue& value = column.variants->At(row);
        if (value.IsNull()) {
            writer.WriteByte(kValueNull);
        } else {
            writer.WriteByte(kValuePresent);
            writer.WriteVariant(value);
        }
        return;
    }
    if (column.kind == TValueTypeKind::String) {
        if (column.texts->IsNullAt(row)) {
            writer.WriteByte(kValueNull);
        } else {
            writer.WriteByte(kValuePresent);
            writer.WriteString(column.texts->At(row));
        }
        return;
    }
    if (column.nulls[row]) {
        writer.WriteByte(kValueNull);
        return;
    }
    writer.WriteByte(kValuePresent);
    if (column.kind == TValueTypeKind::Integer)
        writer.WriteInteger(column.integers[row]);
    else
        writer.WriteDateTime(column.dates[row]);
}

// Into a row as the store grew it: every value Null.
inline void ReadCell(TReader& reader, const TColumnView<true>& column, int row,
                     std::string& text) {
    if (reader.ReadByte() != kValuePresent)
        return;
    switch (column.kind) {
        case TValueTypeKind::String:
            reader.ReadString(text);
            column.texts->Load(row, text);
            return;
        case TValueTypeKind::Integer:
            column.integers[row] = reader.ReadInteger();
            break;
        case TValueTypeKind::DateTime:
            column.dates[row] = reader.ReadDateTime();
            break;
        case TValueTypeKind::Variant: {
            TValue value = reader.ReadVariant();
            column.variants->Load(row, value);
            return;
        }
    }
    column.nulls[row] = 0;
}

}  // namespace

void WriteRecords(const TSchedulerStorageDataController& records, TWriter& writer) {
    const int columns = records.ColumnCount();
    const int rows = records.RecordCount();
    std::vector<TColumnView<false>> views(columns);
    writer.WriteString(kDataFileSignature);
    writer.WriteInteger(columns);
    for (int c = 0; c < columns; ++c) {
        writer.WriteString(records.ColumnValueType(c).TypeName());
        views[c] = ViewOf(records.ColumnValueType(c).Kind(), records.ColumnArrays(c));
    }
    writer.WriteInteger(rows);
    for (int row = 0; row < rows; ++row) {
        if (!records.HasValueBuffer(row)) {
            writer.WriteByte(kEmptyRow);
            continue;
        }
        writer.WriteByte(kRowWithValues);
        writer.WriteInteger(records.RecordId(row));
        for (const auto& view : views)
            WriteCell(writer, view, row);
    }
}

void ReadRecords(TSchedulerStorageDataController& records, TReader& reader) {
    if (reader.ReadString() != kDataFileSignature)
        InvalidFormat();
    const int columns = records.ColumnCount();
    if (reader.ReadInteger() != columns)
        InvalidFormat();
    std::vector<TValueTypeKind> kinds(columns);
    std::string name;
    for (int c = 0; c < columns; ++c) {
        reader.ReadString(name);
        if (name != records.ColumnValueType(c).TypeName())
            InvalidFormat();
        kinds[c] = records.ColumnValueType(c).Kind();
    }

    records.BeginUpdate();
    const TScopeExit bracket([&records] { records.EndUpdate(); });
    std::int32_t rows = reader.ReadInteger();
    if (rows < 0)
        rows = 0;
    // Every row takes at least its flag byte: a count beyond the data present, or beyond
    // the rows a file may hold, is refused before any row is made for it.
    if (rows > kMaxDataFileRows)
        throw EReadError();
    reader.CheckRemaining(rows);
    // Rows are made as the data arrives, the store doubling as it fills: a count that the
    // bytes could hold but the rows do not follow costs no more than the rows read. The first
    // step makes as many rows as the remaining bytes could fill with rows that hold values,
    // which is every row of an ordinary file: its arrays are then sized once, exactly, with
    // nothing left over and no larger copies freed along the way.
    records.Clear();
    std::vector<TColumnView<true>> views(columns);
    std::string text;
    const std::int64_t firstChunk = std::max<std::int64_t>(
        kFirstRowChunk, reader.Remaining() / (kSmallestRowWithValues + columns));
    int made = 0;
    for (int row = 0; row < rows; ++row) {
        if (row == made) {
            made = static_cast<int>(std::min<std::int64_t>(
                rows, std::max<std::int64_t>(firstChunk, 2 * std::int64_t{made})));
            records.GrowForLoad(made);
            for (int c = 0; c < columns; ++c)
                views[c] = ViewOf(kinds[c], records.ColumnArrays(c));
        }
        // An empty row stays as it was made: no value buffer, every value Null.
        if (reader.ReadByte() != kRowWithValues)
            continue;
        records.SetRecordId(row, reader.ReadInteger());
        for (const auto& view : views)
            ReadCell(reader, view, row, text);
    }
    for (const auto& view : views) {
        if (view.texts)
            view.texts->LoadDone();
        if (view.variants)
            view.variants->LoadDone();
    }
    // As if the rows had been appended before their IDs were read.
    records.RaiseRecordIdCounter(std::int64_t{rows} + 1);
}

}  // namespace pb
