#pragma once
// Hints to the operating system about how a block of memory will be used.
#include <cstddef>

namespace pb::memoryadvice {

// A block of several megabytes about to be filled in one pass (the columns of a large data
// file): the system may back it with huge pages, which costs far fewer page faults than
// small ones. Called before the block's pages are first written; smaller blocks, and
// systems without the hint, are left as they are.
void ExpectLargeFill(void* block, std::size_t bytes);

}  // namespace pb::memoryadvice
