#pragma once
// TSchedulerControlEvent: a detached run-time copy of an event (or an occurrence of a
// pattern) that holds its own values. Event lists, the views and the reminder engine work
// on such copies; nothing written to a copy reaches the storage until the copy's changes
// are applied. A Null value of a pattern-shared field reads the pattern's value.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "storage/PackedEventValues.h"
#include "storage/SchedulerEvent.h"

namespace pb {

// The values of an event as read once, shared by the copies made from that reading (the
// occurrences of one series in one list share their pattern's).
using TSharedEventValues = std::shared_ptr<const TPackedEventValues>;

class TSchedulerControlEvent : public TSchedulerEvent {
public:
    // A new copy: every value Null, no row, then the defaults of a new event.
    explicit TSchedulerControlEvent(TSchedulerStorage& storage);
    // A copy of `source`: its values, row, chain link and ID; its pattern link is the
    // source's when the source is a copy, the source itself when it is a pattern.
    explicit TSchedulerControlEvent(TSchedulerEvent& source);
    explicit TSchedulerControlEvent(TSchedulerControlEvent& source)
        : TSchedulerControlEvent(static_cast<TSchedulerEvent&>(source)) {}
    // The same with the source's values already read (ReadValues of the source, unchanged
    // since).
    TSchedulerControlEvent(TSchedulerEvent& source, TSharedEventValues values);

    TSchedulerEvent* Source() const { return source_; }
    bool SourceIsCopy() const { return sourceIsCopy_; }
    // The pattern this copy belongs to (an occurrence's or an exception's pattern).
    void SetPattern(TSchedulerEvent* pattern) {
        patternLink_ = pattern;
        ++revision_;
        InvalidateCache();
    }

    TValue GetValue(int field) const override;
    // Sets the modified mark and keeps the value; the storage is not touched.
    void SetValue(int field, const TValue& value) override;
    // The values an event list gives the copy of an occurrence, as stored: the copy's time
    // bias is added to the times.
    struct TOccurrenceValues {
        TDateTime start = 0;
        TDateTime finish = 0;
        TDateTime reminderDate = 0;
        std::int32_t recurrenceIndex = 0;
        // The pattern's record ID, when the pattern has a row.
        std::int32_t parentID = 0;
        bool hasParentID = false;
    };
    // Makes the copy an occurrence: EventType etOccurrence and the values given, as SetValue
    // of each would. They are kept apart from the values set one by one, with no allocation,
    // since a list makes thousands of occurrence copies.
    void SetOccurrence(const TOccurrenceValues& values);
    // A copy of an occurrence of `pattern` (a stored pattern, or a copy of one): a copy of the
    // pattern with the given time bias, linked to it, after SetOccurrence(occurrence). The
    // pattern's values as ReadValues gives them, read here when they are not given.
    TSchedulerControlEvent(TSchedulerEvent& pattern, TSharedEventValues values,
                           const TOccurrenceValues& occurrence, double timeBias);
    // Every value of the event, as a copy of it would read them.
    static TSharedEventValues ReadValues(const TSchedulerEvent& source);
    double TimeBias() const override { return timeBias_; }
    // Set by the list that makes the copy.
    void SetTimeBias(double bias) {
        timeBias_ = bias;
        ++revision_;
        InvalidateCache();
    }
    // Moves on with every value, time bias or pattern set on the copy, so that a list that
    // keeps its copies from one fill to the next can tell one still as it made it.
    std::uint32_t Revision() const { return revision_; }
    TValue ID() const override;
    bool IsStored() const override { return recordIndex_ != -1 || !cachedID_.IsNull(); }
    // A copy has no editing bracket of its own.
    void BeginEditing() override {}
    void EndEditing() override {}
    // An occurrence becomes a stored deleted occurrence; any other copy deletes its source.
    void Delete() override;

    // Copies are made by the thousand for every view that is filled, and freed with the next
    // fill: they take their room from a pool of their own (see TSlotPool).
    static void* operator new(std::size_t size);
    static void operator delete(void* copy, std::size_t size);

    // Transient marks of the views and the event editor; never stored.
    // The editor's copy of a series whose recurrence the user changed: event lists expand it
    // without its stored exceptions, since saving will discard them.
    bool EditedSeries = false;
    // A listed item that a view is editing (dragging it, or holding its focus).
    bool Editing = false;
    // An editing copy made by a view for dragging.
    bool IsClone = false;

private:
    bool sourceIsCopy_ = false;
    std::uint32_t revision_ = 0;
    TSchedulerEvent* source_ = nullptr;
    double timeBias_;
    // The values read from the source, those of an occurrence, and those set on the copy
    // since (by field, ascending); each takes the place of the ones before it.
    TSharedEventValues read_;
    TOccurrenceValues occurrence_;
    bool isOccurrence_ = false;
    std::vector<std::pair<int, TValue>> set_;

    // The occurrence's value of the field; Null when the field is not one of the
    // occurrence's.
    TValue OccurrenceValue(int field) const;
    // The link to the source (a copy or a stored event) that every constructor makes.
    void LinkSource(TSchedulerEvent& source);
};

}  // namespace pb
