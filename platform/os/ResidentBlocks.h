#pragma once
// Blocks of memory taken straight from the system with their pages made resident at once.
// For memory that is filled in a burst right after it is taken: one call makes all its pages
// present, instead of one page fault for each page as it is first written, which on a virtual
// machine can cost more than the writing itself.
#include <cstddef>

namespace pb::residentblocks {

// A block of at least `bytes` bytes (rounded up to whole pages), aligned to a page, zeroed;
// nullptr when the system has no room. A block of 2 MB or more starts on a 2 MB boundary and
// may be backed by huge pages. `bytes` must not be 0.
void* Take(std::size_t bytes);
// Gives back a block that Take returned for the same `bytes`.
void Give(void* block, std::size_t bytes);

}  // namespace pb::residentblocks
