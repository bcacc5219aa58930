#pragma once
// TPackedEventValues: the field values of one event as a run-time copy read them, packed into
// one byte block. A list of a period or the reminder engine's candidates holds thousands of
// copies; a full value per field (40 bytes, most of them holding a small integer, a date or a
// short text) would cost several times the bytes that the values themselves take.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/Value.h"

namespace pb {

class TPackedEventValues {
public:
    // The values by field index; every value keeps its kind.
    explicit TPackedEventValues(const std::vector<TValue>& values);

    // Packs values given one after another, in field order, the way the constructor packs
    // them; a reader of the record store's columns gives numbers and texts as they are kept
    // there, without a value for each.
    class TBuilder {
    public:
        // Room for `fields` values whose payloads take `payload` bytes (PayloadOf each).
        TBuilder(std::size_t fields, std::size_t payload);
        void Add(const TValue& value);
        void AddNull() { Begin(vkNull); }
        void AddInteger(std::int32_t value) {
            Begin(vkInteger);
            AppendBytes(&value, sizeof value);
        }
        void AddDate(double days) {
            const TDateValue date{days};
            Begin(vkDate);
            AppendBytes(&date, sizeof date);
        }
        void AddText(const std::string& text) {
            Begin(vkString);
            data_.append(text);
        }
        // Exactly the `fields` values announced must have been added.
        TPackedEventValues Finish();

    private:
        std::string data_;
        std::vector<TValue> others_;
        std::size_t fields_ = 0;
        std::size_t added_ = 0;

        // Writes the start of the next field's bytes and its kind byte.
        void Begin(std::uint8_t kind) {
            const auto start = static_cast<std::uint32_t>(data_.size());
            std::memcpy(data_.data() + added_ * sizeof(std::uint32_t), &start, sizeof start);
            ++added_;
            data_.push_back(static_cast<char>(kind));
        }
        void AppendBytes(const void* bytes, std::size_t size) {
            data_.append(static_cast<const char*>(bytes), size);
        }
    };
    // The bytes a value of the kind takes in the block past the offsets: an upper bound
    // for every kind but a text, exact for a text of the given length.
    static std::size_t PayloadOf(TValueKind kind, std::size_t textLength = 0) {
        return 1 + (kind == vkString ? textLength : sizeof(double));
    }

    // Fields held: the ones after them read Null.
    std::size_t Count() const { return count_; }
    // The value of a field, exactly as given (kind included); Null beyond Count.
    TValue Get(std::size_t field) const;
    bool IsNull(std::size_t field) const;

private:
    TPackedEventValues(std::string data, std::vector<TValue> others, std::uint32_t count)
        : data_(std::move(data)), others_(std::move(others)), count_(count) {}

    // One block: the start of every field's bytes and the end of the last (Count + 1
    // 32-bit offsets), then each field's bytes: a kind byte and the payload, which is nothing
    // (Null, empty), the plain bytes of a number, the bytes of an 8-bit text, or the index of
    // a value of another kind (a list, a wide text) in others_.
    std::string data_;
    std::vector<TValue> others_;
    std::uint32_t count_ = 0;

    std::uint32_t Offset(std::size_t index) const;
};

}  // namespace pb
