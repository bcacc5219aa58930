#pragma once
// TSchedulerCachedEventList: the event cache through which the scheduler views read and
// write events. Besides the events of the period it keeps the visible list, the user's
// selection, the clones (editing copies of the selected events while they are dragged), the
// days that hold events, and it writes the user's changes back to the storage.
//
// It listens to its storage: after every change it refills itself for the period it was
// last filled for (the copies of the previous fill refer to events that may be gone), then
// tells its owner through OnChanged. A refill keeps the copies of the events whose rows did
// not change (ReuseCopies), so that an edit costs the copies of the edited events only.
#include <functional>
#include <memory>
#include <vector>

#include "common/DateTime.h"
#include "common/Value.h"
#include "queries/SchedulerFilteredEventList.h"
#include "storage/SchedulerStorageListener.h"
#include "viewcache/SchedulerEventSelection.h"

namespace pb {

class TSchedulerDateList;

class TSchedulerCachedEventList : public TSchedulerFilteredEventList,
                                  public ISchedulerStorageListener {
public:
    // Registers with the storage as a listener.
    explicit TSchedulerCachedEventList(TSchedulerStorage& storage);
    ~TSchedulerCachedEventList() override;

    // --- Filling ----------------------------------------------------------------------------
    // While clones exist the period is widened to keep them; the display time shift is set.
    void Init(TSchedulerStorage& storage, TDateTime start, TDateTime finish) override;
    // Offers the event only when it passes the resource filter.
    // Only events of the visible resources (and, when shown, those without one).
    bool IsOffered(const TSchedulerEvent& event) const override;
    // The base copy, with the display time shift as its time bias.
    double CopyTimeBias(const TSchedulerEvent& event) const override;
    // Rebuilds the visible list, selects the new event waiting to be selected, refreshes
    // the selection and, while dragging, the clones. Runs once per fill.
    void AfterFill() override;

    // Displayed times are the stored times minus this shift (days).
    double DisplayTimeShift() const { return displayTimeShift_; }
    // -1: the current zone.
    int TimeZone = -1;
    // The time-zone biases (days) by zone index, -1 giving the current zone's; without it
    // every zone counts as the current one.
    std::function<double(int zone)> ZoneBias;

    // Resource filter: events without a resource show while this is on; the others show
    // when no resources are defined or they belong to a visible resource.
    bool ShowEventsWithoutResource = true;
    bool ResourcesDefined = false;
    std::vector<TValue> VisibleResources;

    // --- Visible list -------------------------------------------------------------------------
    // The items, then the clones, that touch the visible range (both ends inclusive).
    int VisibleCount() const { return static_cast<int>(visible_.size()); }
    TSchedulerControlEvent* VisibleItems(int index) const { return visible_[index]; }
    TDateTime VisibleStart() const { return visibleStart_; }
    TDateTime VisibleFinish() const { return visibleFinish_; }
    // While the clones' range is valid the visible range keeps covering it.
    void SetVisibleStart(TDateTime start);
    void SetVisibleFinish(TDateTime finish);
    void RebuildVisibleList();

    // The days from the period start to the period finish on which some item falls.
    void GetDaysWithEvents(TSchedulerDateList& days) const;

    // --- Selection ----------------------------------------------------------------------------
    TSchedulerEventSelection& Selection() { return *selection_; }
    // A clone is always selected; a listed item when its key is selected, and while clones
    // exist only when ItemsSelectedWhileDragging is set.
    virtual bool IsSelected(const TSchedulerControlEvent& item) const;
    // Without Shift or Ctrl the selection is first cleared; with Ctrl a selected item is
    // deselected; otherwise the item is added. nullptr clears the selection.
    virtual void Select(TSchedulerControlEvent* item, int shift = ssNone);
    virtual void ClearSelection();
    virtual void RefreshSelection();
    bool ItemsSelectedWhileDragging = false;

    // --- Clones -------------------------------------------------------------------------------
    // Editing copies of the selected items, in selection order, for dragging.
    void CreateClones();
    void DeleteClones();
    // Writes every clone back (copy: as new events; otherwise moving their sources), in one
    // storage update that is closed, with the selection cleared and the clones deleted, on
    // every path.
    void ApplyClones(bool copy);
    int CloneCount() const { return clones_->Count(); }
    TSchedulerControlEvent* Clones(int index) const { return clones_->Items(index); }
    bool ClonesPresent() const { return clonesPresent_; }

    // Writes one edited item back (resize, in-place edit, context menu). An item made in the
    // view, with no source, becomes a new event, selected after the next fill.
    void ApplyEdit(TSchedulerControlEvent& copy);
    // The stored event to select after the next fill.
    TSchedulerEvent* NewEventToSelect() const { return newEvent_; }

    // --- Conflicts ------------------------------------------------------------------------------
    // With selectionScope and two or more selected: whether two selected events conflict.
    // Otherwise, with one selected and no clones: whether it conflicts with another item.
    // Otherwise whether an item conflicts with a clone (the clone's own source skipped when
    // skipCloneSources is set).
    bool HasConflicts(bool selectionScope, bool skipCloneSources = true) const;

    // --- Focus ----------------------------------------------------------------------------------
    // Marks the item as being edited and remembers its pattern, its source and its index.
    void RememberFocus(TSchedulerControlEvent& item, bool editing);
    // The visible copy to focus after a fill (see the source for the order of preference), or
    // nullptr.
    TSchedulerControlEvent* FindFocus() const;

    // --- Listener -------------------------------------------------------------------------------
    void StorageChanged(TSchedulerStorage& storage) override;
    void StorageRemoved(TSchedulerStorage& storage) override;
    // Told after the list refilled itself for a storage change.
    std::function<void()> OnChanged;

    // Frees the items and the clones, after the visible list and the selection have let go of
    // them.
    void Clear() override;

private:
    double ZoneBiasOf(int zone) const;
    TSchedulerControlEvent* FindVisible(const std::function<bool(TSchedulerControlEvent&)>& match,
                                        bool preferIndex) const;

    std::vector<TSchedulerControlEvent*> visible_;
    std::unique_ptr<TSchedulerEventCopyList> clones_;
    TSchedulerEvent* newEvent_ = nullptr;
    TDateTime visibleStart_ = 0;
    TDateTime visibleFinish_ = 0;
    std::unique_ptr<TSchedulerEventSelection> selection_;
    double displayTimeShift_ = 0;
    int afterFillLevel_ = 0;
    bool clonesRangeValid_ = false;
    bool clonesPresent_ = false;
    std::int32_t focusIndex_ = -1;
    TValue focusPatternID_;
    TValue focusID_;
    TDateTime clonesStart_ = 0;
    TDateTime clonesFinish_ = 0;
    // The storage listened to (nullptr once it is gone) and the period last asked for.
    TSchedulerStorage* listened_ = nullptr;
    bool filled_ = false;
    TDateTime requestedStart_ = 0;
    TDateTime requestedFinish_ = 0;
};

}  // namespace pb
