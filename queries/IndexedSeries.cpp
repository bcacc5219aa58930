#include "queries/IndexedSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "storage/EventFields.h"
#include "storage/RecordStorePooledColumn.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorageDataController.h"

namespace pb {

namespace {

// Kept around both ends of a stretch, so that no rounding between day numbers, date-times and
// the time line can leave out a copy at an exact end; the query tests every copy exactly.
constexpr TDateTime kStretchMargin = 2.0;

constexpr std::uint8_t kStartNull = 1, kFinishNull = 2, kTypeNull = 4, kIndexNull = 8;

}  // namespace

void ReadSeriesExceptions(const TSchedulerEvent& pattern, TSeriesExceptions& exceptions) {
    exceptions.clear();
    for (TSchedulerEvent* e = pattern.NextException(); e; e = e->NextException())
        exceptions.emplace_back(e->RecurrenceIndex(), e);
    if (exceptions.size() > 1) {
        auto byIndex = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::stable_sort(exceptions.begin(), exceptions.end(), byIndex);
        auto sameIndex = [](const auto& a, const auto& b) { return a.first == b.first; };
        exceptions.erase(std::unique(exceptions.begin(), exceptions.end(), sameIndex),
                         exceptions.end());
    }
}

// The stretch follows the occurrence walk: occurrence days run from the rule's start day up
// to the last day the count or the end date admits (the end date compared as a whole day,
// no day past the calendar for a series without end), each occurrence starting within its
// day and lasting the pattern's duration (none when the walk cannot use it); a changed
// occurrence is listed by its own start and finish.
TIndexedSeries::TIndexedSeries(const TSchedulerEvent& event)
    : pattern(event.SeriesPattern()), rule(pattern) {
    ReadSeriesExceptions(event, exceptions);
    bounded = true;
    from = std::numeric_limits<TDateTime>::infinity();
    to = -std::numeric_limits<TDateTime>::infinity();
    auto take = [&](TDateTime a, TDateTime b) {
        if (!std::isfinite(a) || !std::isfinite(b)) {
            bounded = false;
            return;
        }
        from = std::min(from, a);
        to = std::max(to, b);
    };
    if (rule.HasStart()) {
        const bool timed = IsCalendarDateTime(pattern.Start) && std::isfinite(pattern.Duration) &&
                           std::fabs(pattern.Duration) < kMaxDayNumber - kMinDayNumber;
        const TDateTime length = timed ? std::max(0.0, pattern.Duration) : 0.0;
        double last = kMaxDayNumber;
        if (pattern.OccurrenceCount == 0) {
            if (std::isfinite(pattern.EndDate))
                last = std::min(last, std::floor(pattern.EndDate));
        } else if (pattern.OccurrenceCount > 0) {
            std::int64_t day;
            if (rule.DateOfIndex(static_cast<std::int64_t>(pattern.OccurrenceCount) - 1, day))
                last = static_cast<double>(day);
        }
        const auto first = static_cast<double>(rule.StartDay());
        if (last >= first)
            take(first, last + 1 + length);
    }
    for (const auto& [index, e] : exceptions)
        if (e->EventType() == etChangedOccurrence)
            take(TimeLine(e->Start()), TimeLine(e->Finish()));
    from -= kStretchMargin;
    to += kStretchMargin;
}

TSeriesRowReader::TSeriesRowReader(const TSchedulerStorageDataController& store)
    : rowCount_(store.RecordCount()) {
    const auto start = store.ColumnArrays(fiStart);
    const auto finish = store.ColumnArrays(fiFinish);
    const auto bytes = store.ColumnArrays(fiRecurrenceInfo);
    starts_ = start.dates;
    startNulls_ = start.nulls;
    finishes_ = finish.dates;
    finishNulls_ = finish.nulls;
    bytes_ = bytes.variants;
    usable_ = starts_ && startNulls_ && finishes_ && finishNulls_ && bytes_ &&
              store.IntegerColumnView(fiEventType, types_, typeNulls_) &&
              store.IntegerColumnView(fiRecurrenceIndex, indexes_, indexNulls_);
}

bool TSeriesRowReader::Read(const TSchedulerEvent& pattern, TSeriesRows& rows) const {
    auto readable = [&](const TSchedulerEvent& e) {
        return usable_ && e.EditingLevel() == 0 && e.RecordIndex() >= 0 &&
               e.RecordIndex() < rowCount_;
    };
    auto time = [](const std::vector<double>& values, const std::vector<std::uint8_t>& nulls,
                   int row, std::uint8_t flag, std::uint8_t& flags) {
        if (nulls[row] == 0)
            return values[row];
        flags |= flag;
        return 0.0;
    };
    if (!readable(pattern))
        return false;
    const int row = pattern.RecordIndex();
    rows.row = row;
    rows.nulls = 0;
    rows.start = time(*starts_, *startNulls_, row, kStartNull, rows.nulls);
    rows.finish = time(*finishes_, *finishNulls_, row, kFinishNull, rows.nulls);
    rows.bytes = bytes_->At(row);
    rows.chain.clear();
    for (const TSchedulerEvent* e = pattern.NextException(); e; e = e->NextException()) {
        if (!readable(*e))
            return false;
        const int r = e->RecordIndex();
        TSeriesRows::TLink link{e, r, 0, 0, 0, 0, 0};
        link.start = time(*starts_, *startNulls_, r, kStartNull, link.nulls);
        link.finish = time(*finishes_, *finishNulls_, r, kFinishNull, link.nulls);
        if (typeNulls_[r] == 0)
            link.type = types_[r];
        else
            link.nulls |= kTypeNull;
        if (indexNulls_[r] == 0)
            link.index = indexes_[r];
        else
            link.nulls |= kIndexNull;
        rows.chain.push_back(link);
    }
    return true;
}

}  // namespace pb
