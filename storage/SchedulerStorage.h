#pragma once
// TSchedulerStorage: the database of events. It owns the record store (one row per stored
// event) and the event objects that view those rows, and tells the listeners that redraw
// when events change. Every change of events goes through it. It knows no reminder engine:
// an engine registers itself as the rebuild listener and the program composes the two.
//
// Batching: changes happen inside nested BeginUpdate/EndUpdate brackets. Pending new events
// are posted, collected row deletions run, and the event list is rebuilt and the listeners
// told (StorageChanged) once, when the outermost bracket closes.
//
// Notifications to the owner come before a change reaches the rows, and each can veto it by
// setting `handled`:
//   OnEventInserted  a new event is posted (vetoed: no row; the event goes at the next rebuild)
//   OnEventModified  a stored event's changes are about to be written (vetoed: not written)
//   OnEventDeleted   an event is about to be deleted (vetoed: kept)
// Loading a data file raises none of them.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "common/AtomicFile.h"
#include "common/EngineContext.h"
#include "common/Value.h"
#include "storage/SchedulerStorageDataController.h"
#include "storage/SchedulerStorageField.h"
#include "storage/SchedulerStorageQueryCache.h"
#include "storage/SchedulerStorageRebuildListener.h"

namespace pb {

class TSchedulerEvent;
class TSchedulerFilteredEventList;
class ISchedulerStorageListener;
class TStream;

using TSchedulerNotificationEvent =
    std::function<void(TSchedulerStorage& sender, TSchedulerEvent& event, bool& handled)>;
using TSchedulerFilterEventEvent =
    std::function<void(TSchedulerStorage& sender, TSchedulerEvent& event, bool& accept)>;

class TSchedulerStorage {
public:
    // The context's clock gives new events their start and the reminder query its "now".
    explicit TSchedulerStorage(const TEngineContext& context);
    // Tells every listener StorageRemoved, then frees every event, pending ones included.
    ~TSchedulerStorage();
    TSchedulerStorage(const TSchedulerStorage&) = delete;
    TSchedulerStorage& operator=(const TSchedulerStorage&) = delete;

    const TEngineContext& Context() const { return context_; }

    // --- Events -------------------------------------------------------------------------
    // The stored events, in row order after every rebuild.
    int EventCount() const { return static_cast<int>(events_.size()); }
    // ERangeError for an index out of range.
    TSchedulerEvent& Events(int index) const;
    // The first event in list order whose ID equals the value, or nullptr. Served from an
    // index rebuilt with the list.
    TSchedulerEvent* GetEventByID(const TValue& id) const;
    // A new event with its defaults, at editing level 1, without a row, on the pending list.
    // The storage owns it (as it owns every event); the pointer stays valid until the event
    // is discarded or deleted, or until a rebuild finds its row gone. The caller sets its
    // values and calls Post, or gives it up with DiscardNewEvent.
    TSchedulerEvent* CreateEvent();
    // Frees a new event that was never posted (still pending, without a row); any other
    // event is left alone.
    void DiscardNewEvent(TSchedulerEvent& event);
    // The last event whose changes were posted (nullptr once it is freed).
    TSchedulerEvent* LastEditedEvent() const { return lastEditedEvent_; }

    void BeginUpdate();
    // Closing the outermost bracket posts the pending new events (those at editing level 1;
    // others stay pending for their own Post), deletes the rows collected by deletions, and
    // then, when rows changed, rebuilds the event list and tells the listeners. The bracket
    // is closed also when one of these steps fails; the error then reaches the caller.
    void EndUpdate();
    bool IsUpdating() const { return updateLevel_ > 0; }
    // Every row removed, record IDs restart at 1; the events go at the following rebuild.
    void Clear();
    // Rebuilds the event list and tells the listeners, unless locked.
    void FullRefresh();
    // True while the event list is being rebuilt and while the storage is being destroyed.
    bool IsLocked() const { return locked_ || destroying_; }
    // Tells the listeners that what they show changed, unless an update is open or the
    // storage is locked.
    void SendStorageChanged();

