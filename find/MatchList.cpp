/*
 * Builds the Find match list and picks the index Find Next moves to. BuildMatchList tests each
 * stored event once through SearchedText and MatchesSearchText and sorts the hits with
 * CompareEvents. ChooseMatchIndex then works only on positions in that sorted list.
 */
#include "find/MatchList.h"

#include "find/TextSearch.h"
#include "queries/CompareEvents.h"
#include "queries/SchedulerEventList.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

void BuildMatchList(const TSchedulerStorage& storage, const TSearchRecord& search,
                    TSchedulerEventList& matches) {
    matches.Clear();
    for (int i = 0; i < storage.EventCount(); ++i) {
        TSchedulerEvent& event = storage.Events(i);
        if (MatchesSearchText(SearchedText(event.Caption(), event.Message()), search.SearchText,
                              search.SearchOptions))
            matches.Add(&event);
    }
    matches.Sort(CompareEvents);
}

int ChooseMatchIndex(const TSchedulerEventList& matches, const TSearchRecord& search, bool forced,
                     const TSchedulerEvent* selected, TDateTime selectionStart) {
    const int n = matches.Count();
    const bool forward = search.SearchDirection == 0;
    // The origin "from the very beginning" gives 0 forward or the last index backward. On an empty
    // list these are 0 and -1, both out of range.
    if (search.SearchOrigin == 1 && forced)
        return forward ? 0 : n - 1;
    int p = selected ? matches.IndexOf(selected) : -1;
    // With no selected match, p becomes a position just before (forward) or just after (backward)
    // the selection start. For example, going forward with starts at 9:00, 10:00 and 11:00 and a
    // selection at 10:00 gives p = 0 and the result 1.
    if (p == -1) {
        if (forward) {
            // If no match starts at or after the selection, p = n - 1 and the result n lies past
            // the end.
            p = n - 1;
            for (int i = 0; i < n; ++i)
                if (matches.Items(i)->Start() >= selectionStart) {
                    p = i - 1;
                    break;
                }
        } else {
            p = 0;
            for (int i = n - 1; i >= 0; --i)
                if (matches.Items(i)->Start() <= selectionStart) {
                    p = i + 1;
                    break;
                }
        }
    }
    // One step from p with no wrap-around, so the result may fall outside 0..n-1.
    return forward ? p + 1 : p - 1;
}

}  // namespace pb
