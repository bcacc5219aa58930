#pragma once
// TSchedulerFilteredEventList: the events of one period, as run-time copies that the list
// owns. The storage fills it (GetEvents, GetReminderEvents): ordinary events that touch the
// period, and for every recurring series one copy per occurrence, with changed occurrences
// in the place of the generated ones and deleted occurrences left out. The order is the
// storage's, each series replaced by its occurrences in occurrence order.
//
// A list may keep its copies from one fill to the next (ReuseCopies): a fill of the same
// period, under the same settings, then takes over the copies that the last fill made for a
// stored event whose row did not change since (the record store's change stamps), nor the
// rows of its exceptions for a series, as long as nobody changed those copies; it makes
// copies afresh for every other event. The list holds the same copies in the same order as
// a fill that makes them all afresh.
//
// In reminder mode the list collects the reminder engine's candidates: events whose reminder
// is due by the period finish, and of each series its latest occurrence from before today
// plus all its occurrences from today on.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/DateTime.h"
#include "common/Value.h"
#include "queries/EventOrderLookup.h"
#include "queries/IndexedSeries.h"
#include "queries/SchedulerEventCopyList.h"
#include "storage/SchedulerControlEvent.h"

namespace pb {

class TSchedulerOccurrenceCalculator;
class TSchedulerStorage;

class TSchedulerFilteredEventList : public TSchedulerEventCopyList {
public:
    // Frees the copies of the previous fill and keeps the period (both ends inclusive) and
    // the storage. The reminder mode stays as it was; the queries set it.
    virtual void Init(TSchedulerStorage& storage, TDateTime start, TDateTime finish);
    // Offers one stored event (or a copy of a series being edited): a single event by the
    // single-event rule, a series by its occurrences; exceptions appear only through the
    // expansion of their pattern, so one whose pattern is gone is never listed.
    // resource: Null for every resource, otherwise only events that belong to it.
    virtual void AddEvent(TSchedulerEvent& event, const TValue& resource);
    // The same for a stored event (never a copy) whose type the caller has already read from
    // its row, which saves a second read per event in a full scan; a series may come with
    // its entry of the period index, read from the storage as it is now.
    void AddStoredEvent(TSchedulerEvent& event, std::int32_t type, const TValue& resource,
                        TIndexedSeries* series = nullptr);
    // A run-time copy of the event with the time bias CopyTimeBias gives it.
    std::unique_ptr<TSchedulerControlEvent> CreateCopy(TSchedulerEvent& event);
    // Appends a copy (Add, with room made ahead for the copies of a fill).
    TSchedulerControlEvent* AddCopy(std::unique_ptr<TSchedulerControlEvent> copy);
    // The time bias of the copies: the event's own.
    virtual double CopyTimeBias(const TSchedulerEvent& event) const;
    // Runs once after each fill.
    virtual void AfterFill() {}
    // Outside reminder mode, whether an event or occurrence from start to finish (as its copy
    // would read them) may be passed over without a copy. A list that only gathers the days
    // holding events passes over what falls on days it already has; asked with the whole
    // period, it passes over every further event once all its days are held.
    virtual bool PassOver(TDateTime /*start*/, TDateTime /*finish*/) const { return false; }

    TDateTime PeriodStart() const { return periodStart_; }
    TDateTime PeriodFinish() const { return periodFinish_; }
    TSchedulerStorage* Storage() const { return storage_; }
    bool ReminderMode() const { return reminderMode_; }
    void SetReminderMode(bool on) { reminderMode_ = on; }
    // The reminder engine's present time, which splits past from today in reminder mode.
    TDateTime Now() const { return now_; }
    void SetNow(TDateTime now) { now_ = now; }
    // Whether a period query may take the events of the period from the storage's period
    // index instead of offering every stored event; the result is the same either way.
    bool UsePeriodIndex = true;
    // Whether a fill may take over the copies of the last one (see above). Off for a list
    // whose PassOver makes what it copies of one event depend on the events before it.
    bool ReuseCopies = false;
    // Frees the copies of the last fill that this one did not take over; the queries call
    // it at the end of every fill, before AfterFill.
    void DropUnusedCopies();

protected:
    // Whether an event offered to the list is looked at at all; every event here.
    virtual bool IsOffered(const TSchedulerEvent&) const { return true; }
    // The single-event rule for a single event or a stored changed occurrence.
    void AddSingle(TSchedulerEvent& event, const TValue& resource);
    // The series rule; an edited series (the editor's copy of a series whose recurrence was
    // changed) is expanded without its stored exceptions. With its index entry, the pattern,
    // the exceptions and the pattern's values are taken from there.
    void AddSeries(TSchedulerEvent& pattern, const TValue& resource, bool editedSeries,
                   TIndexedSeries* indexed = nullptr);

