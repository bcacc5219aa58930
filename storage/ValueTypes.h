#pragma once
// The value types of the record store's columns. A column's value type decides which kind
// of value the column holds (a value written to it is converted to that kind) and, through
// its fixed type name, how the data file identifies the column.
#include <string_view>

#include "common/Value.h"

namespace pb {

enum class TValueTypeKind { String, Integer, DateTime, Variant };

class TValueType {
public:
    virtual ~TValueType() = default;
    // The fixed type name bytes the data file stores for a column of this type.
    virtual std::string_view TypeName() const = 0;
    virtual TValueTypeKind Kind() const = 0;
    // The value as this column holds it. Null stays Null. Throws EConvertError when the
    // value cannot become the column's kind (text that is not a number for an integer
    // column, a list for a text column).
    virtual TValue Normalize(const TValue& value) const = 0;
};

// 8-bit text; reads back as vkString.
class TStringValueType final : public TValueType {
public:
    static const TStringValueType& Instance();
    std::string_view TypeName() const override { return "TcxStringValueType"; }
    TValueTypeKind Kind() const override { return TValueTypeKind::String; }
    TValue Normalize(const TValue& value) const override;
};

// 32-bit signed integer; reads back as vkInteger.
class TIntegerValueType final : public TValueType {
public:
    static const TIntegerValueType& Instance();
    std::string_view TypeName() const override { return "TcxIntegerValueType"; }
    TValueTypeKind Kind() const override { return TValueTypeKind::Integer; }
    TValue Normalize(const TValue& value) const override;
};

// Date-time day count; reads back as vkDate.
class TDateTimeValueType final : public TValueType {
public:
    static const TDateTimeValueType& Instance();
    std::string_view TypeName() const override { return "TcxDateTimeValueType"; }
    TValueTypeKind Kind() const override { return TValueTypeKind::DateTime; }
    TValue Normalize(const TValue& value) const override;
};

// Any value, kept as given (empty included).
class TVariantValueType final : public TValueType {
public:
    static const TVariantValueType& Instance();
    std::string_view TypeName() const override { return "TcxVariantValueType"; }
    TValueTypeKind Kind() const override { return TValueTypeKind::Variant; }
    TValue Normalize(const TValue& value) const override { return value; }
};

// The value type with the given type name (exact, case included), or nullptr.
const TValueType* FindValueType(std::string_view typeName);

}  // namespace pb
