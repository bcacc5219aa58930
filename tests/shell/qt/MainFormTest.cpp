// The main window: its start without settings, its commands, menus and check marks, the
// second start, and the data file it loads or refuses.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedMessages.h"
#include "common/DateTime.h"
#include "scheduler/Scheduler.h"
#include "shell/InstanceLock.h"
#include "shell/MessageService.h"
#include "shell/qt/MainForm.h"
#include "shell/qt/ProgramEntry.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/TempFolder.h"
#include "support/VirtualTime.h"
#include "viewcache/SchedulerCachedEventList.h"

namespace pb::test {
namespace {

using TRecordingMessages = TScriptedMessages;

// These tests cover the main window started with no settings file: its defaults and centring, the
// whole menu tree, the view and time scale commands with their check marks, the option flags,
// loading the data file from the program's folder, refusing a corrupt one, and the single-instance
// start. Each test calls Create itself, so data files can be written before the window reads the
// folder. The form gets the temporary folder plus a slash as its program path, the recording
// message service and a context on virtual time fixed at 14 December 2026, 10:00. ReadBytes
// returns a file's raw contents, which are empty if it cannot be opened.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class MainFormTest : public ::testing::Test {
protected:
    TVirtualTime time{EncodeDateTime(2026, 12, 14, 10, 0)};
    TFormatSettings format;
    TEngineContext context{&time, &time, &format};
    TRecordingMessages messages;
    TTempFolder folder{"pb-mainform"};
    const std::filesystem::path& dir = folder.Path();
    // Made by Create rather than SetUp, so a test can prepare the folder first.
    std::unique_ptr<TfmMain> form;

