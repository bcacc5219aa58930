// The scheduler control and the program as a user meets them.
//
// Over the 100,000 events of the query benchmark: switching the week view to each week of
// 2026 and painting it, and stepping the day view day by day through December 2026; the
// worst time from the command to the end of the paint (METRIC ui.week_switch_ms).
//
// Editing over the same events, with the undo history the program keeps: opening the event
// editor on an occurrence of a weekly series started in 2016 (the question "this occurrence or
// the series" answered with the occurrence) and closing it with OK, up to the repaint of the
// week (METRIC ui.edit_roundtrip_ms); one mouse move of a drag of an event over the week view,
// the clones moved, the conflicts found and the week painted (METRIC ui.drag_step_ms). The
// worst round of each counts.
//
// The start of Pocketbell with a data file of 10,000 events to its first paint, against a
// Qt program that shows an empty main window, both whole processes on the same platform
// plugin, alternating in one run (METRIC ui.startup_ratio), and the resident memory of both
// after their first paint (METRIC ui.rss_ratio).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "scheduler/EventEditor.h"
#include "scheduler/EventOperations.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerDayView.h"
#include "shell/MessageService.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/StorageHistory.h"
#include "support/VirtualTime.h"
#include "viewcache/SchedulerCachedEventList.h"

using namespace pb;
using namespace pb::bench;

