#include "AllocationProbe.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {
thread_local int probes = 0;
thread_local std::size_t largest = 0;
// Bytes held through operator new by this thread (frees of blocks another thread made may
// take it below zero, which only makes the peak above the start smaller than it is not).
thread_local long long held = 0;
thread_local long long peak = 0;
thread_local long long heldAtStart = 0;
// Allocations through the throwing forms of operator new still allowed before one fails (-1:
// none fails), and whether one did.
thread_local long long allowedBeforeFailure = -1;
thread_local bool failureFired = false;

bool FailNow() noexcept {
    if (allowedBeforeFailure < 0)
        return false;
    if (allowedBeforeFailure-- > 0)
        return false;
    failureFired = true;
    return true;
}
}  // namespace

namespace {
void* Allocate(std::size_t size) noexcept {
    if (probes > 0 && size > largest)
        largest = size;
    void* p = std::malloc(size ? size : 1);
    if (p) {
        held += static_cast<long long>(malloc_usable_size(p));
        if (held > peak)
            peak = held;
    }
    return p;
}
void Release(void* p) noexcept {
    if (p)
        held -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

// Every non-aligned form of new and delete is replaced, so that no allocation made by one
// runtime's form is released by another's (a sanitizer's runtime provides its own).
void* operator new(std::size_t size) {
    if (FailNow())
        throw std::bad_alloc();
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (FailNow())
        throw std::bad_alloc();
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
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}

namespace pb::test {

TAllocationProbe::TAllocationProbe() {
    if (probes++ == 0) {
        largest = 0;
        heldAtStart = peak = held;
    }
}
TAllocationProbe::~TAllocationProbe() {
    --probes;
}
std::size_t TAllocationProbe::LargestRequest() const {
    return largest;
}
std::size_t TAllocationProbe::PeakBytes() const {
    return peak > heldAtStart ? static_cast<std::size_t>(peak - heldAtStart) : 0;
}

TAllocationFailure::TAllocationFailure(long long allowed) {
    allowedBeforeFailure = allowed;
    failureFired = false;
}
TAllocationFailure::~TAllocationFailure() {
    allowedBeforeFailure = -1;
}
bool TAllocationFailure::Fired() const {
    return failureFired;
}

long long HeldBytes() {
    return held;
}

}  // namespace pb::test
