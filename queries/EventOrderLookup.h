#pragma once
// TEventOrderLookup: finds, among the entries an earlier pass made (each with its `event`),
// the one of an event. A pass offers the events mostly in the order of the earlier one, so
// the next entry is tried first; an event out of that order is looked up by address, in an
// index made the first time one is.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace pb {

class TSchedulerEvent;

class TEventOrderLookup {
public:
    // For a new pass over new entries.
    void Reset() {
        cursor_ = 0;
        byEvent_.clear();
    }

    // The entry at `index` was taken by other means: the next one is tried first.
    void Passed(std::size_t index) { cursor_ = index + 1; }

    // The entry of the event in `entries` (the same vector throughout a pass), or nullptr.
    template <class TEntry>
    TEntry* Find(std::vector<TEntry>& entries, const TSchedulerEvent* event) {
        if (cursor_ < entries.size() && entries[cursor_].event == event)
            return &entries[cursor_++];
        if (entries.empty())
            return nullptr;
        if (byEvent_.empty()) {
            byEvent_.reserve(entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i)
                byEvent_.emplace_back(entries[i].event, i);
            std::sort(byEvent_.begin(), byEvent_.end());
        }
        auto it = std::lower_bound(byEvent_.begin(), byEvent_.end(),
                                   std::make_pair(event, std::size_t{0}));
        if (it == byEvent_.end() || it->first != event)
            return nullptr;
        cursor_ = it->second + 1;
        return &entries[it->second];
    }

private:
    std::size_t cursor_ = 0;
    std::vector<std::pair<const TSchedulerEvent*, std::size_t>> byEvent_;
};

}  // namespace pb
