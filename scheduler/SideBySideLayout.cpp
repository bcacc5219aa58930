#include "scheduler/SideBySideLayout.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <queue>
#include <utility>

namespace pb {

void LayOutSideBySide(std::vector<TSideBySideItem>& items) {
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Earlier first, and of two starting together the longer first, so it takes the left.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (items[a].top != items[b].top)
            return items[a].top < items[b].top;
        return items[a].bottom > items[b].bottom;
    });
    using TActive = std::pair<int, int>;  // (bottom, column)
    std::priority_queue<TActive, std::vector<TActive>, std::greater<>> active;
    std::priority_queue<int, std::vector<int>, std::greater<>> freeColumns;
    std::vector<int> group;
    int groupColumns = 0;
    auto closeGroup = [&] {
        for (int i : group)
            items[i].columns = groupColumns;
        group.clear();
        groupColumns = 0;
        freeColumns = {};
    };
    for (int i : order) {
        TSideBySideItem& item = items[i];
        while (!active.empty() && active.top().first <= item.top) {
            freeColumns.push(active.top().second);
            active.pop();
        }
        if (active.empty())
            closeGroup();
        if (!freeColumns.empty()) {
            item.column = freeColumns.top();
            freeColumns.pop();
        } else {
            item.column = groupColumns;
        }
        groupColumns = std::max(groupColumns, item.column + 1);
        active.push({item.bottom, item.column});
        group.push_back(i);
    }
    closeGroup();
}

}  // namespace pb