    // The window is destroyed before the folder, messages and context it was given.
    void TearDown() override { form.reset(); }
    void Create() { form = std::make_unique<TfmMain>(dir.string() + "/", messages, context); }
    bool Checked(const char* name) { return form->Action(name)->isChecked(); }
    void Trigger(const char* name) { form->Action(name)->trigger(); }
    std::vector<std::string> CheckedScales() {
        std::vector<std::string> out;
        // Only the submenu's own entries are walked. A scale that no entry names leaves the result
        // empty.
        for (QAction* a : form->TimeScaleMenu()->actions())
            if (a->isChecked())
                out.push_back(a->objectName().toStdString());
        return out;
    }
};

TEST_F(MainFormTest, StartsWithTheDefaultsWhenThereAreNoSettings) {
    Create();
    EXPECT_EQ(form->windowTitle().toStdString(), "Pocketbell");
    // 700 by 580 is the size used when no placement is stored.
    EXPECT_EQ(form->size(), QSize(700, 580));
    // 0 stands for the day view and 1 for the year view, as the view command tests show.
    EXPECT_EQ(form->CurrentView(), 0);
    EXPECT_EQ(form->Scheduler().ActiveView(), svDay);
    EXPECT_EQ(form->GetTimeScale(), 30);
    EXPECT_TRUE(Checked("aDayView"));
    EXPECT_FALSE(Checked("aYearView"));
    EXPECT_EQ(CheckedScales(), std::vector<std::string>{"aScale30"});
    EXPECT_TRUE(form->TimeScaleMenu()->isEnabled());
    EXPECT_TRUE(Checked("aAutosave"));
    EXPECT_TRUE(Checked("aTray"));
    EXPECT_FALSE(Checked("aMinimizeOnStart"));
    // With no stored name, the data file is PocketbellData.dat in the program's folder.
    EXPECT_EQ(form->FileName(), dir.string() + "/PocketbellData.dat");
    // No Find has built a match list yet, so it starts stale.
    EXPECT_TRUE(form->MatchListStale());
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_EQ(form->Storage().EventCount(), 0);
}

TEST_F(MainFormTest, StartsCentredOnTheScreen) {
    Create();
    // The frame geometry is only final once the window is shown.
    form->show();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    const QRect frame = form->frameGeometry();
    EXPECT_TRUE(area.contains(frame));
    // Centred to the pixel: the margins left and right, and above and below, differ by at
    // most one (an odd remainder).
    EXPECT_LE(std::abs((frame.left() - area.left()) - (area.right() - frame.right())), 1);
    EXPECT_LE(std::abs((frame.top() - area.top()) - (area.bottom() - frame.bottom())), 1);
}

TEST_F(MainFormTest, MenusHoldEveryCommandWithItsCaptionAndShortcut) {
    Create();
    std::vector<std::string> lines;
    for (QAction* top : form->menuBar()->actions()) {
        lines.push_back(top->text().toStdString());
        for (QAction* item : top->menu()->actions()) {
            // A separator prints as a dash, and any shortcut follows in brackets in its portable
            // text form.
            std::string line = "  " + (item->isSeparator() ? "-" : item->text().toStdString());
            if (!item->shortcut().isEmpty())
                line += " [" + item->shortcut().toString().toStdString() + "]";
            // Submenu entries go on the same line after bars, as the TimeScale line shows.
            if (item->menu())
                for (QAction* sub : item->menu()->actions())
                    line += " | " + sub->text().toStdString();
            lines.push_back(line);
        }
    }
    // One comparison fixes order, accelerator ampersands and shortcuts at once: moving or renaming
    // any command fails it.
    const std::vector<std::string> expected = {
        "&File",
        "  &Open... [Ctrl+O]",
        "  &Save [Ctrl+S]",
        "  Save &As...",
        "  -",
        "  &Import...",
        "  Ex&port...",
        "  -",
        "  &Exit",
        "&View",
        "  &Day View",
        "  &Year View",
        "  &TimeScale | &60 Minutes | &30 Minutes | &15 Minutes | &10 Minutes | &6 Minutes | "
        "&5 Minutes",
        "  -",
        "  Today Event &List [Ctrl+E]",
        "&Edit",
        "  &Undo [Ctrl+Z]",
        "  &Redo [Ctrl+Shift+Z]",
        "  -",
        "  &New Event... [Ctrl+N]",
        "  -",
        "  &Find... [Ctrl+F]",
        "  Find &Next [F3]",
        "  -",
        "  &Goto Date... [Ctrl+G]",
        "&Options",
        "  &Auto Save",
        "  &Minimize on Start",
        "  &Place in Tray",
        "&Help",
        "  &Help Contents",
        "  -",
        "  &About..."};
    EXPECT_EQ(lines, expected);
}

TEST_F(MainFormTest, ViewCommandsAndTheirMarks) {
    Create();
    // Day View while the day view is shown changes nothing.
    Trigger("aDayView");
    EXPECT_EQ(form->Scheduler().ActiveView(), svDay);
    EXPECT_TRUE(Checked("aDayView"));
    // Year View: the year view, and the TimeScale submenu disabled.
    Trigger("aYearView");
    EXPECT_EQ(form->Scheduler().ActiveView(), svYear);
    EXPECT_EQ(form->CurrentView(), 1);
    EXPECT_FALSE(Checked("aDayView"));
    EXPECT_TRUE(Checked("aYearView"));
    // The TimeScale submenu is disabled whenever the day view is not shown.
    EXPECT_FALSE(form->TimeScaleMenu()->isEnabled());
    // Triggering the checked Year View again keeps it checked instead of toggling it off.
    Trigger("aYearView");
    EXPECT_TRUE(Checked("aYearView"));
    Trigger("aDayView");
    EXPECT_EQ(form->Scheduler().ActiveView(), svDay);
    EXPECT_TRUE(form->TimeScaleMenu()->isEnabled());
    // A week or month shown through the control: neither view command is checked.
    for (TGoToCalendar calendar : {gcWeek, gcMonth}) {
        // The scheduler is moved without any menu command. CurrentView keeps 0 here although a
        // week or month is shown.
        form->Scheduler().GoToDate(EncodeDate(2026, 12, 16), calendar);
        EXPECT_FALSE(Checked("aDayView"));
        EXPECT_FALSE(Checked("aYearView"));
        EXPECT_FALSE(form->TimeScaleMenu()->isEnabled());
        EXPECT_EQ(form->CurrentView(), 0);
        // Day View from a week or month brings the scheduler back to the day display and checks
        // the command again.
        Trigger("aDayView");
        EXPECT_EQ(form->Scheduler().ActiveView(), svDay);
        EXPECT_TRUE(Checked("aDayView"));
    }
    // The work week is the day view.
    form->Scheduler().GoToDate(EncodeDate(2026, 12, 16), gcWorkWeek);
    EXPECT_TRUE(Checked("aDayView"));
    // Other view values are only stored.
    form->SetView(7);
    EXPECT_EQ(form->CurrentView(), 7);
    EXPECT_EQ(form->Scheduler().ActiveView(), svDay);
}

TEST_F(MainFormTest, ScaleCommandsMoveTheSingleMark) {
    Create();
    // Triggering the scale that is already checked keeps it the only mark.
    Trigger("aScale30");
    EXPECT_EQ(form->GetTimeScale(), 30);
    EXPECT_EQ(CheckedScales(), std::vector<std::string>{"aScale30"});
    const struct {
        const char* action;
        int scale;
    } cases[] = {{"aScale60", 60}, {"sScale15", 15}, {"aScale10", 10},
                 {"aScale6", 6},   {"aScale5", 5},   {"aScale5", 5}};
    // Each case triggers a command and expects the scale it names, with the mark on that command
    // alone. Repeating the last command keeps it checked.
    for (const auto& c : cases) {
        Trigger(c.action);
        EXPECT_EQ(form->GetTimeScale(), c.scale);
        EXPECT_EQ(CheckedScales(), std::vector<std::string>{c.action});
    }
    // A scale set another way that no command names: no mark.
    form->SetTimeScale(12);
    EXPECT_EQ(form->GetTimeScale(), 12);
    EXPECT_TRUE(CheckedScales().empty());
}

TEST_F(MainFormTest, OptionCommandsFlipTheirFlags) {
    Create();
    // The defaults are Autosave and Tray on and Minimize on Start off, so one trigger each inverts
    // them; the getters and the marks must agree.
    Trigger("aAutosave");
    Trigger("aMinimizeOnStart");
    Trigger("aTray");
    EXPECT_FALSE(form->AutoSave());
    EXPECT_TRUE(form->MinimizeOnStart());
    EXPECT_FALSE(form->Tray());
    EXPECT_FALSE(Checked("aAutosave"));
    EXPECT_TRUE(Checked("aMinimizeOnStart"));
    EXPECT_FALSE(Checked("aTray"));
}

TEST_F(MainFormTest, LoadsTheDataFileOfTheProgramsFolder) {
    {
        // A separate storage writes the file before Create, so the form finds it at start.
        TSchedulerStorage source(context);
        TSchedulerEvent* e = source.CreateEvent();
        e->SetCaption("Stored");
        e->SetStart(EncodeDateTime(2026, 12, 14, 9));
        e->SetDuration(1.0 / 24);
        e->Post();
        // The default name is used, so the form loads the file without any settings.
        source.SaveToFile((dir / "PocketbellData.dat").string());
    }
    Create();
    EXPECT_TRUE(messages.boxes.empty());
    ASSERT_EQ(form->Storage().EventCount(), 1);
    EXPECT_EQ(form->Storage().Events(0).Caption(), "Stored");
    EXPECT_FALSE(form->DataFileLoadFailed());
    // The scheduler shows it from the start: today's event is among the shown ones.
    TSchedulerCachedEventList& shown = form->Scheduler().Events();
    ASSERT_EQ(shown.Count(), 1);
    EXPECT_EQ(shown.Items(0)->Caption(), "Stored");
}

TEST_F(MainFormTest, ACorruptDataFileIsReportedAndNeverOverwritten) {
    const std::filesystem::path file = dir / "PocketbellData.dat";
    // The count of 33 is the literal's full length: four letters, one control byte and 28
    // characters, all written.
    const std::string bytes = std::string("TPF0\x10garbage that is no data file", 33);
    {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    Create();
    // One error box with the program's caption reports the failed load, and the form starts empty.
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].caption, "Pocketbell");
    EXPECT_FALSE(messages.boxes[0].text.empty());
    EXPECT_EQ(messages.boxes[0].kind, mkError);
    EXPECT_TRUE(form->DataFileLoadFailed());
    EXPECT_EQ(form->Storage().EventCount(), 0);
    // The window works on, and closing it leaves the file as it was.
    Trigger("aYearView");
    form->close();
    form.reset();
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_FALSE(std::filesystem::exists(dir / "PocketbellData.~dat"));
}

