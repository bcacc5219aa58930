#pragma once
// TIndexedSeries: what a period query needs of one stored series, read once and kept by the
// period index for as long as the rows it was read from stay as they were: the occurrence
// pattern and its rule, the exceptions by occurrence index, the stretch of the time line
// that the series' copies can fall in, and the pattern's values that the copies of its
// occurrences share.
//
// TSeriesRows is what the reading depends on, taken straight from the rows' columns: an
// entry whose rows read the same again is still right, and is kept.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/DateTime.h"
#include "common/Value.h"
#include "recurrence/OccurrencePattern.h"
#include "recurrence/RecurrenceRule.h"
#include "storage/RecordStoreColumn.h"
#include "storage/SchedulerControlEvent.h"

namespace pb {

class TSchedulerEvent;
class TSchedulerStorageDataController;

// Exceptions of a series: (occurrence index, exception), ascending, only the one stored last
// for each index (the chain runs from the exception stored last, so the first met wins).
using TSeriesExceptions = std::vector<std::pair<std::int64_t, TSchedulerEvent*>>;
void ReadSeriesExceptions(const TSchedulerEvent& pattern, TSeriesExceptions& exceptions);

struct TIndexedSeries {
    // Read from a stored pattern that is not being edited.
    explicit TIndexedSeries(const TSchedulerEvent& pattern);

    TOccurrencePattern pattern;
    TRecurrenceRule rule;
    TSeriesExceptions exceptions;
    // Every occurrence and changed occurrence the series can list for a period lies within
    // [from, to] of the time line; `bounded` false when that is not known.
    bool bounded = false;
    TDateTime from = 0;
    TDateTime to = 0;
    // The pattern's values as its occurrence copies read them; made by the first query that
    // lists an occurrence and dropped with every change of the storage, since they hold
    // fields that TSeriesRows does not look at.
    TSharedEventValues values;

    bool Touches(TDateTime timeLineStart, TDateTime timeLineFinish) const {
        return !bounded || (from <= timeLineFinish && to >= timeLineStart);
    }
};

// The row values an entry is read from: the pattern's start, finish and pattern bytes, and
// for every exception of its chain, in chain order, the event, its type, occurrence index,
// start and finish.
struct TSeriesRows {
    struct TLink {
        const TSchedulerEvent* event;
        int row;
        std::int32_t type, index;
        double start, finish;
        std::uint8_t nulls;
        bool operator==(const TLink&) const = default;
    };
    int row = -1;
    double start = 0, finish = 0;
    std::uint8_t nulls = 0;
    // The stored pattern value, of whatever kind it is.
    TValue bytes;
    std::vector<TLink> chain;
    bool operator==(const TSeriesRows& other) const {
        return row == other.row && start == other.start && finish == other.finish &&
               nulls == other.nulls && bytes.Kind() == other.bytes.Kind() &&
               bytes == other.bytes && chain == other.chain;
    }
};

// Reads TSeriesRows from the record store's columns.
class TSeriesRowReader {
public:
    explicit TSeriesRowReader(const TSchedulerStorageDataController& store);
    // False when the columns are not of the kinds expected.
    bool Usable() const { return usable_; }
    // False when some row of the series cannot be read (the caller then keeps no entry).
    bool Read(const TSchedulerEvent& pattern, TSeriesRows& rows) const;

private:
    bool usable_ = false;
    int rowCount_ = 0;
    const std::vector<double>*starts_ = nullptr, *finishes_ = nullptr;
    const std::vector<std::uint8_t>*startNulls_ = nullptr, *finishNulls_ = nullptr;
    const TPooledColumn<TValue>* bytes_ = nullptr;
    const std::int32_t *types_ = nullptr, *indexes_ = nullptr;
    const std::uint8_t *typeNulls_ = nullptr, *indexNulls_ = nullptr;
};

}  // namespace pb
