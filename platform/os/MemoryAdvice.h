#pragma once
// Hints to the operating system and the allocator about how memory will be used.
#include <cstddef>

namespace pb::memoryadvice {

// A block of several megabytes about to be filled in one pass (the columns of a large data
// file): the system may back it with huge pages, which costs far fewer page faults than
// small ones. Called before the block's pages are first written; smaller blocks, and
// systems without the hint, are left as they are.
void ExpectLargeFill(void* block, std::size_t bytes);

// The first `bytes` of a block are about to be written (a file read into memory, the rows of
// a load): their pages are made present in one call, where one page fault for each page would
// cost several times more on a virtual machine. Only what will be written is named, so that
// no room kept for later becomes resident. Blocks under 16 KB, and systems without the call,
// are left as they are.
void ExpectWrites(void* block, std::size_t bytes);

// Every thread of the program allocates from the one arena of the main thread: what a
// short-lived helper thread frees then serves the user-interface thread instead of staying
// resident in an arena of its own. Called before the first thread starts; a system allocator
// without arenas is left as it is.
void ShareOneArena();

// Large blocks come from the heap instead of mappings of their own, and freed memory at the
// heap's top stays with the process up to a few tens of megabytes: what a load frees (the
// file's bytes, arrays that grew) then serves the allocations that follow, instead of being
// given back and each page faulted in anew. Called before the first large allocation.
void ReuseFreedMemory();

}  // namespace pb::memoryadvice
