#pragma once
// Records the largest single allocation made through operator new while a probe is alive
// on the current thread, to show that a hostile length is refused before it is allocated.
#include <cstddef>

namespace pb::test {

class TAllocationProbe {
public:
    TAllocationProbe();
    ~TAllocationProbe();
    std::size_t LargestRequest() const;
};

}  // namespace pb::test
