#pragma once
// TSchedulerEvent: a typed view of one row of the storage's record store.
//
// Reads come from the edit buffer while an editing bracket is open, otherwise from the row.
// Start, Finish, the start day and Options are cached; the cache is refilled from the row
// after the storage gives the event a row (every rebuild) and after Assign.
//
// Writes go through SetValue: a value that differs opens an editing bracket, enters the
// edit buffer and closes the bracket, which posts a stored event's changes at once when no
// outer bracket is open. A new event (CreateEvent) stays at editing level 1 until Post.
//
// A row that disappears under the event makes it "lost" (record index kLostRecordIndex):
// it reads Null and drops writes until the storage's next rebuild frees or re-binds it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/Value.h"
#include "recurrence/OccurrencePattern.h"
#include "storage/EventFields.h"

namespace pb {

class TSchedulerStorage;
class TSchedulerEventRecurrenceInfo;

// Record index of an event whose row has disappeared.
inline constexpr int kLostRecordIndex = -2147483647;

class TSchedulerEvent {
public:
    // A new event: no row (record index -1), not editing, no defaults. The storage's
    // CreateEvent adds the defaults, the editing bracket and the pending state.
    explicit TSchedulerEvent(TSchedulerStorage& storage);
    // The event of a stored row (the storage's rebuild).
    TSchedulerEvent(TSchedulerStorage& storage, int recordIndex);
    // Only the storage frees the events it owns, once they have left its lists and chains;
    // a run-time copy is in none of them.
    virtual ~TSchedulerEvent();
    TSchedulerEvent(const TSchedulerEvent&) = delete;
    TSchedulerEvent& operator=(const TSchedulerEvent&) = delete;

    TSchedulerStorage& Storage() const { return *storage_; }

    // The values of a new event: reminder settings from the storage's Reminders, the current
    // time truncated to the minute as Start, a five-minute duration, a reset pattern.
    virtual void InitDefaults();

    // --- Values ---------------------------------------------------------------------------
    // ERangeError for a field index outside the storage's field list.
    virtual TValue GetValue(int field) const;
    // An equal value (same kind and equal) changes nothing. The value is first converted to
    // the field's column type: EConvertError (and nothing changed) when it cannot be.
    virtual void SetValue(int field, const TValue& value);
    // Days added to stored date-times.
    virtual double TimeBias() const;

    // The record ID of the row (for a copy: its source's ID, a pattern's for an occurrence).
    // EInvalidDataControllerOperation "RecordIndex out of range" for an event without a row.
    virtual TValue ID() const;

    // Typed reads apply the Null defaults of the field table; a stored value of a kind that
    // cannot be converted raises EConvertError.
    std::string Caption() const;
    std::string Location() const;
    std::string Message() const;
    std::int32_t EventType() const;
    std::int32_t LabelColor() const;
    std::int32_t Options() const;
    virtual TValue ParentID() const;
    std::int32_t RecurrenceIndex() const;
    std::int32_t ReminderMinutesBeforeStart() const;
    std::int32_t State() const;
    TValue ResourceID() const;
    TDateTime Start() const;
    TDateTime Finish() const;
    TDateTime ReminderDate() const;
    std::int32_t ActualStart() const;
    std::int32_t ActualFinish() const;
    // The stored pattern bytes (empty when none is stored).
    virtual std::string RecurrenceInfoBytes() const;

    // Finish - Start, truncated to whole minutes.
    TDateTime Duration() const;
    bool AllDayEvent() const { return (Options() & eoAllDay) != 0; }
    bool Reminder() const { return (Options() & eoReminder) != 0; }
    virtual bool IsFree() const { return State() == esFree; }
    bool IsRecurring() const;
    bool HasExceptions() const { return EventType() == etPattern && chainNext_ != nullptr; }
    bool IsNewEvent() const;
    // Start day <= day < cached Finish, or a zero-length event starting at that midnight.
    bool IsDayEvent(int day) const;
    // False only when to < ActualStart or ActualFinish < from.
    bool IntersectsDays(int from, int to) const;

