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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/VirtualTime.h"
#include "recurrence/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerFilteredEventList.h"
#include "storage/SchedulerStorage.h"

using namespace pb;

namespace {

constexpr int kSingles = 80000;
constexpr int kSeries = 10000;
constexpr int kExceptions = 10000;

// Processor time of this process.
double CpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Every round of every query of this run, for the figures printed after the table.
struct TSamples {
    std::vector<double> cpu, wall;
    int items = 0;
};
std::map<std::string, TSamples> gSamples;

double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the benchmark loop over `run`, which returns the number of items it found, timing
// each round by the process's processor time.
template <typename F>
void Measure(benchmark::State& state, const char* name, F run) {
    TSamples& samples = gSamples[name];
    double wallTotal = 0;
    for (auto _ : state) {
        auto w0 = std::chrono::steady_clock::now();
        double c0 = CpuSeconds();
        samples.items = run();
        double cpu = CpuSeconds() - c0;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        state.SetIterationTime(cpu);
        samples.cpu.push_back(cpu);
        samples.wall.push_back(wall);
        wallTotal += wall;
    }
    state.counters["wall_ms"] =
        benchmark::Counter(wallTotal * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["items"] = samples.items;
}

enum class TAges { Spread, All2016, December2026 };

class TGenerator {
public:
    explicit TGenerator(unsigned seed) : rng_(seed) {}

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    TDateTime Minutes(int lo, int hi) { return Uniform(lo, hi) / kMinutesPerDay; }

    TRecurrenceData Pattern(TRecurrenceData data, int i, bool longEnds) {
        data.RecurrenceKind = static_cast<std::uint8_t>(i % 4);
        data.Interval = Uniform(1, 3);
        switch (data.RecurrenceKind) {
            case rkDaily:
                data.DayKind = static_cast<std::uint8_t>(Uniform(1, 3));
                if (data.DayKind != dkDay)
                    data.Interval = 1;
                break;
            case rkWeekly:
                data.WeekDays = static_cast<std::uint8_t>(Uniform(1, 127));
                break;
            case rkMonthly:
            case rkYearly:
                data.DayKind = static_cast<std::uint8_t>(Uniform(0, 10));
                data.DayIndex = data.DayKind == dkDayOfMonth ? Uniform(1, 31) : Uniform(1, 5);
                if (data.RecurrenceKind == rkYearly)
                    data.Interval = Uniform(1, 12);
                break;
        }
        switch ((i / 4) % 3) {
            case 0:
                data.OccurrenceCount = -1;
                break;
            case 1:
                data.OccurrenceCount = longEnds ? Uniform(5000, 20000) : Uniform(2, 200);
                break;
            default:
                data.OccurrenceCount = 0;
                data.EndDate = longEnds ? EncodeDateTime(2030, 1, 1) + Uniform(0, 365)
                                        : -1.0;  // set from the start below
                break;
        }
        return data;
    }

    void Populate(TSchedulerStorage& storage, TAges ages) {
        storage.BeginUpdate();
        const TDateTime first = EncodeDateTime(2017, 1, 1);
        for (int i = 0; i < kSingles; ++i) {
            TSchedulerEvent* e = storage.CreateEvent();
            e->SetCaption("Single event");
            e->SetStart(first + Uniform(0, 3651) + Minutes(7 * 60, 20 * 60));
            e->SetDuration(Minutes(15, 180));
            e->SetReminder(i % 3 == 0);
            e->Post();
        }
        std::vector<TSchedulerEvent*> patterns;
        for (int i = 0; i < kSeries; ++i) {
            TSchedulerEvent* e = storage.CreateEvent();
            e->SetCaption("Series");
            TDateTime start;
            switch (ages) {
                case TAges::Spread:
                    start = EncodeDateTime(2016, 1, 1) + Uniform(0, 3650);
                    break;
                case TAges::All2016:
                    start = EncodeDateTime(2016, 1, 1) + Uniform(0, 30);
                    break;
                default:
                    start = EncodeDateTime(2026, 12, 1) + Uniform(0, 6);
                    break;
            }
            e->SetStart(start + Minutes(7 * 60, 20 * 60));
            e->SetDuration(Minutes(15, 120));
            e->SetEventType(etPattern);
            TRecurrenceData data = Pattern(e->RecurrenceInfo().GetData(), i, ages != TAges::Spread);
            if (data.OccurrenceCount == 0 && data.EndDate < 0)
                data.EndDate = start + Uniform(30, 5 * 365);
            e->RecurrenceInfo().SetData(data);
            e->SetReminder(i % 2 == 0);
            e->Post();
            patterns.push_back(e);
        }
        for (int i = 0; i < kExceptions; ++i) {
            TSchedulerEvent* pattern = patterns[Uniform(0, kSeries - 1)];
            const TValue parent = pattern->ID();
            TSchedulerEvent* e = storage.CreateEvent();
            e->SetCaption("Exception");
            const int k = Uniform(0, 300);
            // Near where an occurrence of that index falls for a weekly series, moved a few
            // days either way.
            e->SetStart(pattern->Start() + k * 7 + Uniform(-3, 3));
            e->SetDuration(Minutes(15, 120));
            e->SetEventType(i % 3 == 0 ? etDeletedOccurrence : etChangedOccurrence);
            e->SetParentID(parent);
            e->SetRecurrenceIndex(k);
            e->Post();
        }
        storage.EndUpdate();
    }

private:
    std::mt19937 rng_;
};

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
            TGenerator(1).Populate(*spread, TAges::Spread);
        }
        return *spread;
    }
    // Two storages that differ only in the age of their series.
    TSchedulerStorage& Old() {
        if (!old) {
            old = std::make_unique<TSchedulerStorage>(context.context);
            TGenerator(2).Populate(*old, TAges::All2016);
        }
        return *old;
    }
    TSchedulerStorage& Young() {
        if (!young) {
            young = std::make_unique<TSchedulerStorage>(context.context);
            TGenerator(2).Populate(*young, TAges::December2026);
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
    b->UseManualTime()->Iterations(1)->Repetitions(15)->DisplayAggregatesOnly()->Unit(
        benchmark::kMillisecond);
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    gStorages.reset();
    return 0;
}
