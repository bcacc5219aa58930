#include "platform/os/MemoryAdvice.h"

#include <sys/mman.h>

#include <cstdint>

namespace pb::memoryadvice {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Below this a block gains too little to be worth the rounding of its ends.
constexpr std::size_t kSmallestAdvised = std::size_t{8} << 20;

}  // namespace

void ExpectLargeFill(void* block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (!block || bytes < kSmallestAdvised)
        return;
    // Only the whole huge pages inside the block are advised.
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace pb::memoryadvice
