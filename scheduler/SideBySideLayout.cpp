#include "scheduler/SideBySideLayout.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>

namespace pb {

namespace {

// A row as an unsigned number in the same order, so that two rows and an index pack into
// keys that sort without looking at the items.
std::uint64_t Ordered(int row) {
    return static_cast<std::uint32_t>(row) ^ 0x80000000u;
}

// An item without height still takes its top row: it must end below where it starts, or it
// would free a column before it has one.
int BottomOf(const TSideBySideItem& item) {
    return item.top < INT_MAX ? std::max(item.bottom, item.top + 1) : item.bottom;
}

}  // namespace

void LayOutSideBySide(std::vector<TSideBySideItem>& items) {
    const std::size_t count = items.size();
    // Earlier first, and of two starting together the longer first, so it takes the left;
    // items alike keep their order.
    struct TStart {
        std::uint64_t key;
        std::uint32_t index;
    };
    std::vector<TStart> starts(count);
    // The order in which the items end: from its bottom row on, an item's column is free.
    std::vector<std::uint64_t> ends(count);
    for (std::size_t i = 0; i < count; ++i) {
        const TSideBySideItem& item = items[i];
        starts[i] = {Ordered(item.top) << 32 | (0xFFFFFFFFu - Ordered(BottomOf(item))),
                     static_cast<std::uint32_t>(i)};
        ends[i] = Ordered(BottomOf(item)) << 32 | i;
    }
    std::sort(starts.begin(), starts.end(), [](const TStart& a, const TStart& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    std::sort(ends.begin(), ends.end());
    const auto bottomOf = [&](std::size_t end) {
        return BottomOf(items[static_cast<std::uint32_t>(ends[end])]);
    };

    // A group is a run of items joined by overlaps: it ends when an item starts at or after
    // the bottom of all before it. Within it, a bit per column that an item has left.
    std::vector<std::uint64_t> freeColumns;
    int groupColumns = 0;
    int groupBottom = INT_MIN;
    std::size_t groupBegin = 0;
    std::size_t nextEnd = 0;
    const auto closeGroup = [&](std::size_t groupEnd) {
        for (std::size_t k = groupBegin; k < groupEnd; ++k)
            items[starts[k].index].columns = groupColumns;
        groupBegin = groupEnd;
        groupColumns = 0;
        std::fill(freeColumns.begin(), freeColumns.end(), 0);
    };
    for (std::size_t k = 0; k < count; ++k) {
        TSideBySideItem& item = items[starts[k].index];
        if (item.top >= groupBottom) {
            closeGroup(k);
            // Every item that ends by here belongs to the groups before.
            while (nextEnd < count && bottomOf(nextEnd) <= item.top)
                ++nextEnd;
        }
        for (; nextEnd < count && bottomOf(nextEnd) <= item.top; ++nextEnd) {
            const int column = items[static_cast<std::uint32_t>(ends[nextEnd])].column;
            freeColumns[static_cast<std::size_t>(column) / 64] |= std::uint64_t{1} << (column % 64);
        }
        // The leftmost free column, so that the columns of a group stay packed to the left.
        item.column = groupColumns;
        for (std::size_t w = 0; w < freeColumns.size(); ++w) {
            if (freeColumns[w]) {
                const int bit = std::countr_zero(freeColumns[w]);
                freeColumns[w] &= freeColumns[w] - 1;
                item.column = static_cast<int>(w * 64) + bit;
                break;
            }
        }
        if (item.column == groupColumns) {
            ++groupColumns;
            if (freeColumns.size() * 64 < static_cast<std::size_t>(groupColumns))
                freeColumns.push_back(0);
        }
        groupBottom = std::max(groupBottom, BottomOf(item));
    }
    closeGroup(count);
}

}  // namespace pb