namespace {

// Answers every question with its first button (for an occurrence: "Open this occurrence").
struct TFirstButton : IMessageService {
    void ShowMessage(const std::string&, const std::string&, TMessageKind) override {}
    int Ask(const std::string&, const std::string&, TMessageKind,
            const std::vector<std::string>&) override {
        return 0;
    }
};

struct TWorld {
    TVirtualTime time{EncodeDateTime(2026, 12, 14, 9)};
    TFormatSettings format = [] {
        TFormatSettings f;
        f.StartOfWeek = dMonday;
        return f;
    }();
    TEngineContext context{&time, &time, &format};
    TSchedulerStorage storage{context};
    // Made after the events are in: the program's history starts with a loaded file.
    std::optional<TStorageHistory> history;
    TFirstButton messages;
    std::unique_ptr<TScheduler> scheduler;
    TWorld() {
        TEventMixGenerator(1).Populate(storage);
        history.emplace(storage);
        scheduler = std::make_unique<TScheduler>(storage, context);
        scheduler->resize(1000, 700);
        scheduler->show();
        // Until the window is exposed a repaint paints nothing.
        QWindow* window = scheduler->windowHandle();
        while (window && !window->isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        scheduler->DayView().installEventFilter(&paints);
        scheduler->DayView().repaint();
    }
    // Counts the paints of the day view (week and day rounds), to tell that every round
    // painted.
    struct TPaintCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } paints;
};

TWorld& World() {
    static TWorld world;
    return world;
}

TRounds gWeekSwitch, gDaySteps, gEditRoundtrips, gDragSteps;

// One command and the paint that follows it, synchronously.
template <typename F>
void CommandAndPaint(F command) {
    command();
    World().scheduler->ActiveViewWidget().repaint();
}

void BM_WeekSwitch2026(benchmark::State& state) {
    TWorld& w = World();
    int week = 0;
    const int firstMonday = EncodeDate(2025, 12, 29);
    MeasureRounds(state, ThreadSeconds, gWeekSwitch, [&] {
        const int day = firstMonday + 7 * (week++ % 53);
        CommandAndPaint([&] { w.scheduler->GoToDate(day, gcWeek); });
    });
}

void BM_DayStepDecember2026(benchmark::State& state) {
    TWorld& w = World();
    w.scheduler->GoToDate(EncodeDate(2026, 12, 1), gcDay);
    int step = 0;
    MeasureRounds(state, ThreadSeconds, gDaySteps, [&] {
        const int day = EncodeDate(2026, 12, 1) + step++ % 31;
        CommandAndPaint([&] { w.scheduler->SelectDays(day, 1); });
    });
}

// The shown copy with this caption, or nullptr.
TSchedulerControlEvent* Shown(const std::string& caption) {
    TSchedulerCachedEventList& events = World().scheduler->Events();
    for (int i = 0; i < events.Count(); ++i)
        if (events.Items(i)->Caption() == caption)
            return events.Items(i);
    return nullptr;
}

void BM_EditRoundtrip(benchmark::State& state) {
    TWorld& w = World();
    const int monday = EncodeDate(2026, 12, 14);
    TSchedulerEvent* series = w.storage.CreateEvent();
    series->SetCaption("Weekly since 2016");
    series->SetStart(EncodeDateTime(2016, 1, 4, 9));
    series->SetDuration(1.0 / 24);
    series->SetEventType(etPattern);
    TRecurrenceData data = series->RecurrenceInfo().GetData();
    data.OccurrenceCount = -1;
    series->RecurrenceInfo().SetData(data);
    series->Post();
    w.scheduler->SetMessages(&w.messages);
    w.scheduler->DialogRunner = [](QDialog& dialog) {
        auto& editor = dynamic_cast<TfmEventEditor&>(dialog);
        editor.btnOk->click();
        return editor.result();
    };
    w.scheduler->GoToDate(monday, gcWeek);
    MeasureRounds(state, ThreadSeconds, gEditRoundtrips, [&] {
        TSchedulerControlEvent* occurrence = Shown("Weekly since 2016");
        if (!occurrence) {
            state.SkipWithError("the occurrence is not shown");
            return;
        }
        CommandAndPaint([&] { w.scheduler->Operations().OpenEvent(*occurrence); });
    });
    w.scheduler->DialogRunner = {};
    w.scheduler->SetMessages(nullptr);
}

void BM_DragStep(benchmark::State& state) {
    TWorld& w = World();
    const int monday = EncodeDate(2026, 12, 14);
    TSchedulerEvent* dragged = w.storage.CreateEvent();
    dragged->SetCaption("Dragged");
    dragged->SetStart(monday + 1 + 10.0 / 24);
    dragged->SetDuration(1.0 / 24);
    dragged->Post();
    w.scheduler->GoToDate(monday, gcWeek);
    TSchedulerDayView& view = w.scheduler->DayView();
    view.ScrollToMinute(8 * 60);
    view.repaint();
    const auto at = [&](int day, int minute) {
        const QRect column = view.DayColumnRect(day);
        return QPoint(column.left() + column.width() / 3, view.YOfMinute(minute) + 2);
    };
    auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
        QMouseEvent e(type, pos, view.mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    };
    send(QEvent::MouseButtonPress, at(monday + 1, 10 * 60 + 15), Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    MeasureRounds(state, ThreadSeconds, gDragSteps, [&] {
        // Over the days and hours of the week, where the other events of the week are.
        const int day = monday + step % 7;
        const int minute = 8 * 60 + 15 + (step * 37) % (9 * 60);
        ++step;
        CommandAndPaint(
            [&] { send(QEvent::MouseMove, at(day, minute), Qt::NoButton, Qt::LeftButton); });
    });
    if (!view.Dragging())
        state.SkipWithError("the drag did not start");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&view, &escape);
    send(QEvent::MouseButtonRelease, at(monday + 1, 10 * 60 + 15), Qt::LeftButton, Qt::NoButton);
}

BENCHMARK(BM_WeekSwitch2026)->UseManualTime()->Iterations(53)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayStepDecember2026)->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditRoundtrip)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStep)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

double Worst(const std::vector<double>& v) {
    double worst = 0;
    for (double x : v)
        worst = std::max(worst, x);
    return worst;
}

// --- Processes ----------------------------------------------------------------------------------

// Starts a program that prints "first-paint <KiB>" after its first paint and ends; returns
// the seconds until that line, and the resident memory it reported.
bool TimeToFirstPaint(const std::string& command, double& seconds, long& kib) {
    const auto t0 = std::chrono::steady_clock::now();
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char line[128] = {};
    bool ok = false;
    while (std::fgets(line, sizeof line, pipe)) {
        if (std::sscanf(line, "first-paint %ld", &kib) == 1) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ok = true;
        }
    }
    pclose(pipe);
    return ok;
}