TEST_F(MainFormTest, ASecondStartShowsTheBoxAndCreatesNoWindow) {
    const std::string lockPath = (dir / "Pocketbell.lock").string();
    // A lock held by this process stands for a copy that is already running.
    TInstanceLock first(lockPath);
    ASSERT_TRUE(first.TryAcquire());
    TProgramStart start;
    start.lockPath = lockPath;
    start.programDir = dir.string();
    start.messages = &messages;
    start.context = context;
    bool windowCreated = false;
    start.run = [&](TfmMain&) {
        windowCreated = true;
        return 0;
    };
    // With the lock taken, RunPocketbell shows the box and returns 0 without building a window, so
    // run is never called.
    EXPECT_EQ(RunPocketbell(start), 0);
    EXPECT_FALSE(windowCreated);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].caption, "Activation canceled");
    EXPECT_EQ(messages.boxes[0].text, "Pocketbell already running");
    EXPECT_EQ(messages.boxes[0].kind, mkError);
    // The refused start leaves the first holder's lock in place.
    EXPECT_TRUE(first.Held());
    // Once the first copy ends, a start runs the window and releases the lock after it.
    first.Release();
    std::string seenFile;
    start.run = [&](TfmMain& form) {
        windowCreated = true;
        seenFile = form.FileName();
        // The lock is held for the whole run, so another start at this point would be refused.
        EXPECT_TRUE(TInstanceLock::IsHeld(lockPath));
        return 3;
    };
    // run's return value becomes RunPocketbell's, and the lock is released after run returns.
    EXPECT_EQ(RunPocketbell(start), 3);
    EXPECT_TRUE(windowCreated);
    EXPECT_EQ(seenFile, dir.string() + "/PocketbellData.dat");
    EXPECT_FALSE(TInstanceLock::IsHeld(lockPath));
}

}  // namespace
}  // namespace pb::test
