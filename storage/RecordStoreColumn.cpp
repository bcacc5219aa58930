/*
 * Builds the record store's column storage: MakeColumn picks an implementation by value type kind.
 * Integer and date columns share one template that holds a value array and a parallel null-flag
 * array of equal length. Every row operation edits both arrays at the same index so they stay
 * aligned, and Expose hands both arrays out by reference for bulk access.
 */
#include "storage/RecordStoreColumn.h"

#include "storage/RecordStorePooledColumn.h"

#include <string>
#include <type_traits>

namespace pb {

namespace {

// The column's element type picks the overload, so each instantiation fills only its own member of
// the arrays struct.
void BindValues(TRecordColumnArrays& arrays, std::vector<std::int32_t>& values) {
    arrays.integers = &values;
}
void BindValues(TRecordColumnArrays& arrays, std::vector<double>& values) {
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
            // A Null row also resets its value to T{}, so the stored bytes do not depend on the
            // previous value.
            values_[row] = T{};
        } else {
            values_[row] = Traits::FromValue(value);
            null_[row] = 0;
        }
    }
    void Resize(std::size_t rows) override {
        ResizeArray(values_, rows, T{});
        // Rows added by growing are Null (flag 1), as is a row made by Insert.
        ResizeArray(null_, rows, std::uint8_t{1});
    }
    void Reserve(std::size_t rows) override {
        ReserveArray(values_, rows);
        ReserveArray(null_, rows);
    }
    void Insert(std::size_t row) override {
        values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(row), T{});
        null_.insert(null_.begin() + static_cast<std::ptrdiff_t>(row), 1);
    }
    void Erase(std::size_t row) override {
        values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(row));
        null_.erase(null_.begin() + static_cast<std::ptrdiff_t>(row));
    }
    void Compact(const std::vector<std::uint8_t>& keep) override {
        std::size_t out = 0;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            // keep needs an entry for every current row; kept rows slide forward in their original
            // order, for example keep 1,0,1 turns rows a,b,c into a,c.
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
        // Only the int32 instantiation exposes its raw arrays; the date column returns false and
        // leaves the outputs untouched.
        if constexpr (std::is_same_v<T, std::int32_t>) {
            values = values_.data();
            nulls = null_.data();
            return true;
        }
        return false;
    }

    void Expose(TRecordColumnArrays& arrays) override {
        BindValues(arrays, values_);
        // These point to the vectors themselves, not their data, so they stay valid across later
        // resizes for as long as the column lives.
        arrays.nulls = &null_;
    }

private:
    std::vector<T> values_;
    std::vector<std::uint8_t> null_;
};

struct TIntegerTraits {
    static TValue ToValue(std::int32_t v) { return TValue(v); }
    static std::int32_t FromValue(const TValue& v) { return v.AsInteger(); }
};
struct TDateTimeTraits {
    static TValue ToValue(double v) { return TValue::Date(v); }
    static double FromValue(const TValue& v) { return v.AsDouble(); }
};

}  // namespace

std::unique_ptr<TColumnData> MakeColumn(const TValueType& type, std::size_t rows) {
    std::unique_ptr<TColumnData> column;
    switch (type.Kind()) {
        case TValueTypeKind::String:
            column = std::make_unique<TTextColumn>();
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
    // A new column starts with `rows` Null rows.
    column->Resize(rows);
    return column;
}

}  // namespace pb