    // --- Typed writes ---------------------------------------------------------------------
    void SetCaption(const std::string& text) { SetValue(fiCaption, TValue(text)); }
    void SetLocation(const std::string& text) { SetValue(fiLocation, TValue(text)); }
    void SetMessage(const std::string& text) { SetValue(fiMessage, TValue(text)); }
    void SetLabelColor(std::int32_t color) { SetValue(fiLabelColor, TValue(color)); }
    void SetRecurrenceIndex(std::int32_t index) { SetValue(fiRecurrenceIndex, TValue(index)); }
    void SetState(std::int32_t state) { SetValue(fiState, TValue(state)); }
    void SetParentID(const TValue& id) { SetValue(fiParentID, id); }
    // A list of several values is packed into one 8-bit string; a one-element list is
    // stored as its element.
    void SetResourceID(const TValue& id);
    // Truncated to the minute; moves ReminderDate with it (keeping the lead time).
    void SetStart(TDateTime value);
    // Truncated to the minute.
    void SetFinish(TDateTime value);
    // Finish := Start + duration, truncated to the minute.
    void SetDuration(TDateTime duration);
    // Moves the event to start at `start`, keeping its duration, in one posting.
    void MoveTo(TDateTime start);
    // Not truncated.
    void SetReminderDate(TDateTime value);
    // When the value changes, ReminderDate first moves to Start - minutes.
    void SetReminderMinutesBeforeStart(std::int32_t minutes);
    void SetReminder(bool on) { SetOptionBit(eoReminder, on); }
    // Switching on spans whole days; switching off gives 8:00 to 8:30 of the days.
    void SetAllDayEvent(bool on);
    // Switching to etSingle from another type resets the recurrence pattern.
    void SetEventType(std::int32_t type);
    virtual void SetRecurrenceInfoBytes(const std::string& bytes);

    // The recurrence pattern object, owned by the event.
    // Field-by-field access to the pattern in RecurrenceInfo: a view that keeps no copy.
    // Defined with the series, which the event record does not need.
    TSchedulerEventRecurrenceInfo RecurrenceInfo() const;
    // The series this event belongs to as the occurrence calculation sees it: its own pattern
    // bytes, with the start and duration of its pattern (itself when it is one).
    TOccurrencePattern SeriesPattern() const;
    // Weekly on the start's weekday, no end (reserved bytes and RemindAfter kept).
    void ResetRecurrencePattern();

    // --- Editing and life cycle -------------------------------------------------------------
    virtual void BeginEditing();
    // Closing the outermost bracket posts a stored event's changes when it was modified; a
    // new event's buffered values are discarded (commit a new event with Post instead).
    virtual void EndEditing();
    int EditingLevel() const { return editLevel_; }
    bool Modified() const { return modified_; }
    // Commits a new event at editing level 1 to the storage.
    void Post();
    // Clears the modified mark; at editing level 1 closes the bracket without posting.
    void Cancel();
    // Copies every field value, then Start and Finish, in one posting that raises no
    // OnEventModified.
    virtual void Assign(const TSchedulerEvent& source);
    // Copies the user's attributes (and the times when withTimes is set) in one posting.
    virtual void AssignAttributes(const TSchedulerEvent& source, bool withTimes);
    // An occurrence becomes a stored deleted occurrence, a changed occurrence turns into a
    // deleted one, any other event is deleted from the storage (a pattern with its
    // exceptions).
    virtual void Delete();
    // For a pattern: deletes its exceptions and makes it an ordinary event.
    virtual void RemoveRecurrence();
    // For a pattern: deletes every exception of its chain in one storage update (each
    // raises OnEventDeleted); nothing for another type or an empty chain.
    void DeleteExceptions();

    // Writes ActualStart/ActualFinish when the storage maintains them.
    void UpdateActualRange();

