#pragma once
// TPackedEventValues: the field values of one event as a run-time copy read them, packed into
// one byte block. A list of a period or the reminder engine's candidates holds thousands of
// copies; a full value per field (40 bytes, most of them holding a small integer, a date or a
// short text) would cost several times the bytes that the values themselves take.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Value.h"

namespace pb {

class TPackedEventValues {
public:
    // The values by field index; every value keeps its kind.
    explicit TPackedEventValues(const std::vector<TValue>& values);

    // Fields held: the ones after them read Null.
    std::size_t Count() const { return count_; }
    // The value of a field, exactly as given (kind included); Null beyond Count.
    TValue Get(std::size_t field) const;
    bool IsNull(std::size_t field) const;

private:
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
