#include "storage/RecordStoreFile.h"

#include <string>

#include "common/Errors.h"

namespace pb {

namespace {

constexpr std::uint8_t kRowWithValues = 0;
constexpr std::uint8_t kEmptyRow = 1;
constexpr std::uint8_t kValuePresent = 0;
constexpr std::uint8_t kValueNull = 1;

[[noreturn]] void InvalidFormat() {
    throw EInvalidDataControllerOperation(kInvalidStreamFormat);
}

// Closes the store's update bracket on every path.
class TUpdateBracket {
public:
    explicit TUpdateBracket(TSchedulerStorageDataController& records) : records_(records) {
        records_.BeginUpdate();
    }
    ~TUpdateBracket() { records_.EndUpdate(); }

private:
    TSchedulerStorageDataController& records_;
};

void WriteValue(TWriter& writer, TValueTypeKind kind, const TValue& value) {
    switch (kind) {
        case TValueTypeKind::String:
            writer.WriteString(value.StringRef());
            break;
        case TValueTypeKind::Integer:
            writer.WriteInteger(std::get<std::int32_t>(value.Raw()));
            break;
        case TValueTypeKind::DateTime:
            writer.WriteDateTime(std::get<TDateValue>(value.Raw()).days);
            break;
        case TValueTypeKind::Variant:
            writer.WriteVariant(value);
            break;
    }
}

TValue ReadValue(TReader& reader, TValueTypeKind kind) {
    switch (kind) {
        case TValueTypeKind::String:
            return TValue(reader.ReadString());
        case TValueTypeKind::Integer:
            return TValue(reader.ReadInteger());
        case TValueTypeKind::DateTime:
            return TValue::Date(reader.ReadDateTime());
        case TValueTypeKind::Variant:
            return reader.ReadVariant();
    }
    throw EReadError();
}

}  // namespace

void WriteRecords(const TSchedulerStorageDataController& records, TWriter& writer) {
    const int columns = records.ColumnCount();
    const int rows = records.RecordCount();
    std::vector<TValueTypeKind> kinds(columns);
    writer.WriteString(kDataFileSignature);
    writer.WriteInteger(columns);
    for (int c = 0; c < columns; ++c) {
        writer.WriteString(records.ColumnValueType(c).TypeName());
        kinds[c] = records.ColumnValueType(c).Kind();
    }
    writer.WriteInteger(rows);
    for (int row = 0; row < rows; ++row) {
        if (!records.HasValueBuffer(row)) {
            writer.WriteByte(kEmptyRow);
            continue;
        }
        writer.WriteByte(kRowWithValues);
        writer.WriteInteger(records.RecordId(row));
        for (int c = 0; c < columns; ++c) {
            TValue value = records.GetValue(row, c);
            if (value.IsNull()) {
                writer.WriteByte(kValueNull);
                continue;
            }
            writer.WriteByte(kValuePresent);
            WriteValue(writer, kinds[c], value);
        }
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

    TUpdateBracket bracket(records);
    std::int32_t rows = reader.ReadInteger();
    if (rows < 0)
        rows = 0;
    // Every row takes at least its flag byte: a count beyond the data present is refused
    // before any row is made for it.
    reader.CheckRemaining(rows);
    records.SetRecordCount(rows);
    for (int row = 0; row < rows; ++row) {
        if (reader.ReadByte() != kRowWithValues) {
            records.ClearValueBuffer(row);
            continue;
        }
        records.SetRecordId(row, reader.ReadInteger());
        for (int c = 0; c < columns; ++c) {
            if (reader.ReadByte() != kValuePresent)
                records.SetValue(row, c, TValue::Null());
            else
                records.SetValue(row, c, ReadValue(reader, kinds[c]));
        }
    }
}

}  // namespace pb