    // --- Links ----------------------------------------------------------------------------
    int RecordIndex() const { return recordIndex_; }
    int ListIndex() const { return listIndex_; }
    bool IsLost() const { return recordIndex_ == kLostRecordIndex; }
    // Has (or, for a copy, stands for) a stored row, so that ID can be read.
    virtual bool IsStored() const { return recordIndex_ != -1; }
    // For a stored exception: its pattern; for a copy: the pattern it belongs to.
    TSchedulerEvent* Pattern() const { return patternLink_; }
    // The next exception of the same pattern (a pattern: its first exception).
    TSchedulerEvent* NextException() const { return chainNext_; }

protected:
    void InvalidateCache() { cacheValid_ = false; }
    // Fills the cache with the times given, which must be what ReadStoredTime of the start
    // and of the finish gives now: for one who knows them without reading them back.
    void FillCache(TDateTime start, TDateTime finish) const;
    // The cache is also stale once the storage has rebuilt its events since it was filled.
    bool CacheValid() const;
    void CheckField(int field) const;
    // Sets or clears an option bit; returns whether the bit changed.
    bool SetOptionBit(std::int32_t bit, bool on);
    TDateTime ReadStoredTime(int field) const;
    // The buffered value of a field inside an open bracket, or null.
    TValue* EditedValue(int field) const {
        return editBuffer_ && static_cast<std::size_t>(field) < editBuffer_->size()
                   ? &(*editBuffer_)[static_cast<std::size_t>(field)]
                   : nullptr;
    }

    // Ordered so that no padding falls between the members: every stored event has them.
    TSchedulerEvent* chainNext_ = nullptr;
    TSchedulerStorage* storage_;
    // The values of an open editing bracket, by field; none outside one. Held by pointer: a
    // stored event is edited now and then, and the room of an empty list in every event
    // would cost more than the allocation at each bracket.
    std::unique_ptr<std::vector<TValue>> editBuffer_;
    TSchedulerEvent* patternLink_ = nullptr;
    int recordIndex_ = -1;
    int listIndex_ = -1;
    int editLevel_ = 0;
    bool modified_ = false;
    bool assigning_ = false;
    mutable bool cacheValid_ = false;
    mutable std::uint32_t cacheStamp_ = 0;
    mutable std::int32_t cachedOptions_ = 0;
    mutable std::int32_t cachedStartDay_ = 0;
    mutable TDateTime cachedStart_ = 0;
    mutable TDateTime cachedFinish_ = 0;
    // The record ID of the row (a copy: of its source) as last read, or none. A record ID is
    // a 32-bit integer, so it is kept as one rather than as a full value: every stored event
    // and every run-time copy carries it.
    class TCachedRecordId {
    public:
        TCachedRecordId& operator=(const TValue& id) {
            const std::int32_t* value = id.IfInteger();
            has_ = value != nullptr;
            id_ = value ? *value : 0;
            return *this;
        }
        void Set(std::int32_t id) {
            id_ = id;
            has_ = true;
        }
        void Reset() { has_ = false; }
        bool IsNull() const { return !has_; }
        const std::int32_t* IfInteger() const { return has_ ? &id_ : nullptr; }
        TValue Value() const { return has_ ? TValue(id_) : TValue(); }
        bool operator==(const TValue& other) const { return Value() == other; }

    private:
        std::int32_t id_ = 0;
        bool has_ = false;
    };
    TCachedRecordId cachedID_;
    // The stored packed ResourceID last decoded and what it decoded to: decoded once, not on
    // every read (a query with a resource reads it for every event). Made only for events
    // that hold a packed value.
    struct TPackedResource {
        std::string stored;
        TValue decoded;
    };
    mutable std::unique_ptr<TPackedResource> packedResource_;

private:
    friend class TSchedulerStorage;
    void FillCache() const;
    void PostEditing();
    // The storage binds the event to a row: re-reads its ID, invalidates the caches and
    // clears its chain link.
    void SetRecordIndex(int recordIndex);
    // After the row count changed under the event: lost unless its row still holds its ID.
    void CheckRowStillPresent();
    // Leaves its pattern's chain; a pattern releases its exceptions.
    void DetachFromChains();
};

}  // namespace pb
