#pragma once
// The record store's columns of texts and of variants: each row holds a 4-byte slot number
// instead of a full string or value. Slot 0 stands for the column's default (the empty text,
// or Null), so a row without a value (an empty row, an empty Location or Message) costs
// those 4 bytes alone; every other value lives once in the column's pool, where rows that
// hold the same value (the recurrence pattern of many single events, a caption repeated
// row after row) may share it. A shared value is never changed in place: a write to one of
// its rows takes a slot of its own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/Value.h"
#include "storage/RecordStoreColumn.h"

namespace pb {

template <typename T>
class TPooledColumn final : public TColumnData {
public:
    // Typed (text) columns flag Null rows apart from the empty text; a variant column keeps
    // Null as its default value.
    static constexpr bool kFlagsNull = std::is_same_v<T, std::string>;

    TValue Get(std::size_t row) const override {
        if constexpr (kFlagsNull)
            if (null_[row])
                return TValue();
        return TValue(At(row));
    }
    void Set(std::size_t row, const TValue& value) override {
        if constexpr (kFlagsNull) {
            null_[row] = value.IsNull() ? 1 : 0;
            Put(row, value.IsNull() ? T{} : value.StringRef());
        } else {
            Put(row, value);
        }
    }
    void Resize(std::size_t rows) override {
        for (std::size_t row = rows; row < slots_.size(); ++row)
            Release(slots_[row]);
        ResizeArray(slots_, rows, std::uint32_t{0});
        if constexpr (kFlagsNull)
            ResizeArray(null_, rows, std::uint8_t{1});
    }
    void Reserve(std::size_t rows) override {
        ReserveArray(slots_, rows);
        if constexpr (kFlagsNull)
            ReserveArray(null_, rows);
    }
    void Insert(std::size_t row) override {
        slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(row), 0);
        if constexpr (kFlagsNull)
            null_.insert(null_.begin() + static_cast<std::ptrdiff_t>(row), 1);
    }
    void Erase(std::size_t row) override {
        Release(slots_[row]);
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(row));
        if constexpr (kFlagsNull)
            null_.erase(null_.begin() + static_cast<std::ptrdiff_t>(row));
    }
    void Compact(const std::vector<std::uint8_t>& keep) override {
        std::size_t out = 0;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (!keep[i]) {
                Release(slots_[i]);
                continue;
            }
            slots_[out] = slots_[i];
            if constexpr (kFlagsNull)
                null_[out] = null_[i];
            ++out;
        }
        slots_.resize(out);
        if constexpr (kFlagsNull)
            null_.resize(out);
    }
    void Expose(TRecordColumnArrays& arrays) override;

    // --- Bulk access of the data file -------------------------------------------------------
    // The row's value; the default for slot 0 (a Null text row reads the empty text here).
    const T& At(std::size_t row) const {
        const std::uint32_t slot = slots_[row];
        return slot ? values_[slot - 1] : Default();
    }
    bool IsNullAt(std::size_t row) const {
        if constexpr (kFlagsNull)
            return null_[row] != 0;
        else
            return At(row).IsNull();
    }
    // A value read from a file into a row that holds none yet (as the store grew it). A text
    // equal to the row before's, or a variant text equal to one loaded before into this
    // column, shares its slot; `value` may be left empty.
    void Load(std::size_t row, T& value) {
        if constexpr (kFlagsNull)
            null_[row] = 0;
        if (IsDefault(value))
            return;
        if constexpr (kFlagsNull) {
            // Texts are compared with the row before only: captions rarely repeat
            // elsewhere, and a table of every caption would cost a load more than it saves.
            if (row > 0 && slots_[row - 1] != 0 && values_[slots_[row - 1] - 1] == value) {
                ++refs_[slots_[row - 1] - 1];
                slots_[row] = slots_[row - 1];
                return;
            }
            slots_[row] = Add(std::move(value));
            return;
        }
        std::size_t key = 0;
        const bool shareable = Hash(value, key);
        if (shareable) {
            auto found = loaded_.find(key);
            if (found != loaded_.end() && found->second <= values_.size() &&
                refs_[found->second - 1] > 0 && Same(values_[found->second - 1], value)) {
                ++refs_[found->second - 1];
                slots_[row] = found->second;
                return;
            }
        }
        slots_[row] = Add(std::move(value));
        if (shareable)
            loaded_[key] = slots_[row];
    }
    // The end of a load: the table that found equal values is no longer needed, and the
    // pool gives back the room its growth left over (a file is loaded once and then mostly
    // read).
    void LoadDone() {
        std::unordered_map<std::size_t, std::uint32_t>().swap(loaded_);
        values_.shrink_to_fit();
        refs_.shrink_to_fit();
    }

private:
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint8_t> null_;  // text columns only
    std::vector<T> values_;           // slot n holds values_[n - 1]
    std::vector<std::uint32_t> refs_;  // rows holding each slot; 0 for a free slot
    std::vector<std::uint32_t> free_;
    // During a load: slots of the values loaded so far, by the hash of their bytes.
    std::unordered_map<std::size_t, std::uint32_t> loaded_;

    static const T& Default() {
        static const T value{};
        return value;
    }
    static bool IsDefault(const T& value) {
        if constexpr (kFlagsNull)
            return value.empty();
        else
            return value.IsNull();
    }
    // Only variants that hold 8-bit text (a stored recurrence pattern) are looked for among
    // the values loaded before.
    static bool Hash(const T& value, std::size_t& key) {
        if constexpr (!kFlagsNull) {
            if (value.Kind() != vkString)
                return false;
            key = std::hash<std::string>()(value.StringRef());
            return true;
        }
        return false;
    }
    static bool Same(const T& a, const T& b) {
        if constexpr (kFlagsNull)
            return a == b;
        else
            return a.Kind() == b.Kind() && a.StringRef() == b.StringRef();
    }
    std::uint32_t Add(T&& value) {
        if (!free_.empty()) {
            const std::uint32_t slot = free_.back();
            free_.pop_back();
            values_[slot - 1] = std::move(value);
            refs_[slot - 1] = 1;
            return slot;
        }
        values_.push_back(std::move(value));
        refs_.push_back(1);
        return static_cast<std::uint32_t>(values_.size());
    }
    void Release(std::uint32_t slot) {
        if (slot == 0 || --refs_[slot - 1] > 0)
            return;
        values_[slot - 1] = T{};
        free_.push_back(slot);
    }
    void Put(std::size_t row, const T& value) {
        std::uint32_t& slot = slots_[row];
        if (IsDefault(value)) {
            Release(slot);
            slot = 0;
        } else if (slot != 0 && refs_[slot - 1] == 1) {
            values_[slot - 1] = value;
        } else {
            T copy = value;
            Release(slot);
            slot = Add(std::move(copy));
        }
    }
};

using TTextColumn = TPooledColumn<std::string>;
using TVariantColumn = TPooledColumn<TValue>;

template <typename T>
void TPooledColumn<T>::Expose(TRecordColumnArrays& arrays) {
    if constexpr (kFlagsNull)
        arrays.texts = this;
    else
        arrays.variants = this;
}

}  // namespace pb
