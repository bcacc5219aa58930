// Occurrence calculation speed: the plain walk per occurrence, and one week's occurrences of a
// long-running series found by seeking, compared with a series that has just started.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "recurrence/SchedulerOccurrenceCalculator.h"

namespace pb {
namespace {

// Pairs a rule's label, used for the benchmark label and the METRIC names, with its pattern.
struct TRule {
    const char* name;
    TOccurrencePattern pattern;
};

// Seven rules sharing one start; their order matters, because the benchmarks pick by
// state.range(0) over 0..6 and ReportMetrics pairs old[i] with fresh[i].
std::vector<TRule> Rules(TDateTime start) {
    auto make = [start](std::uint8_t kind, int interval, std::uint8_t dayKind, int dayIndex,
                        TDays days) {
        TOccurrencePattern p;
        p.Start = start;
        // One hour, as a fraction of a day.
        p.Duration = 1.0 / 24;
        p.RecurrenceKind = kind;
        p.Interval = interval;
        p.DayKind = dayKind;
        p.DayIndex = dayIndex;
        p.WeekDays = days.bits;
        p.OccurrenceCount = -1;
        p.StartOfWeek = dMonday;
        return p;
    };
    return {
        {"daily", make(rkDaily, 1, dkDay, 1, {})},
        {"daily3", make(rkDaily, 3, dkDay, 1, {})},
        {"weekly_mwf", make(rkWeekly, 1, dkDay, 1, {dMonday, dWednesday, dFriday})},
        {"biweekly_mf", make(rkWeekly, 2, dkDay, 1, {dMonday, dFriday})},
        {"monthly_last_fri", make(rkMonthly, 1, dkFriday, 5, {})},
        {"monthly_31", make(rkMonthly, 1, dkDayOfMonth, 31, {})},
        {"yearly_feb29", make(rkYearly, 2, dkDayOfMonth, 29, {})},
    };
}

// The old start lies about eleven years before the measured week, the new one two weeks before it,
// so their week costs differ only in the series' age.
const TDateTime kOldStart = EncodeDateTime(2016, 1, 4, 9);
const TDateTime kNewStart = EncodeDateTime(2026, 12, 1, 9);
const TDateTime kWalkEnd = EncodeDate(2026, 12, 31);
const TDateTime kWeekStart = EncodeDate(2026, 12, 14);
// Adding 0.99999 of a day reaches Sunday 23:59:59, so the week's last day is included.
const TDateTime kWeekEnd = EncodeDate(2026, 12, 20) + 0.99999;

int WalkAll(const TOccurrencePattern& p) {
    // Walks from the series' own start, so the daily rule from kOldStart yields roughly 4,000
    // occurrences before kWalkEnd.
    TSchedulerOccurrenceCalculator c(p, p.Start, kWalkEnd);
    int n = 0;
    while (c.GetNextOccurrence())
        ++n;
    return n;
}

int Week(const TOccurrencePattern& p) {
    TSchedulerOccurrenceCalculator c(p, kWeekStart, kWeekEnd);
    // The seek is what the old-against-new comparison measures: without it every occurrence since
    // the start would be walked.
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
    // Starts far above any real figure so the first round always replaces it.
    double best = 1e300;
    for (int round = 0; round < 7; ++round) {
        long calls = 0;
        const std::clock_t begin = std::clock();
        std::clock_t now = begin;
        do {
            // Batches of 256 calls between clock reads keep the cost of std::clock out of the
            // figure.
            for (int i = 0; i < 256; ++i)
                benchmark::DoNotOptimize(f());
            calls += 256;
            now = std::clock();
        } while (now - begin < CLOCKS_PER_SEC / 20);
        // For example, 0.05 s over 100,000 calls gives 500 ns per call.
        best = std::min(best, (now - begin) * (1e9 / CLOCKS_PER_SEC) / calls);
    }
    return best;
}

void BM_Walk(benchmark::State& state) {
    const TRule rule = Rules(kOldStart)[state.range(0)];
    state.SetLabel(rule.name);
    long occurrences = 0;
    for (auto _ : state)
        occurrences += WalkAll(rule.pattern);
    // Counts occurrences, so the reported rate is occurrences per second, not walks.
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
        const double walk = NanosecondsPerCall([&] { return WalkAll(old[i].pattern); }) / count;
        std::printf("METRIC recurrence.walk_ns_per_occurrence.%s %.1f\n", old[i].name, walk);
        const double oldWeek = NanosecondsPerCall([&] { return Week(old[i].pattern); });
        const double newWeek = NanosecondsPerCall([&] { return Week(fresh[i].pattern); });
        // Keeps the worst rule: 300 ns old against 200 ns new gives 1.5.
        worstAgeRatio = std::max(worstAgeRatio, oldWeek / newWeek);
        std::printf("# %s week: started 2016 %.1f ns, started December 2026 %.1f ns\n", old[i].name, oldWeek, newWeek);
        // Index 0 is the daily rule.
        if (i == 0)
            std::printf("METRIC recurrence.week_daily_ns %.1f\n", oldWeek);
    }
    std::printf("METRIC recurrence.seek_age_ratio %.2f\n", worstAgeRatio);
}

}  // namespace
}  // namespace pb

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the library's table, so its lines follow it.
    pb::ReportMetrics();
    return 0;
}
