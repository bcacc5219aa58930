#pragma once
// Runs the real pocketbell-cli in a temporary folder and builds the data files it reads.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/DateTime.h"
#include "common/FormatSettings.h"
#include "reminders/SchedulerReminders.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/TempFolder.h"
#include "support/VirtualTime.h"

namespace pb::test {

struct TCliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fresh folder per test; it is also the program's runtime folder, so the instance lock it
// looks at is private to the test.
class CliTest : public ::testing::Test {
protected:
    // PB_CLI_TEST_KEEP=1 keeps the folders, to rerun a failing command by hand.
    void TearDown() override {
        if (std::getenv("PB_CLI_TEST_KEEP"))
            folder.Keep();
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // Runs the program with the arguments; LC_ALL=C unless `env` says otherwise.
    TCliResult Run(const std::vector<std::string>& args,
                   std::map<std::string, std::string> env = {}) const {
        env.emplace("POCKETBELL_RUNTIME_DIR", dir);
        env.emplace("LC_ALL", "C");
        env.emplace("PATH", "/usr/bin:/bin");
        // The program's "today" must be the test's.
        if (const char* tz = std::getenv("TZ"))
            env.emplace("TZ", tz);
        std::vector<std::string> envText;
        for (const auto& [key, value] : env)
            envText.push_back(key + "=" + value);
        std::vector<char*> envp;
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argText{PB_CLI_PATH};
        argText.insert(argText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argText)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        const std::string outPath = dir + "/.stdout", errPath = dir + "/.stderr";
        pid_t pid = fork();
        if (pid == 0) {
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int in = open("/dev/null", O_RDONLY);
            dup2(out, 1);
            dup2(err, 2);
            dup2(in, 0);
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            if (fileSizeLimit > 0) {
                // Writes beyond the limit fail with EFBIG instead of ending the program.
                signal(SIGXFSZ, SIG_IGN);
                rlimit limit{static_cast<rlim_t>(fileSizeLimit),
                             static_cast<rlim_t>(fileSizeLimit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        TCliResult result;
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = ReadFileBytes(outPath);
        result.err = ReadFileBytes(errPath);
        std::filesystem::remove(outPath);
        std::filesystem::remove(errPath);
        return result;
    }

    TTempFolder folder{"pbcli"};
    std::string dir = folder.Path().string();
    // When set, the program may write no file larger than this (a disk that fills up).
    long fileSizeLimit = 0;
};

// A storage for building and reading data files in the tests.
struct TestCalendar {
    TVirtualTime time{EncodeDateTime(2026, 12, 1, 8, 0)};
    TFormatSettings format;
    TEngineContext context{&time, nullptr, &format};
    TSchedulerStorage storage{context};

    TestCalendar() { format.StartOfWeek = dMonday; }

    TSchedulerEvent& Add(const std::string& caption, TDateTime start, TDateTime finish,
                         const std::function<void(TSchedulerEvent&)>& more = {}) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption(caption);
        e->SetStart(start);
        e->SetFinish(finish);
        if (more)
            more(*e);
        e->Post();
        return *e;
    }
    // A series: the pattern's fields set by `pattern`, no end unless it says so.
    TSchedulerEvent& AddSeries(const std::string& caption, TDateTime start, TDateTime finish,
                               const std::function<void(TRecurrenceData&)>& pattern,
                               const std::function<void(TSchedulerEvent&)>& more = {}) {
        return Add(caption, start, finish, [&](TSchedulerEvent& e) {
            e.SetEventType(etPattern);
            TRecurrenceData data = e.RecurrenceInfo().GetData();
            data.OccurrenceCount = -1;
            pattern(data);
            e.RecurrenceInfo().SetData(data);
            if (more)
                more(e);
        });
    }
    // A stored exception of a series.
    TSchedulerEvent& AddException(TSchedulerEvent& series, int type, int index, TDateTime start,
                                  TDateTime finish) {
        std::int32_t parent = series.ID().AsInteger();
        std::string caption = series.Caption();
        return Add(caption, start, finish, [&](TSchedulerEvent& e) {
            e.SetEventType(type);
            e.SetParentID(TValue(parent));
            e.SetRecurrenceIndex(index);
        });
    }
    void Save(const std::string& path) { storage.SaveToFile(path); }
    void Load(const std::string& path) { storage.LoadFromFile(path); }
    TSchedulerEvent* ById(int id) { return storage.GetEventByID(TValue(std::int32_t(id))); }
};

// A series' pattern: every day.
inline void EveryDay(TRecurrenceData& p) {
    p.RecurrenceKind = rkDaily;
    p.DayKind = dkDay;
    p.Interval = 1;
}

// A test over one data file, written by its SetUp; `before` keeps the bytes as written, to
// show what a command changed, or that it changed nothing.
class CalendarFileTest : public CliTest {
protected:
    void SaveCalendar(TestCalendar& cal) {
        file = Path("cal.dat");
        cal.Save(file);
        before = ReadFileBytes(file);
    }

    std::string file;
    std::string before;
};

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace pb::test
