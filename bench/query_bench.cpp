// Period and reminder queries over a storage of 100,000 events: 80,000 single events spread
// over ten years, 10,000 series of every kind started between 2016 and 2026 (a third with no
// end) and 10,000 exceptions. Also the same week's query over two storages that differ only
// in the age of their series (all started in 2016, all started in December 2026): the cost
// must not grow with the age of the series.
//
// The benchmark time of every query is this process's processor time, measured by hand
// (UseManualTime): the machine is shared, and wall time would mostly measure the other
// processes. Wall time is kept beside it as the wall_ms counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "common/DateTime.h"
#include "queries/SchedulerFilteredEventList.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"

using namespace pb;
using namespace pb::bench;

namespace {

// Every round of every query of this run, for the figures printed after the table.
struct TSamples : TRounds {
    int items = 0;
};
std::map<std::string, TSamples> gSamples;

// Runs the benchmark loop over `run`, which returns the number of items it found, timing
// each round by the process's processor time.
template <typename F>
void Measure(benchmark::State& state, const char* name, F run) {
    TSamples& samples = gSamples[name];
    MeasureRounds(state, ProcessSeconds, samples, [&] { samples.items = run(); });
    state.counters["items"] = samples.items;
}

// Today: Monday 14 December 2026, 9:00.
struct TContext {
    TVirtualTime time{EncodeDateTime(2026, 12, 14, 9)};
    TFormatSettings format;
    TEngineContext context{&time, nullptr, &format};
    TContext() { format.StartOfWeek = dMonday; }
};

const TDateTime kWeekStart = EncodeDateTime(2026, 12, 14);
const TDateTime kWeekFinish = kWeekStart + 7 - 1.0 / 86400;

// The storages, made when a query first needs them.
struct TStorages {
    TContext context;
    std::unique_ptr<TSchedulerStorage> spread, old, young;
    TSchedulerFilteredEventList list;

    TSchedulerStorage& Spread() {
        if (!spread) {
            spread = std::make_unique<TSchedulerStorage>(context.context);
            TEventMixGenerator(1).Populate(*spread);
        }
        return *spread;
    }
    // Two storages that differ only in the age of their series.
    TSchedulerStorage& Old() {
        if (!old) {
            old = std::make_unique<TSchedulerStorage>(context.context);
            TEventMixGenerator(2).Populate(*old, {TSeriesStarts::All2016});
        }
        return *old;
    }
    TSchedulerStorage& Young() {
        if (!young) {
            young = std::make_unique<TSchedulerStorage>(context.context);
            TEventMixGenerator(2).Populate(*young, {TSeriesStarts::December2026});
        }
        return *young;
    }
};

std::unique_ptr<TStorages> gStorages;

TStorages& Storages() {
    if (!gStorages)
        gStorages = std::make_unique<TStorages>();
    return *gStorages;
}

void BM_WeekQuery(benchmark::State& state) {
    TStorages& s = Storages();
    TSchedulerStorage& storage = s.Spread();
    Measure(state, "week", [&] {
        storage.GetEvents(s.list, kWeekStart, kWeekFinish);
        return s.list.Count();
    });
}

void BM_DayQuery(benchmark::State& state) {
    TStorages& s = Storages();
    TSchedulerStorage& storage = s.Spread();
    Measure(state, "day", [&] {
        storage.GetEvents(s.list, kWeekStart + 2, kWeekStart + 3 - 1.0 / 86400);
        return s.list.Count();
    });
}

void BM_ReminderQuery(benchmark::State& state) {
    TStorages& s = Storages();
    TSchedulerStorage& storage = s.Spread();
    Measure(state, "reminders", [&] {
        storage.GetReminderEvents(s.list, kWeekStart + 1);
        return s.list.Count();
    });
}

void BM_WeekOfSeriesFrom2016(benchmark::State& state) {
    TStorages& s = Storages();
    TSchedulerStorage& storage = s.Old();
    Measure(state, "week_old", [&] {
        storage.GetEvents(s.list, kWeekStart, kWeekFinish);
        return s.list.Count();
    });
}

void BM_WeekOfSeriesFromDecember2026(benchmark::State& state) {
    TStorages& s = Storages();
    TSchedulerStorage& storage = s.Young();
    Measure(state, "week_young", [&] {
        storage.GetEvents(s.list, kWeekStart, kWeekFinish);
        return s.list.Count();
    });
}

// Every query: 15 rounds of one call each, timed by hand, shown as their statistics.
void Rounds(benchmark::internal::Benchmark* b) {
    ManualRounds(b, 15, benchmark::kMillisecond);
}

BENCHMARK(BM_WeekQuery)->Apply(Rounds);
BENCHMARK(BM_DayQuery)->Apply(Rounds);
BENCHMARK(BM_ReminderQuery)->Apply(Rounds);
BENCHMARK(BM_WeekOfSeriesFrom2016)->Apply(Rounds);
BENCHMARK(BM_WeekOfSeriesFromDecember2026)->Apply(Rounds);

// Median processor time of a query in this run; false when it did not run (filtered out).
bool MedianCpu(const char* name, double& seconds) {
    auto found = gSamples.find(name);
    if (found == gSamples.end() || found->second.cpu.empty())
        return false;
    seconds = MedianOf(found->second.cpu);
    return true;
}

void PrintSummary() {
    if (gStorages && gStorages->spread)
        std::printf("storage: %d events\n", gStorages->spread->EventCount());
    auto show = [](const char* what, const char* name) {
        auto found = gSamples.find(name);
        if (found == gSamples.end() || found->second.cpu.empty())
            return;
        std::printf("%-28s %8.2f ms processor, %8.2f ms wall  (%d items)\n", what,
                    MedianOf(found->second.cpu) * 1e3, MedianOf(found->second.wall) * 1e3,
                    found->second.items);
    };
    show("week query", "week");
    show("day query", "day");
    show("reminder query", "reminders");
    show("week, series of 2016", "week_old");
    show("week, series of Dec. 2026", "week_young");
    double week, day, reminders, old, young;
    if (MedianCpu("week", week))
        std::printf("METRIC query.week_ms %.2f\n", week * 1e3);
    if (MedianCpu("day", day))
        std::printf("METRIC query.day_ms %.2f\n", day * 1e3);
    if (MedianCpu("reminders", reminders))
        std::printf("METRIC query.reminder_ms %.2f\n", reminders * 1e3);
    if (MedianCpu("week_old", old) && MedianCpu("week_young", young))
        std::printf("METRIC query.age_ratio %.2f\n", old / young);
}

}  // namespace

int main(int argc, char** argv) {
    // For profiling: PB_QUERY_LOOPS=n runs the week's query n times and stops.
    if (const char* loops = std::getenv("PB_QUERY_LOOPS")) {
        TStorages& s = Storages();
        TSchedulerStorage& storage = s.Spread();
        for (int i = std::atoi(loops); i > 0; --i)
            storage.GetEvents(s.list, kWeekStart, kWeekFinish);
        return 0;
    }
    RunBenchmarks(argc, argv);
    PrintSummary();
    gStorages.reset();
    return 0;
}
