#include "AllocationProbe.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int probes = 0;
thread_local std::size_t largest = 0;
}  // namespace

namespace {
void* Allocate(std::size_t size) noexcept {
    if (probes > 0 && size > largest)
        largest = size;
    return std::malloc(size ? size : 1);
}
}  // namespace

// Every non-aligned form of new and delete is replaced, so that no allocation made by one
// runtime's form is released by another's (a sanitizer's runtime provides its own).
void* operator new(std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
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
