// Find, Find Next and the list of the selected days' events.
#include <QApplication>
#include <QCursor>
#include <algorithm>

#include "common/ScopeExit.h"
#include "find/FoundEventDay.h"
#include "find/MatchList.h"
#include "queries/SchedulerEventList.h"
#include "queries/SchedulerFilteredEventList.h"
#include "scheduler/Scheduler.h"
#include "shell/MessageService.h"
#include "shell/qt/EventListForm.h"
#include "shell/qt/MainForm.h"
#include "shell/qt/SearchForm.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "viewcache/SchedulerCachedEventList.h"
#include "viewcache/SchedulerDateList.h"

namespace pb {

void TfmMain::ShowFind() {
    if (ShowSearchDialog(FSearchRecord, messages_, this, scReminder->DialogRunner))
        FindNext(true);
}

// An empty search text means nothing was searched yet, so the dialog opens instead.
void TfmMain::aFindNextExecute() {
    if (!FSearchRecord.SearchText.empty())
        FindNext(false);
    else
        ShowFind();
}

// A forced search (after the dialog) or a stale list rebuilds the matches. The current position is
// the storage's copy of the first selected event (null when none) plus the earlier of SelStart and
// SelFinish.
void TfmMain::FindNext(bool forced) {
    if (FMatchListStale || forced)
        BuildMatchList();
    const TSchedulerEvent* selected = nullptr;
    if (scReminder->SelectedEventCount() > 0)
        selected = ssData->GetEventByID(scReminder->SelectedEvents(0)->ID());
    const int i = ChooseMatchIndex(*FMatchList, FSearchRecord, forced, selected,
                                   std::min(scReminder->SelStart(), scReminder->SelFinish()));
    // Any index outside the list counts as no match.
    if (i < 0 || i >= FMatchList->Count())
        messages_.ShowMessage("Pocketbell",
                              "Search string '" + FSearchRecord.SearchText + "'not found", mkPlain);
    else
        ShowFoundEvent(*FMatchList->Items(i));
}

// The scope guard restores the cursor even if the build throws. In that case the list stays stale.
void TfmMain::BuildMatchList() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TScopeExit restore([] { QApplication::restoreOverrideCursor(); });
    pb::BuildMatchList(*ssData, FSearchRecord, *FMatchList);
    FMatchListStale = false;
}

void TfmMain::ShowFoundEvent(TSchedulerEvent& event) {
    // A series is shown on its first occurrence that is still there, not on its start day,
    // which may hold none of it.
    scReminder->GoToDate(FoundEventDay(event));
    TSchedulerCachedEventList& shown = scReminder->Events();
    // A shown item is this event when it is its source, or when it is an occurrence of this
    // event's pattern. Only the first such item is selected and scrolled into view. When none is
    // found, the selection is left as it was.
    for (int i = 0; i < shown.Count(); ++i) {
        TSchedulerControlEvent* item = shown.Items(i);
        const bool occurrence =
            item->EventType() == etOccurrence || item->EventType() == etChangedOccurrence;
        const bool same = item->Source() == &event || (occurrence && item->Pattern() == &event);
        if (same) {
            scReminder->SelectEvent(item);
            scReminder->MakeEventVisible(*item);
            return;
        }
    }
}

void TfmMain::aEventListExecute() {
    const TSchedulerDateList& days = scReminder->SelectedDays();
    // With no selected days, the range is today. It runs from midnight to start + 1 - 0.00001
    // days, that is 86400 - 0.864 seconds later, so the next day's midnight is excluded.
    TDateTime start = DateOf(context_.Clock->Now());
    TDateTime finish = start + 1 - 0.00001;
    if (days.Count() > 0) {
        start = days.Items(0);
        // The range runs from the start of the first listed day to the end of the last one.
        finish = days.Items(days.Count() - 1) + 1 - 0.00001;
    }
    TSchedulerFilteredEventList list;
    ssData->GetEvents(list, start, finish);
    ShowEventList(list, *context_.Format, this, scReminder->DialogRunner);
}

}  // namespace pb
