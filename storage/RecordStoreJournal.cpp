/*
 * Carries a change recorded in the journal over into another value of the same row and column,
 * part by part where the kinds allow.
 */
#include "storage/RecordStoreJournal.h"

#include <string>

namespace pb {

TValue ApplyValueChange(const TValue& value, const TValue& from, const TValue& to) {
    const auto& f = from.Raw();
    const auto& t = to.Raw();
    const auto& v = value.Raw();
    if (f.index() == t.index() && from == to)
        return value;
    // Integer example: value 12, from 4, to 1 gives changed 5, so bit 8 stays from the value and
    // bit 1 comes from `to`, giving 9.
    if (f.index() == v.index() && t.index() == v.index()) {
        if (const auto* vi = std::get_if<std::int32_t>(&v)) {
            const std::int32_t changed = std::get<std::int32_t>(f) ^ std::get<std::int32_t>(t);
            return TValue(static_cast<std::int32_t>((*vi & ~changed) |
                                                    (std::get<std::int32_t>(t) & changed)));
        }
        if (const auto* vs = std::get_if<std::string>(&v)) {
            const std::string& fs = std::get<std::string>(f);
            const std::string& ts = std::get<std::string>(t);
            // Texts of differing lengths, like values of differing kinds, fall through and take
            // `to` whole.
            if (fs.size() == ts.size() && vs->size() == ts.size()) {
                std::string merged = *vs;
                for (std::size_t i = 0; i < merged.size(); ++i)
                    if (fs[i] != ts[i])
                        merged[i] = ts[i];
                return TValue(std::move(merged));
            }
        }
    }
    return to;
}

}  // namespace pb
