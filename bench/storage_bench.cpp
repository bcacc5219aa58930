// Storage costs at the program's scale: one edit through posting, rebuild and listener
// notification (which must grow linearly with the number of events), the heap held per stored
// event, and the look-up of an event by its ID.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "common/DateTime.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/SchedulerStorageListener.h"
#include "support/VirtualTime.h"

// Live heap bytes of the whole binary, as the allocator hands them out (usable size).
static std::atomic<long long> gLiveBytes{0};

// Counts each block by malloc_usable_size rather than the requested size, so gLiveBytes tracks
// what the allocator really reserves. A zero-byte request becomes one byte so that malloc still
// returns a distinct pointer, and a failed allocation throws as the standard operator new must.
void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    gLiveBytes += static_cast<long long>(malloc_usable_size(p));
    return p;
}
// Arrays go through the same counting path.
void* operator new[](std::size_t size) {
    return operator new(size);
}
// Subtracts the same usable size that operator new added, so the counter returns to its earlier
// value once a block is freed. Deleting null is a no-op and leaves the count untouched.
void operator delete(void* p) noexcept {
    if (!p)
        return;
    gLiveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
// The size passed here is the requested size, not the usable size, so it is ignored to keep frees
// matched with what operator new counted.
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace pb {
namespace {

// Counts StorageChanged notifications, which the edit benchmark reports as refreshes.
struct TCountingListener : ISchedulerStorageListener {
    long long changed = 0;
    void StorageChanged(TSchedulerStorage&) override { ++changed; }
    void StorageRemoved(TSchedulerStorage&) override {}
};

// A storage of `events` events: a tenth of them patterns, each with two exceptions, the rest
// ordinary events; every caption is 20 characters long.
struct TFilledStorage {
    TVirtualTime time{EncodeDateTime(2026, 12, 12, 10, 0)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TSchedulerStorage storage{context};
    TCountingListener listener;

    // With 100000 events this makes 10000 patterns, 20000 exceptions and 70000 singles; with 15
    // events it makes 1, 2 and 12. Starts spread over 700 days from 1 January 2026, 9:00, and each
    // event lasts one hour, since time is counted in days.
    explicit TFilledStorage(int events) {
        const int patterns = events / 10;
        const int exceptions = 2 * patterns;
        const int singles = events - patterns - exceptions;
        char caption[32];
        storage.BeginUpdate();
        auto add = [&](int n, int type, TSchedulerEvent* parent, int index) {
            TSchedulerEvent* e = storage.CreateEvent();
            // "Event caption " plus six digits gives 20 characters; n % 1000000 keeps the number
            // at six digits.
            std::snprintf(caption, sizeof caption, "Event caption %06d", n % 1000000);
            e->SetCaption(caption);
            e->SetStart(EncodeDateTime(2026, 1, 1, 9) + (n % 700));
            e->SetDuration(1.0 / 24);
            if (type != etSingle)
                e->SetEventType(type);
            if (parent) {
                e->SetParentID(parent->ID());
                // Each pattern gets its changed occurrence at index 1 and its deleted one at index
                // 2.
                e->SetRecurrenceIndex(index);
            }
            e->Post();
            return e;
        };
        int n = 0;
        for (int p = 0; p < patterns; ++p) {
            TSchedulerEvent* pattern = add(n++, etPattern, nullptr, 0);
            add(n++, etChangedOccurrence, pattern, 1);
            add(n++, etDeletedOccurrence, pattern, 2);
        }
        for (int s = 0; s < singles; ++s)
            add(n++, etSingle, nullptr, 0);
        storage.EndUpdate();
        // The listener is added only after EndUpdate, so filling the storage adds nothing to
        // `changed`.
        storage.AddListener(&listener);
    }
    ~TFilledStorage() { storage.RemoveListener(&listener); }
};

// One SetValue on one stored event, from the call to the listeners' redraw.
double MedianEditNs(TFilledStorage& filled, int samples) {
    TSchedulerEvent& target = filled.storage.Events(filled.storage.EventCount() / 2);
    std::vector<double> times;
    times.reserve(samples);
    for (int i = 0; i < samples; ++i) {
        auto start = std::chrono::steady_clock::now();
        // The caption alternates between two 20-character values, so every call changes the value
        // while its size stays the same.
        target.SetValue(fiCaption, TValue(i % 2 ? std::string("Edited caption A....")
                                                : std::string("Edited caption B....")));
        auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::nano>(stop - start).count());
    }
    // Picks the median without a full sort; with an odd sample count such as 101 it is exactly
    // times[50].
    std::nth_element(times.begin(), times.begin() + samples / 2, times.end());
    return times[samples / 2];
}

void BM_EditOneEvent(benchmark::State& state) {
    TFilledStorage filled(static_cast<int>(state.range(0)));
    TSchedulerEvent& target = filled.storage.Events(filled.storage.EventCount() / 2);
    long long i = 0;
    for (auto _ : state)
        target.SetValue(fiCaption, TValue(++i % 2 ? std::string("Edited caption A....")
                                                  : std::string("Edited caption B....")));
    state.counters["refreshes"] = static_cast<double>(filled.listener.changed);
}
BENCHMARK(BM_EditOneEvent)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_GetEventByID(benchmark::State& state) {
    TFilledStorage filled(static_cast<int>(state.range(0)));
    std::int32_t id = 1;
    const std::int32_t count = filled.storage.EventCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(filled.storage.GetEventByID(TValue(id)));
        // Cycles id through 1..count: with count 100000, id 100000 is followed by 1.
        id = id % count + 1;
    }
}
BENCHMARK(BM_GetEventByID)->Arg(100000);

void PrintMetrics() {
    double edit10k, edit100k, getById;
    {
        TFilledStorage small(10000);
        edit10k = MedianEditNs(small, 201);
    }
    long long bytesPerEvent;
    {
        long long before = gLiveBytes.load();
        auto big = std::make_unique<TFilledStorage>(100000);
        // All heap growth from building the storage, divided by the event count using integer
        // division.
        bytesPerEvent = (gLiveBytes.load() - before) / big->storage.EventCount();
        edit100k = MedianEditNs(*big, 101);
        const int lookups = 1000000;
        const std::int32_t count = big->storage.EventCount();
        std::int32_t id = 1;
        std::size_t found = 0;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < lookups; ++i) {
            found += big->storage.GetEventByID(TValue(id)) != nullptr;
            // Strides through the IDs instead of walking them in order. For example, with count
            // 100000, id 1 goes to 7919 % 100000 + 1 = 7920. The 64-bit product cannot overflow,
            // and the result always stays in 1..count.
            id = static_cast<std::int32_t>((id * 7919LL) % count) + 1;
        }
        auto stop = std::chrono::steady_clock::now();
        getById = std::chrono::duration<double, std::nano>(stop - start).count() / lookups;
        // Each lookup is expected to find an event; a shortfall is reported but does not stop the
        // run.
        if (found != static_cast<std::size_t>(lookups))
            std::fprintf(stderr, "GetEventByID missed %zu IDs\n", lookups - found);
    }
    std::printf("edit median: %.0f ns at 10,000 events, %.0f ns at 100,000 events\n", edit10k,
                edit100k);
    // Compares the median edit at ten times the events with the median edit at 10,000 events.
    std::printf("METRIC storage.edit_ratio_100k_10k %.2f\n", edit100k / edit10k);
    std::printf("METRIC storage.bytes_per_event %lld\n", bytesPerEvent);
    std::printf("METRIC storage.get_by_id_ns %.1f\n", getById);
}

}  // namespace
}  // namespace pb

int main(int argc, char** argv) {
    // bench.sh hands the same arguments to every benchmark; those meant for another are
    // left alone.
    pb::bench::RunBenchmarks(argc, argv);
    // Builds fresh storages after the benchmark runs, so the heap counts come from this pass
    // alone.
    pb::PrintMetrics();
    return 0;
}
