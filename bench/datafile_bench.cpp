// Data file speed: saving and loading a storage of 100,000 events (short texts, one in ten a
// recurring series), each against reading the same file's bytes from the page cache into a
// freshly allocated buffer, measured in the same run.
//
// Load replaces a storage that holds 100,000 other events (other IDs), so every load frees
// the previous event objects and creates new ones besides parsing and rebuilding the list.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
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

double Seconds(const std::function<void()>& work) {
    double start = ThreadSeconds();
    work();
    return ThreadSeconds() - start;
}

// Median of kRounds runs.
double Median(const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i)
        times.push_back(Seconds(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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

    double raw = Median([&] { ReadRaw(fileA); });
    bool toA = true;
    double load = Median([&] {
        target.LoadFromFile(toA ? fileA : fileB);
        toA = !toA;
    });
    double saveStream = Median([&] {
        TMemoryStream stream;
        target.SaveToStream(stream);
    });
    std::string out = (dir / "saved.dat").string();
    double saveFile = Median([&] { target.SaveToFile(out); });
    // The same save without the flush to disk, to tell our cost from the disk's.
    double saveNoSync = Median([&] {
        TMemoryStream stream;
        target.SaveToStream(stream);
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ssize_t n = ::write(fd, stream.Memory(), static_cast<std::size_t>(stream.Size()));
        (void)n;
        ::close(fd);
    });
    ReadRaw(out);
    double rawOut = Median([&] { ReadRaw(out); });

    // Where a load's time goes: parsing into a record store of its own, and the rebuild of
    // the event list (every object replaced).
    TMemoryStream image;
    target.SaveToStream(image);
    double parse = Median([&] {
        TSchedulerStorageDataController records;
        for (int c = 0; c < target.DataController().ColumnCount(); ++c)
            records.AddColumn(target.DataController().ColumnValueType(c));
        image.SetPosition(0);
        TReader reader(image);
        ReadRecords(records, reader);
    });
    std::printf("parse only   %8.2f ms  (%.2fx)\n", parse * 1e3, parse / raw);
    std::printf("raw read     %8.2f ms\n", raw * 1e3);
    std::printf("load         %8.2f ms  (%.2fx)\n", load * 1e3, load / raw);
    std::printf("save stream  %8.2f ms  (%.2fx)\n", saveStream * 1e3, saveStream / rawOut);
    std::printf("save file    %8.2f ms  (%.2fx, atomic, flushed to disk)\n", saveFile * 1e3,
                saveFile / rawOut);
    std::printf("save no sync %8.2f ms  (%.2fx, plain write)\n", saveNoSync * 1e3,
                saveNoSync / rawOut);
    std::printf("METRIC datafile.load_ratio %.2f\n", load / raw);
    std::printf("METRIC datafile.save_ratio %.2f\n", saveFile / rawOut);
    fs::remove_all(dir);
    return 0;
}
