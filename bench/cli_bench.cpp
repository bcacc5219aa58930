// pocketbell-cli speed: `agenda` for one day on a data file of 100,000 events, as a whole
// process, against a process that only loads the same file. The ratio shows what the query
// and the output add to what any use of the file costs; the week grid of the same day's week
// (`agenda --grid`) is measured in the same rounds against the same load. A second case runs `add`
// on the same file against `check` of it: what the lock, the backup copy and the synced save add to
// a change, by wall time (the saves wait for the disk, not the processor).
//
// The file has the mix of the query benchmark: 80,000 single events over ten years, 10,000
// series of every kind (a third with no end) and 10,000 exceptions.
//
// Usage: cli_bench [PATH-TO-pocketbell-cli]; by default the program built beside this one
// (BUILD/apps/pocketbell-cli, so build both targets). `cli_bench --load-only FILE` is the
// baseline process the benchmark starts; `cli_bench --write FILE` only writes the data file.
//
// Each round runs both processes, one after the other, so both see the same machine. The
// benchmark time is the agenda process's processor time (user + system, from wait4), given by
// hand (UseManualTime): the machine is shared, and wall time would mostly measure the other
// processes. The load process's time and both wall times are counters beside it; the table's
// CPU column is only this benchmark's own, starting and waiting for the children.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ChildProcess.h"
#include "common/DateTime.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"

using namespace pb;
using namespace pb::bench;

namespace {

// Numbered captions and some locations give the file the texts of a real one. Day kinds and
// days of the month stay within what every month has.
void WriteCalendar(const std::string& path) {
    TVirtualTime time(EncodeDateTime(2026, 12, 14, 9));
    TFormatSettings format;
    TEngineContext context{&time, nullptr, &format};
    TSchedulerStorage storage(context);
    TEventMix mix;
    mix.numberedTexts = true;
    mix.lastDailyDayKind = 2;
    mix.lastDayOfMonth = 28;
    TEventMixGenerator(1).Populate(storage, mix);
    storage.SaveToFile(path);
}

// The baseline process: a storage made as the command line makes it, loaded from the file.
int LoadOnly(const char* path) {
    TVirtualTime time(EncodeDateTime(2026, 12, 14, 9));
    TFormatSettings format;
    TEngineContext context{&time, nullptr, &format};
    TSchedulerStorage storage(context);
    storage.LoadFromFile(path);
    return storage.EventCount() > 0 ? 0 : 1;
}

// The data file in a folder of its own, written when the benchmark first runs.
struct TFixture {
    std::string cli, self, folder, file;
    std::vector<std::string> agenda, grid, load, add, check;
    bool warm = false;

