// Data file speed: saving and loading a storage of 100,000 events (short texts, one in ten a
// recurring series), each against reading the same file's bytes from the page cache into a
// freshly mapped buffer, as a new process would, measured in the same run.
//
// Load replaces a storage that holds 100,000 other events (other IDs), so every load frees
// the previous event objects and creates new ones besides parsing and rebuilding the list.
// The benchmark time of every case is this thread's CPU time, measured by hand
// (UseManualTime): the machine is shared, and time spent waiting for a core would say nothing
// about the code. Wall-clock figures, which include waiting for the disk on the atomic save,
// are kept beside them as the wall_ms counter.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/HostileLoads.h"
#include "common/DateTime.h"
#include "common/FormatSettings.h"
#include "common/MemoryStream.h"
#include "reminders/SchedulerReminders.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/RecordStoreFile.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"

using namespace pb;
using namespace pb::bench;

namespace {

constexpr int kEvents = 100000;
constexpr int kRounds = 9;

// Every round of every case of this run, for the figures printed after the table.
std::map<std::string, TRounds> gSamples;

struct TTiming {
    double cpu;
    double wall;
};

// Medians of the rounds of one case; false when the case did not run (filtered out).
bool Medians(const std::string& name, TTiming& timing) {
    auto found = gSamples.find(name);
    if (found == gSamples.end() || found->second.cpu.empty())
        return false;
    timing = {MedianOf(found->second.cpu), MedianOf(found->second.wall)};
    return true;
}

// Runs the benchmark loop over `work`, timing each round by this thread's CPU time.
template <typename F>
void Measure(benchmark::State& state, const char* name, F work) {
    MeasureRounds(state, ThreadSeconds, gSamples[name], work);
}

bool ReadAll(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, buffer + done, size - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    volatile char sink = size ? buffer[size / 2] : 0;
    (void)sink;
    return true;
}

// The file opened for reading, and its size; -1 when it cannot be opened or is empty.
int OpenWithSize(const std::string& path, std::size_t& size) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size <= 0) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::size_t>(info.st_size);
    return fd;
}

// What a new process does to get the file's bytes: open, size, get fresh memory, read, give
// it back. The memory is mapped anew every time instead of taken from malloc on purpose:
// glibc serves a block this large (13.7 MB) with its own mmap only until the first such block
// is freed; freeing it raises glibc's dynamic mmap threshold (and its trim threshold) to the
// block's size, so every later malloc of that size comes from the heap, whose pages stay
// mapped and faulted in after free. A malloc'd buffer would therefore measure a copy into warm
// memory (about 1 ms here) instead of the fresh pages a new process faults in (about 40 ms).
bool ReadFresh(const std::string& path) {
    std::size_t size = 0;
    int fd = OpenWithSize(path, size);
    if (fd < 0)
        return false;
    void* memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    bool ok = ReadAll(fd, static_cast<char*>(memory), size);
    ::close(fd);
    ::munmap(memory, size);
    return ok;
}

