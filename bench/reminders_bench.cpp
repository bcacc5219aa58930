// The reminder engine over the 100,000-event storage of the query benchmark (80,000 single
// events over ten years, a third with a reminder; 10,000 series of every kind started
// between 2016 and 2026, half with a reminder; 10,000 exceptions), driven by its own timers
// on virtual time:
//   refill   one full check: the candidates collected anew, then a refresh pass (with
//            nothing due, and with every forgotten reminder pending);
//   refresh  one firing of the update timer (the refresh pass alone), when nothing is due,
//            and with every forgotten reminder of ten years pending.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

#include "common/DateTime.h"
#include "common/VirtualTime.h"
#include "recurrence/SchedulerEventRecurrenceInfo.h"
#include "reminders/SchedulerReminders.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerFilteredEventList.h"
#include "storage/SchedulerStorage.h"

using namespace pb;

namespace {

constexpr int kSingles = 80000;
constexpr int kSeries = 10000;
constexpr int kExceptions = 10000;

// Processor time of this process: the machine is shared, and wall time would mostly
// measure the other processes.
double CpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct TTiming {
    double cpu;
    double wall;
};

TTiming Median(const std::function<void()>& run, int repeats) {
    std::vector<double> cpu, wall;
    for (int i = 0; i < repeats; ++i) {
        auto w0 = std::chrono::steady_clock::now();
        double c0 = CpuSeconds();
        run();
        cpu.push_back(CpuSeconds() - c0);
        wall.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu[cpu.size() / 2], wall[wall.size() / 2]};
}

class TGenerator {
public:
    explicit TGenerator(unsigned seed) : rng_(seed) {}

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    TDateTime Minutes(int lo, int hi) { return Uniform(lo, hi) / kMinutesPerDay; }

    TRecurrenceData Pattern(TRecurrenceData data, int i) {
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
            default:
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
                data.OccurrenceCount = Uniform(2, 200);
                break;
            default:
                data.OccurrenceCount = 0;
                data.EndDate = -1.0;  // set from the start by the caller
                break;
        }
        return data;
    }

    void Populate(TSchedulerStorage& storage) {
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
            TDateTime start = EncodeDateTime(2016, 1, 1) + Uniform(0, 3650);
            e->SetStart(start + Minutes(7 * 60, 20 * 60));
            e->SetDuration(Minutes(15, 120));
            e->SetEventType(etPattern);
            TRecurrenceData data = Pattern(e->RecurrenceInfo().GetData(), i);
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

}  // namespace

int main() {
    // Today: Monday 14 December 2026, 9:00.
    TVirtualTime time(EncodeDateTime(2026, 12, 14, 9));
    TFormatSettings format;
    format.StartOfWeek = dMonday;
    TEngineContext context{&time, &time, &format};
    TSchedulerStorage storage(context);
    TSchedulerReminders& engine = storage.Reminders();
    engine.DefaultReminder = true;
    TGenerator(1).Populate(storage);
    time.Advance(100);  // the storage's start timer: the first check
    std::printf("storage: %d events, %d candidates, %d reminders pending\n", storage.EventCount(),
                engine.Candidates().Count(), engine.Count());

    // Ten years of reminders nobody dismissed, every one pending.
    const int pendingCount = engine.Count();
    const int pendingCandidates = engine.Candidates().Count();
    TTiming refreshPending = Median([&] { time.Advance(engine.UpdateIntervalMs()); }, 15);
    TTiming refillPending = Median([&] { engine.Check(); }, 7);

    // The user dismisses them all; from then on nothing is due until today's next reminder.
    engine.DismissAll();
    time.Advance(100);
    const int quietCandidates = engine.Candidates().Count();
    const int quietPending = engine.Count();
    TTiming refresh = Median([&] { time.Advance(engine.UpdateIntervalMs()); }, 101);
    TTiming refill = Median([&] { engine.Check(); }, 15);

    std::printf("refill and refresh          %8.2f ms processor, %8.2f ms wall (%d candidates)\n",
                refill.cpu * 1e3, refill.wall * 1e3, engine.Candidates().Count());
    std::printf(
        "refresh, nothing due        %8.1f us processor, %8.1f us wall (%d candidates, "
        "%d pending)\n",
        refresh.cpu * 1e6, refresh.wall * 1e6, quietCandidates, quietPending);
    std::printf("refresh, all pending        %8.1f us processor, %8.1f us wall (%d pending)\n",
                refreshPending.cpu * 1e6, refreshPending.wall * 1e6, pendingCount);
    std::printf("refill and refresh, pending %8.2f ms processor, %8.2f ms wall (%d candidates)\n",
                refillPending.cpu * 1e3, refillPending.wall * 1e3, pendingCandidates);
    std::printf("METRIC reminders.refill_ms %.2f\n", refill.cpu * 1e3);
    std::printf("METRIC reminders.refill_pending_ms %.2f\n", refillPending.cpu * 1e3);
    std::printf("METRIC reminders.refresh_us %.1f\n", refresh.cpu * 1e6);
    std::printf("METRIC reminders.refresh_pending_us %.1f\n", refreshPending.cpu * 1e6);
    return 0;
}
