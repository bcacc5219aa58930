/*
 * Gives each column type a lazily created singleton and converts values to the kind that type
 * holds. Null and empty both become Null, and other values go through TValue's own conversions,
 * whose errors pass to the caller. FindValueType compares a type name exactly against the four
 * singletons.
 */
#include "storage/ValueTypes.h"

namespace pb {

namespace {
// A typed column has no separate "unassigned" state: an empty value clears it like Null.
bool IsNoValue(const TValue& value) {
    return value.IsNull() || value.IsEmpty();
}
}  // namespace

const TStringValueType& TStringValueType::Instance() {
    // A function-local static is built once, on the first call.
    static const TStringValueType instance;
    return instance;
}

TValue TStringValueType::Normalize(const TValue& value) const {
    if (IsNoValue(value))
        return TValue();
    if (value.Kind() == vkString)
        return value;
    // Any kind other than text goes through AsString, and a failed conversion leaves the call as
    // its exception.
    return TValue(value.AsString());
}

const TIntegerValueType& TIntegerValueType::Instance() {
    static const TIntegerValueType instance;
    return instance;
}

TValue TIntegerValueType::Normalize(const TValue& value) const {
    if (IsNoValue(value))
        return TValue();
    return TValue(value.AsInteger());
}

const TDateTimeValueType& TDateTimeValueType::Instance() {
    static const TDateTimeValueType instance;
    return instance;
}

TValue TDateTimeValueType::Normalize(const TValue& value) const {
    if (IsNoValue(value))
        return TValue();
    // Stored as a date holding the day count that AsDouble gives.
    return TValue::Date(value.AsDouble());
}

const TVariantValueType& TVariantValueType::Instance() {
    static const TVariantValueType instance;
    return instance;
}

const TValueType* FindValueType(std::string_view typeName) {
    const TValueType* all[] = {&TStringValueType::Instance(), &TIntegerValueType::Instance(),
                               &TDateTimeValueType::Instance(), &TVariantValueType::Instance()};
    for (const TValueType* type : all)
        if (type->TypeName() == typeName)
            return type;
    // An unknown name yields nullptr, which the caller must handle.
    return nullptr;
}

}  // namespace pb
