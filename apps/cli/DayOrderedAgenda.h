#pragma once
// TDayOrderedAgenda: a period's events for people, in time order under a heading per day.
//
// The storage lists a period in its own order (stored order, each series replaced by its
// occurrences), which is not time order, and a period of centuries holds millions of
// occurrences. So the listing is sorted in bounded memory: the first pass keeps each event
// as a short line with its sort key; while the period holds at most `maxHeld` events that
// pass is all there is. Beyond that the lines are dropped and only a count per day is kept
// (four bytes a day: 15 MB for the whole calendar), and the period is listed again in
// windows of whole days holding at most `maxHeld` events each, each window sorted on its
// own. A single day with more events than that is written in the storage's order, with a
// note on the error stream.
//
// Every event is listed once, under the day it starts, or under the period's first day when
// it started before. Within a day: all-day events first, then by start; ties keep the
// storage's order.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "common/DateTime.h"

namespace pb {

class TSchedulerControlEvent;
class TSchedulerStorage;

class TDayOrderedAgenda {
public:
    static constexpr std::size_t kDefaultMaxHeld = 200000;

    TDayOrderedAgenda(TSchedulerStorage& storage, TDateTime from, TDateTime to,
                      std::size_t maxHeld = kDefaultMaxHeld);

    // Writes the days with events, a blank line between days. Returns the number of events
    // written.
    long long Write(std::ostream& out, std::ostream& err);
    // Queries the storage ran, for tests of the windows.
    int Queries() const { return queries_; }

private:
    struct TEntry {
        int Day;
        bool AllDay;
        TDateTime Start;
        long long Sequence;
        std::string Line;
    };

    TSchedulerStorage& storage_;
    TDateTime from_, to_;
    int fromDay_, toDay_;
    std::size_t maxHeld_;
    int queries_ = 0;
    int lastDay_ = 0;
    bool anyDay_ = false;

    int DayOf(const TSchedulerControlEvent& event) const;
    TEntry MakeEntry(const TSchedulerControlEvent& event, long long sequence) const;
    void WriteEntries(std::vector<TEntry>& entries, std::ostream& out);
    void WriteHeading(int day, std::ostream& out);
    long long WriteWindow(int firstDay, int lastDay, bool crowded, std::ostream& out,
                          std::ostream& err);
};

}  // namespace pb