    TFixture(std::string cliPath, std::string selfPath)
        : cli(std::move(cliPath)), self(std::move(selfPath)) {}
    ~TFixture() {
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    bool Prepare() {
        if (!folder.empty())
            return true;
        char name[] = "/tmp/pb-cli-bench-XXXXXX";
        if (!mkdtemp(name))
            return false;
        folder = name;
        file = folder + "/calendar.dat";
        WriteCalendar(file);
        agenda = {cli, "agenda", file, "--from", "2026-12-16"};
        grid = {cli, "agenda", file, "--grid", "--from", "2026-12-16", "--width", "80"};
        load = {self, "--load-only", file};
        add = {cli, "add", file, "--caption", "Bench", "--start", "2026-12-16 10:00"};
        check = {cli, "check", file};
        return true;
    }
};

std::unique_ptr<TFixture> gFixture;

// Every round of this run, for the figures printed after the table.
std::vector<double> gGridCpu, gAgendaCpu, gAgendaWall, gLoadCpu, gLoadWall, gAddWall, gCheckWall;
bool gFailed = false;

void Fail(benchmark::State& state, const char* why) {
    gFailed = true;
    state.SkipWithError(why);
}

void BM_AgendaAgainstLoad(benchmark::State& state) {
    TFixture& f = *gFixture;
    if (gFailed) {
        state.SkipWithError("a process failed in an earlier round");
        return;
    }
    if (!f.Prepare()) {
        Fail(state, "no folder for the data file");
        return;
    }
    TProcessTime a{}, l{}, g{};
    // Warm the page cache and the binaries.
    if (!f.warm && !(RunProcess(f.agenda, a) && RunProcess(f.load, l))) {
        Fail(state, "a process failed");
        return;
    }
    f.warm = true;
    double loadCpu = 0, agendaWall = 0, loadWall = 0;
    for (auto _ : state) {
        if (!RunProcess(f.agenda, a) || !RunProcess(f.load, l) || !RunProcess(f.grid, g)) {
            Fail(state, "a process failed");
            break;
        }
        state.SetIterationTime(a.cpu);
        gGridCpu.push_back(g.cpu);
        gAgendaCpu.push_back(a.cpu);
        gAgendaWall.push_back(a.wall);
        gLoadCpu.push_back(l.cpu);
        gLoadWall.push_back(l.wall);
        loadCpu += l.cpu;
        agendaWall += a.wall;
        loadWall += l.wall;
    }
    auto perRound = [](double seconds) {
        return benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
    };
    state.counters["load_ms"] = perRound(loadCpu);
    state.counters["agenda_wall_ms"] = perRound(agendaWall);
    state.counters["load_wall_ms"] = perRound(loadWall);
}
// Child processes on this virtual machine vary by a fifth from run to run (page faults dominate
// a 14 MB load): enough rounds for a steady median.
BENCHMARK(BM_AgendaAgainstLoad)->Apply([](benchmark::internal::Benchmark* b) {
    ManualRounds(b, 25, benchmark::kMillisecond);
});

// Each round adds one event, so the file grows by 0.001 % per round: the same file for every
// round, as far as the timing can tell.
void BM_AddAgainstCheck(benchmark::State& state) {
    TFixture& f = *gFixture;
    if (gFailed) {
        state.SkipWithError("a process failed in an earlier round");
        return;
    }
    if (!f.Prepare()) {
        Fail(state, "no folder for the data file");
        return;
    }
    TProcessTime a{}, c{};
    double addCpu = 0, checkCpu = 0;
    for (auto _ : state) {
        if (!RunProcess(f.add, a) || !RunProcess(f.check, c)) {
            Fail(state, "a process failed");
            break;
        }
        state.SetIterationTime(a.wall);
        gAddWall.push_back(a.wall);
        gCheckWall.push_back(c.wall);
        addCpu += a.cpu;
        checkCpu += c.cpu;
    }
    auto perRound = [](double seconds) {
        return benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
    };
    state.counters["add_cpu_ms"] = perRound(addCpu);
    state.counters["check_cpu_ms"] = perRound(checkCpu);
}
BENCHMARK(BM_AddAgainstCheck)->Apply([](benchmark::internal::Benchmark* b) {
    ManualRounds(b, 15, benchmark::kMillisecond);
});

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--load-only") == 0)
        return LoadOnly(argv[2]);
    // For profiling: writes the data file and stops.
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        WriteCalendar(argv[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);

    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    // Options meant for other benchmarks (bench.sh passes its arguments to each) are ignored.
    const std::string cli =
        argc > 1 && argv[1][0] != '-'
            ? argv[1]
            : (std::filesystem::path(self).parent_path().parent_path() / "apps" / "pocketbell-cli")
                  .string();
    if (!std::filesystem::exists(cli)) {
        std::fprintf(stderr, "pocketbell-cli not found at %s (build it, or pass its path)\n",
                     cli.c_str());
        return 1;
    }
    // A locale that is the same everywhere, and a day the data file is busy on.
    setenv("LC_ALL", "C", 1);
    gFixture = std::make_unique<TFixture>(cli, self);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (!gFixture->file.empty())
        std::printf("data file: %d events, %ju bytes\n", kMixSingles + kMixSeries + kMixExceptions,
                    static_cast<std::uintmax_t>(std::filesystem::file_size(gFixture->file)));
    // No figures from a run where a process failed (said above), nor when filtered out.
    if (!gFailed && !gAgendaCpu.empty()) {
        const double a = MedianOf(gAgendaCpu), l = MedianOf(gLoadCpu);
        std::printf("agenda process: %8.1f ms processor, %8.1f ms wall\n", a * 1e3,
                    MedianOf(gAgendaWall) * 1e3);
        std::printf("load process:   %8.1f ms processor, %8.1f ms wall\n", l * 1e3,
                    MedianOf(gLoadWall) * 1e3);
        std::printf("METRIC cli.agenda_ms %.1f\n", a * 1e3);
        std::printf("METRIC cli.load_ms %.1f\n", l * 1e3);
        std::printf("METRIC cli.agenda_ratio %.2f\n", a / l);
        const double g = MedianOf(gGridCpu);
        std::printf("grid process:   %8.1f ms processor\n", g * 1e3);
        std::printf("METRIC cli.grid_ms %.1f\n", g * 1e3);
        std::printf("METRIC cli.grid_ratio %.2f\n", g / l);
    }
    if (!gFailed && !gAddWall.empty()) {
        const double a = MedianOf(gAddWall), c = MedianOf(gCheckWall);
        std::printf("add process:    %8.1f ms wall\n", a * 1e3);
        std::printf("check process:  %8.1f ms wall\n", c * 1e3);
        std::printf("METRIC cli.add_ms %.1f\n", a * 1e3);
        std::printf("METRIC cli.check_ms %.1f\n", c * 1e3);
        std::printf("METRIC cli.add_ratio %.2f\n", a / c);
    }
    gFixture.reset();
    return gFailed ? 1 : 0;
}
