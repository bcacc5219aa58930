// Data file speed: saving and loading a storage of 100,000 events (short texts, one in ten a
// recurring series), each against reading the same file's bytes from the page cache into a
// freshly allocated buffer, measured in the same run.
//
// Load replaces a storage that holds 100,000 other events (other IDs), so every load frees
// the previous event objects and creates new ones besides parsing and rebuilding the list.
// The ratios use this thread's CPU time (the machine is shared); wall-clock figures, which
// include waiting for the disk on the atomic save, are printed beside them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/FormatSettings.h"
#include "common/MemoryStream.h"
#include "common/VirtualTime.h"
#include "recurrence/SchedulerEventRecurrenceInfo.h"
#include "reminders/SchedulerReminders.h"
#include "storage/RecordStoreFile.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"

using namespace pb;

namespace {

constexpr int kEvents = 100000;
constexpr int kRounds = 9;

// CPU time of this thread (page faults and system calls included): the machine is shared,
// and time spent waiting for a core would say nothing about the code.
double ThreadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct TTiming {
    double cpu;   // this thread's CPU time
    double wall;  // elapsed, waiting for the disk and for a core included
};

// Medians of kRounds runs.
TTiming Median(const std::function<void()>& work) {
    std::vector<double> cpu, wall;
    for (int i = 0; i < kRounds; ++i) {
        auto wallStart = std::chrono::steady_clock::now();
        double cpuStart = ThreadSeconds();
        work();
        cpu.push_back(ThreadSeconds() - cpuStart);
        wall.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu[kRounds / 2], wall[kRounds / 2]};
}

void Print(const char* what, TTiming t, TTiming base, const char* note = "") {
    std::printf("%-22s cpu %8.2f ms (%6.2fx)   wall %8.2f ms (%6.2fx) %s\n", what, t.cpu * 1e3,
                t.cpu / base.cpu, t.wall * 1e3, t.wall / base.wall, note);
}

// What a new process does to get the file's bytes: open, size, allocate, read, free.
void ReadRaw(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    struct stat info {};
    ::fstat(fd, &info);
    auto* buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(info.st_size)));
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(info.st_size)) {
        ssize_t n = ::read(fd, buffer + done, static_cast<std::size_t>(info.st_size) - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    volatile char sink = buffer[done / 2];
    (void)sink;
    std::free(buffer);
}

void Populate(TSchedulerStorage& storage) {
    const TDateTime base = EncodeDateTime(2026, 1, 5, 8);
    storage.BeginUpdate();
    for (int i = 0; i < kEvents; ++i) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption("Event " + std::to_string(i));
        if (i % 3 == 0)
            e->SetLocation("Room " + std::to_string(i % 40));
        e->SetStart(base + i * 0.173);
        e->SetDuration(1.0 / 24);
        if (i % 10 == 0) {
            e->SetEventType(etPattern);
            e->RecurrenceInfo().SetOccurrenceCount(10);
        }
        e->Post();
    }
    storage.EndUpdate();
}

}  // namespace

int main() {
    TVirtualTime time(EncodeDateTime(2026, 1, 1, 9));
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};

    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pb-datafile-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string fileA = (dir / "a.dat").string(), fileB = (dir / "b.dat").string();

    TSchedulerStorage source(context);
    source.Reminders().DefaultReminder = true;
    Populate(source);
    source.SaveToFile(fileA);
    // The same events under other IDs, so a load of one over the other replaces every object.
    auto& records = source.DataController();
    records.BeginUpdate();
    for (int row = 0; row < records.RecordCount(); ++row)
        records.SetRecordId(row, records.RecordId(row) + kEvents);
    records.EndUpdate();
    source.SaveToFile(fileB);
    std::printf("file: %lld bytes, %d events\n", static_cast<long long>(fs::file_size(fileA)),
                source.EventCount());

    TSchedulerStorage target(context);
    target.LoadFromFile(fileB);
    ReadRaw(fileA);  // into the page cache

    TTiming raw = Median([&] { ReadRaw(fileA); });
    bool toA = true;
    TTiming load = Median([&] {
        target.LoadFromFile(toA ? fileA : fileB);
        toA = !toA;
    });
    // Over the same events: every object survives, nothing is freed or created.
    target.LoadFromFile(fileA);
    TTiming reload = Median([&] { target.LoadFromFile(fileA); });

    TMemoryStream image;
    target.SaveToStream(image);
    TTiming parse = Median([&] {
        TSchedulerStorageDataController records;
        for (int c = 0; c < target.DataController().ColumnCount(); ++c)
            records.AddColumn(target.DataController().ColumnValueType(c));
        image.SetPosition(0);
        TReader reader(image);
        ReadRecords(records, reader);
    });

    std::string out = (dir / "saved.dat").string();
    TTiming saveFile = Median([&] { target.SaveToFile(out); });
    TTiming saveStream = Median([&] {
        TMemoryStream stream;
        target.SaveToStream(stream);
    });
    ReadRaw(out);
    TTiming rawOut = Median([&] { ReadRaw(out); });

    Print("raw read", raw, raw);
    Print("load", load, raw, "(replacing 100,000 other events)");
    Print("load, same IDs", reload, raw, "(every event object survives)");
    Print("parse only", parse, raw, "(into a record store of its own, then freed)");
    Print("save to file", saveFile, rawOut, "(atomic: temporary file, fsync, rename)");
    Print("save to memory", saveStream, rawOut);
    std::printf("METRIC datafile.load_ratio %.2f\n", load.cpu / raw.cpu);
    std::printf("METRIC datafile.save_ratio %.2f\n", saveFile.cpu / rawOut.cpu);
    fs::remove_all(dir);
    return 0;
}
