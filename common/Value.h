#pragma once
// TValue: the value of one event field. Null (not set) and empty (unassigned) are distinct
// kinds; lists hold values of any kind.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/TextEncoding.h"

namespace pb {

enum TValueKind : std::uint8_t {
    vkNull,
    vkEmpty,
    vkShortInt,  // 8-bit signed
    vkSmallInt,  // 16-bit signed
    vkInteger,   // 32-bit signed
    vkByte,      // 8-bit unsigned
    vkWord,      // 16-bit unsigned
    vkLongWord,  // 32-bit unsigned
    vkInt64,     // 64-bit signed
    vkSingle,
    vkDouble,
    vkCurrency,    // fixed point, amount x 10000
    vkDate,        // a date-time day count
    vkString,      // 8-bit text (bytes)
    vkWideString,  // UTF-16 text
    vkBoolean,
    vkList  // one-dimensional list of values
};

struct TNull {
    bool operator==(const TNull&) const = default;
};
struct TEmpty {
    bool operator==(const TEmpty&) const = default;
};
struct TCurrency {
    std::int64_t scaled = 0;  // amount x 10000
    bool operator==(const TCurrency&) const = default;
};
struct TDateValue {
    double days = 0;
    bool operator==(const TDateValue&) const = default;
};

class TValue;
using TValueList = std::vector<TValue>;

class TValue {
public:
    using Storage =
        std::variant<TNull, TEmpty, std::int8_t, std::int16_t, std::int32_t, std::uint8_t,
                     std::uint16_t, std::uint32_t, std::int64_t, float, double, TCurrency,
                     TDateValue, std::string, std::u16string, bool, TValueList>;

    TValue() = default;  // Null
    TValue(TNull) {}
    TValue(TEmpty v) : v_(v) {}
    TValue(std::int8_t v) : v_(v) {}
    TValue(std::int16_t v) : v_(v) {}
    TValue(std::int32_t v) : v_(v) {}
    TValue(std::uint8_t v) : v_(v) {}
    TValue(std::uint16_t v) : v_(v) {}
    TValue(std::uint32_t v) : v_(v) {}
    TValue(std::int64_t v) : v_(v) {}
    TValue(float v) : v_(v) {}
    TValue(double v) : v_(v) {}
    TValue(TCurrency v) : v_(v) {}
    TValue(TDateValue v) : v_(v) {}
    TValue(std::string v) : v_(std::move(v)) {}
    TValue(const char* v) : v_(std::string(v)) {}
    TValue(std::u16string v) : v_(std::move(v)) {}
    TValue(bool v) : v_(v) {}
    TValue(TValueList v) : v_(std::move(v)) {}

    static TValue Null() { return TValue(); }
    static TValue Empty() { return TValue(TEmpty{}); }
    static TValue Date(double days) { return TValue(TDateValue{days}); }
    static TValue Currency(std::int64_t scaled) { return TValue(TCurrency{scaled}); }

    TValueKind Kind() const { return static_cast<TValueKind>(v_.index()); }
    bool IsNull() const { return Kind() == vkNull; }
    bool IsEmpty() const { return Kind() == vkEmpty; }
    bool IsNumeric() const;  // integers, floats, currency, date-time
    bool IsText() const { return Kind() == vkString || Kind() == vkWideString; }
    bool IsList() const { return Kind() == vkList; }

    // Typed reads. Each converts as a variant would and throws EConvertError when the value
    // cannot become the requested type (Null, empty, non-numeric text, out of range).
    std::int32_t AsInteger() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    bool AsBoolean() const;
    // 8-bit text: strings as they are, wide strings as UTF-8, numbers in their text form.
    std::string AsString() const;

    // Direct access; the caller has checked the kind.
    const std::string& StringRef() const { return std::get<std::string>(v_); }
    const TValueList& ListRef() const { return std::get<TValueList>(v_); }
    const Storage& Raw() const { return v_; }
    // The integer held, or null when the value is of another kind (nothing is converted).
    const std::int32_t* IfInteger() const { return std::get_if<std::int32_t>(&v_); }

    // Variant equality: Null equals only Null, empty only empty; numbers compare by value
    // across kinds; 8-bit and wide text compare by their UTF-8 bytes; lists element-wise.
    bool operator==(const TValue& other) const;

private:
    Storage v_;
};

// Total order for sorting: Null below every other value, then empty, then booleans, numbers,
// text and lists. Returns <0, 0 or >0.
int CompareValues(const TValue& a, const TValue& b);

// Name of a kind, as conversion errors show it.
const char* KindName(TValueKind kind);

}  // namespace pb
