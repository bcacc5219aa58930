/*
 * Keeps the run-time copies one view shows from one storage and rebuilds them whenever that
 * storage changes. It registers as the storage's listener; StorageChanged refills over the range
 * last passed to Init, and AfterFill then rebuilds the visible list, selects a just-created event
 * and, during a drag, recreates the clones from the selection. Clones are copies of the selected
 * events whose span widens both the filled and the visible range. ApplyClones and ApplyEdit write
 * copies back through the edited-copy writer inside a storage update guard, and the conflict
 * checks and focus lookup work on the same copies.
 */
#include "viewcache/SchedulerCachedEventList.h"

#include <algorithm>

#include "common/ScopeExit.h"
#include "storage/EventFields.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/UpdateGuards.h"
#include "viewcache/EditedCopyWriter.h"
#include "viewcache/SchedulerDateList.h"

namespace pb {

namespace {

// Whether two events may not share their time: both busy, overlapping strictly, and
// sharing a resource (an event without one meets every other).
bool Conflict(const TSchedulerEvent& a, const TSchedulerEvent& b) {
    // Free time conflicts with nothing.
    if (a.IsFree() || b.IsFree())
        return false;
    // Strict overlap: 9-10 and 10-11 only touch, so they do not conflict.
    if (!(a.Start() < b.Finish() && b.Start() < a.Finish()))
        return false;
    const TValue ra = a.ResourceID();
    const TValue rb = b.ResourceID();
    // A Null resource on either side meets every event; otherwise it is enough that either event
    // has the other's resource.
    return rb.IsNull() || ra.IsNull() || EventHasResource(a, rb) || EventHasResource(b, ra);
}

}  // namespace

TSchedulerCachedEventList::TSchedulerCachedEventList(TSchedulerStorage& storage)
    : clones_(std::make_unique<TSchedulerEventCopyList>()),
      selection_(std::make_unique<TSchedulerEventSelection>(*this)),
      listened_(&storage) {
    ReuseCopies = true;
    // From here on each change of this storage refills the list; the destructor removes the
    // registration unless StorageRemoved dropped the storage first.
    storage.AddListener(this);
}

TSchedulerCachedEventList::~TSchedulerCachedEventList() {
    if (listened_)
        listened_->RemoveListener(this);
    TSchedulerCachedEventList::Clear();
}

// --- Filling ----------------------------------------------------------------------------------

double TSchedulerCachedEventList::ZoneBiasOf(int zone) const {
    // Without a ZoneBias callback every zone has bias 0, and the display shift below becomes 0.
    return ZoneBias ? ZoneBias(zone) : 0.0;
}

void TSchedulerCachedEventList::Init(TSchedulerStorage& storage, TDateTime start,
                                     TDateTime finish) {
    // The requested range is kept unwidened: StorageChanged refills with it, and each Init widens
    // it again by the clones present then.
    requestedStart_ = start;
    requestedFinish_ = finish;
    filled_ = true;
    // While clones exist the fill also covers their span; a requested 1st-7th with clones reaching
    // the 9th fills the 1st-9th.
    if (clonesRangeValid_) {
        start = std::min(start, clonesStart_);
        finish = std::max(finish, clonesFinish_);
    }
    // With global-time storage the shift is the view zone's bias; otherwise it is that bias less
    // zone -1's, and 0 for zone -1 itself, e.g. biases of 2/24 and 1/24 give 1/24.
    displayTimeShift_ = storage.StoreUsingGlobalTime()
                            ? ZoneBiasOf(TimeZone)
                            : (TimeZone == -1 ? 0.0 : ZoneBiasOf(TimeZone) - ZoneBiasOf(-1));
    TSchedulerFilteredEventList::Init(storage, start, finish);
}

// An event without a resource passes only when ShowEventsWithoutResource is set; one with a
// resource passes when no resources are defined or when it has any of VisibleResources.
bool TSchedulerCachedEventList::IsOffered(const TSchedulerEvent& event) const {
    // Without resources, and with the events without one shown, every event passes: its
    // resource need not be read.
    if (!ResourcesDefined && ShowEventsWithoutResource)
        return true;
    const TValue id = event.ResourceID();
    bool passes;
    if (id.IsNull()) {
        passes = ShowEventsWithoutResource;
    } else {
        passes = !ResourcesDefined;
        for (std::size_t i = 0; !passes && i < VisibleResources.size(); ++i)
            passes = EventHasResource(event, VisibleResources[i]);
    }
    return passes;
}

// Every event gets the same display shift, computed in Init.
double TSchedulerCachedEventList::CopyTimeBias(const TSchedulerEvent& /*event*/) const {
    return displayTimeShift_;
}

void TSchedulerCachedEventList::Clear() {
    // The visible list and the selection refer to the copies about to go.
    visible_.clear();
    selection_->ForgetItems();
    clones_->Clear();
    TSchedulerFilteredEventList::Clear();
}

void TSchedulerCachedEventList::AfterFill() {
    // CreateClones ends by calling AfterFill; the level makes that nested call return at once
    // instead of recursing.
    if (afterFillLevel_ > 0)
        return;
    ++afterFillLevel_;
    // Lowers the level again even when a step throws.
    TScopeExit level([this] { --afterFillLevel_; });
    RebuildVisibleList();
    // Set by ApplyEdit: after the refill its post caused, the new event's copy becomes the only
    // selection.
    if (newEvent_) {
        TSchedulerEvent* wanted = newEvent_;
        newEvent_ = nullptr;
        selection_->Clear();
        for (int i = 0; i < Count(); ++i) {
            if (Items(i)->Source() == wanted) {
                selection_->Add(*Items(i));
                break;
            }
        }
    }
    RefreshSelection();
    // A drag in progress gets fresh clones of the refreshed selection, and the visible list is
    // built again to include them.
    if (clonesPresent_) {
        CreateClones();
        RebuildVisibleList();
    }
}

// --- Visible list -----------------------------------------------------------------------------

void TSchedulerCachedEventList::SetVisibleStart(TDateTime start) {
    // The visible range, like the fill, is widened to take in the clones.
    visibleStart_ = clonesRangeValid_ ? std::min(clonesStart_, start) : start;
}

void TSchedulerCachedEventList::SetVisibleFinish(TDateTime finish) {
    visibleFinish_ = clonesRangeValid_ ? std::max(clonesFinish_, finish) : finish;
}

void TSchedulerCachedEventList::RebuildVisibleList() {
    visible_.clear();
    auto keep = [&](TSchedulerControlEvent* e) {
        // Inclusive overlap: an event ending exactly at visibleStart is kept, unlike the strict
        // test in Conflict.
        if (e->Start() <= visibleFinish_ && e->Finish() >= visibleStart_)
            visible_.push_back(e);
    };
    for (int i = 0; i < Count(); ++i)
        keep(Items(i));
    for (int i = 0; i < clones_->Count(); ++i)
        keep(clones_->Items(i));
}

void TSchedulerCachedEventList::GetDaysWithEvents(TSchedulerDateList& days) const {
    days.Clear();
    // Only calendar days can be listed: an open period end (an infinite finish) covers
    // them all and no more, which keeps the day count within an int.
    const int first = std::max(kMinDayNumber, DayNumber(periodStart_));
    const int last = std::min(kMaxDayNumber, DayNumber(periodFinish_));
    if (last < first)
        return;
    // One flag per day of the clamped period, indexed by day - first.
    std::vector<bool> marked(static_cast<std::size_t>(last - first) + 1, false);
    for (int i = 0; i < Count(); ++i) {
        const TSchedulerControlEvent& e = *Items(i);
        // Only the days from its start to its finish can hold it.
        const int from = std::max(first, DayNumber(e.Start()));
        const int to = std::min(last, DayNumber(e.Finish()));
        for (int day = from; day <= to; ++day)
            if (!marked[day - first] && e.IsDayEvent(day))
                marked[day - first] = true;
    }
    // Days go in in rising order, each once.
    for (int day = first; day <= last; ++day)
        if (marked[day - first])
            days.Add(day);
}

// --- Selection --------------------------------------------------------------------------------

bool TSchedulerCachedEventList::IsSelected(const TSchedulerControlEvent& item) const {
    // A clone is always shown selected; a selected original counts as selected during a drag only
    // when ItemsSelectedWhileDragging is set.
    if (item.IsClone)
        return true;
    return selection_->Contains(item) && (clones_->Count() == 0 || ItemsSelectedWhileDragging);
}

void TSchedulerCachedEventList::Select(TSchedulerControlEvent* item, int shift) {
    if (!item) {
        ClearSelection();
        return;
    }
    const bool was = selection_->Contains(*item);
    // Without Shift or Ctrl the click replaces the selection; Ctrl toggles the item; Shift only
    // adds it.
    if ((shift & (ssShift | ssCtrl)) == 0)
        selection_->Clear();
    if ((shift & ssCtrl) != 0 && was)
        selection_->Remove(*item);
    else if (!selection_->Contains(*item))
        selection_->Add(*item);
    RefreshSelection();
    // Reports only a change in the item's own membership: clicking the only selected item again
    // clears and re-adds it, so was and the result are both true and nothing is reported.
    if (selection_->Contains(*item) != was && selection_->OnSelectionChanged)
        selection_->OnSelectionChanged(item);
}

void TSchedulerCachedEventList::ClearSelection() {
    // No items and no kept keys: nothing to clear and no callback.
    if (selection_->KeyCount() == 0 && selection_->Count() == 0)
        return;
    selection_->Clear();
    if (selection_->OnSelectionChanged)
        selection_->OnSelectionChanged(nullptr);
}

void TSchedulerCachedEventList::RefreshSelection() {
    selection_->Refresh();
}

// --- Clones -----------------------------------------------------------------------------------

void TSchedulerCachedEventList::CreateClones() {
    // One clone per selected copy; the originals are marked Editing, and the clone span covers
    // clones and originals alike, e.g. an original at 9-10 dragged to 11-12 gives 9-12.
    clones_->Clear();
    bool any = false;
    for (int i = 0; i < selection_->Count(); ++i) {
        TSchedulerControlEvent* selected = selection_->Items(i);
        TSchedulerControlEvent* clone =
            clones_->Add(std::make_unique<TSchedulerControlEvent>(*selected));
        selected->Editing = true;
        clone->IsClone = true;
        clone->SetPattern(selected->Pattern());
        auto widen = [&](const TSchedulerEvent& e) {
            clonesStart_ = any ? std::min(clonesStart_, e.Start()) : e.Start();
            clonesFinish_ = any ? std::max(clonesFinish_, e.Finish()) : e.Finish();
            any = true;
        };
        widen(*clone);
        widen(*selected);
    }
    // any is set by the first clone, so both flags tell whether a clone was made.
    clonesPresent_ = clones_->Count() > 0;
    clonesRangeValid_ = any;
    // Outside AfterFill this rebuilds the visible list with the clones; inside AfterFill it
    // returns at once.
    AfterFill();
}

void TSchedulerCachedEventList::DeleteClones() {
    clonesPresent_ = false;
    // The widened range served the drag only.
    clonesRangeValid_ = false;
    clones_->Clear();
    AfterFill();
}

void TSchedulerCachedEventList::ApplyClones(bool copy) {
    // Once the storage is gone there is nothing to write to.
    if (!listened_)
        return;
    TSchedulerStorage& storage = *listened_;
    // The update guard is given the clean-up that drops the selection and the clones.
    TStorageUpdateGuard update(storage, [this] {
        ClearSelection();
        DeleteClones();
    });
    for (int i = 0; i < clones_->Count(); ++i) {
        TSchedulerControlEvent& clone = *clones_->Items(i);
        // Copying writes every clone as a new single event; moving updates a single event or
        // changed occurrence in place and turns an occurrence into a new changed occurrence; other
        // types are skipped.
        switch (clone.EventType()) {
            case etSingle:
                WriteCopy(clone, etSingle, copy, displayTimeShift_);
                break;
            case etOccurrence:
                WriteCopy(clone, copy ? etSingle : etChangedOccurrence, true, displayTimeShift_);
                break;
            case etChangedOccurrence:
                WriteCopy(clone, copy ? etSingle : etChangedOccurrence, copy, displayTimeShift_);
                break;
            default:
                break;
        }
    }
}

void TSchedulerCachedEventList::ApplyEdit(TSchedulerControlEvent& copy) {
    copy.Editing = false;
    TSchedulerStorage& storage = storage_ ? *storage_ : copy.Storage();
    // The refill that the storage change causes frees the copy: it must come last.
    TStorageUpdateGuard update(storage);
    // A copy with a source is written back by its type.
    if (copy.Source()) {
        ApplyEditedCopy(copy, displayTimeShift_);
        return;
    }
    // A copy without a source becomes a new stored event; its time bias is first set to the
    // negative display shift.
    copy.SetTimeBias(-displayTimeShift_);
    TSchedulerEvent* event = storage.CreateEvent();
    try {
        event->Assign(copy);
        event->Post();
    } catch (...) {
        // A new event that fails to fill is discarded, so the guard's end does not post it
        // half-filled.
        storage.DiscardNewEvent(*event);
        throw;
    }
    // AfterFill selects this event's copy after the refill.
    newEvent_ = event;
}

// --- Conflicts --------------------------------------------------------------------------------

bool TSchedulerCachedEventList::HasConflicts(bool selectionScope, bool skipCloneSources) const {
    // Three scopes: with selectionScope and two or more selected, each pair of selected copies;
    // with one selected and no drag, that copy against every listed one; otherwise each clone
    // against every listed copy, skipping its own source when skipCloneSources is set.
    const int selected = selection_->Count();
    if (selectionScope && selected >= 2) {
        for (int i = 0; i < selected; ++i)
            for (int j = i + 1; j < selected; ++j)
                if (Conflict(*selection_->Items(i), *selection_->Items(j)))
                    return true;
        return false;
    }
    if (selected == 1 && clones_->Count() == 0) {
        const TSchedulerControlEvent* one = selection_->Items(0);
        for (int i = 0; i < Count(); ++i)
            if (Items(i) != one && Conflict(*one, *Items(i)))
                return true;
        return false;
    }
    for (int c = 0; c < clones_->Count(); ++c) {
        const TSchedulerControlEvent* clone = clones_->Items(c);
        for (int i = 0; i < Count(); ++i) {
            if (skipCloneSources && clone->Source() == Items(i))
                continue;
            if (Conflict(*Items(i), *clone))
                return true;
        }
    }
    return false;
}

// --- Focus ------------------------------------------------------------------------------------

void TSchedulerCachedEventList::RememberFocus(TSchedulerControlEvent& item, bool editing) {
    item.Editing = editing;
    TSchedulerEvent* pattern = item.Pattern();
    // Only stored events leave an ID; an unstored pattern or source leaves Null, which FindFocus
    // skips.
    focusPatternID_ = pattern && pattern->IsStored() ? pattern->ID() : TValue();
    TSchedulerEvent* source = item.Source();
    focusID_ = source && source->IsStored() ? source->ID() : TValue();
    focusIndex_ = item.RecurrenceIndex();
}

TSchedulerControlEvent* TSchedulerCachedEventList::FindVisible(
    const std::function<bool(TSchedulerControlEvent&)>& match, bool preferIndex) const {
    // Returns the first match at focusIndex_, or else the first match in visible order; without
    // preferIndex, simply the first match.
    TSchedulerControlEvent* any = nullptr;
    for (TSchedulerControlEvent* e : visible_) {
        if (!match(*e))
            continue;
        if (!preferIndex || e->RecurrenceIndex() == focusIndex_)
            return e;
        if (!any)
            any = e;
    }
    return any;
}

TSchedulerControlEvent* TSchedulerCachedEventList::FindFocus() const {
    // The order of preference: a copy of the event edited last (when nothing else is
    // remembered, or when it belongs to a series), then a copy of the remembered event, then
    // one of the remembered series; each time the remembered occurrence first.
    TSchedulerEvent* last = storage_ ? storage_->LastEditedEvent() : nullptr;
    if ((focusID_.IsNull() && focusPatternID_.IsNull()) || (last && last->IsRecurring())) {
        if (last) {
            if (auto* e = FindVisible([&](TSchedulerControlEvent& c) { return c.Source() == last; },
                                      true))
                return e;
        }
    }
    // Matches only stored copies with that ID, so copies without a stored row never match.
    auto withId = [](const TValue& id) {
        return [id](TSchedulerControlEvent& c) { return c.IsStored() && c.ID() == id; };
    };
    if (!focusID_.IsNull())
        if (auto* e = FindVisible(withId(focusID_), true))
            return e;
    if (!focusPatternID_.IsNull())
        if (auto* e = FindVisible(withId(focusPatternID_), true))
            return e;
    return nullptr;
}

// --- Listener ---------------------------------------------------------------------------------

void TSchedulerCachedEventList::StorageChanged(TSchedulerStorage& storage) {
    // Refills only after Init and only for this list's own storage, over the unwidened requested
    // range; OnChanged is called for any storage's change.
    if (filled_ && &storage == listened_)
        storage.GetEvents(*this, requestedStart_, requestedFinish_);
    if (OnChanged)
        OnChanged();
}

void TSchedulerCachedEventList::StorageRemoved(TSchedulerStorage& storage) {
    if (&storage != listened_)
        return;
    // Every copy refers to events of the storage that is going.
    selection_->Clear();
    // The clone flags and the pending new event go with the copies; Clear then frees the copies,
    // and filled_ set to false stops any later refill.
    clonesPresent_ = false;
    clonesRangeValid_ = false;
    newEvent_ = nullptr;
    Clear();
    listened_ = nullptr;
    storage_ = nullptr;
    filled_ = false;
}

}  // namespace pb
