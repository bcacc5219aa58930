/*
 * Packs an event's field values into one string: an offset table up front, then for each field a
 * kind byte and its payload. Values with no plain-bytes form (lists, wide texts) are kept whole in
 * a side vector and referenced by index. TBuilder writes fields strictly in order, each Begin
 * filling that field's offset slot, and Finish stores the closing offset that lets Get size the
 * last field. The constructor sizes the reservation with PayloadOf before building, so appending
 * rarely reallocates.
 */
#include "storage/PackedEventValues.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

namespace pb {

namespace {

// The kind byte of a value kept in the side list.
constexpr std::uint8_t kOtherKind = 0xFF;

// Copies the object representation with memcpy, so any trivially copyable type works and the
// destination's alignment does not matter; ReadPlain reverses it.
template <typename T>
void AppendPlain(std::string& data, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    data.append(bytes, sizeof(T));
}

template <typename T>
T ReadPlain(const char* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Whether the kind has a plain-bytes form here; lists and wide texts go to the side list.
template <typename T>
constexpr bool kPacked = std::is_arithmetic_v<T> || std::is_same_v<T, TCurrency> ||
                         std::is_same_v<T, TDateValue>;

}  // namespace

TPackedEventValues::TPackedEventValues(const std::vector<TValue>& values) {
    std::size_t payload = 0;
    // PayloadOf is an upper bound for every non-text kind and exact for texts, so the reserve
    // covers the whole block; a side-list value is charged 9 bytes but takes 5.
    for (const TValue& value : values)
        payload += PayloadOf(value.Kind(), value.Kind() == vkString ? value.StringRef().size() : 0);
    TBuilder builder(values.size(), payload);
    for (const TValue& value : values)
        builder.Add(value);
    *this = builder.Finish();
}

TPackedEventValues::TBuilder::TBuilder(std::size_t fields, std::size_t payload) : fields_(fields) {
    data_.reserve((fields + 1) * sizeof(std::uint32_t) + payload);
    // The offset table is sized up front with count plus one slots, so Begin can write each
    // field's start into its slot while payloads are appended after the table.
    data_.resize((fields + 1) * sizeof(std::uint32_t));
}

void TPackedEventValues::TBuilder::Add(const TValue& value) {
    std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, TNull> || std::is_same_v<T, TEmpty>) {
                Begin(value.Kind());
            } else if constexpr (std::is_same_v<T, std::string>) {
                Begin(value.Kind());
                data_.append(held);
            } else if constexpr (kPacked<T>) {
                Begin(value.Kind());
                AppendPlain(data_, held);
            } else {
                // The kind byte 0xFF marks a side-list entry; its 4-byte payload is the index the
                // value receives in others_.
                Begin(kOtherKind);
                AppendPlain(data_, static_cast<std::uint32_t>(others_.size()));
                others_.push_back(value);
            }
        },
        value.Raw());
}

TPackedEventValues TPackedEventValues::TBuilder::Finish() {
    // Checked before the closing offset is written, because that offset goes into slot fields_.
    if (added_ != fields_)
        throw std::logic_error("packed event values: " + std::to_string(added_) + " of " +
                               std::to_string(fields_) + " fields given");
    const auto end = static_cast<std::uint32_t>(data_.size());
    std::memcpy(data_.data() + fields_ * sizeof(std::uint32_t), &end, sizeof end);
    return TPackedEventValues(std::move(data_), std::move(others_),
                              static_cast<std::uint32_t>(fields_));
}

std::uint32_t TPackedEventValues::Offset(std::size_t index) const {
    return ReadPlain<std::uint32_t>(data_.data() + index * sizeof(std::uint32_t));
}

bool TPackedEventValues::IsNull(std::size_t field) const {
    // Only a stored Null kind counts; an Empty value is not Null here.
    return field >= count_ || static_cast<std::uint8_t>(data_[Offset(field)]) == vkNull;
}

TValue TPackedEventValues::Get(std::size_t field) const {
    if (field >= count_)
        return TValue();
    const std::uint32_t start = Offset(field);
    const char* payload = data_.data() + start + 1;
    // Example: an integer, then the text "ab", in a two-field block: the table takes 12 bytes,
    // field 0 starts at 12 (kind byte plus 4 bytes), field 1 at 17, and the end is 20, so field
    // 1's size is 20 - 17 - 1 = 2.
    const std::size_t size = Offset(field + 1) - start - 1;
    switch (static_cast<std::uint8_t>(data_[start])) {
        case vkEmpty:
            return TValue::Empty();
        case vkShortInt:
            return TValue(ReadPlain<std::int8_t>(payload));
        case vkSmallInt:
            return TValue(ReadPlain<std::int16_t>(payload));
        case vkInteger:
            return TValue(ReadPlain<std::int32_t>(payload));
        case vkByte:
            return TValue(ReadPlain<std::uint8_t>(payload));
        case vkWord:
            return TValue(ReadPlain<std::uint16_t>(payload));
        case vkLongWord:
            return TValue(ReadPlain<std::uint32_t>(payload));
        case vkInt64:
            return TValue(ReadPlain<std::int64_t>(payload));
        case vkSingle:
            return TValue(ReadPlain<float>(payload));
        case vkDouble:
            return TValue(ReadPlain<double>(payload));
        case vkCurrency:
            return TValue(ReadPlain<TCurrency>(payload));
        case vkDate:
            return TValue(ReadPlain<TDateValue>(payload));
        case vkString:
            return TValue(std::string(payload, size));
        case vkBoolean:
            return TValue(ReadPlain<bool>(payload));
        case kOtherKind:
            // Returns a copy of the side-list value, with its kind kept.
            return others_[ReadPlain<std::uint32_t>(payload)];
        default:
            return TValue();
    }
}

}  // namespace pb
