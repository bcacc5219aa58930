#pragma once
// The standard event order, by which the Find command sorts its matches and the views order
// events.

namespace pb {

class TSchedulerEvent;

// Negative when a comes first, positive when b does, 0 when equal by every key:
//   1. long events first (all-day, or lasting one day or more), whatever their dates;
//   2. earlier Start first;
//   3. later Finish first, so of two events starting together the longer one leads;
//   4. lower record index first (the storage's row order; an occurrence copy has its
//      pattern's row).
int CompareEvents(const TSchedulerEvent* a, const TSchedulerEvent* b);

}  // namespace pb
