// The reminder program's automatic save: one edit of a 100,000-event storage, then the
// backup copy and the atomic save under the data file's lock, measured from the edit to the
// renamed file, against the storage's plain save of the same events in the same run.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "BenchSupport.h"
#include "support/VirtualTime.h"
#include "shell/DataFileKeeper.h"

namespace pb::bench {
namespace {

struct TShellFixture {
    TVirtualTime time{EncodeDateTime(2026, 12, 12, 10, 0)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TSchedulerStorage storage{context};
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pb-shell-bench-" + std::to_string(::getpid()));
    TShellFixture() {
        std::filesystem::create_directories(dir);
        TEventMixGenerator(7).Populate(storage);
    }
    ~TShellFixture() { std::filesystem::remove_all(dir); }
};

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

void BM_AutoSave100k(benchmark::State& state) {
    TShellFixture f;
    const std::string file = (f.dir / "PocketbellData.dat").string();
    f.storage.SaveToFile(file);
    TDataFileKeeper keeper(f.storage, f.time);
    keeper.LoadAtStart(file);
    int n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        f.storage.Events(n % 1000).SetCaption("Edited " + std::to_string(n));
        f.storage.Events(n % 1000).Post();
        ++n;
        keeper.AutoSave();
        state.SetIterationTime(Ms(start) / 1e3);
    }
}
BENCHMARK(BM_AutoSave100k)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void PrintMetrics() {
    TShellFixture f;
    const std::string file = (f.dir / "PocketbellData.dat").string();
    const std::string plain = (f.dir / "Plain.dat").string();
    f.storage.SaveToFile(file);
    f.storage.SaveToFile(plain);
    TDataFileKeeper keeper(f.storage, f.time);
    keeper.LoadAtStart(file);
    std::vector<double> autoSaves, plainSaves;
    // Alternated, so that both see the same state of the disk and its caches.
    for (int round = 0; round < 9; ++round) {
        auto start = std::chrono::steady_clock::now();
        f.storage.Events(round).SetCaption("Edited " + std::to_string(round));
        f.storage.Events(round).Post();
        if (!keeper.AutoSave())
            std::fprintf(stderr, "autosave failed: %s\n", keeper.AutoSaveProblem().c_str());
        autoSaves.push_back(Ms(start));
        start = std::chrono::steady_clock::now();
        f.storage.SaveToFile(plain);
        plainSaves.push_back(Ms(start));
    }
    const double autoMs = MedianOf(autoSaves), plainMs = MedianOf(plainSaves);
    std::printf("median: autosave %.1f ms, plain save %.1f ms (%lld bytes)\n", autoMs, plainMs,
                static_cast<long long>(std::filesystem::file_size(file)));
    std::printf("METRIC shell.autosave_ms %.1f\n", autoMs);
    std::printf("METRIC shell.autosave_ratio %.2f\n", autoMs / plainMs);
}

}  // namespace
}  // namespace pb::bench

int main(int argc, char** argv) {
    pb::bench::RunBenchmarks(argc, argv);
    pb::bench::PrintMetrics();
    return 0;
}
