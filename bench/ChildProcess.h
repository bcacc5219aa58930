// Running a program as a child process and timing it, for the benchmarks that compare whole
// processes. Header only: every .cpp of this folder is a program of its own.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace pb::bench {

struct TProcessTime {
    double cpu;   // user + system seconds of the child
    double wall;  // seconds from start to exit
};

// Runs a program with its output thrown away; false when it fails.
inline bool RunProcess(const std::vector<std::string>& args, TProcessTime& time) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0].c_str());
        return false;
    }
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    time = {seconds(usage.ru_utime) + seconds(usage.ru_stime), wall};
    return true;
}

// Every round of two processes compared in one run, for the figures printed after the table.
struct TProcessPairRounds {
    std::vector<double> firstCpu, firstWall, secondCpu, secondWall;
    bool failed = false;
};

// Runs `first` and then `second` in each round, after `beforeRound`, so both see the same
// machine. The benchmark time is `first`'s processor time, given by hand (UseManualTime): the
// machine is shared, and wall time would mostly measure the other processes. `second`'s time
// and both wall times are the counters <secondName>_ms, <firstName>_wall_ms and
// <secondName>_wall_ms. A failed process ends the run's figures.
template <typename BeforeRound>
void MeasureProcessPair(benchmark::State& state, const std::vector<std::string>& first,
                        const std::vector<std::string>& second, const std::string& firstName,
                        const std::string& secondName, TProcessPairRounds& rounds,
                        BeforeRound beforeRound) {
    if (rounds.failed) {
        state.SkipWithError("a process failed in an earlier round");
        return;
    }
    TProcessTime a{}, b{};
    double secondCpu = 0, firstWall = 0, secondWall = 0;
    for (auto _ : state) {
        beforeRound();
        if (!RunProcess(first, a) || !RunProcess(second, b)) {
            rounds.failed = true;
            state.SkipWithError("a process failed");
            break;
        }
        state.SetIterationTime(a.cpu);
        rounds.firstCpu.push_back(a.cpu);
        rounds.firstWall.push_back(a.wall);
        rounds.secondCpu.push_back(b.cpu);
        rounds.secondWall.push_back(b.wall);
        secondCpu += b.cpu;
        firstWall += a.wall;
        secondWall += b.wall;
    }
    auto perRound = [](double seconds) {
        return benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
    };
    state.counters[secondName + "_ms"] = perRound(secondCpu);
    state.counters[firstName + "_wall_ms"] = perRound(firstWall);
    state.counters[secondName + "_wall_ms"] = perRound(secondWall);
}

}  // namespace pb::bench
