// The reminder program at rest: Pocketbell with a data file of 10,000 events and a reminder
// ahead, started minimised to the tray of a real tray host (Xvfb and trayer) and left alone.
// Its processor time (all threads, from /proc) over a stretch of wall time, after it has
// settled, scaled to a minute (METRIC ui.idle_cpu_ms_per_min).
//
// Without Xvfb and trayer the program runs on the offscreen platform, minimised to the
// taskbar (there is no tray there); the line before the figure says which it was.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "support/VirtualTime.h"

namespace pb::bench {
namespace {

namespace fs = std::filesystem;

// Starts a program with `environment` added and its output in `output` (thrown away when
// empty).
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& output = {}) {
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    for (const std::string& e : environment)
        putenv(const_cast<char*>(e.c_str()));
    int null = open("/dev/null", O_RDWR);
    int out = output.empty() ? null : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The process's processor time in seconds, all its threads: the scheduler's nanoseconds.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = -1;
    in >> ns;
    return ns < 0 ? -1 : ns * 1e-9;
}

bool OnPath(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TDateTime LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
}

void WriteDataFile(const std::string& file) {
    const TDateTime now = LocalNow();
    TVirtualTime time{now};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TSchedulerStorage storage(context);
    TEventMixGenerator gen(3);
    storage.BeginUpdate();
    for (int i = 0; i < 10000; ++i) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption("Event " + std::to_string(i));
        const TDateTime start =
            DateOf(now) - 2 * 365 + gen.Uniform(0, 3 * 365) + gen.Minutes(420, 1200);
        e->SetStart(start);
        e->SetDuration(gen.Minutes(15, 180));
        // Two years behind and one ahead; the reminders of the past were dismissed, as a user
        // at rest has done, and every third event ahead has one.
        e->SetReminder(i % 3 == 0 && start > now + 1);
        e->Post();
    }
    // The reminder ahead, later today where the day has room for it: a reminder due today
    // is what keeps the reminder engine's timer at its shortest.
    const TDateTime endOfDay = DateOf(now) + 1 - 5.0 / (24 * 60);
    TSchedulerEvent* ahead = storage.CreateEvent();
    ahead->SetCaption("Ahead");
    ahead->SetStart(endOfDay - now > 20.0 / (24 * 60) ? std::min(now + 2.0 / 24, endOfDay)
                                                      : now + 2.0 / 24);
    ahead->SetDuration(1.0 / 24);
    ahead->SetReminder(true);
    ahead->Post();
    storage.EndUpdate();
    storage.SaveToFile(file);
}

// Xvfb on a free display, told back through -displayfd; 0 when it does not start.
pid_t StartXvfb(std::string& display) {
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the number and the line's end in two writes, and stops at once when the
    // second finds the pipe closed: read the whole line.
    std::string number;
    char c = 0;
    while (number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty() || c != '\n') {
        Stop(pid);
        return 0;
    }
    display = ":" + number;
    return pid;
}

void MeasureIdle() {
    const fs::path dir = fs::temp_directory_path() / ("pb-idle-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    fs::copy_file(PB_POCKETBELL_PATH, dir / "Pocketbell");
    WriteDataFile((dir / "PocketbellData.dat").string());
    std::ofstream(dir / "Options.ini") << "[Options]\nTray=1\nMinimizeOnStart=1\nAutosave=1\n";

    const char* secondsText = std::getenv("PB_IDLE_SECONDS");
    const int seconds = secondsText ? std::max(5, std::atoi(secondsText)) : 30;
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + (dir / "runtime").string()};
    pid_t xvfb = 0, trayer = 0;
    std::string display;
    const bool withTray = OnPath("Xvfb") && OnPath("trayer") && (xvfb = StartXvfb(display)) != 0;
    if (withTray) {
        environment.push_back("DISPLAY=" + display);
        environment.push_back("QT_QPA_PLATFORM=xcb");
        trayer = Start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                        "--height", "32", "--SetDockType", "true"},
                       environment);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    } else {
        environment.push_back("QT_QPA_PLATFORM=offscreen");
    }
    const std::string log = (dir / "program.log").string();
    const pid_t program = Start({(dir / "Pocketbell").string()}, environment, log);
    // Loading, the first paint and the move to the tray are start-up, not rest.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    std::string shown = "unknown";
    if (withTray && OnPath("xdotool")) {
        const std::string command = "DISPLAY=" + display +
                                    " xdotool search --onlyvisible --name '^Pocketbell' "
                                    ">/dev/null 2>&1";
        shown = std::system(command.c_str()) == 0 ? "visible" : "hidden";
    }
    const double cpu0 = CpuSeconds(program);
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu1 = CpuSeconds(program);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    int status = 0;
    const bool alive = waitpid(program, &status, WNOHANG) == 0;
    Stop(program);
    Stop(trayer);
    Stop(xvfb);
    if (!alive || cpu0 < 0 || cpu1 < 0) {
        std::printf("idle: the program did not keep running (%s %d); its output:\n",
                    WIFSIGNALED(status) ? "signal" : "exit status",
                    WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        std::ifstream in(log);
        std::printf("%s\n", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
        fs::remove_all(dir);
        return;
    }
    fs::remove_all(dir);
    const double perMinute = (cpu1 - cpu0) * 1e3 * 60.0 / wall;
    std::printf("idle: %s, main window %s, %.2f ms processor in %.1f s of wall time\n",
                withTray ? "Xvfb with trayer, Place in Tray on, minimised on start"
                         : "offscreen, no tray (minimised to the taskbar)",
                shown.c_str(), (cpu1 - cpu0) * 1e3, wall);
    std::printf("METRIC ui.idle_cpu_ms_per_min %.2f\n", perMinute);
}

}  // namespace
}  // namespace pb::bench

int main() {
    pb::bench::MeasureIdle();
    return 0;
}
