// The time-scale rule and the side-by-side placement of overlapping events.
#include <gtest/gtest.h>

#include <vector>

#include "scheduler/SchedulerTypes.h"
#include "scheduler/SideBySideLayout.h"

namespace pb {
namespace {

TEST(TimeScaleRule, MovesToADivisorOfTheHourWithinFiveToSixty) {
    const struct {
        int asked, got;
    } cases[] = {{5, 5},  {6, 6},   {10, 10}, {15, 15}, {30, 30}, {60, 60},     // the commands
                 {7, 10}, {12, 12}, {13, 15}, {20, 20}, {25, 30}, {45, 60},     // in between
                 {4, 5},  {1, 5},   {0, 5},   {-30, 5}, {61, 60}, {1000, 60}};  // outside
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeTimeScale(c.asked), c.got) << "asked " << c.asked;
}

struct TCase {
    const char* name;
    std::vector<TSideBySideItem> items;
    std::vector<int> columns;  // expected column per item
    std::vector<int> widths;   // expected column count per item
};

TEST(SideBySideLayout, OverlapsShareTheirGroupsColumns) {
    auto item = [](int top, int bottom) { return TSideBySideItem{top, bottom}; };
    const std::vector<TCase> cases = {
        {"alone", {item(2, 4)}, {0}, {1}},
        {"touching ends do not overlap", {item(0, 2), item(2, 4)}, {0, 0}, {1, 1}},
        {"three in a row", {item(18, 20), item(19, 22), item(20, 21)}, {0, 1, 0}, {2, 2, 2}},
        {"same start: longer left", {item(4, 5), item(4, 8)}, {1, 0}, {2, 2}},
        {"chain joins groups", {item(0, 3), item(2, 5), item(4, 7)}, {0, 1, 0}, {2, 2, 2}},
        {"separate groups", {item(0, 2), item(1, 3), item(10, 11)}, {0, 1, 0}, {2, 2, 1}},
        {"freed column reused",
         {item(0, 10), item(0, 2), item(3, 5), item(1, 4)},
         {0, 1, 1, 2},
         {3, 3, 3, 3}},
    };
    for (const TCase& c : cases) {
        std::vector<TSideBySideItem> items = c.items;
        LayOutSideBySide(items);
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].column, c.columns[i]) << c.name << " item " << i;
            EXPECT_EQ(items[i].columns, c.widths[i]) << c.name << " item " << i;
        }
    }
}

TEST(SideBySideLayout, NoTwoOverlappingItemsShareAColumnInARandomDay) {
    std::vector<TSideBySideItem> items;
    unsigned seed = 7;
    for (int i = 0; i < 500; ++i) {
        seed = seed * 1103515245 + 12345;
        const int top = static_cast<int>(seed >> 16) % 48;
        items.push_back({top, top + 1 + static_cast<int>(seed >> 8) % 6});
    }
    LayOutSideBySide(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        ASSERT_LT(items[i].column, items[i].columns);
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const bool overlap = items[i].top < items[j].bottom && items[j].top < items[i].bottom;
            if (overlap) {
                ASSERT_NE(items[i].column, items[j].column) << i << " and " << j;
                ASSERT_EQ(items[i].columns, items[j].columns);
            }
        }
    }
}

}  // namespace
}  // namespace pb
