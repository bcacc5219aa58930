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
// A page fault costs about ten times a page made present in the call: from a few pages on,
// the call pays for itself.
constexpr std::size_t kSmallestPopulated = std::size_t{16} << 10;

// Gives the advice for the whole units (pages, huge pages) inside the block only: its ends
// may share a unit with other data.
void AdviseWholeUnits(void* block, std::size_t bytes, std::uintptr_t unit, int advice) {
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + unit - 1) & ~(unit - 1);
    const std::uintptr_t last = (begin + bytes) & ~(unit - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, advice);
}

}  // namespace

void ExpectLargeFill(void* block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (block && bytes >= kSmallestAdvised)
        AdviseWholeUnits(block, bytes, kHugePage, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

void ExpectWrites(void* block, std::size_t bytes) {
    if (block && bytes >= kSmallestPopulated)
        AdviseWholeUnits(block, bytes, kPage, MADV_POPULATE_WRITE);
}

void ShareOneArena() {
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    ::mallopt(M_ARENA_MAX, 1);
#endif
}

void ReuseFreedMemory() {
#if defined(__GLIBC__) && defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    ::mallopt(M_MMAP_THRESHOLD, 16 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

}  // namespace pb::memoryadvice
