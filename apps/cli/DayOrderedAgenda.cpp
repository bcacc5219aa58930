/*
 * Lists a period's events sorted by day and time while holding a bounded number of lines. Write
 * runs one query; if it yields no more than maxHeld_ events it sorts and writes them, otherwise it
 * counts events per day and cuts the days into windows, each listed by WriteWindow with a query of
 * its own. lastDay_ and anyDay_ carry across windows, so headings and blank lines come out as in
 * one listing.
 */
#include "apps/cli/DayOrderedAgenda.h"

#include <algorithm>
#include <cstdint>

#include "apps/cli/AgendaText.h"
#include "apps/cli/StreamedEventList.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb {

TDayOrderedAgenda::TDayOrderedAgenda(TSchedulerStorage& storage, TDateTime from, TDateTime to,
                                     std::size_t maxHeld)
    : storage_(storage),
      from_(from),
      to_(to),
      fromDay_(DayNumber(DateOf(from))),
      toDay_(DayNumber(DateOf(to))),
      maxHeld_(std::max<std::size_t>(maxHeld, 1)) {}

int TDayOrderedAgenda::DayOf(const TSchedulerControlEvent& event) const {
    return std::max(DayNumber(DateOf(event.Start())), fromDay_);
}

TDayOrderedAgenda::TEntry TDayOrderedAgenda::MakeEntry(const TSchedulerControlEvent& event,
                                                       long long sequence) const {
    const int day = DayOf(event);
    return {day, event.AllDayEvent(), TimeLine(event.Start()), sequence, AgendaLine(event, day)};
}

void TDayOrderedAgenda::WriteHeading(int day, std::ostream& out) {
    if (anyDay_ && day == lastDay_)
        return;
    if (anyDay_)
        out << '\n';
    out << DayHeading(day) << '\n';
    anyDay_ = true;
    lastDay_ = day;
}

void TDayOrderedAgenda::WriteEntries(std::vector<TEntry>& entries, std::ostream& out) {
    // std::sort is not stable, so Sequence, the order in which the query delivered the events,
    // breaks the remaining ties to keep the storage's order.
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        if (a.Day != b.Day)
            return a.Day < b.Day;
        if (a.AllDay != b.AllDay)
            return a.AllDay;
        if (a.Start != b.Start)
            return a.Start < b.Start;
        return a.Sequence < b.Sequence;
    });
    for (const TEntry& entry : entries) {
        WriteHeading(entry.Day, out);
        out << entry.Line << '\n';
    }
}

long long TDayOrderedAgenda::WriteWindow(int firstDay, int lastDay, bool crowded, std::ostream& out,
                                         std::ostream& err) {
    // Whole days: from the first day's midnight (the period's start for its first day) to the
    // next window's midnight, both included; events of a neighbouring day that touch a
    // window's edge are left to their own day's window.
    const TDateTime start = firstDay == fromDay_ ? from_ : static_cast<TDateTime>(firstDay);
    const TDateTime finish = lastDay == toDay_ ? to_ : static_cast<TDateTime>(lastDay + 1);
    std::vector<TEntry> entries;
    long long sequence = 0, written = 0;
    TStreamedEventList list([&](TSchedulerControlEvent& event) {
        const int day = DayOf(event);
        // The query also returns events of other days that overlap the window; each is written
        // only by the window that holds its own day.
        if (day < firstDay || day > lastDay)
            return;
        // A crowded window is a single day over the limit: its lines go out as the query yields
        // them and are never held.
        if (crowded) {
            WriteHeading(day, out);
            out << AgendaLine(event, day) << '\n';
            ++written;
        } else {
            entries.push_back(MakeEntry(event, sequence++));
        }
    });
    ++queries_;
    storage_.GetEvents(list, start, finish);
    if (crowded) {
        err << "pocketbell-cli: " << DayHeading(firstDay) << " holds more than " << maxHeld_
            << " events: they are listed in Pocketbell's event-list order\n";
        return written;
    }
    WriteEntries(entries, out);
    return static_cast<long long>(entries.size());
}

long long TDayOrderedAgenda::Write(std::ostream& out, std::ostream& err) {
    std::vector<TEntry> held;
    std::vector<std::uint32_t> perDay;
    long long sequence = 0;
    TStreamedEventList list([&](TSchedulerControlEvent& event) {
        if (perDay.empty()) {
            held.push_back(MakeEntry(event, sequence++));
            // Entries are held until their count passes maxHeld_; at maxHeld_ + 1 the held ones
            // become day counts and the swap frees their memory.
            if (held.size() <= maxHeld_)
                return;
            // Too many to sort at once: keep counts instead, windows come later.
            perDay.assign(static_cast<std::size_t>(toDay_ - fromDay_) + 1, 0);
            for (const TEntry& entry : held)
                ++perDay[entry.Day - fromDay_];
            std::vector<TEntry>().swap(held);
            return;
        }
        ++perDay[DayOf(event) - fromDay_];
    });
    ++queries_;
    storage_.GetEvents(list, from_, to_);
    if (perDay.empty()) {
        WriteEntries(held, out);
        return static_cast<long long>(held.size());
    }

    long long written = 0;
    // Windows are packed greedily. With maxHeld_ 3 and day counts 2, 1, 0, 4, 1: days 0 to 2 hold
    // 3; day 3 first flushes window 0 to 2, then gets a crowded window of its own; day 4 forms the
    // last window. Four queries run in all, the first pass included.
    int first = fromDay_;
    std::size_t inWindow = 0;
    for (int day = fromDay_; day <= toDay_; ++day) {
        const std::size_t count = perDay[day - fromDay_];
        if (count > maxHeld_) {
            if (inWindow > 0)
                written += WriteWindow(first, day - 1, false, out, err);
            written += WriteWindow(day, day, true, out, err);
            first = day + 1;
            inWindow = 0;
            continue;
        }
        // Adding this day would pass the limit, so the window ends at the day before and this day
        // starts the next one.
        if (inWindow + count > maxHeld_) {
            written += WriteWindow(first, day - 1, false, out, err);
            first = day;
            inWindow = 0;
        }
        inWindow += count;
        if (inWindow == 0)
            first = day + 1;  // empty days ahead of a window need no query of their own
    }
    if (inWindow > 0)
        written += WriteWindow(first, toDay_, false, out, err);
    return written;
}

}  // namespace pb
