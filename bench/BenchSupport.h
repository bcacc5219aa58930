// What the benchmarks share: the clocks their rounds are timed by, the collection of every
// round for the figures printed after the table, and the storage of 100,000 events that the
// query, reminder and command line benchmarks run over.
//
// Header only: every .cpp of this folder is a program of its own.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

namespace pb::bench {

// Processor time of this process.
inline double ProcessSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU time of this thread (page faults and system calls included).
inline double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Every round of one case of this run.
struct TRounds {
    std::vector<double> cpu, wall;
};

// Runs the benchmark loop over `run`, timing each round by `clock` and giving that time to the
// table by hand (UseManualTime): the machine is shared, and wall time would mostly measure the
// other processes. Wall time is kept beside it as the wall_ms counter.
template <typename F>
void MeasureRounds(benchmark::State& state, double (*clock)(), TRounds& rounds, F run) {
    double wallTotal = 0;
    for (auto _ : state) {
        auto w0 = std::chrono::steady_clock::now();
        double c0 = clock();
        run();
        double cpu = clock() - c0;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        state.SetIterationTime(cpu);
        rounds.cpu.push_back(cpu);
        rounds.wall.push_back(wall);
        wallTotal += wall;
    }
    state.counters["wall_ms"] =
        benchmark::Counter(wallTotal * 1e3, benchmark::Counter::kAvgIterations);
}

// `rounds` rounds of one call each, timed by hand, shown as their statistics.
inline void ManualRounds(benchmark::internal::Benchmark* b, int rounds, benchmark::TimeUnit unit) {
    b->UseManualTime()->Iterations(1)->Repetitions(rounds)->DisplayAggregatesOnly()->Unit(unit);
}

inline void RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// The mix of 100,000 events: 80,000 single events spread over ten years, a third with a
// reminder; 10,000 series of every kind, a third with no end, half with a reminder; 10,000
// exceptions near occurrences of those series.
inline constexpr int kMixSingles = 80000;
inline constexpr int kMixSeries = 10000;
inline constexpr int kMixExceptions = 10000;

// When the series start: spread over 2016-2026, or all within a few days, to compare storages
// that differ only in the age of their series.
enum class TSeriesStarts { Spread, All2016, December2026 };

// The small ways the benchmarks' storages differ on purpose.
struct TEventMix {
    TSeriesStarts starts = TSeriesStarts::Spread;
    // Captions numbered, and a location on every fourth single event: texts of a data file.
    bool numberedTexts = false;
    // Daily series: day kinds 1 up to this one.
    int lastDailyDayKind = 3;
    // Monthly and yearly series on a day of the month: days 1 up to this one.
    int lastDayOfMonth = 31;
};

class TEventMixGenerator {
public:
    explicit TEventMixGenerator(unsigned seed) : rng_(seed) {}

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    TDateTime Minutes(int lo, int hi) { return Uniform(lo, hi) / kMinutesPerDay; }

    void Populate(TSchedulerStorage& storage, const TEventMix& mix = {}) {
        storage.BeginUpdate();
        const TDateTime first = EncodeDateTime(2017, 1, 1);
        for (int i = 0; i < kMixSingles; ++i) {
            TSchedulerEvent* e = storage.CreateEvent();
            if (mix.numberedTexts) {
                e->SetCaption("Single event " + std::to_string(i));
                e->SetLocation(i % 4 == 0 ? "Room " + std::to_string(i % 17) : "");
            } else {
                e->SetCaption("Single event");
            }
            e->SetStart(first + Uniform(0, 3651) + Minutes(7 * 60, 20 * 60));
            e->SetDuration(Minutes(15, 180));
            e->SetReminder(i % 3 == 0);
            e->Post();
        }
        // Series all of one age run long, so that they still have occurrences in the week the
        // queries ask for.
        const bool longEnds = mix.starts != TSeriesStarts::Spread;
        std::vector<TSchedulerEvent*> patterns;
        for (int i = 0; i < kMixSeries; ++i) {
            TSchedulerEvent* e = storage.CreateEvent();
            e->SetCaption(mix.numberedTexts ? "Series " + std::to_string(i) : "Series");
            TDateTime start;
            switch (mix.starts) {
                case TSeriesStarts::Spread:
                    start = EncodeDateTime(2016, 1, 1) + Uniform(0, 3650);
                    break;
                case TSeriesStarts::All2016:
                    start = EncodeDateTime(2016, 1, 1) + Uniform(0, 30);
                    break;
                default:
                    start = EncodeDateTime(2026, 12, 1) + Uniform(0, 6);
                    break;
            }
            e->SetStart(start + Minutes(7 * 60, 20 * 60));
            e->SetDuration(Minutes(15, 120));
            e->SetEventType(etPattern);
            TRecurrenceData data = Pattern(e->RecurrenceInfo().GetData(), i, longEnds, mix);
            if (data.OccurrenceCount == 0 && data.EndDate < 0)
                data.EndDate = start + Uniform(30, 5 * 365);
            e->RecurrenceInfo().SetData(data);
            e->SetReminder(i % 2 == 0);
            e->Post();
            patterns.push_back(e);
        }
        for (int i = 0; i < kMixExceptions; ++i) {
            TSchedulerEvent* pattern =
                patterns[static_cast<std::size_t>(Uniform(0, kMixSeries - 1))];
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
    // An end date of -1 is set from the start by the caller.
    TRecurrenceData Pattern(TRecurrenceData data, int i, bool longEnds, const TEventMix& mix) {
        data.RecurrenceKind = static_cast<std::uint8_t>(i % 4);
        data.Interval = Uniform(1, 3);
        switch (data.RecurrenceKind) {
            case rkDaily:
                data.DayKind = static_cast<std::uint8_t>(Uniform(1, mix.lastDailyDayKind));
                if (data.DayKind != dkDay)
                    data.Interval = 1;
                break;
            case rkWeekly:
                data.WeekDays = static_cast<std::uint8_t>(Uniform(1, 127));
                break;
            default:
                data.DayKind = static_cast<std::uint8_t>(Uniform(0, 10));
                data.DayIndex =
                    data.DayKind == dkDayOfMonth ? Uniform(1, mix.lastDayOfMonth) : Uniform(1, 5);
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
                data.EndDate = longEnds ? EncodeDateTime(2030, 1, 1) + Uniform(0, 365) : -1.0;
                break;
        }
        return data;
    }

    std::mt19937 rng_;
};

}  // namespace pb::bench