// The same read into a buffer kept from the previous round: the copy alone, without the cost
// of new pages. Shown beside the baseline, not used for the ratios.
bool ReadWarm(const std::string& path, std::vector<char>& buffer) {
    std::size_t size = 0;
    int fd = OpenWithSize(path, size);
    if (fd < 0)
        return false;
    buffer.resize(size);
    bool ok = ReadAll(fd, buffer.data(), buffer.size());
    ::close(fd);
    return ok;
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

// Two data files of the same events under different IDs, and a storage loaded from one.
struct TFixture {
    TVirtualTime time{EncodeDateTime(2026, 1, 1, 9)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    std::filesystem::path dir;
    std::string fileA, fileB, saved;
    TSchedulerStorage target{context};
    const std::string* loaded = nullptr;  // the file `target` holds
    std::uintmax_t fileSize = 0;
    int events = 0;

    TFixture() {
        namespace fs = std::filesystem;
        dir = fs::temp_directory_path() / ("pb-datafile-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fileA = (dir / "a.dat").string();
        fileB = (dir / "b.dat").string();
        saved = (dir / "saved.dat").string();

        TSchedulerStorage source(context);
        source.NewEventDefaults().Reminder = true;
        Populate(source);
        source.SaveToFile(fileA);
        // The same events under other IDs, so a load of one over the other replaces every
        // object.
        auto& records = source.DataController();
        records.BeginUpdate();
        for (int row = 0; row < records.RecordCount(); ++row)
            records.SetRecordId(row, records.RecordId(row) + kEvents);
        records.EndUpdate();
        source.SaveToFile(fileB);
        fileSize = fs::file_size(fileA);
        events = source.EventCount();

        Load(fileB);
        ReadFresh(fileA);  // into the page cache
    }
    ~TFixture() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    void Load(const std::string& file) {
        target.LoadFromFile(file);
        loaded = &file;
    }
};

std::unique_ptr<TFixture> gFixture;

TFixture& Fixture() {
    if (!gFixture)
        gFixture = std::make_unique<TFixture>();
    return *gFixture;
}

void BM_ReadFreshBuffer(benchmark::State& state) {
    TFixture& f = Fixture();
    bool ok = true;
    Measure(state, "read", [&] { ok = ReadFresh(f.fileA) && ok; });
    if (!ok)
        state.SkipWithError("the data file could not be read");
}

void BM_ReadWarmBuffer(benchmark::State& state) {
    TFixture& f = Fixture();
    std::vector<char> buffer;
    bool ok = ReadWarm(f.fileA, buffer);
    Measure(state, "read_warm", [&] { ok = ReadWarm(f.fileA, buffer) && ok; });
    if (!ok)
        state.SkipWithError("the data file could not be read");
}

// Every round loads the other file, so each one replaces all 100,000 events.
void BM_Load(benchmark::State& state) {
    TFixture& f = Fixture();
    Measure(state, "load", [&] { f.Load(f.loaded == &f.fileA ? f.fileB : f.fileA); });
}

// Over the same events: every object survives, nothing is freed or created.
void BM_LoadSameIDs(benchmark::State& state) {
    TFixture& f = Fixture();
    if (f.loaded != &f.fileA)
        f.Load(f.fileA);
    Measure(state, "reload", [&] { f.Load(f.fileA); });
}

// Into a record store of its own, then freed.
void BM_ParseOnly(benchmark::State& state) {
    TFixture& f = Fixture();
    TMemoryStream image;
    f.target.SaveToStream(image);
    Measure(state, "parse", [&] {
        TSchedulerStorageDataController records;
        for (int c = 0; c < f.target.DataController().ColumnCount(); ++c)
            records.AddColumn(f.target.DataController().ColumnValueType(c));
        image.SetPosition(0);
        TReader reader(image);
        ReadRecords(records, reader);
    });
}

// Atomic: temporary file, fsync, rename.
void BM_SaveToFile(benchmark::State& state) {
    TFixture& f = Fixture();
    Measure(state, "save_file", [&] { f.target.SaveToFile(f.saved); });
}

void BM_SaveToMemory(benchmark::State& state) {
    TFixture& f = Fixture();
    Measure(state, "save_memory", [&] {
        TMemoryStream stream;
        f.target.SaveToStream(stream);
    });
}

// The baseline of the saves: the saved file's bytes, read as the first read does.
void BM_ReadSavedFreshBuffer(benchmark::State& state) {
    TFixture& f = Fixture();
    if (!std::filesystem::exists(f.saved))
        f.target.SaveToFile(f.saved);
    bool ok = ReadFresh(f.saved);  // into the page cache
    Measure(state, "read_saved", [&] { ok = ReadFresh(f.saved) && ok; });
    if (!ok)
        state.SkipWithError("the saved file could not be read");
}

// Every case: kRounds rounds of one call each, timed by hand, shown as their statistics.
void Rounds(benchmark::internal::Benchmark* b) {
    ManualRounds(b, kRounds, benchmark::kMillisecond);
}

BENCHMARK(BM_ReadFreshBuffer)->Apply(Rounds);
BENCHMARK(BM_ReadWarmBuffer)->Apply(Rounds);
BENCHMARK(BM_Load)->Apply(Rounds);
BENCHMARK(BM_LoadSameIDs)->Apply(Rounds);
BENCHMARK(BM_ParseOnly)->Apply(Rounds);
BENCHMARK(BM_SaveToFile)->Apply(Rounds);
BENCHMARK(BM_SaveToMemory)->Apply(Rounds);
BENCHMARK(BM_ReadSavedFreshBuffer)->Apply(Rounds);

// One line of the summary: medians, and their ratio to the baseline's when it ran.
void Print(const char* what, const char* name, const char* baseName, const char* note = "") {
    TTiming t{}, base{};
    if (!Medians(name, t))
        return;
    if (Medians(baseName, base))
        std::printf("%-26s cpu %8.2f ms (%6.2fx)   wall %8.2f ms (%6.2fx) %s\n", what, t.cpu * 1e3,
                    t.cpu / base.cpu, t.wall * 1e3, t.wall / base.wall, note);
    else
        std::printf("%-26s cpu %8.2f ms             wall %8.2f ms %s\n", what, t.cpu * 1e3,
                    t.wall * 1e3, note);
}

void PrintRatio(const char* metric, const char* name, const char* baseName) {
    TTiming t{}, base{};
    if (Medians(name, t) && Medians(baseName, base))
        std::printf("METRIC %s %.2f\n", metric, t.cpu / base.cpu);
}

}  // namespace

int main(int argc, char** argv) {
    // Before the fixture exists: each hostile load runs in a child forked from a small
    // process.
    const THostileLoadsResult hostile = MeasureHostileLoads(PB_FUZZ_CORPUS);
    RunBenchmarks(argc, argv);
    if (gFixture)
        std::printf("file: %ju bytes, %d events (medians of %d rounds, thread CPU time)\n",
                    gFixture->fileSize, gFixture->events, kRounds);
    Print("read, fresh buffer", "read", "read", "(baseline: new pages, as a new process)");
    Print("read, warm buffer", "read_warm", "read", "(buffer reused: the copy alone)");
    Print("load", "load", "read", "(replacing 100,000 other events)");
    Print("load, same IDs", "reload", "read", "(every event object survives)");
    Print("parse only", "parse", "read", "(into a record store of its own, then freed)");
    Print("read saved, fresh buffer", "read_saved", "read_saved", "(baseline of the saves)");
    Print("save to file", "save_file", "read_saved", "(atomic: temporary file, fsync, rename)");
    Print("save to memory", "save_memory", "read_saved");
    PrintRatio("datafile.load_ratio", "load", "read");
    PrintRatio("datafile.save_ratio", "save_file", "read_saved");
    std::printf("hostile loads: %d, worst: %s\n", hostile.cases, hostile.worstCase.c_str());
    std::printf("METRIC datafile.hostile_peak_ratio %.3f\n", hostile.worstRatio);
    gFixture.reset();
    return 0;
}
