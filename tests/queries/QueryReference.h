/*
 * Recomputes the period and reminder queries in the slowest direct way, so the rows of the fast
 * list can be compared with them. Run visits the stored events in storage order. It checks singles
 * against the window or reminder date, and expands each pattern through
 * TSchedulerOccurrenceCalculator. For each occurrence, the pattern's exception chain is searched.
 * A row removed later keeps its slot with a null source, and Run drops such rows at the end.
 * RowsOf turns a filled list into the same row shape, and PrintTo makes gtest print rows, with
 * pattern data, when they differ.
 */
#pragma once
// The period and reminder queries written out plainly, step by step as the rules describe
// them: every series walked from its first occurrence, the exception of every occurrence
// looked up by walking the pattern's chain. The fast queries must give the same rows.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/Value.h"
#include "queries/SchedulerFilteredEventList.h"
#include "recurrence/SchedulerOccurrenceCalculator.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb::test {

// One listed item: the stored event it comes from (the pattern for an occurrence), its type,
// occurrence index and times.
struct TQueryRow {
    // Null marks a row removed by the reminder rule; Run leaves such rows out.
    const TSchedulerEvent* source;
    std::int32_t type;
    std::int32_t index;
    TDateTime start;
    TDateTime finish;
    // The defaulted comparison checks source by pointer, so rows match only when they come from
    // the same stored event object.
    bool operator==(const TQueryRow&) const = default;
};

// gtest finds PrintTo by argument-dependent lookup and uses it to print rows in failure messages.
inline void PrintTo(const TQueryRow& r, std::ostream* os) {
    *os << "{" << (r.source ? r.source->Caption() : std::string("-")) << " type " << r.type << " k "
        << r.index << " " << r.start << ".." << r.finish;
    if (r.source && r.source->EventType() == etPattern) {
        TRecurrenceData d = r.source->RecurrenceInfo().GetData();
        *os << " [kind " << int(d.RecurrenceKind) << " dk " << int(d.DayKind) << " di "
            << d.DayIndex << " iv " << d.Interval << " wd " << int(d.WeekDays) << " count "
            << d.OccurrenceCount << " end " << d.EndDate << " ra " << d.RemindAfter << " start "
            << r.source->Start() << "]";
    }
    *os << "}";
}

class TReferenceQuery {
public:
    TReferenceQuery(TSchedulerStorage& storage, TDateTime start, TDateTime finish, bool reminder,
                    TDateTime now, TValue resource = TValue())
        : storage_(storage),
          start_(start),
          finish_(finish),
          reminder_(reminder),
          now_(now),
          resource_(std::move(resource)) {}

    std::vector<TQueryRow> Run() {
        rows_.clear();
        for (int i = 0; i < storage_.EventCount(); ++i) {
            TSchedulerEvent& e = storage_.Events(i);
            // Changed and deleted exceptions are not visited here. A changed exception is only
            // listed when its pattern's walk reaches its index, so orphans never appear.
            if (e.EventType() == etSingle)
                AddSingle(e);
            else if (e.EventType() == etPattern)
                AddSeries(e);
        }
        std::vector<TQueryRow> result;
        for (const auto& r : rows_)
            if (r.source)
                result.push_back(r);
        return result;
    }

private:
    bool Accepted(TSchedulerEvent& e) {
        bool accept = true;
        // Without a handler, accept stays true and every event passes.
        if (storage_.OnFilterEvent())
            storage_.OnFilterEvent()(storage_, e, accept);
        return accept;
    }

    void AddSingle(TSchedulerEvent& e) {
        if (!Accepted(e))
            return;
        if (!resource_.IsNull() && !EventHasResource(e, resource_))
            return;
        if (reminder_) {
            // For reminders, the window start is ignored. A single is listed when its reminder
            // flag is set and its reminder date is at or before the limit.
            if (!e.Reminder() || !(e.ReminderDate() <= finish_))
                return;
        } else if (!(e.Start() <= finish_ && e.Finish() >= start_)) {
            return;
        }
        rows_.push_back({&e, e.EventType(), e.RecurrenceIndex(), e.Start(), e.Finish()});
    }

