// Occurrence calculation speed: the plain walk per occurrence, and one week's occurrences of a
// long-running series found by seeking, compared with a series that has just started.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench/BenchSupport.h"
#include "recurrence/SchedulerOccurrenceCalculator.h"

#ifdef PB_HAVE_LIBICAL
#include <libical/ical.h>
#endif

namespace pb {
namespace {

// A named occurrence pattern: `name` labels the benchmark rows and is the suffix of the printed
// metric names.
struct TRule {
    const char* name;
    TOccurrencePattern pattern;
    // The same dates as an iCalendar rule ("the 31st, or the last day of a shorter month"
    // is the last of days 28..31).
    const char* rrule;
};

// Seven rules, all starting at `start` and lasting an hour; their order matters, since the
// benchmarks pick them by index 0..6 and ReportMetrics pairs the old and fresh lists by index.
std::vector<TRule> Rules(TDateTime start) {
    auto make = [start](std::uint8_t kind, int interval, std::uint8_t dayKind, int dayIndex,
                        TDays days) {
        TOccurrencePattern p;
        p.Start = start;
        p.Duration = 1.0 / 24;
        p.RecurrenceKind = kind;
        p.Interval = interval;
        p.DayKind = dayKind;
        p.DayIndex = dayIndex;
        // Only the weekly rules pass days here; the others pass an empty set.
        p.WeekDays = days.bits;
        p.OccurrenceCount = -1;
        p.StartOfWeek = dMonday;
        return p;
    };
    return {
        {"daily", make(rkDaily, 1, dkDay, 1, {}), "FREQ=DAILY"},
        {"daily3", make(rkDaily, 3, dkDay, 1, {}), "FREQ=DAILY;INTERVAL=3"},
        {"weekly_mwf", make(rkWeekly, 1, dkDay, 1, {dMonday, dWednesday, dFriday}),
         "FREQ=WEEKLY;BYDAY=MO,WE,FR;WKST=MO"},
        {"biweekly_mf", make(rkWeekly, 2, dkDay, 1, {dMonday, dFriday}),
         "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR;WKST=MO"},
        {"monthly_last_fri", make(rkMonthly, 1, dkFriday, 5, {}), "FREQ=MONTHLY;BYDAY=-1FR"},
        {"monthly_31", make(rkMonthly, 1, dkDayOfMonth, 31, {}),
         "FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1"},
        {"yearly_feb29", make(rkYearly, 2, dkDayOfMonth, 29, {}),
         "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28,29;BYSETPOS=-1"},
    };
}

// Monday 4 January 2016, about eleven years of occurrences before the measured week.
const TDateTime kOldStart = EncodeDateTime(2016, 1, 4, 9);
const TDateTime kNewStart = EncodeDateTime(2026, 12, 1, 9);
const TDateTime kWalkEnd = EncodeDate(2026, 12, 31);
const TDateTime kWeekStart = EncodeDate(2026, 12, 14);
// 0.99999 of a day ends the window a moment before midnight, so the range covers Monday 14 to
// Sunday 20 December 2026.
const TDateTime kWeekEnd = EncodeDate(2026, 12, 20) + 0.99999;

// Steps from the series start to kWalkEnd, so its cost grows with the number of occurrences; the
// count it returns divides the timing into a per-occurrence figure.
int WalkAll(const TOccurrencePattern& p) {
    TSchedulerOccurrenceCalculator c(p, p.Start, kWalkEnd);
    int n = 0;
    while (c.GetNextOccurrence())
        ++n;
    return n;
}

#ifdef PB_HAVE_LIBICAL
// The same walk by libical, from 4 January 2016 09:00 to the end of 2026.
int WalkAllLibical(const char* rrule) {
    const icalrecurrencetype recurrence = icalrecurrencetype_from_string(rrule);
    const icaltimetype start = icaltime_from_string("20160104T090000");
    const icaltimetype end = icaltime_from_string("20261231T235959");
    icalrecur_iterator* it = icalrecur_iterator_new(recurrence, start);
    int n = 0;
    for (icaltimetype t = icalrecur_iterator_next(it);
         !icaltime_is_null_time(t) && icaltime_compare(t, end) <= 0;
         t = icalrecur_iterator_next(it))
        ++n;
    icalrecur_iterator_free(it);
    return n;
}
#endif

int Week(const TOccurrencePattern& p) {
    TSchedulerOccurrenceCalculator c(p, kWeekStart, kWeekEnd);
    // Jumping to the week's start before stepping is what should make the cost independent of how
    // long ago the series began.
    c.SeekTo(kWeekStart);
    int n = 0;
    while (c.GetNextOccurrence())
        ++n;
    return n;
}

// Best of several rounds of processor time (the machine is shared, so wall time would
// measure the neighbours), each long enough to be measured: nanoseconds per call.
template <typename F>
double NanosecondsPerCall(F f) {
    // Starts high so the first round's figure always replaces it.
    double best = 1e300;
    for (int round = 0; round < 7; ++round) {
        long calls = 0;
        const std::clock_t begin = std::clock();
        std::clock_t now = begin;
        // Calls run in batches of 256 so clock() is read rarely, until at least a twentieth of a
        // second of processor time has passed; for example 512,000 calls in 0.05 s give 5e7 ns /
        // 512,000, about 97.7 ns per call.
        do {
            for (int i = 0; i < 256; ++i)
                benchmark::DoNotOptimize(f());
            calls += 256;
            now = std::clock();
        } while (now - begin < CLOCKS_PER_SEC / 20);
        // Ticks are turned into nanoseconds and shared among the calls; the best of seven rounds
        // is kept.
        best = std::min(best, (now - begin) * (1e9 / CLOCKS_PER_SEC) / calls);
    }
    return best;
}

void BM_Walk(benchmark::State& state) {
    // state.range(0) is the rule's index, matching the seven entries of Rules.
    const TRule rule = Rules(kOldStart)[state.range(0)];
    state.SetLabel(rule.name);
    long occurrences = 0;
    for (auto _ : state)
        occurrences += WalkAll(rule.pattern);
    // Reports the occurrences walked, so the table shows occurrences per second rather than walks.
    state.SetItemsProcessed(occurrences);
}
BENCHMARK(BM_Walk)->DenseRange(0, 6);

void BM_WeekOfOldSeries(benchmark::State& state) {
    const TRule rule = Rules(kOldStart)[state.range(0)];
    state.SetLabel(rule.name);
    for (auto _ : state)
        benchmark::DoNotOptimize(Week(rule.pattern));
}
BENCHMARK(BM_WeekOfOldSeries)->DenseRange(0, 6);

void ReportMetrics() {
    const std::vector<TRule> old = Rules(kOldStart), fresh = Rules(kNewStart);
    double worstAgeRatio = 0;
    for (std::size_t i = 0; i < old.size(); ++i) {
        const int count = WalkAll(old[i].pattern);
        // The walk's count is taken once beforehand, and the time of a whole walk is divided by
        // it.
        const double walk = NanosecondsPerCall([&] { return WalkAll(old[i].pattern); }) / count;
        std::printf("METRIC recurrence.walk_ns_per_occurrence.%s %.1f\n", old[i].name, walk);
#ifdef PB_HAVE_LIBICAL
        const int theirCount = WalkAllLibical(old[i].rrule);
        // A disagreement is only printed; the comparison metric is still reported.
        if (theirCount != count)
            std::printf("# %s: libical finds %d occurrences, the calculator %d\n", old[i].name,
                        theirCount, count);
        const double theirs =
            NanosecondsPerCall([&] { return WalkAllLibical(old[i].rrule); }) / theirCount;
        std::printf("# %s walk: %.1f ns per occurrence, libical %.1f ns\n", old[i].name, walk,
                    theirs);
        // Below 1 means the calculator walks faster than libical per occurrence.
        std::printf("METRIC recurrence.vs_libical.%s %.4f\n", old[i].name, walk / theirs);
#endif
        const double oldWeek = NanosecondsPerCall([&] { return Week(old[i].pattern); });
        const double newWeek = NanosecondsPerCall([&] { return Week(fresh[i].pattern); });
        // The worst rule sets the metric: close to 1 means the week's cost does not grow with the
        // series' age.
        worstAgeRatio = std::max(worstAgeRatio, oldWeek / newWeek);
        std::printf("# %s week: started 2016 %.1f ns, started December 2026 %.1f ns\n", old[i].name,
                    oldWeek, newWeek);
        // Index 0 is the daily rule.
        if (i == 0)
            std::printf("METRIC recurrence.week_daily_ns %.1f\n", oldWeek);
    }
    std::printf("METRIC recurrence.seek_age_ratio %.2f\n", worstAgeRatio);
}

}  // namespace
}  // namespace pb

int main(int argc, char** argv) {
    pb::bench::RunBenchmarks(argc, argv);
    // These figures come from NanosecondsPerCall's own timing, not from the benchmark table above.
    pb::ReportMetrics();
    return 0;
}