    TDateTime periodFinish_ = 0;
    TDateTime now_ = 0;
    bool reminderMode_ = false;
    TDateTime periodStart_ = 0;
    TSchedulerStorage* storage_ = nullptr;

private:
    // What the copies of a fill depend on besides the rows of their events.
    struct TFillSettings {
        const TSchedulerStorage* storage = nullptr;
        TDateTime start = 0, finish = 0;
        double timeBias = 0;
        int startOfWeek = -1;
        int fieldCount = 0;
        bool operator==(const TFillSettings&) const = default;
    };
    // The copies made for one stored event: items [begin, end) of the fill, made from its
    // row (by index and record ID) with a copy time bias, and for a series from the rows of
    // its exceptions, chain[chainBegin, chainEnd) (event, row) in chain order.
    struct TRun {
        const TSchedulerEvent* event;
        int row;
        std::int32_t id;
        double bias;
        std::size_t begin, end;
        std::size_t chainBegin, chainEnd;
    };
    struct TKeptItem {
        const TSchedulerControlEvent* copy;
        std::uint32_t revision;
    };
    static TFillSettings SettingsOf(const TSchedulerStorage& storage, TDateTime start,
                                    TDateTime finish);
    // Moves the copies of the event's run of the last fill into the list when they still
    // hold; false (nothing moved) otherwise.
    bool TakeOverRun(const TSchedulerEvent& event);
    void RecordRun(const TSchedulerEvent& event, std::size_t begin);
    bool Accepted(TSchedulerEvent& event) const;
    bool SingleTimesPass(const TSchedulerEvent& event) const;
    // The occurrence rule for the calculator's current occurrence. lastAdded is the copy this
    // series added last (for the pruning of past occurrences in reminder mode).
    void AddOccurrence(TSchedulerEvent& pattern, const TSchedulerOccurrenceCalculator& calc,
                       TSchedulerControlEvent*& lastAdded);

    // Exceptions of a series expanded without an index entry. Kept between series to save
    // allocations.
    TSeriesExceptions exceptions_;
    // The values of the pattern being expanded, read at its first listed occurrence and
    // shared by the copies of all its occurrences (not while a filter handler could change
    // the pattern between two of them); kept in the index entry, when there is one, for the
    // next queries.
    TSharedEventValues patternValues_;
    // What the occurrence copies take from the pattern, read with patternValues_.
    TSchedulerControlEvent::TOccurrenceValues patternShared_;
    TIndexedSeries* indexed_ = nullptr;

    // What a fill recorded (while `recording_`): the record store's change count at its
    // start, its runs, and its items as they were at its end.
    struct TFillRecord {
        std::uint64_t changeCount = 0;
        std::vector<TRun> runs;
        std::vector<std::pair<const TSchedulerEvent*, int>> chains;
        std::vector<TKeptItem> items;
        void Clear();
    };
    // Lets go of the last fill's copies and record.
    void ForgetLastFill();

    bool recording_ = false;
    // Whether fill_ holds the whole record of the last fill, made under settings_.
    bool recorded_ = false;
    TFillSettings settings_;
    TFillRecord fill_;
    // The last fill's copies and record while this fill takes them over.
    std::vector<std::unique_ptr<TSchedulerControlEvent>> previous_;
    TFillRecord last_;
    TEventOrderLookup previousLookup_;
};

// True when the event belongs to the resource: its ResourceID equals it, or holds several
// values of which one equals it.
bool EventHasResource(const TSchedulerEvent& event, const TValue& resource);

}  // namespace pb
