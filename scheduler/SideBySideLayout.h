#pragma once
// Places events that overlap in time side by side: each item gets a column, and every item
// of a group of items joined by overlaps gets that group's column count, so that no two
// overlapping items share a column and the group's items all have the same width.
#include <vector>

namespace pb {

struct TSideBySideItem {
    // Extent in whole rows; bottom is exclusive and above top.
    int top = 0;
    int bottom = 1;
    // Results.
    int column = 0;
    int columns = 1;
};

// Items may come in any order. O(n log n).
void LayOutSideBySide(std::vector<TSideBySideItem>& items);

}  // namespace pb
