// Running a program as a child process and timing it, for the benchmarks that compare whole
// processes. Header only: every .cpp of this folder is a program of its own.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace pb::bench