void WriteTenThousandEvents(const std::string& file, TEngineContext& context) {
    TSchedulerStorage storage(context);
    TEventMixGenerator gen(3);
    storage.BeginUpdate();
    for (int i = 0; i < 10000; ++i) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption("Event " + std::to_string(i));
        e->SetStart(EncodeDateTime(2024, 1, 1) + gen.Uniform(0, 3 * 365) + gen.Minutes(420, 1200));
        e->SetDuration(gen.Minutes(15, 180));
        e->SetReminder(i % 3 == 0);
        e->Post();
    }
    storage.EndUpdate();
    storage.SaveToFile(file);
}

void CompareStartups() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("pb-ui-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    fs::copy_file(PB_POCKETBELL_PATH, dir / "Pocketbell");
    WriteTenThousandEvents((dir / "PocketbellData.dat").string(), World().context);
    // A lock folder of its own: a Pocketbell of another run or of the user would otherwise
    // hold the lock, and this one would wait on its "already running" box.
    const std::string runtime = (dir / "runtime").string();
    const std::string env = "env QT_QPA_PLATFORM=offscreen POCKETBELL_FIRST_PAINT_EXIT=1 "
                            "XDG_RUNTIME_DIR=" + runtime + " POCKETBELL_RUNTIME_DIR=" + runtime + " ";
    const std::string program = env + (dir / "Pocketbell").string();
    const std::string reference = env + PB_MINIMAL_WINDOW_PATH;
    std::vector<double> programTimes, referenceTimes;
    long programKib = 0, referenceKib = 0;
    for (int round = 0; round < 7; ++round) {
        double s = 0;
        long kib = 0;
        if (TimeToFirstPaint(reference, s, kib)) {
            referenceTimes.push_back(s);
            referenceKib = kib;
        }
        if (TimeToFirstPaint(program, s, kib)) {
            programTimes.push_back(s);
            programKib = kib;
        }
    }
    fs::remove_all(dir);
    if (programTimes.empty() || referenceTimes.empty()) {
        std::printf("start-up: a program did not report its first paint\n");
        return;
    }
    const double p = MedianOf(programTimes), r = MedianOf(referenceTimes);
    std::printf("start to first paint: Pocketbell %.1f ms, empty window %.1f ms (medians of %zu)\n",
                p * 1e3, r * 1e3, programTimes.size());
    std::printf("resident after first paint: Pocketbell %ld KiB, empty window %ld KiB\n",
                programKib, referenceKib);
    std::printf("METRIC ui.startup_ratio %.2f\n", p / r);
    std::printf("METRIC ui.rss_ratio %.2f\n",
                static_cast<double>(programKib) / static_cast<double>(referenceKib));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    std::printf("storage: %d events\n", World().storage.EventCount());
    const std::size_t rounds = gWeekSwitch.cpu.size() + gDaySteps.cpu.size();
    if (static_cast<std::size_t>(World().paints.count) < rounds)
        std::printf("warning: %d paints in %zu rounds\n", World().paints.count, rounds);
    if (!gWeekSwitch.cpu.empty() && !gDaySteps.cpu.empty()) {
        std::printf("week switch + paint: worst %.2f ms, median %.2f ms processor\n",
                    Worst(gWeekSwitch.cpu) * 1e3, MedianOf(gWeekSwitch.cpu) * 1e3);
        std::printf("day step + paint: worst %.2f ms, median %.2f ms processor\n",
                    Worst(gDaySteps.cpu) * 1e3, MedianOf(gDaySteps.cpu) * 1e3);
        std::printf("METRIC ui.week_switch_ms %.2f\n",
                    std::max(Worst(gWeekSwitch.cpu), Worst(gDaySteps.cpu)) * 1e3);
    }
    if (!gEditRoundtrips.cpu.empty()) {
        // The first round adds the exception the later rounds change: told apart.
        std::printf("edit round trip + paint: first %.2f ms, worst %.2f ms, median %.2f ms "
                    "processor\n",
                    gEditRoundtrips.cpu.front() * 1e3, Worst(gEditRoundtrips.cpu) * 1e3,
                    MedianOf(gEditRoundtrips.cpu) * 1e3);
        std::printf("METRIC ui.edit_roundtrip_ms %.2f\n", Worst(gEditRoundtrips.cpu) * 1e3);
    }
    if (!gDragSteps.cpu.empty())
        std::printf("METRIC ui.drag_step_ms %.2f\n", Worst(gDragSteps.cpu) * 1e3);
    World().scheduler.reset();
    CompareStartups();
    return 0;
}
