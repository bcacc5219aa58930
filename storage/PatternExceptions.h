#pragma once
// Finding the exception of an occurrence: stored records that replace (changed occurrence)
// or cancel (deleted occurrence) one occurrence of a series are matched to it only by its
// index k.
#include <cstdint>

namespace pb {

class TSchedulerEvent;

// The exception of occurrence k: the first one in the pattern's chain, which runs from the
// exception stored last, so of two exceptions for one index the later stored one wins.
// nullptr when there is none (or the event is not a pattern).
TSchedulerEvent* FindException(const TSchedulerEvent& pattern, std::int32_t k);

}  // namespace pb