    // --- Period queries (defined with the event lists) ---------------------------------------
    // Fills the list with the events of [start, finish] (both ends inclusive), every
    // recurring series expanded into its occurrences; with a non-Null resource only the
    // events that belong to it. True when the list is not empty.
    bool GetEvents(TSchedulerFilteredEventList& list, TDateTime start, TDateTime finish);
    bool GetEvents(TSchedulerFilteredEventList& list, TDateTime start, TDateTime finish,
                   const TValue& resource);
    // Fills the list, in reminder mode, with the reminder candidates due by `until` (the
    // reminder engine passes the start of tomorrow) as seen at `now` (which decides the
    // past days whose occurrences are pruned); without `now`, the context clock's time.
    // True when the list is not empty.
    bool GetReminderEvents(TSchedulerFilteredEventList& list, TDateTime until);
    bool GetReminderEvents(TSchedulerFilteredEventList& list, TDateTime until, TDateTime now);
    // What the queries keep between calls (an index of the events by their times); owned
    // here, made and read by the queries alone. Whatever it holds is checked against
    // EventsVersion before use.
    std::unique_ptr<TSchedulerStorageQueryCache>& QueryCache() { return queryCache_; }
    // Moves on whenever the event list, a row's value or the time bias may have changed: a
    // value derived from the events and their times stays right while this is unchanged,
    // the storage is neither updating nor locked, and no event is being edited.
    std::uint64_t EventsVersion() const { return eventsVersion_; }
    // Moves on whenever an event of the list may have taken another position or row, or left
    // the list; events added after the others leave it as it is. While it stands, what was
    // derived from the event at a position and its row holds until that row changes.
    std::uint64_t PlacesVersion() const { return placesVersion_; }
    // Events (stored or new) inside an editing bracket: they read their edit buffers, not
    // their rows.
    int EditingEventCount() const { return editingEvents_; }

    // --- Data file (defined with the data file reader and writer) ----------------------------
    // Writes the record store at the stream's position.
    void SaveToStream(TStream& stream);
    // Replaces every event with the stream's content; on failure the previous events are
    // restored and the error reaches the caller. Raises no notifications.
    void LoadFromStream(TStream& stream);
    // A load in two halves, for a file read ahead on another thread. The first needs no
    // storage: a record store with columns of the given types, filled from the stream (the
    // reader's errors reach the caller). The second replaces every event with such records,
    // as LoadFromStream does, when their columns are this storage's (FitsRecordStore; else
    // std::logic_error, changing nothing).
    static std::unique_ptr<TSchedulerStorageDataController> ReadRecordStore(
        TStream& stream, const std::vector<const TValueType*>& columns);
    bool FitsRecordStore(const TSchedulerStorageDataController& loaded) const;
    void AdoptRecordStore(TSchedulerStorageDataController& loaded);
    // The column types of a storage without custom fields, in order.
    static std::vector<const TValueType*> StandardColumnTypes();
    // Saves atomically: a temporary file beside the target, flushed, then renamed over it
    // (SaveFileAtomically: its errors, and its warning when the save is not confirmed).
    TSaveResult SaveToFile(const std::string& fileName);
    void LoadFromFile(const std::string& fileName);
    // Copies another storage's events through the data file bytes.
    void Assign(const TSchedulerStorage& source);

    // --- Listeners ------------------------------------------------------------------------
    // Adds a listener unless already present; not owned. Listeners are told last-registered
    // first.
    void AddListener(ISchedulerStorageListener* listener);
    void RemoveListener(ISchedulerStorageListener* listener);

    // --- Notifications --------------------------------------------------------------------
    TSchedulerNotificationEvent OnEventInserted;
    TSchedulerNotificationEvent OnEventModified;
    TSchedulerNotificationEvent OnEventDeleted;
    const TSchedulerFilterEventEvent& OnFilterEvent() const { return onFilterEvent_; }
    // Assigning a filter sends StorageChanged, since what the views show depends on it.
    void SetOnFilterEvent(TSchedulerFilterEventEvent handler);

