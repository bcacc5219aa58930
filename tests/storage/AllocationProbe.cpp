#include "AllocationProbe.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int probes = 0;
thread_local std::size_t largest = 0;
}  // namespace

// The replacement forms every other non-aligned form of new and delete goes through.
void* operator new(std::size_t size) {
    if (probes > 0 && size > largest)
        largest = size;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace pb::test {

TAllocationProbe::TAllocationProbe() {
    if (probes++ == 0)
        largest = 0;
}
TAllocationProbe::~TAllocationProbe() {
    --probes;
}
std::size_t TAllocationProbe::LargestRequest() const {
    return largest;
}

}  // namespace pb::test
