#pragma once
// Records the largest single allocation made through operator new while a probe is alive
// on the current thread, to show that a hostile length is refused before it is allocated,
// and the peak of the memory held through operator new above what was held when the probe
// started (this thread's allocations and frees, counted by their usable size).
#include <cstddef>

namespace pb::test {

class TAllocationProbe {
public:
    TAllocationProbe();
    ~TAllocationProbe();
    std::size_t LargestRequest() const;
    std::size_t PeakBytes() const;
};

}  // namespace pb::test
