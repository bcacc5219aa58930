/*
 * Maps private anonymous read-write memory in Take and unmaps it in Give, both sized by the same
 * page rounding. A block of 2 MB or more is over-mapped by one huge page and trimmed to a 2 MB
 * boundary, so exactly the rounded size stays mapped for Give to unmap.
 */
#include "platform/os/ResidentBlocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/os/MemoryAdvice.h"

namespace pb::residentblocks {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t PageSize() {
    static const std::size_t size = [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::size_t>(page) : std::size_t{4096};
    }();
    return size;
}

std::size_t Rounded(std::size_t bytes) {
    const std::size_t page = PageSize();
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes gives (5000 + 4095) / 4096 * 4096
    // = 8192.
    return (bytes + page - 1) / page * page;
}

}  // namespace

void* Take(std::size_t bytes) {
    const std::size_t size = Rounded(bytes);
    const bool huge = size >= kHugePage;
    // A huge page must lie whole inside the block: map one huge page more and cut the
    // unaligned ends off.
    const std::size_t mapped = huge ? size + kHugePage : size;
    void* map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        return nullptr;
    auto* block = static_cast<char*>(map);
    if (huge) {
        const auto at = reinterpret_cast<std::uintptr_t>(map);
        // The outer % gives 0 for an address already on a boundary; at 0.5 MB past a boundary,
        // lead is 1.5 MB and the tail below is 0.5 MB.
        const std::size_t lead = (kHugePage - at % kHugePage) % kHugePage;
        if (lead > 0)
            ::munmap(block, lead);
        block += lead;
        const std::size_t tail = mapped - lead - size;
        if (tail > 0)
            ::munmap(block + size, tail);
#ifdef MADV_HUGEPAGE
        ::madvise(block, size, MADV_HUGEPAGE);
#endif
    }
    memoryadvice::ExpectWrites(block, size);
    return block;
}

void Give(void* block, std::size_t bytes) {
    if (block)
        ::munmap(block, Rounded(bytes));
}

}  // namespace pb::residentblocks
