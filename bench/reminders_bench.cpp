// The reminder engine over the 100,000-event storage of the query benchmark (80,000 single
// events over ten years, a third with a reminder; 10,000 series of every kind started
// between 2016 and 2026, half with a reminder; 10,000 exceptions), driven by its own timers
// on virtual time:
//   refill   one full check: the candidates collected anew, then a refresh pass (with
//            nothing due, and with every forgotten reminder pending);
//   refresh  one firing of the update timer (the refresh pass alone), when nothing is due,
//            and with every forgotten reminder of ten years pending.
//
// The benchmark time of every case is this process's processor time, measured by hand
// (UseManualTime): the machine is shared, and wall time would mostly measure the other
// processes. Wall time is kept beside it as the wall_ms counter. The cases run on one shared
// storage in the order they are declared: the pending ones first, then, once everything is
// dismissed, the quiet ones.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "common/DateTime.h"
#include "queries/SchedulerFilteredEventList.h"
#include "reminders/SchedulerReminders.h"
#include "reminders/StorageWithReminders.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"

using namespace pb;
using namespace pb::bench;

namespace {

// Every round of every case of this run, for the figures printed after the table.
struct TSamples : TRounds {
    int candidates = 0, pending = 0;
};
std::map<std::string, TSamples> gSamples;

// Runs the benchmark loop over `run`, timing each round by the process's processor time.
template <typename F>
void Measure(benchmark::State& state, const char* name, F run) {
    MeasureRounds(state, ProcessSeconds, gSamples[name], run);
}

// Today: Monday 14 December 2026, 9:00. The storage, after its first check, with every
// reminder of ten years pending, until the user dismisses them all.
struct TFixture {
    TVirtualTime time{EncodeDateTime(2026, 12, 14, 9)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TStorageWithReminders storage{context};
    TSchedulerReminders& engine = storage.Reminders();
    int firstCandidates = 0, firstPending = 0;
    bool dismissed = false;

    TFixture() {
        format.StartOfWeek = dMonday;
        engine.DefaultReminder = true;
        TEventMixGenerator(1).Populate(storage);
        time.Advance(100);  // the storage's start timer: the first check
        firstCandidates = engine.Candidates().Count();
        firstPending = engine.Count();
    }
    // From then on nothing is due until today's next reminder.
    void DismissAll() {
        if (dismissed)
            return;
        engine.DismissAll();
        time.Advance(100);
        dismissed = true;
    }
};

std::unique_ptr<TFixture> gFixture;

// The storage with every forgotten reminder pending (made anew if they were dismissed, which
// only happens when the cases are run in another order).
TFixture& Pending() {
    if (!gFixture || gFixture->dismissed)
        gFixture = std::make_unique<TFixture>();
    return *gFixture;
}

TFixture& Quiet() {
    if (!gFixture)
        gFixture = std::make_unique<TFixture>();
    gFixture->DismissAll();
    return *gFixture;
}

// The state a case starts its first round from, for the summary.
void Record(const char* name, TFixture& f) {
    TSamples& samples = gSamples[name];
    if (!samples.cpu.empty())
        return;
    samples.candidates = f.engine.Candidates().Count();
    samples.pending = f.engine.Count();
}

// One firing of the update timer with ten years of reminders nobody dismissed.
void BM_RefreshAllPending(benchmark::State& state) {
    TFixture& f = Pending();
    Record("refresh_pending", f);
    Measure(state, "refresh_pending", [&] { f.time.Advance(f.engine.UpdateIntervalMs()); });
}

void BM_RefillAllPending(benchmark::State& state) {
    TFixture& f = Pending();
    Record("refill_pending", f);
    Measure(state, "refill_pending", [&] { f.engine.Check(); });
}

void BM_RefreshNothingDue(benchmark::State& state) {
    TFixture& f = Quiet();
    Record("refresh", f);
    Measure(state, "refresh", [&] { f.time.Advance(f.engine.UpdateIntervalMs()); });
}

void BM_Refill(benchmark::State& state) {
    TFixture& f = Quiet();
    Record("refill", f);
    Measure(state, "refill", [&] { f.engine.Check(); });
}

BENCHMARK(BM_RefreshAllPending)->Apply([](benchmark::internal::Benchmark* b) {
    ManualRounds(b, 15, benchmark::kMicrosecond);
});
BENCHMARK(BM_RefillAllPending)->Apply([](benchmark::internal::Benchmark* b) {
    ManualRounds(b, 7, benchmark::kMillisecond);
});
BENCHMARK(BM_RefreshNothingDue)->Apply([](benchmark::internal::Benchmark* b) {
    ManualRounds(b, 101, benchmark::kMicrosecond);
});
BENCHMARK(BM_Refill)->Apply([](benchmark::internal::Benchmark* b) {
    ManualRounds(b, 15, benchmark::kMillisecond);
});

// Medians of a case of this run; null when it did not run (filtered out).
const TSamples* Find(const char* name) {
    auto found = gSamples.find(name);
    return found == gSamples.end() || found->second.cpu.empty() ? nullptr : &found->second;
}

void PrintSummary() {
    const TSamples* refill = Find("refill");
    const TSamples* refresh = Find("refresh");
    const TSamples* refreshPending = Find("refresh_pending");
    const TSamples* refillPending = Find("refill_pending");
    if (gFixture)
        std::printf(
            "storage: %d events, %d candidates, %d reminders pending after the first "
            "check\n",
            gFixture->storage.EventCount(), gFixture->firstCandidates, gFixture->firstPending);
    if (refill)
        std::printf(
            "refill and refresh          %8.2f ms processor, %8.2f ms wall (%d candidates)\n",
            MedianOf(refill->cpu) * 1e3, MedianOf(refill->wall) * 1e3, refill->candidates);
    if (refresh)
        std::printf(
            "refresh, nothing due        %8.1f us processor, %8.1f us wall (%d candidates, "
            "%d pending)\n",
            MedianOf(refresh->cpu) * 1e6, MedianOf(refresh->wall) * 1e6, refresh->candidates,
            refresh->pending);
    if (refreshPending)
        std::printf("refresh, all pending        %8.1f us processor, %8.1f us wall (%d pending)\n",
                    MedianOf(refreshPending->cpu) * 1e6, MedianOf(refreshPending->wall) * 1e6,
                    refreshPending->pending);
    if (refillPending)
        std::printf(
            "refill and refresh, pending %8.2f ms processor, %8.2f ms wall (%d candidates)\n",
            MedianOf(refillPending->cpu) * 1e3, MedianOf(refillPending->wall) * 1e3,
            refillPending->candidates);
    if (refill)
        std::printf("METRIC reminders.refill_ms %.2f\n", MedianOf(refill->cpu) * 1e3);
    if (refillPending)
        std::printf("METRIC reminders.refill_pending_ms %.2f\n",
                    MedianOf(refillPending->cpu) * 1e3);
    if (refresh)
        std::printf("METRIC reminders.refresh_us %.1f\n", MedianOf(refresh->cpu) * 1e6);
    if (refreshPending)
        std::printf("METRIC reminders.refresh_pending_us %.1f\n",
                    MedianOf(refreshPending->cpu) * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    RunBenchmarks(argc, argv);
    PrintSummary();
    gFixture.reset();
    return 0;
}
