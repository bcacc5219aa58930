#pragma once
// TSlotPool: room for objects of one size that are made and freed by the thousand in bursts
// (a view's copies of the events it shows). Slots come from large blocks whose pages are made
// resident when the block is taken, and a freed slot is kept for the next object: the next
// burst of the same size takes no memory from the system at all. The blocks are kept for the
// life of the pool; the memory held is that of the largest burst.
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace pb {

class TSlotPool {
public:
    // Slots of `size` bytes (rounded up to the alignment of any scalar).
    explicit TSlotPool(std::size_t size);
    ~TSlotPool();
    TSlotPool(const TSlotPool&) = delete;
    TSlotPool& operator=(const TSlotPool&) = delete;

    std::size_t SlotSize() const { return slotSize_; }
    // A free slot; throws std::bad_alloc when the system has no room.
    void* Allocate();
    // A slot that Allocate of this pool returned, now free.
    void Free(void* slot);
    // Bytes taken from the system so far.
    std::size_t Reserved() const;

private:
    struct TFreeSlot {
        TFreeSlot* next;
    };
    mutable std::mutex mutex_;
    std::size_t slotSize_;
    TFreeSlot* free_ = nullptr;
    // The part of the newest block that was never handed out.
    char* unused_ = nullptr;
    char* end_ = nullptr;
    std::vector<std::pair<void*, std::size_t>> blocks_;
    std::size_t reserved_ = 0;

    void Grow();
};

}  // namespace pb