    void AddSeries(TSchedulerEvent& pattern) {
        TSchedulerOccurrenceCalculator calc(pattern.SeriesPattern(), start_, finish_);
        // Holds the index in rows_ of the last reminder occurrence added; SIZE_MAX means none.
        std::size_t remembered = SIZE_MAX;
        while (calc.GetNextOccurrence()) {
            const int k = calc.OccurrenceIndex();
            TSchedulerEvent* found = nullptr;
            // The first exception in chain order with the occurrence's index wins; later ones for
            // the same index are ignored.
            for (TSchedulerEvent* e = pattern.NextException(); e && !found; e = e->NextException())
                if (e->RecurrenceIndex() == k)
                    found = e;
            // Any exception replaces the occurrence. A changed one is judged as a single with its
            // own times and resource, while a deleted one lists nothing.
            if (found) {
                if (found->EventType() == etChangedOccurrence)
                    AddSingle(*found);
                continue;
            }
            if (!resource_.IsNull() && !EventHasResource(pattern, resource_))
                continue;
            const TDateTime s = calc.OccurrenceStart();
            const TDateTime f = calc.OccurrenceFinish();
            if (reminder_) {
                // Unlike singles, occurrences need a start strictly after RemindAfter and strictly
                // before the limit.
                if (!pattern.Reminder() || !(s > pattern.RecurrenceInfo().RemindAfter()) ||
                    !(s < finish_))
                    continue;
                // When today is after this occurrence's date, the previously kept occurrence is
                // dropped, so only the latest past occurrence survives. For example, with now on
                // 12 December and a daily series: the 10th is added; at the 11th the 10th is
                // removed; at the 12th the 11th stays. The removal happens even if the filter then
                // rejects this occurrence.
                if (DateOf(now_) > DateOf(s) && remembered != SIZE_MAX) {
                    rows_[remembered].source = nullptr;  // freed and removed
                    remembered = SIZE_MAX;
                }
            } else if (!(s <= finish_ && f >= start_)) {
                continue;
            }
            // The filter sees the occurrence as the list's copy would show it.
            TSchedulerControlEvent copy(pattern);
            // Start and finish are set with the copy's TimeBias added, while the row stores the
            // calculator's own times s and f.
            copy.SetValue(fiStart, TValue::Date(s + copy.TimeBias()));
            copy.SetValue(fiFinish, TValue::Date(f + copy.TimeBias()));
            copy.SetValue(fiRecurrenceIndex, TValue(static_cast<std::int32_t>(k)));
            copy.SetValue(fiEventType, TValue(static_cast<std::int32_t>(etOccurrence)));
            copy.SetPattern(&pattern);
            if (!Accepted(copy))
                continue;
            rows_.push_back({&pattern, etOccurrence, k, s, f});
            if (reminder_)
                remembered = rows_.size() - 1;
        }
    }

    TSchedulerStorage& storage_;
    TDateTime start_, finish_;
    bool reminder_;
    TDateTime now_;
    TValue resource_;
    // Removed rows stay in place with a null source, so the index kept in remembered never shifts.
    std::vector<TQueryRow> rows_;
};

// The rows of a filled list, in list order.
inline std::vector<TQueryRow> RowsOf(const TSchedulerFilteredEventList& list) {
    // Reads each list item's source, type, index and times in list order, so order differences
    // also fail the comparison.
    std::vector<TQueryRow> rows;
    for (int i = 0; i < list.Count(); ++i) {
        TSchedulerControlEvent* c = list.Items(i);
        rows.push_back(
            {c->Source(), c->EventType(), c->RecurrenceIndex(), c->Start(), c->Finish()});
    }
    return rows;
}

}  // namespace pb::test
