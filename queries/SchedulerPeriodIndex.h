#pragma once
// TSchedulerPeriodIndex: the storage's events arranged so that a period query looks only at
// the events that can fall in its period. Stored single events are kept sorted by the time
// line of their start, with the longest of their spans as the look-back. Each series keeps
// what its expansion reads (TIndexedSeries), with the stretch of the time line it can list
// copies in; a query is offered the series whose stretch touches its period. Every other
// event a query offers (events without a readable type or rows, series whose rows cannot be
// read from the columns) is always a candidate. Exceptions and stored occurrences, which a
// query never offers on their own, are left out.
//
// The index describes the event list of one EventsVersion of the storage and is rebuilt
// lazily after any change, and after a change of the first day of the week, which weekly
// series count from; it is not used while the storage is updating or locked, while an
// event is being edited (it then reads its edit buffer), or while a filter handler runs code
// of the owner's for every event. A rebuild reads the times straight from the columns, and
// keeps the entry of every series whose rows (TSeriesRows) read the same as before. What it
// found for a position whose row did not change since the last build (the record store's
// change stamps) it takes over without reading again: the key and span of a single event,
// the entry of a series (its values included) whose exceptions' rows are all unchanged too.
// While no event took another position or row since (the storage's PlacesVersion) and every
// position still holds the row of the same number, a rebuild does not even visit the other
// positions: it reads again the positions of the changed rows, the ones added after them and
// the series whose exceptions among those rows came or went, and changes only their parts of
// the index in place.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/DateTime.h"
#include "queries/EventOrderLookup.h"
#include "queries/IndexedSeries.h"
#include "storage/SchedulerStorageQueryCache.h"

namespace pb {

class TSchedulerStorage;
class TSchedulerStorageDataController;

class TSchedulerPeriodIndex final : public TSchedulerStorageQueryCache {
public:
    // The storage's index, made or rebuilt as needed; nullptr when the storage's state does
    // not allow one right now (see above), and the caller scans every event instead.
    static TSchedulerPeriodIndex* For(TSchedulerStorage& storage);

    // Positions in the storage's event list of every event that may touch [start, finish]
    // (time-line values), ascending; a superset of the events a query would list. False
    // when the period's ends are not numbers: the caller scans every event then.
    bool Candidates(TDateTime start, TDateTime finish, std::vector<int>& positions) const;
    // The entry of the series at a position of the storage's event list; nullptr when the
    // position holds no indexed series. Valid until the next call of For.
    TIndexedSeries* Series(int position) const;

private:
    // What every entry was read with: entries made under other settings are all dropped.
    struct TSettings {
        double timeBias = 0;
        int startOfWeek = 0;
        int fieldCount = 0;
        bool operator==(const TSettings&) const = default;
    };
    struct TSeriesSlot {
        int position = 0;
        const TSchedulerEvent* event = nullptr;
        TSeriesRows rows;
        std::unique_ptr<TIndexedSeries> entry;
    };
    // The columns a build reads the events' types and times from.
    struct TRowView;
    enum class TKind : std::uint8_t { Skipped, Single, Series, Other };
    static TSettings SettingsOf(const TSchedulerStorage& storage);
    void Build(TSchedulerStorage& storage);
    // What the position is for the index: a single event (with its key and span), a pattern to
    // read as a series, a position left out, or one offered to every query.
    static TKind Classify(const TSchedulerEvent& event, const TRowView& view, TDateTime& key,
                          TDateTime& span);
    // The positions a rebuild in place reads again (see above), into revisit_; false when it
    // cannot be made in place.
    bool PlanUpdate(TSchedulerStorage& storage);
    void Update(TSchedulerStorage& storage);
    // Reads the series at a position again in its slot, or in a new one; false (no slot left)
    // when its rows cannot be read.
    bool UpdateSeries(int position, const TSchedulerEvent& event, const TSeriesRowReader& reader);
    void RemoveSeries(int position);
    void RenumberSlots(std::size_t from);
    // Takes the pairs `gone` out of byStart_ and puts `added` in, keeping the order.
    void ReplaceKeys(std::vector<std::pair<TDateTime, int>>& gone,
                     std::vector<std::pair<TDateTime, int>>& added);
    // Makes byStart_ the sorted pairs of `keys` (by position, not-a-number: not indexed).
    void Sort(const std::vector<TDateTime>& keys);
    // Adds the series at the position, with the entry of the last build when its rows read
    // the same; false when its rows cannot be read.
    bool IndexSeries(int position, const TSchedulerEvent& event, const TSeriesRowReader& reader,
                     std::vector<TSeriesSlot>& previous);
    // Takes over the slot of the last build when neither the pattern's row nor any row of its
    // chain changed since; false (nothing taken) otherwise.
    bool KeepSeries(int position, const TSchedulerEvent& event,
                    const TSchedulerStorageDataController& store, std::uint64_t since,
                    TSeriesSlot& old);
    void AddSlot(TSeriesSlot slot);
    // Marks the rows of the slot's exceptions as the slot's (owner: its position), or clears
    // the marks it made (owner -1).
    void MarkChain(const TSeriesSlot& slot, int owner);

    std::uint64_t version_ = 0;
    std::uint64_t placesVersion_ = 0;
    bool built_ = false;
    // Position i held row i for every position at the last build.
    bool aligned_ = false;
    // What the last build found for every position, valid when `positionsKept_`: the row read,
    // its record ID and its kind, the span of a single event, and the record store's change count then.
    bool positionsKept_ = false;
    std::uint64_t changeCount_ = 0;
    std::vector<int> rowOf_;
    std::vector<std::int32_t> idOf_;
    std::vector<TKind> kindOf_;
    std::vector<TDateTime> spanOf_;
    TSettings settings_;
    // The series, by position ascending, and the slot of every position (-1: none).
    std::vector<TSeriesSlot> series_;
    std::vector<int> slotOf_;
    // By row: the position of the series whose exception the row is (-1: none).
    std::vector<int> chainOwner_;
    // The positions a rebuild in place reads again, ascending.
    std::vector<int> revisit_;
    // The stretch of every series, in the order of series_, for the look-up of a query.
    struct TStretch {
        TDateTime from, to;
        int position;
    };
    std::vector<TStretch> stretches_;
    // The slots of the last build, found by event.
    TEventOrderLookup previousLookup_;
    TSeriesRows scratch_;
    // (time line of the start, position), sorted.
    std::vector<std::pair<TDateTime, int>> byStart_;
    // The keys byStart_ was last made from, by position.
    std::vector<TDateTime> keyOf_;
    // The longest finish-minus-start of the indexed events (at least 0).
    TDateTime longestSpan_ = 0;
    // Positions offered to every query, ascending.
    std::vector<int> always_;
    // Scratch for the sorted single events and series of one query.
    mutable std::vector<int> singles_;
    mutable std::vector<int> touched_;
    mutable std::vector<int> merged_;
};

}  // namespace pb
