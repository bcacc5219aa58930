#include "storage/PackedEventValues.h"

#include <cstring>
#include <type_traits>
#include <variant>

namespace pb {

namespace {

// The kind byte of a value kept in the side list.
constexpr std::uint8_t kOtherKind = 0xFF;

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

TPackedEventValues::TPackedEventValues(const std::vector<TValue>& values)
    : count_(static_cast<std::uint32_t>(values.size())) {
    std::size_t payload = 0;
    for (const TValue& value : values)
        payload += 1 + (value.Kind() == vkString ? value.StringRef().size() : sizeof(double));
    data_.reserve((values.size() + 1) * sizeof(std::uint32_t) + payload);
    data_.resize((values.size() + 1) * sizeof(std::uint32_t));
    for (std::size_t field = 0; field <= values.size(); ++field) {
        const auto start = static_cast<std::uint32_t>(data_.size());
        std::memcpy(data_.data() + field * sizeof(std::uint32_t), &start, sizeof start);
        if (field == values.size())
            break;
        const TValue& value = values[field];
        std::visit(
            [&](const auto& held) {
                using T = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<T, TNull> || std::is_same_v<T, TEmpty>) {
                    data_.push_back(static_cast<char>(value.Kind()));
                } else if constexpr (std::is_same_v<T, std::string>) {
                    data_.push_back(static_cast<char>(value.Kind()));
                    data_.append(held);
                } else if constexpr (kPacked<T>) {
                    data_.push_back(static_cast<char>(value.Kind()));
                    AppendPlain(data_, held);
                } else {
                    data_.push_back(static_cast<char>(kOtherKind));
                    AppendPlain(data_, static_cast<std::uint32_t>(others_.size()));
                    others_.push_back(value);
                }
            },
            value.Raw());
    }
}

std::uint32_t TPackedEventValues::Offset(std::size_t index) const {
    return ReadPlain<std::uint32_t>(data_.data() + index * sizeof(std::uint32_t));
}

bool TPackedEventValues::IsNull(std::size_t field) const {
    return field >= count_ || static_cast<std::uint8_t>(data_[Offset(field)]) == vkNull;
}

TValue TPackedEventValues::Get(std::size_t field) const {
    if (field >= count_)
        return TValue();
    const std::uint32_t start = Offset(field);
    const char* payload = data_.data() + start + 1;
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
            return others_[ReadPlain<std::uint32_t>(payload)];
        default:
            return TValue();
    }
}

}  // namespace pb
