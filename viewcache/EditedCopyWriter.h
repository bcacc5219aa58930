#pragma once
// Writing an edited run-time copy back into the storage: the views' drag, resize and
// in-place edit, and the event editor when it saves a single occurrence.
#include <cstdint>

namespace pb {

class TSchedulerControlEvent;
class TSchedulerEvent;

// Writes the copy into a stored event of type `type`: a new one (newRecord), or the stored
// event the copy was made from (for a copy of a copy, the source of its source). The copy's
// type becomes `type`; the target gets every value of the copy (a pattern-shared value the
// copy leaves Null comes in as the pattern's), moves to the copy's start converted back from
// display time (displayShift days), and, unless it is a single event, gets the copy's pattern
// as its parent. Returns the target; nullptr when the copy has no stored source to update.
TSchedulerEvent* WriteCopy(TSchedulerControlEvent& copy, std::int32_t type, bool newRecord,
                           double displayShift = 0.0);

// Applies an edited copy by its type: an occurrence becomes a new changed occurrence with
// the occurrence's index; a changed occurrence or a single event updates its stored source.
// Copies of other types change nothing (nullptr).
TSchedulerEvent* ApplyEditedCopy(TSchedulerControlEvent& copy, double displayShift = 0.0);

// Stores the copy as a new single event (the views' copy-by-drag): an occurrence copied this
// way becomes an ordinary event and the series is left as it was.
TSchedulerEvent* ApplyCopyAsDuplicate(TSchedulerControlEvent& copy, double displayShift = 0.0);

}  // namespace pb