    // --- Settings -------------------------------------------------------------------------
    // The reminder values every new event starts with (a reminder engine keeps them).
    TNewEventDefaults& NewEventDefaults() { return newEventDefaults_; }
    const TNewEventDefaults& NewEventDefaults() const { return newEventDefaults_; }
    // The one part that hears of every rebuild (the reminder engine); nullptr for none. Not
    // owned; it unregisters itself before it goes.
    void SetRebuildListener(ISchedulerStorageRebuildListener* listener) {
        rebuildListener_ = listener;
    }
    ISchedulerStorageRebuildListener* RebuildListener() const { return rebuildListener_; }
    // When on, every posting writes ActualStart/ActualFinish (off by default).
    bool UseActualTimeRange = false;
    bool StoreUsingGlobalTime() const { return storeUsingGlobalTime_; }
    // The engine has no time-zone source: the caller passes the current zone's offset
    // (days), which becomes the time bias while the setting is on.
    void SetStoreUsingGlobalTime(bool on, double timeZoneOffsetDays = 0.0);
    // Days added to Start, Finish and ReminderDate when they are written.
    double TimeBias() const { return timeBias_; }

    // --- Fields ---------------------------------------------------------------------------
    int FieldCount() const { return static_cast<int>(fieldList_.size()); }
    // ERangeError for an index out of range.
    TSchedulerStorageField& Fields(int index) const;
    // Custom fields follow the internal ones; the program defines none.
    TSchedulerStorageFields& CustomFields() { return *customFields_; }
    TSchedulerStorageFields& InternalFields() { return *internalFields_; }

    // --- Record store ---------------------------------------------------------------------
    TSchedulerStorageDataController& DataController() { return dataController_; }
    const TSchedulerStorageDataController& DataController() const { return dataController_; }
    // Row value, with the lost-row marker and negative rows reading Null.
    TValue GetValue(int recordIndex, int field) const;
    // Row write; a write to the lost-row marker is dropped.
    void SetValue(int recordIndex, int field, const TValue& value);

private:
    // Puts the loaded rows in place of the current ones, unless `error` says the read failed
    // (`loaded` may then be null); tells the listeners either way. The read's error reaches
    // the caller.
    void ReplaceRecords(TSchedulerStorageDataController* loaded, std::exception_ptr error);
    friend class TSchedulerEvent;
    friend class TSchedulerStorageField;

    // Operations of the event objects.
    void PostEvent(TSchedulerEvent& event);
    void PostEditing(TSchedulerEvent& event);
    void PostFieldValue(TSchedulerEvent& event, int field);
    void DeleteEvent(int listIndex);
    void EventCancelled(TSchedulerEvent& event);
    bool IsPending(const TSchedulerEvent& event) const;
    void SetLastEditedEvent(TSchedulerEvent* event) { lastEditedEvent_ = event; }

    void RegisterField(TSchedulerStorageField& field);
    void UnregisterField(TSchedulerStorageField& field);
    void RenumberFields();

    // The rebuild first makes everything it needs (the new events, the ID index, the pattern
    // links to make) and only then, where nothing can fail any more, puts it in place: a
    // rebuild that fails leaves the events as they were.
    struct TBindPlan;
    struct TLinkPlan;
    void RebuildEvents();
    void PlanBinding(TBindPlan& plan);
    void CommitBinding(TBindPlan& plan) noexcept;
    // Whether the only change of the list since the last rebuild is new events posted to new
    // rows at its end; then only they are put in place (CommitAppended), with room made for
    // them in the ID index and the rows' IDs first.
    bool OnlyAppendedSinceRebuild() const;
    void CommitAppended() noexcept;
    // The links of patterns and exceptions; with `force` off, none when the rows' types,
    // parents or positions did not change since the last linking.
    void PlanLinks(bool force, TLinkPlan& plan) const;
    // Plans the links of exceptions that only follow the inputs of the last linking; false
    // when the inputs changed otherwise.
    bool PlanAddedLinks(TLinkPlan& plan) const;
    // Plans from the rows changed since the last linking alone (no links to change, or links
    // to add); false when all the rows must be read. `inputOf` reads a row's input.
    template <class F>
    bool PlanFromChangedRows(TLinkPlan& plan, F inputOf) const;
    void CommitLinks(TLinkPlan& plan) noexcept;
    void RenumberEvents(int from);
    // A new event's defaults depend only on the clock's minute, the new-event defaults, the
    // time bias and the fields' types: the values and cached times InitDefaults gave the
    // last new event are copied into the next one while none of those changed.
    bool CopyNewEventDefaults(TSchedulerEvent& event) const;
    void KeepNewEventDefaults(const TSchedulerEvent& event);
    void FreeAllEvents();
    // Takes the event out of whichever list holds it (the event list, the pending or the
    // orphaned events); null when none does.
    std::unique_ptr<TSchedulerEvent> TakeEvent(TSchedulerEvent& event);
    // Frees an event of the lists, unless it is posting its changes right now: then it is
    // kept, lost, until the next rebuild (its caller still runs on it).
    void DisposeEvent(TSchedulerEvent& event);
    bool IsBusy(const TSchedulerEvent& event) const;
    void FreeOrphans();
    bool RaiseNotification(const TSchedulerNotificationEvent& handler, TSchedulerEvent& event);

