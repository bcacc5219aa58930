#include "common/SlotPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/os/ResidentBlocks.h"

namespace pb {
namespace {

// Every slot of a burst far larger than the first blocks must be its own: each is filled
// with its own number, and every number must still be there when all are handed out.
TEST(SlotPool, BurstOfSlotsNeverOverlap) {
    TSlotPool pool(216);
    const std::size_t size = pool.SlotSize();
    EXPECT_GE(size, 216u);
    EXPECT_EQ(size % alignof(std::max_align_t), 0u);
    std::vector<unsigned char*> slots;
    for (std::uint32_t i = 0; i < 20000; ++i) {
        auto* slot = static_cast<unsigned char*>(pool.Allocate());
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(slot) % alignof(std::max_align_t), 0u);
        std::memset(slot, static_cast<int>(i % 251), size);
        std::memcpy(slot, &i, sizeof i);
        slots.push_back(slot);
    }
    for (std::uint32_t i = 0; i < slots.size(); ++i) {
        std::uint32_t kept = 0;
        std::memcpy(&kept, slots[i], sizeof kept);
        ASSERT_EQ(kept, i);
        ASSERT_EQ(slots[i][size - 1], i % 251);
    }
    EXPECT_GE(pool.Reserved(), slots.size() * size);
}

// The next burst of the same size lives in the room of the last: the pool takes nothing more
// from the system, and hands out only slots it had handed out before.
TEST(SlotPool, FreedSlotsServeTheNextBurst) {
    TSlotPool pool(100);
    std::vector<void*> first;
    for (int i = 0; i < 5000; ++i)
        first.push_back(pool.Allocate());
    const std::size_t reserved = pool.Reserved();
    for (void* slot : first)
        pool.Free(slot);
    const std::set<void*> known(first.begin(), first.end());
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(known.count(pool.Allocate()));
    EXPECT_EQ(pool.Reserved(), reserved);
}

TEST(SlotPool, TinySlotsStillHoldTheFreeList) {
    TSlotPool pool(1);
    EXPECT_GE(pool.SlotSize(), sizeof(void*));
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    EXPECT_NE(a, b);
    pool.Free(a);
    EXPECT_EQ(pool.Allocate(), a);
}

// Blocks come zeroed; a block of a huge page or more starts on a huge page's boundary, so
// that the system can back it with huge pages.
TEST(ResidentBlocks, ZeroedAndAlignedForTheirSize) {
    const struct {
        std::size_t bytes;
        std::uintptr_t alignment;
    } cases[] = {{1, 4096}, {64 << 10, 4096}, {2u << 20, 2u << 20}, {(3u << 20) + 5, 2u << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto* block = static_cast<unsigned char*>(residentblocks::Take(c.bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % c.alignment, 0u);
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[c.bytes - 1], 0);
        std::memset(block, 0xA5, c.bytes);
        residentblocks::Give(block, c.bytes);
    }
}

}  // namespace
}  // namespace pb
