// Period and reminder queries over a storage of 100,000 events: 80,000 single events spread
// over ten years, 10,000 series of every kind started between 2016 and 2026 (a third with no
// end) and 10,000 exceptions. Also the same week's query over two storages that differ only
// in the age of their series (all started in 2016, all started in December 2026): the cost
// must not grow with the age of the series.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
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

// Processor time of this process: the machine is shared, and wall time would mostly
// measure the other processes.
double CpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Median processor time and median wall time of repeated runs.
struct TTiming {
    double cpu;
    double wall;
};

TTiming Median(const std::function<void()>& run, int repeats = 15) {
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

}  // namespace

int main() {
    // Today: Monday 14 December 2026, 9:00.
    TVirtualTime time(EncodeDateTime(2026, 12, 14, 9));
    TFormatSettings format;
    format.StartOfWeek = dMonday;
    TEngineContext context{&time, nullptr, &format};

    TSchedulerStorage storage(context);
    TGenerator(1).Populate(storage, TAges::Spread);
    std::printf("storage: %d events\n", storage.EventCount());

    const TDateTime weekStart = EncodeDateTime(2026, 12, 14);
    const TDateTime weekFinish = weekStart + 7 - 1.0 / 86400;
    TSchedulerFilteredEventList list;
    // For profiling: PB_QUERY_LOOPS=n runs the week's query n times and stops.
    if (const char* loops = std::getenv("PB_QUERY_LOOPS")) {
        for (int i = std::atoi(loops); i > 0; --i)
            storage.GetEvents(list, weekStart, weekFinish);
        return 0;
    }
    int weekCount = 0, dayCount = 0, reminderCount = 0;
    TTiming week = Median([&] {
        storage.GetEvents(list, weekStart, weekFinish);
        weekCount = list.Count();
    });
    TTiming day = Median([&] {
        storage.GetEvents(list, weekStart + 2, weekStart + 3 - 1.0 / 86400);
        dayCount = list.Count();
    });
    TTiming reminders = Median([&] {
        storage.GetReminderEvents(list, weekStart + 1);
        reminderCount = list.Count();
    });

    TSchedulerStorage old(context), young(context);
    TGenerator(2).Populate(old, TAges::All2016);
    TGenerator(2).Populate(young, TAges::December2026);
    int oldCount = 0, youngCount = 0;
    TTiming oldWeek = Median([&] {
        old.GetEvents(list, weekStart, weekFinish);
        oldCount = list.Count();
    });
    TTiming youngWeek = Median([&] {
        young.GetEvents(list, weekStart, weekFinish);
        youngCount = list.Count();
    });

    auto show = [](const char* name, TTiming t, int items) {
        std::printf("%-28s %8.2f ms processor, %8.2f ms wall  (%d items)\n", name, t.cpu * 1e3,
                    t.wall * 1e3, items);
    };
    show("week query", week, weekCount);
    show("day query", day, dayCount);
    show("reminder query", reminders, reminderCount);
    show("week, series of 2016", oldWeek, oldCount);
    show("week, series of Dec. 2026", youngWeek, youngCount);
    std::printf("METRIC query.week_ms %.2f\n", week.cpu * 1e3);
    std::printf("METRIC query.day_ms %.2f\n", day.cpu * 1e3);
    std::printf("METRIC query.reminder_ms %.2f\n", reminders.cpu * 1e3);
    std::printf("METRIC query.age_ratio %.2f\n", oldWeek.cpu / youngWeek.cpu);
    return 0;
}
