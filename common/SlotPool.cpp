#include "common/SlotPool.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "platform/os/ResidentBlocks.h"

namespace pb {

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
// A small first block, so that a pool that never holds more than a few hundred objects costs
// little. Past it, blocks of a huge page each: a view that outgrows the first block shows a
// busy calendar, whose next views (a week, a month) need thousands of copies, and a block
// taken at once spares those commands the system's cost of new memory.
constexpr std::size_t kBlockSizes[] = {std::size_t{64} << 10, std::size_t{2} << 20};

}  // namespace

TSlotPool::TSlotPool(std::size_t size)
    : slotSize_((std::max(size, sizeof(TFreeSlot)) + kAlign - 1) / kAlign * kAlign) {}

TSlotPool::~TSlotPool() {
    for (const auto& [block, bytes] : blocks_)
        residentblocks::Give(block, bytes);
}

void* TSlotPool::Allocate() {
    std::lock_guard lock(mutex_);
    if (free_) {
        TFreeSlot* slot = free_;
        free_ = slot->next;
        return slot;
    }
    if (static_cast<std::size_t>(end_ - unused_) < slotSize_)
        Grow();
    void* slot = unused_;
    unused_ += slotSize_;
    return slot;
}

void TSlotPool::Free(void* slot) {
    if (!slot)
        return;
    std::lock_guard lock(mutex_);
    free_ = ::new (slot) TFreeSlot{free_};
}

std::size_t TSlotPool::Reserved() const {
    std::lock_guard lock(mutex_);
    return reserved_;
}

void TSlotPool::Grow() {
    const std::size_t step = std::min(blocks_.size(), std::size(kBlockSizes) - 1);
    const std::size_t bytes = std::max(kBlockSizes[step], slotSize_);
    blocks_.reserve(blocks_.size() + 1);
    void* block = residentblocks::Take(bytes);
    if (!block)
        throw std::bad_alloc();
    blocks_.emplace_back(block, bytes);
    reserved_ += bytes;
    unused_ = static_cast<char*>(block);
    end_ = unused_ + bytes;
}

}  // namespace pb
