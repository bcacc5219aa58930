// The time-scale rule and the side-by-side placement of overlapping events.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scheduler/SchedulerTypes.h"
#include "scheduler/SideBySideLayout.h"

namespace pb {
namespace {

// Values that already divide 60 stay as they are. Values in between move up to the next divisor,
// so 7 becomes 10, 13 becomes 15, 25 becomes 30 and 45 becomes 60. Anything below 5 becomes 5 and
// anything above 60 becomes 60.
TEST(TimeScaleRule, MovesToADivisorOfTheHourWithinFiveToSixty) {
    const struct {
        int asked, got;
    } cases[] = {{5, 5},  {6, 6},   {10, 10}, {15, 15}, {30, 30}, {60, 60},     // the commands
                 {7, 10}, {12, 12}, {13, 15}, {20, 20}, {25, 30}, {45, 60},     // in between
                 {4, 5},  {1, 5},   {0, 5},   {-30, 5}, {61, 60}, {1000, 60}};  // outside
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeTimeScale(c.asked), c.got) << "asked " << c.asked;
}

// Each case is a list of items to lay out, plus the expected zero-based column and group column
// count for each item, indexed by list position.
struct TCase {
    const char* name;
    std::vector<TSideBySideItem> items;
    std::vector<int> columns;  // expected column per item
    std::vector<int> widths;   // expected column count per item
};

// Items are half-open row ranges [top, bottom), so item(0,2) and item(2,4) only touch and each
// gets a width of 1. Trace of "freed column reused" in start order: (0,10) takes 0 and (0,2) takes
// 1. Then (1,4) starts while column 1 is still held, so it takes 2. Then (3,5) starts after (0,2)
// ended, so it takes 1 again, and the group spans 3 columns.
TEST(SideBySideLayout, OverlapsShareTheirGroupsColumns) {
    auto item = [](int top, int bottom) { return TSideBySideItem{top, bottom}; };
    const std::vector<TCase> cases = {
        {"alone", {item(2, 4)}, {0}, {1}},
        {"touching ends do not overlap", {item(0, 2), item(2, 4)}, {0, 0}, {1, 1}},
        {"three in a row", {item(18, 20), item(19, 22), item(20, 21)}, {0, 1, 0}, {2, 2, 2}},
        {"same start: longer left", {item(4, 5), item(4, 8)}, {1, 0}, {2, 2}},
        {"alike items keep their order", {item(3, 5), item(3, 5), item(3, 5)}, {0, 1, 2}, {3, 3, 3}},
        {"no height: its top row", {item(0, 10), item(5, 8), item(5, 5)}, {0, 1, 2}, {3, 3, 3}},
        {"chain joins groups", {item(0, 3), item(2, 5), item(4, 7)}, {0, 1, 0}, {2, 2, 2}},
        {"separate groups", {item(0, 2), item(1, 3), item(10, 11)}, {0, 1, 0}, {2, 2, 1}},
        {"freed column reused",
         {item(0, 10), item(0, 2), item(3, 5), item(1, 4)},
         {0, 1, 1, 2},
         {3, 3, 3, 3}},
    };
    for (const TCase& c : cases) {
        // LayOutSideBySide writes column and columns into the items in place, so it works on a
        // copy of the const case table.
        std::vector<TSideBySideItem> items = c.items;
        LayOutSideBySide(items);
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].column, c.columns[i]) << c.name << " item " << i;
            EXPECT_EQ(items[i].columns, c.widths[i]) << c.name << " item " << i;
        }
    }
}