    TEngineContext context_;
    TSchedulerStorageDataController dataController_;
    std::unique_ptr<TSchedulerStorageFields> internalFields_;
    std::unique_ptr<TSchedulerStorageFields> customFields_;
    std::vector<TSchedulerStorageField*> fieldList_;
    bool locked_ = false;
    bool deleting_ = false;
    bool destroying_ = false;
    std::vector<ISchedulerStorageListener*> listeners_;
    ISchedulerStorageRebuildListener* rebuildListener_ = nullptr;
    TNewEventDefaults newEventDefaults_;
    bool storeUsingGlobalTime_ = false;
    double timeBias_ = 0.0;
    TSchedulerFilterEventEvent onFilterEvent_;
    std::vector<int> deletedRows_;
    // Every event is owned by exactly one of the three lists (the event list, the new events
    // not posted yet, the events that left the list while they were posting); every other
    // pointer to an event held here (busy_, linked_, lastEditedEvent_) is a view.
    using TOwnedEvents = std::vector<std::unique_ptr<TSchedulerEvent>>;
    TOwnedEvents events_;
    TSchedulerEvent* lastEditedEvent_ = nullptr;
    TOwnedEvents pending_;
    int updateLevel_ = 0;
    // Events whose posting is in progress, and the events that left the list meanwhile.
    std::vector<TSchedulerEvent*> busy_;
    TOwnedEvents orphans_;
    // ID look-up: (ID, list position) sorted by ID then position, covering the first
    // idIndexCount_ events of the list; valid until an event leaves the list.
    std::vector<std::pair<std::int32_t, int>> idIndex_;
    int idIndexCount_ = 0;
    bool idIndexValid_ = false;
    // The rows' IDs at the last rebuild, and whether the event list still pairs position i
    // with row i since then: a rebuild after a mere value change then keeps every binding
    // and only renews the caches (through the stamp) and the pattern links.
    std::vector<std::int32_t> rowIds_;
    bool listMatchesRows_ = false;
    std::uint32_t cacheStamp_ = 1;
    // The patterns and exceptions linked at the last rebuild, and what their linking was
    // made from: (row, kind, parent) of every pattern and exception row.
    struct TLinkInput {
        int row;
        std::int32_t parent;
        bool isPattern;
        bool operator==(const TLinkInput&) const = default;
    };
    std::vector<TSchedulerEvent*> linked_;
    std::vector<TLinkInput> linkInputs_;
    // The record store's change count and rows at the last linking, once there was one.
    bool linksKnown_ = false;
    std::uint64_t linkChangeCount_ = 0;
    int linkRowCount_ = 0;
    std::unique_ptr<TSchedulerStorageQueryCache> queryCache_;
    std::uint64_t eventsVersion_ = 0;
    std::uint64_t placesVersion_ = 0;
    int editingEvents_ = 0;
    struct TNewEventTemplate {
        bool valid = false;
        TDateTime minute = 0;
        double timeBias = 0;
        TNewEventDefaults defaults;
        std::vector<const TValueType*> types;
        std::vector<TValue> values;
        bool modified = false;
        std::int32_t options = 0;
        std::int32_t startDay = 0;
        TDateTime start = 0;
        TDateTime finish = 0;
    };
    TNewEventTemplate newEventTemplate_;
};

}  // namespace pb
