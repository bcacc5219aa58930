#pragma once
// The match list of Find and Find Next: every stored event whose caption and message hold the
// search text, in the standard event order, and the choice of the next match from the user's
// position. There is no wrap-around: past either end the chosen index is out of range.
#include "common/DateTime.h"
#include "find/SearchRecord.h"

namespace pb {

class TSchedulerEvent;
class TSchedulerEventList;
class TSchedulerStorage;

// Clears `matches` and fills it with the stored events that match, sorted by CompareEvents.
// Each stored event counts once; a series is not expanded.
void BuildMatchList(const TSchedulerStorage& storage, const TSearchRecord& search,
                    TSchedulerEventList& matches);

// The index of the match to show. forced: a Find confirmed in the dialog (only then does the
// origin "from the very beginning" count). selected: the stored event of the first selected
// event, or null; selectionStart: the start of the selected time range, used when the
// selected event is no match. The result may lie outside 0..Count-1 (nothing found).
int ChooseMatchIndex(const TSchedulerEventList& matches, const TSearchRecord& search, bool forced,
                     const TSchedulerEvent* selected, TDateTime selectionStart);

}  // namespace pb
