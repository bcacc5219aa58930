#pragma once
// Records the largest single allocation made through operator new while a probe is alive
// on the current thread, to show that a hostile length is refused before it is allocated,
// and the peak of the memory held through operator new above what was held when the probe
// started (this thread's allocations and frees, counted by their usable size). Besides, an
// allocation can be made to fail, to show what a failure partway leaves behind.
#include <cstddef>

namespace pb::test {

class TAllocationProbe {
public:
    TAllocationProbe();
    ~TAllocationProbe();
    std::size_t LargestRequest() const;
    std::size_t PeakBytes() const;
};

// While alive, makes the allocation through operator new (or new[]) that follows `allowed`
// further ones fail with std::bad_alloc, once, on the current thread.
class TAllocationFailure {
public:
    explicit TAllocationFailure(long long allowed);
    ~TAllocationFailure();
    TAllocationFailure(const TAllocationFailure&) = delete;
    TAllocationFailure& operator=(const TAllocationFailure&) = delete;
    // Whether the failing allocation has come.
    bool Fired() const;
};

// The bytes this thread holds through operator new right now.
long long HeldBytes();

}  // namespace pb::test