// Instead of exact positions, this checks two invariants over 500 items. Each column is below its
// item's width. Any two overlapping items have different columns and the same width, because they
// fall in one group.
TEST(SideBySideLayout, NoTwoOverlappingItemsShareAColumnInARandomDay) {
    std::vector<TSideBySideItem> items;
    unsigned seed = 7;
    for (int i = 0; i < 500; ++i) {
        // A linear congruential step that wraps as unsigned. The fixed seed builds the same day on
        // every run, with tops in 0..47 and heights in 1..6.
        seed = seed * 1103515245 + 12345;
        const int top = static_cast<int>(seed >> 16) % 48;
        items.push_back({top, top + 1 + static_cast<int>(seed >> 8) % 6});
    }
    LayOutSideBySide(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        ASSERT_LT(items[i].column, items[i].columns);
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            // The same half-open overlap rule as the layout uses, so ranges that meet only at an
            // end do not count.
            const bool overlap = items[i].top < items[j].bottom && items[j].top < items[i].bottom;
            if (overlap) {
                ASSERT_NE(items[i].column, items[j].column) << i << " and " << j;
                ASSERT_EQ(items[i].columns, items[j].columns);
            }
        }
    }
}

// The placement by its definition, one item at a time against all placed before: in the
// order of start, longer first, then list order, each item takes the leftmost column that no
// earlier item of its group still holds at its start.
std::vector<TSideBySideItem> PlacedOneByOne(std::vector<TSideBySideItem> items) {
    // Processing goes through an index order, so the returned items stay at their list positions
    // while placement runs in start order.
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // stable_sort keeps list order among items with equal top and bottom, which the "alike items
    // keep their order" case relies on.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (items[a].top != items[b].top)
            return items[a].top < items[b].top;
        return items[a].bottom > items[b].bottom;
    });
    // group holds the indices placed since the last close. close sets each member's width to its
    // highest column plus one, then empties the group; on an empty group it does nothing.
    std::vector<std::size_t> group;
    auto close = [&] {
        int columns = 0;
        for (std::size_t i : group)
            columns = std::max(columns, items[i].column + 1);
        for (std::size_t i : group)
            items[i].columns = columns;
        group.clear();
    };
    for (std::size_t i : order) {
        bool joins = false;
        // Items arrive in start order. If no group member reaches past this item's top, no later
        // item can overlap any member either, so the group is closed.
        for (std::size_t j : group)
            joins = joins || items[j].bottom > items[i].top;
        if (!joins)
            close();
        int column = 0;
        // Columns are tried from 0 upward. A column is taken if a member sits in it and still runs
        // past this item's top. The break leaves the loop before ++column, so column holds the
        // first free index.
        for (bool taken = true; taken; ++column) {
            taken = false;
            for (std::size_t j : group)
                taken = taken || (items[j].column == column && items[j].bottom > items[i].top);
            if (!taken)
                break;
        }
        items[i].column = column;
        group.push_back(i);
    }
    // Without this final close, the last group's members would not get their width.
    close();
    return items;
}

// Compares LayOutSideBySide with the one-by-one definition for every item's column and width, over
// 20 random rounds per kind of day.
TEST(SideBySideLayout, RandomDaysAsPlacedOneByOne) {
    unsigned seed = 11;
    // Returns a value in 0..range-1 taken from the state's bits above its lowest 8.
    auto next = [&](int range) {
        seed = seed * 1103515245 + 12345;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
    };
    // Sparse days with many groups, dense ones with more than 64 columns, rows of any sign.
    const struct {
        int items, rows, longest, first;
    } days[] = {{40, 288, 4, 0}, {300, 48, 8, 0}, {400, 6, 6, 0}, {200, 30, 10, -15}};
    for (const auto& day : days) {
        for (int round = 0; round < 20; ++round) {
            std::vector<TSideBySideItem> items;
            for (int i = 0; i < day.items; ++i) {
                const int top = day.first + next(day.rows);
                items.push_back({top, top + 1 + next(day.longest)});
            }
            // The expected result is computed from the items before LayOutSideBySide overwrites
            // them.
            const std::vector<TSideBySideItem> expected = PlacedOneByOne(items);
            LayOutSideBySide(items);
            for (std::size_t i = 0; i < items.size(); ++i) {
                ASSERT_EQ(items[i].column, expected[i].column) << day.items << " item " << i;
                ASSERT_EQ(items[i].columns, expected[i].columns) << day.items << " item " << i;
            }
        }
    }
}

}  // namespace
}  // namespace pb
