// iCalendar import and export.
//
// Import: an .ics of 10,000 events, a tenth of them series, into an empty storage, against
// libical's parse of the same text alone (the part no import can skip):
// METRIC ical.import_ratio. Export: the storage of 100,000 events as iCalendar text, and its
// ratio to the data-file save of the same storage (both into memory): METRIC ical.export_ms,
// METRIC ical.export_ratio.
#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>

#include "bench/BenchSupport.h"
#include "common/MemoryStream.h"
#include "support/VirtualTime.h"
#include "ical/IcalExporter.h"
#include "ical/IcalImporter.h"
#include "ical/IcalUidTable.h"

namespace pb::bench {
namespace {

constexpr int kImportEvents = 10000;

struct TStorageOf {
    TVirtualTime time{EncodeDateTime(2026, 12, 14, 9)};
    TFormatSettings format;
    TEngineContext context{&time, nullptr, &format};
    TSchedulerStorage storage{context};
};

// 9,000 single events and 1,000 series of the recurrence dialog's kinds, a few with exceptions.
std::string ImportText() {
    TStorageOf s;
    std::mt19937 rng(7);
    auto uniform = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    s.storage.BeginUpdate();
    for (int i = 0; i < kImportEvents; ++i) {
        TSchedulerEvent* e = s.storage.CreateEvent();
        const TDateTime start =
            EncodeDateTime(2026, 1, 1, uniform(7, 18), 15 * uniform(0, 3)) + uniform(0, 700);
        e->SetCaption("Event " + std::to_string(i));
        if (i % 4 == 0)
            e->SetLocation("Room " + std::to_string(i % 37));
        e->SetStart(start);
        e->SetFinish(start + uniform(1, 8) / 48.0);
        e->SetReminder(i % 3 == 0);
        if (i % 10 == 0) {
            e->SetEventType(etPattern);
            TRecurrenceData d = e->RecurrenceInfo().GetData();
            d.RecurrenceKind = static_cast<std::uint8_t>(i / 10 % 4);
            d.Interval = d.RecurrenceKind == rkYearly ? uniform(1, 12) : uniform(1, 3);
            d.DayKind =
                d.RecurrenceKind == rkDaily ? dkDay : static_cast<std::uint8_t>(uniform(0, 10));
            d.DayIndex = d.DayKind == dkDayOfMonth ? uniform(1, 31) : uniform(1, 5);
            d.WeekDays = static_cast<std::uint8_t>(uniform(1, 127));
            d.OccurrenceCount = i % 30 == 0 ? uniform(2, 50) : -1;
            e->RecurrenceInfo().SetData(d);
            e->RecurrenceInfo().MoveToFirstOccurrence();
        }
        e->Post();
    }
    s.storage.EndUpdate();
    TIcalExportOptions options;
    options.ExpandUntil = s.time.Now() + 730;
    return ExportIcal(s.storage, options).Text;
}

const std::string& TextToImport() {
    static const std::string text = ImportText();
    return text;
}

TRounds gParse, gImport, gExport, gSave;


void ParseAlone(const std::string& text) {
    icalcomponent* root = icalparser_parse_string(text.c_str());
    benchmark::DoNotOptimize(root);
    icalcomponent_free(root);
}

void ImportIntoEmptyStorage(const std::string& text) {
    TStorageOf s;
    TIcalUidTable uids;
    TIcalImportOptions options;
    options.Now = s.time.Now();
    ApplyIcalImport(s.storage, uids, PlanIcalImport(text, options), false);
    if (s.storage.EventCount() < kImportEvents)
        std::abort();
}

// Each round times libical's parse and then the import, back to back: the machine is shared,
// and rounds taken minutes apart would compare two different machines. The ratio is the median
// of the rounds' own ratios. The C library merges freed small blocks only when a later large
// request comes, so the merging of what a block freed falls wherever that request happens to
// be. Each block therefore ends, timed, with one such request: it pays for merging its own
// freed blocks (libical's tree among them) and leaves nothing for the next block. The import
// usually pays for most of its merging already inside, when the storage asks for room after
// the tree is freed; the parse alone would otherwise never pay for its own.
std::vector<double> gPairRatios;

void MergeFreedBlocks() {
    // Requests above the small sizes make the C library merge the freed small blocks first;
    // unlike a trim, nothing goes back to the system, so neither block pays for fresh pages.
    void* large = std::malloc(64 * 1024 - 64);
    benchmark::DoNotOptimize(large);
    std::free(large);
}

void BM_ParseThenImport(benchmark::State& state) {
    const std::string& text = TextToImport();
    for (auto _ : state) {
        MergeFreedBlocks();
        const double p0 = ThreadSeconds();
        ParseAlone(text);
        MergeFreedBlocks();
        const double parse = ThreadSeconds() - p0;
        const double i0 = ThreadSeconds();
        ImportIntoEmptyStorage(text);
        MergeFreedBlocks();
        const double import = ThreadSeconds() - i0;
        gParse.cpu.push_back(parse);
        gImport.cpu.push_back(import);
        gPairRatios.push_back(import / parse);
        state.SetIterationTime(import);
        state.counters["parse_ms"] = parse * 1e3;
    }
}

// The planning alone: libical's parse and the mapping, nothing stored.
void BM_PlanOnly(benchmark::State& state) {
    const std::string& text = TextToImport();
    TRounds rounds;
    MeasureRounds(state, ThreadSeconds, rounds, [&] {
        TIcalImportOptions options;
        options.Now = EncodeDateTime(2026, 12, 14, 9);
        benchmark::DoNotOptimize(PlanIcalImport(text, options).Groups.size());
    });
}

TStorageOf& Large() {
    static TStorageOf* s = [] {
        auto* made = new TStorageOf;
        TEventMix mix;
        mix.numberedTexts = true;
        TEventMixGenerator(1).Populate(made->storage, mix);
        return made;
    }();
    return *s;
}

void BM_Export(benchmark::State& state) {
    TStorageOf& s = Large();
    TIcalExportOptions options;
    options.ExpandUntil = s.time.Now() + 730;
    MeasureRounds(state, ThreadSeconds, gExport,
                  [&] { benchmark::DoNotOptimize(ExportIcal(s.storage, options).Text.size()); });
}

void BM_DataFileSave(benchmark::State& state) {
    TStorageOf& s = Large();
    MeasureRounds(state, ThreadSeconds, gSave, [&] {
        TMemoryStream stream;
        s.storage.SaveToStream(stream);
        benchmark::DoNotOptimize(stream.Size());
    });
}

BENCHMARK(BM_PlanOnly)->Apply([](auto* b) { ManualRounds(b, 7, benchmark::kMillisecond); });
BENCHMARK(BM_ParseThenImport)->Apply([](auto* b) { ManualRounds(b, 9, benchmark::kMillisecond); });
BENCHMARK(BM_Export)->Apply([](auto* b) { ManualRounds(b, 3, benchmark::kMillisecond); });
BENCHMARK(BM_DataFileSave)->Apply([](auto* b) { ManualRounds(b, 3, benchmark::kMillisecond); });

}  // namespace
}  // namespace pb::bench

int main(int argc, char** argv) {
    using namespace pb::bench;
    RunBenchmarks(argc, argv);
    if (!gParse.cpu.empty() && !gImport.cpu.empty()) {
        const double p = MedianOf(gParse.cpu), i = MedianOf(gImport.cpu);
        std::printf("import of %d events: %.1f ms, libical's parse alone %.1f ms\n", kImportEvents,
                    i * 1e3, p * 1e3);
        std::printf("METRIC ical.import_ms %.1f\n", i * 1e3);
        std::printf("METRIC ical.import_ratio %.2f\n", MedianOf(gPairRatios));
    }
    if (!gExport.cpu.empty() && !gSave.cpu.empty()) {
        const double e = MedianOf(gExport.cpu), s = MedianOf(gSave.cpu);
        std::printf("METRIC ical.export_ms %.1f\n", e * 1e3);
        std::printf("METRIC ical.export_ratio %.2f\n", e / s);
    }
    return 0;
}
