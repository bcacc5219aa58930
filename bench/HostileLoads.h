#pragma once
// The peak memory of loading hostile data files, each in a child process of its own: the
// corpus's files and the hostile counts of the reader's limits. Reported as the worst ratio
// of peak to the bound a load keeps (64 bytes per file byte, 1 KB per row, 16 MB).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/FormatSettings.h"
#include "common/MemoryStream.h"
#include "storage/EventFields.h"
#include "storage/Filer.h"
#include "storage/RecordStoreFile.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"
#include "tests/storage/DataFileBytes.h"

namespace pb::bench {

struct THostileLoadsResult {
    double worstRatio = 0;
    std::string worstCase;
    int cases = 0;
};

namespace hostile {

using Bytes = test::TFileBytes;
using test::HeaderWithRows;
using test::PutInt;

struct TCase {
    std::string name;
    Bytes bytes;
};

// One row whose ResourceID holds `nested` lists each claiming `claim` elements, followed
// by `filler` Null tags.
inline Bytes NestedListsFile(int nested, std::int32_t claim, std::size_t filler) {
    Bytes b = HeaderWithRows(1);
    b.push_back(0);
    PutInt(b, 1);
    for (int field = 0; field < kInternalFieldCount; ++field) {
        if (field != fiResourceID) {
            b.push_back(1);
            continue;
        }
        b.push_back(0);
        for (int i = 0; i < nested; ++i) {
            b.push_back(vtList);
            b.push_back(vtInt32);
            PutInt(b, claim);
        }
        b.insert(b.end(), filler, vtNull);
    }
    return b;
}

inline std::vector<TCase> GeneratedCases() {
    std::vector<TCase> cases;
    auto emptyRows = [](std::int32_t rows) {
        Bytes b = HeaderWithRows(rows);
        b.insert(b.end(), static_cast<std::size_t>(rows), 1);
        return b;
    };
    cases.push_back({"10,000,000 empty rows", emptyRows(10000000)});
    cases.push_back({"empty rows at the row limit", emptyRows(kMaxDataFileRows)});
    Bytes zeros = HeaderWithRows(1000000);
    zeros.insert(zeros.end(), 1000000, 0);
    cases.push_back({"1 MB count matching the bytes, zero rows", std::move(zeros)});
    cases.push_back({"1 MB of 32 nested lists", NestedListsFile(32, 1000000, 1000000)});
    cases.push_back({"8 MB of 32 nested lists", NestedListsFile(32, 8000000, 8000000)});
    return cases;
}

inline long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The child loads the bytes into a storage and writes its peak growth in kilobytes and the
// rows it read to the pipe.
inline void LoadInChild(const Bytes& bytes, int fd) {
    TVirtualTime time{46000.0};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TSchedulerStorage storage(context);
    TMemoryStream stream(bytes);
    const long before = ResidentKilobytes();
    long long rows = 0;
    try {
        storage.LoadFromStream(stream);
        rows = storage.EventCount();
    } catch (...) {
        // A refused file: the peak is what the attempt took.
    }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    long long report[2] = {usage.ru_maxrss - before, rows};
    if (::write(fd, report, sizeof report) != static_cast<ssize_t>(sizeof report))
        ::_exit(2);
    ::_exit(0);
}

inline bool Measure(const TCase& c, double& ratio) {
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        LoadInChild(c.bytes, fds[1]);
    }
    ::close(fds[1]);
    long long report[2] = {0, 0};
    const bool got = ::read(fds[0], report, sizeof report) == static_cast<ssize_t>(sizeof report);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!got)
        return false;
    // Rows held: what a valid file brought; a refused one is charged none.
    const double bound = 64.0 * static_cast<double>(c.bytes.size()) +
                         1024.0 * static_cast<double>(report[1]) + 16.0 * 1024 * 1024;
    ratio = static_cast<double>(report[0]) * 1024.0 / bound;
    return true;
}

}  // namespace hostile

using namespace hostile;

inline THostileLoadsResult MeasureHostileLoads(const std::string& corpusDir) {
    std::vector<TCase> cases;
    if (!corpusDir.empty()) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(corpusDir, error)) {
            std::ifstream in(entry.path(), std::ios::binary);
            cases.push_back(
                {entry.path().filename().string(), Bytes(std::istreambuf_iterator<char>(in), {})});
        }
    }
    THostileLoadsResult result;
    auto run = [&](const TCase& c, bool show) {
        double ratio = 0;
        if (!Measure(c, ratio)) {
            std::printf("hostile load %-42s could not be measured\n", c.name.c_str());
            return;
        }
        if (show)
            std::printf("hostile load %-42s %10zu bytes  peak/bound %.3f\n", c.name.c_str(),
                        c.bytes.size(), ratio);
        ++result.cases;
        if (ratio > result.worstRatio) {
            result.worstRatio = ratio;
            result.worstCase = c.name;
        }
    };
    for (const TCase& c : cases)
        run(c, false);
    for (const TCase& c : GeneratedCases())
        run(c, true);
    return result;
}

}  // namespace pb::bench
