#include "platform/os/MemoryAdvice.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>

// Older headers lack it; kernels before 5.14 refuse it, and the pages then come one fault at
// a time.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace pb::memoryadvice {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Below this a block gains too little to be worth the rounding of its ends.
constexpr std::size_t kSmallestAdvised = std::size_t{8} << 20;
constexpr std::uintptr_t kPage = 4096;
// Below this the faults saved do not pay for the call.
constexpr std::size_t kSmallestPopulated = std::size_t{64} << 10;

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

void ExpectWrites(void* block, std::size_t bytes) {
    if (!block || bytes < kSmallestPopulated)
        return;
    // Only the whole pages inside the block: the ends may share a page with other data.
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kPage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

void ShareOneArena() {
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    ::mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace pb::memoryadvice
