// Setup speed: installing the distribution folder, as a whole process, against `cp -r` of
// the same folder. The installation is the one the Install button runs with the default
// options (program group and start-up entry): the folder made, every file copied, the
// uninstall entry, the shortcuts and the installation record written, into a temporary
// home with the registry beside it.
//
// Usage: setup_bench [DIST]; by default the distribution folder of the build this program
// belongs to (BUILD/dist, made by the `dist` target), copied first. `setup_bench --install DIST
// FOLDER` is the installing process the benchmark starts.
//
// Each round runs both processes, one after the other, into folders removed before the
// round, so both see the same machine. The benchmark time is the installing process's
// processor time (user + system, from wait4), given by hand (UseManualTime); `cp`'s time
// and both wall times are counters beside it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ChildProcess.h"
#include "platform/SetupFilesLinux.h"
#include "platform/SetupRegistryFile.h"
#include "platform/SetupShellLinux.h"
#include "setup/InstallationIniConfig.h"
#include "setup/Installer.h"

using namespace pb;
using namespace pb::bench;

namespace {

class TSilentMessages : public TSetupMessages {
public:
    void ShowError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

int InstallOnly(const std::string& dist, const std::string& folder) {
    TInstallationIniConfig config(dist + "/" + kSetupFileName);
    TLinuxSetupFiles files;
    TFileSetupRegistry registry(TFileSetupRegistry::DefaultFolder());
    TLinuxSetupShell shell;
    TSilentMessages messages;
    TErrorLog log(messages);
    TInstaller installer(config, dist, {files, registry, shell, messages}, log);
    return installer.Install(folder, ioCreateProgramGroup | ioLaunchAtStartup) ==
                   TInstallOutcome::Completed
               ? 0
               : 1;
}

std::string gSelf, gDist, gRoot;
TProcessPairRounds gRounds;

void Reset() {
    std::error_code ignored;
    std::filesystem::remove_all(gRoot + "/home", ignored);
    std::filesystem::remove_all(gRoot + "/registry", ignored);
    std::filesystem::remove_all(gRoot + "/copy", ignored);
    std::filesystem::create_directories(gRoot + "/home", ignored);
}

void BM_InstallAgainstCopy(benchmark::State& state) {
    const std::vector<std::string> install = {gSelf, "--install", gDist,
                                              gRoot + "/home/.local/opt/Pocketbell"};
    const std::vector<std::string> copy = {"cp", "-r", gDist, gRoot + "/copy"};
    MeasureProcessPair(state, install, copy, "install", "copy", gRounds, Reset);
}
BENCHMARK(BM_InstallAgainstCopy)->Apply([](benchmark::internal::Benchmark* b) {
    ManualRounds(b, 25, benchmark::kMillisecond);
});

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--install") == 0)
        return InstallOnly(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);

    gSelf = std::filesystem::canonical("/proc/self/exe").string();
    // Options meant for other benchmarks (bench.sh passes its arguments to each) are ignored.
    gDist = argc > 1 && argv[1][0] != '-'
                ? argv[1]
                : (std::filesystem::path(gSelf).parent_path().parent_path() / "dist").string();
    if (!std::filesystem::exists(gDist + "/" + kSetupFileName)) {
        std::fprintf(stderr, "no distribution folder at %s (build the dist target, or pass it)\n",
                     gDist.c_str());
        return 1;
    }
    char root[] = "/tmp/pb-setup-bench-XXXXXX";
    if (!mkdtemp(root))
        return 1;
    gRoot = root;
    // The folder is installed from a copy, which stands pocketbell-cli in for the window
    // program while that is not built, so that the installation is complete.
    const std::string source = gDist;
    gDist = gRoot + "/dist";
    std::filesystem::copy(source, gDist, std::filesystem::copy_options::recursive);
    const std::string program = TInstallationIniConfig(gDist + "/" + kSetupFileName).GetEXEFile();
    if (!std::filesystem::exists(gDist + "/" + program)) {
        std::filesystem::copy_file(gDist + "/pocketbell-cli", gDist + "/" + program);
        std::printf("%s is not built: pocketbell-cli stands in for it\n", program.c_str());
    }
    // The installing process inherits a home and registry of its own.
    setenv("HOME", (gRoot + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (gRoot + "/home/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gRoot + "/home/.config").c_str(), 1);
    setenv("PB_REGISTRY_DIR", (gRoot + "/registry").c_str(), 1);
    setenv("PB_SETUP_SCOPE", "user", 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::uintmax_t bytes = 0, files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(gDist))
        if (entry.is_regular_file()) {
            bytes += entry.file_size();
            ++files;
        }
    std::printf("distribution folder: %ju files, %ju bytes\n", files, bytes);
    std::filesystem::remove_all(gRoot);
    if (!gRounds.failed && !gRounds.firstCpu.empty()) {
        const double i = MedianOf(gRounds.firstCpu), c = MedianOf(gRounds.secondCpu);
        std::printf("install process: %8.1f ms processor, %8.1f ms wall\n", i * 1e3,
                    MedianOf(gRounds.firstWall) * 1e3);
        std::printf("cp -r process:   %8.1f ms processor, %8.1f ms wall\n", c * 1e3,
                    MedianOf(gRounds.secondWall) * 1e3);
        std::printf("METRIC setup.install_ms %.1f\n", i * 1e3);
        std::printf("METRIC setup.copy_ms %.1f\n", c * 1e3);
        std::printf("METRIC setup.install_ratio %.2f\n", i / c);
        std::printf("METRIC setup.install_wall_ratio %.2f\n",
                    MedianOf(gRounds.firstWall) / MedianOf(gRounds.secondWall));
    }
    return gRounds.failed ? 1 : 0;
}
