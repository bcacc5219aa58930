// The reminder window and Find as a user meets them.
//
// The reminder window with 1,000 pending reminders: the engine's rebuild of its list (the
// selection saved, the list refilled, the selection restored) and the paint that follows
// (METRIC ui.reminder_rebuild_ms, the worst round).
//
// Find in the main window over the 100,000 events of the query benchmark, loaded from their
// data file: from OK in the Find dialog to the found event selected and painted (METRIC
// find.first_match_ms, the median), against the engine's plain scan of the caption and
// message of the same events for the same text in the same run (METRIC find.ratio).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <QApplication>
#include <QTreeWidget>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "find/TextSearch.h"
#include "reminders/SchedulerReminders.h"
#include "reminders/StorageWithReminders.h"
#include "scheduler/ReminderNotices.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerReminderForm.h"
#include "shell/MessageService.h"
#include "shell/qt/MainForm.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"

using namespace pb;
using namespace pb::bench;

namespace {

constexpr TDateTime kMinute = 1.0 / 1440;
constexpr int kPendingReminders = 1000;
// One numbered single event of the mix: a single match, somewhere in ten years.
const std::string kSearchText = "Single event 42424";

// Counts the boxes instead of showing them.
struct TSilentMessages : IMessageService {
    int shown = 0;
    void ShowMessage(const std::string&, const std::string&, TMessageKind) override { ++shown; }
    int Ask(const std::string&, const std::string&, TMessageKind,
            const std::vector<std::string>& buttons) override {
        ++shown;
        return static_cast<int>(buttons.size()) - 1;
    }
};

// Counts the desktop notifications instead of sending them.
struct TCountingNotifier : IDesktopNotifier {
    int& sent;
    explicit TCountingNotifier(int& count) : sent(count) {}
    void Notify(const QString&, const QString&, std::function<void()>) override { ++sent; }
};

struct TReminderWorld {
    TVirtualTime time{EncodeDateTime(2026, 12, 14, 9)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    int notified = 0;
    // As in the program: the window tells the notices of every listing.
    TReminderNotices notices{std::make_unique<TCountingNotifier>(notified)};
    TStorageWithReminders storage{context, TSchedulerReminderForm::Factory(&notices)};
    TReminderWorld() {
        storage.BeginUpdate();
        for (int i = 0; i < kPendingReminders; ++i) {
            TSchedulerEvent* e = storage.CreateEvent();
            e->SetCaption("Reminder " + std::to_string(i));
            e->SetStart(time.Now() + (i % 600) * kMinute);
            e->SetDuration(30 * kMinute);
            e->SetReminder(true);
            e->SetReminderMinutesBeforeStart(0);
            e->SetReminderDate(time.Now() - kMinute);
            e->Post();
        }
        storage.EndUpdate();
        for (int i = 0; i < 60 && !Listed(); ++i) {
            time.Advance(1100);
            QApplication::processEvents();
        }
    }
    bool Listed() { return Form() && Form()->lvItems->topLevelItemCount() == kPendingReminders; }
    TSchedulerReminderForm* Form() {
        return dynamic_cast<TSchedulerReminderForm*>(storage.Reminders().ReminderWindow());
    }
};

struct TFindWorld {
    TVirtualTime time{EncodeDateTime(2026, 12, 14, 9)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TSilentMessages messages;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pb-find-bench-" + std::to_string(::getpid()));
    std::unique_ptr<TfmMain> form;
    TFindWorld() {
        std::filesystem::create_directories(dir);
        {
            TSchedulerStorage source(context);
            TEventMix mix;
            mix.numberedTexts = true;
            TEventMixGenerator(1).Populate(source, mix);
            source.SaveToFile((dir / "PocketbellData.dat").string());
        }
        form = std::make_unique<TfmMain>(dir.string() + "/", messages, context);
        form->resize(1000, 700);
        form->show();
        QApplication::processEvents();
        form->SearchRecord().SearchText = kSearchText;
        form->SearchRecord().SearchOrigin = 1;  // from the very beginning
    }
    ~TFindWorld() {
        form.reset();
        std::filesystem::remove_all(dir);
    }
};

std::unique_ptr<TReminderWorld> gReminders;
std::unique_ptr<TFindWorld> gFind;
TRounds gRebuild, gFindRounds, gScanRounds;
int gFound = 0, gScanned = 0;

void BM_ReminderRebuild1000(benchmark::State& state) {
    TSchedulerReminderForm* form = gReminders->Form();
    if (!gReminders->Listed()) {
        std::printf("pending %d, window %s, rows %d\n", gReminders->storage.Reminders().Count(),
                    gReminders->Form() ? "shown" : "none",
                    gReminders->Form() ? gReminders->Form()->lvItems->topLevelItemCount() : 0);
        state.SkipWithError("the reminder window does not list every reminder");
        return;
    }
    MeasureRounds(state, ThreadSeconds, gRebuild, [&] {
        form->SaveSelection();
        form->RebuildList();
        form->repaint();
    });
}

void BM_FindFirstMatch(benchmark::State& state) {
    TfmMain& form = *gFind->form;
    MeasureRounds(state, ThreadSeconds, gFindRounds, [&] {
        form.FindNext(true);
        form.repaint();
    });
    gFound = form.Scheduler().SelectedEventCount();
}

void BM_PlainTextScan(benchmark::State& state) {
    const TSchedulerStorage& storage = gFind->form->Storage();
    MeasureRounds(state, ThreadSeconds, gScanRounds, [&] {
        int matches = 0;
        for (int i = 0; i < storage.EventCount(); ++i) {
            const TSchedulerEvent& e = storage.Events(i);
            matches += MatchesSearchText(SearchedText(e.Caption(), e.Message()), kSearchText, 0);
        }
        benchmark::DoNotOptimize(matches);
        gScanned = matches;
    });
}

BENCHMARK(BM_ReminderRebuild1000)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFirstMatch)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextScan)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

double Worst(const std::vector<double>& v) {
    double worst = 0;
    for (double x : v)
        worst = std::max(worst, x);
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gReminders = std::make_unique<TReminderWorld>();
    gFind = std::make_unique<TFindWorld>();
    RunBenchmarks(argc, argv);
    std::printf("reminders: %d pending, %d notified\n", gReminders->storage.Reminders().Count(),
                gReminders->notified);
    std::printf("storage: %d events; find selected %d event(s), scan matched %d, %d box(es)\n",
                gFind->form->Storage().EventCount(), gFound, gScanned, gFind->messages.shown);
    if (!gRebuild.cpu.empty())
        std::printf("METRIC ui.reminder_rebuild_ms %.2f\n", Worst(gRebuild.cpu) * 1e3);
    if (!gFindRounds.cpu.empty() && !gScanRounds.cpu.empty()) {
        const double find = MedianOf(gFindRounds.cpu), scan = MedianOf(gScanRounds.cpu);
        std::printf("METRIC find.first_match_ms %.2f\n", find * 1e3);
        std::printf("METRIC find.ratio %.2f\n", find / scan);
    }
    gFind.reset();
    gReminders.reset();
    return 0;
}
