// The main window's settings file and its data file: defaults, stored values, the window
// placement, Open / Save / Save As, automatic saving with its backup, and the protection of
// a data file that failed to load.
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <cerrno>
#include <functional>

#include "common/IniFile.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "shell/DataFileKeeper.h"
#include "shell/WindowPlacement.h"
#include "shell/qt/FileDialogs.h"
#include "storage/DataFileChange.h"
#include "storage/StorageHistory.h"
#include "tests/shell/qt/ShellFixture.h"

namespace pb::test {
namespace {

namespace fc = filecalls;

// These tests cover the main window's Options.ini and its data file: stored settings and how their
// values are read, the window placement, Open, Save and Save As, automatic saving with its backup,
// undo history, and a data file that failed to load being kept unwritten. They use the fixture's
// Create and CloseForm, its helpers that write data files and read back captions or bytes, and its
// virtual time, where Advance(0) lets a pending automatic save run. Ini names the settings file,
// CheckedScaleCount counts the marked TimeScale entries, and Answer makes the next file dialog
// return a fixed name, with empty meaning Cancel. Faults and call counts from filecalls let some
// tests reach error paths or count file operations.
class SettingsAndFilesTest : public ShellFixture {
protected:
    std::string Ini() const { return (dir / "Options.ini").string(); }
    int CheckedScaleCount() {
        int n = 0;
        // A bool adds as 0 or 1.
        for (QAction* a : form->TimeScaleMenu()->actions())
            n += a->isChecked();
        return n;
    }
    // The next file dialog answers `name` (empty: cancel).
    void Answer(const std::string& name) {
        form->FileDialogs().SetAsk(
            [name](QWidget*, bool, const QString&) { return QString::fromStdString(name); });
    }
};

TEST_F(SettingsAndFilesTest, SettingsSurviveACloseAndAStart) {
    Create();
    form->Action("aAutosave")->trigger();
    form->Action("aMinimizeOnStart")->trigger();
    form->Action("aTray")->trigger();
    form->Action("aScale10")->trigger();
    form->setGeometry(130, 140, 650, 500);
    form->Action("aYearView")->trigger();
    // Closing writes the settings, which the checks below read before the next Create.
    CloseForm();
    TIniFile ini(Ini());
    // A file in the program's folder is stored by its bare name.
    EXPECT_EQ(ini.ReadString("File", "FileName", ""), "PocketbellData.dat");
    // The placement is stored as hex text with two characters per byte, so 88 characters hold 44
    // bytes.
    EXPECT_EQ(ini.ReadString("Form", "WindowPlacement", "").size(), 88u);
    // Booleans are written as 0 and 1.
    EXPECT_EQ(ini.ReadString("Options", "Autosave", ""), "0");
    Create();
    EXPECT_FALSE(form->AutoSave());
    EXPECT_TRUE(form->MinimizeOnStart());
    EXPECT_FALSE(form->Tray());
    EXPECT_EQ(form->CurrentView(), 1);
    EXPECT_EQ(form->GetTimeScale(), 10);
    // The stored placement brings back exactly the geometry set before closing.
    EXPECT_EQ(form->geometry(), QRect(130, 140, 650, 500));
    EXPECT_EQ(form->FileName(), DataFile());
}

TEST_F(SettingsAndFilesTest, StoredValuesAreReadAsTheSettingsFileMeansThem) {
    const struct {
        const char* text;
        int scale;
        int checkedScales;
        bool autoSave, tray;
        const char* file;  // relative to the program's folder; "" for a current-folder path
    } cases[] = {
        {"[View]\nTimeScale=12\n", 12, 0, true, true, "PocketbellData.dat"},
        {"[View]\nTimeScale=7\n", 10, 1, true, true, "PocketbellData.dat"},
        {"[Options]\nAutosave=yes\nTray=2\n", 30, 1, true, true, "PocketbellData.dat"},
        {"[options]\nAUTOSAVE=0\ntray=0x0\n", 30, 1, false, false, "PocketbellData.dat"},
        {"[File]\nFileName=Mine.dat\n", 30, 1, true, true, "Mine.dat"},
        {"[File]\nFileName=sub/Mine.dat\n", 30, 1, true, true, ""},
    };
    // TimeScale 12 is kept though no entry names it, so nothing is marked, while 7 becomes 10,
    // which is marked. yes and 2 read as true. Section and key names match in any case, and 0x0
    // reads as false.
    for (const auto& c : cases) {
        // PutText replaces the whole settings file, so no value carries over into the next case.
        PutText(Ini(), c.text);
        Create();
        EXPECT_EQ(form->GetTimeScale(), c.scale) << c.text;
        EXPECT_EQ(CheckedScaleCount(), c.checkedScales) << c.text;
        EXPECT_EQ(form->AutoSave(), c.autoSave) << c.text;
        EXPECT_EQ(form->Tray(), c.tray) << c.text;
        // A bare name is joined to the program's path, while a name with a folder part stays as
        // written.
        EXPECT_EQ(form->FileName(), *c.file ? AppPath() + c.file : "sub/Mine.dat") << c.text;
        form.reset();
    }
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(SettingsAndFilesTest, AFileInTheProgramsFolderIsStoredByItsBareName) {
    Create();
    // Another letter case of the same folder counts as the program's folder.
    std::string upper = AppPath();
    // Only ASCII letters are raised, and the form must still treat this spelling of its own folder
    // as the program's folder.
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 32);
    Answer(upper + "Other.dat");
    form->Action("aSaveAs")->trigger();
    CloseForm();
    // Stored by the bare name in spite of the different case.
    EXPECT_EQ(TIniFile(Ini()).ReadString("File", "FileName", ""), "Other.dat");
    std::filesystem::create_directories(dir / "sub");
    Create();
    Answer((dir / "sub" / "Deeper.dat").string());
    form->Action("aSaveAs")->trigger();
    CloseForm();
    // A file in a subfolder is stored with its full path.
    EXPECT_EQ(TIniFile(Ini()).ReadString("File", "FileName", ""),
              (dir / "sub/Deeper.dat").string());
}

TEST_F(SettingsAndFilesTest, APlacementTooShortOrOffEveryScreenLeavesTheWindowCentred) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TWindowPlacement off;
    // Left lies 5000 pixels past the primary screen's right edge, so the rectangle is on no
    // screen.
    off.Left = screen.right() + 5000, off.Top = 10, off.Right = off.Left + 700, off.Bottom = 590;
    std::string offHex;
    // Each encoded byte becomes two upper-case hex digits.
    for (std::uint8_t b : off.Encode()) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b);
        offHex += two;
    }
    TWindowPlacement good;
    good.Left = 40, good.Top = 50, good.Right = 740, good.Bottom = 630;
    const std::vector<std::uint8_t> goodBytes = good.Encode();
    std::string goodHex;
    for (std::uint8_t b : goodBytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);  // either case reads
        goodHex += two;
    }
    // Three values that must be ignored: the good hex cut two characters short, so one byte is
    // missing; a placement off every screen; and text that is not hex.
    for (const std::string& value : {goodHex.substr(0, 86), offHex, std::string("zz")}) {
        PutText(Ini(), "[Form]\nWindowPlacement=" + value + "\n");
        Create();
        form->show();
        const QRect frame = form->frameGeometry();
        const QRect area = form->screen()->availableGeometry();
        // An ignored value leaves the window centred at the default size.
        EXPECT_LE(std::abs((frame.left() - area.left()) - (area.right() - frame.right())), 1)
            << value;
        EXPECT_EQ(form->size(), QSize(700, 580));
        form.reset();
    }
    PutText(Ini(), "[Form]\nWindowPlacement=" + goodHex + "\n");
    Create();
    // Valid lower-case hex is read. Right minus Left gives 700 and Bottom minus Top gives 580, at
    // 40, 50.
    EXPECT_EQ(form->geometry(), QRect(40, 50, 700, 580));
}

TEST_F(SettingsAndFilesTest, AutoSaveWritesTheChangeAndTheBackupHoldsThePreviousFile) {
    WriteDataFile(DataFile(), {"First"});
    // The file's bytes before any save, to compare with the backup.
    const std::string before = ReadBytes(DataFile());
    Create();
    AddEvent("Second");
    // The save waits for the operation to end and the message loop to run.
    EXPECT_EQ(Captions(DataFile()), std::vector<std::string>{"First"});
    time.Advance(0);
    EXPECT_EQ(Captions(DataFile()), (std::vector<std::string>{"First", "Second"}));
    // The backup PocketbellData.~dat holds the file byte for byte as it was before this save.
    EXPECT_EQ(ReadBytes(dir / "PocketbellData.~dat"), before);
    // The next change: the backup is now the file as the first save left it.
    const std::string afterFirst = ReadBytes(DataFile());
    form->Storage().Events(0).Delete();
    time.Advance(0);
    EXPECT_EQ(Captions(DataFile()), std::vector<std::string>{"Second"});
    EXPECT_EQ(ReadBytes(dir / "PocketbellData.~dat"), afterFirst);
    // A good save leaves the status text empty, and automatic saves show no box.
    EXPECT_TRUE(form->AutoSaveStatus().isEmpty());
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(SettingsAndFilesTest, DeletingASeriesWithItsExceptionsSavesOnce) {
    {
        TSchedulerStorage source(context);
        TSchedulerEvent* p = source.CreateEvent();
        p->SetCaption("Series");
        p->SetStart(EncodeDateTime(2026, 12, 1, 9));
        p->SetDuration(1.0 / 24);
        p->SetEventType(etPattern);
        // Daily, every day, ten occurrences from 1 December.
        TRecurrenceData data = p->RecurrenceInfo().GetData();
        data.RecurrenceKind = rkDaily;
        data.DayKind = dkDay;
        data.Interval = 1;
        data.OccurrenceCount = 10;
        p->RecurrenceInfo().SetData(data);
        p->Post();
        // The pattern's ID is read back after Post, and both exceptions point to it as their
        // parent.
        const TValue id = source.GetEventByID(p->ID())->ID();
        // Changed occurrences at indexes 2 and 4 make three stored events in all.
        for (int k : {2, 4}) {
            TSchedulerEvent* e = source.CreateEvent();
            e->SetCaption("changed");
            e->SetEventType(etChangedOccurrence);
            e->SetParentID(id);
            e->SetRecurrenceIndex(k);
            e->Post();
        }
        source.SaveToFile(DataFile());
    }
    Create();
    ASSERT_EQ(form->Storage().EventCount(), 3);
    // Cleared after loading, so only the calls of the deletion's save are counted.
    fc::ClearFaults();
    for (int i = 0; i < form->Storage().EventCount(); ++i)
        if (form->Storage().Events(i).EventType() == etPattern) {
            // Deleting the pattern takes its two changed occurrences with it, and the file ends
            // empty.
            form->Storage().Events(i).Delete();
            break;
        }
    time.Advance(0);
    // One automatic save: the backup linked once, the file flushed once.
    EXPECT_EQ(fc::CallCount(fc::TFileCall::HardLink), 1);
    EXPECT_EQ(fc::CallCount(fc::TFileCall::Sync), 1);
    EXPECT_TRUE(Captions(DataFile()).empty());
}

TEST_F(SettingsAndFilesTest, UndoAndRedoAreSavedLikeAnyChangeAndOpeningAFileForgetsThem) {
    WriteDataFile(DataFile(), {"First"});
    const std::string other = (dir / "Other.dat").string();
    WriteDataFile(other, {"A"});
    Create();
    QAction* undo = form->Action("aUndo");
    QAction* redo = form->Action("aRedo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(undo->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(redo->shortcut(), QKeySequence("Ctrl+Shift+Z"));
    undo->trigger();  // nothing to undo: nothing happens
    EXPECT_EQ(form->Storage().EventCount(), 1);
    form->Storage().Events(0).Delete();
    time.Advance(0);
    EXPECT_TRUE(Captions(DataFile()).empty());
    // Undo is saved like any change: the deleted event is back in the file.
    undo->trigger();
    time.Advance(0);
    EXPECT_EQ(Captions(DataFile()), std::vector<std::string>{"First"});
    redo->trigger();
    time.Advance(0);
    EXPECT_TRUE(Captions(DataFile()).empty());
    undo->trigger();
    time.Advance(0);
    AddEvent("Second");
    Answer(other);
    // Opening another file clears the history. The Undo after it does nothing, and the count stays
    // at the one event of Other.dat.
    form->Action("aLoad")->trigger();
    ASSERT_EQ(form->FileName(), other);
    EXPECT_FALSE(form->History().CanUndo());
    undo->trigger();
    EXPECT_EQ(form->Storage().EventCount(), 1);
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(SettingsAndFilesTest, UndoAndRedoAreOfferedOnlyWhenThereIsAStep) {
    WriteDataFile(DataFile(), {"First", "Second"});
    const std::string other = (dir / "Other.dat").string();
    WriteDataFile(other, {"A"});
    Create();
    QAction* undo = form->Action("aUndo");
    QAction* redo = form->Action("aRedo");
    const struct {
        const char* name;
        std::function<void()> act;
        bool undo, redo;
    } steps[] = {
        {"after the load", [] {}, false, false},
        {"a deletion", [&] { form->Storage().Events(0).Delete(); }, true, false},
        {"a second deletion", [&] { form->Storage().Events(0).Delete(); }, true, false},
        {"undo", [&] { undo->trigger(); }, true, true},
        {"undo of the first step", [&] { undo->trigger(); }, false, true},
        {"redo", [&] { redo->trigger(); }, true, true},
        {"a new change drops the redo step", [&] { AddEvent("Third"); }, true, false},
        {"opening a file",
         [&] {
             Answer(other);
             form->Action("aLoad")->trigger();
         },
         false, false},
    };
    // After each step the pending save runs before both enabled states are checked. Two deletions
    // followed by two undos leave nothing to undo.
    for (const auto& step : steps) {
        step.act();
        time.Advance(0);
        EXPECT_EQ(undo->isEnabled(), step.undo) << step.name;
        EXPECT_EQ(redo->isEnabled(), step.redo) << step.name;
    }
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(SettingsAndFilesTest, OpenAMissingFileChangesNothing) {
    WriteDataFile(DataFile(), {"Kept"});
    Create();
    // A missing file shows no box and keeps the current name and events.
    Answer((dir / "Nowhere.dat").string());
    form->Action("aLoad")->trigger();
    EXPECT_EQ(form->FileName(), DataFile());
    EXPECT_EQ(form->Storage().EventCount(), 1);
    EXPECT_TRUE(messages.boxes.empty());
    // Cancel does nothing either.
    Answer("");
    form->Action("aLoad")->trigger();
    EXPECT_EQ(form->FileName(), DataFile());
}

TEST_F(SettingsAndFilesTest, OpenLoadsAnotherFileAndACorruptOneChangesNothing) {
    WriteDataFile(DataFile(), {"Kept"});
    const std::string other = (dir / "Other.dat").string();
    WriteDataFile(other, {"A", "B"});
    const std::string corrupt = (dir / "Corrupt.dat").string();
    PutText(corrupt, "not a data file");
    Create();
    Answer(corrupt);
    // A corrupt file gives one error box, and the current file and its single event stay.
    form->Action("aLoad")->trigger();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].caption, "Pocketbell");
    EXPECT_EQ(messages.boxes[0].kind, mkError);
    EXPECT_EQ(form->FileName(), DataFile());
    EXPECT_EQ(form->Storage().EventCount(), 1);
    Answer(other);
    form->Action("aLoad")->trigger();
    EXPECT_EQ(form->FileName(), other);
    EXPECT_EQ(form->Storage().EventCount(), 2);
    // The successful open adds no box.
    EXPECT_EQ(messages.boxes.size(), 1u);
}

TEST_F(SettingsAndFilesTest, ACorruptFileAtStartIsNeverSavedOverUntilSaveAs) {
    const std::string bytes = "garbage that is not a data file";
    PutText(DataFile(), bytes);
    Create();
    ASSERT_EQ(messages.boxes.size(), 1u);
    const std::string& text = messages.boxes[0].text;
    // The load error text ends with a full stop.
    EXPECT_EQ(text.back(), '.');
    AddEvent("New");
    time.Advance(0);
    // The automatic save leaves the file that failed to load untouched and says so in the status
    // text.
    EXPECT_EQ(ReadBytes(DataFile()), bytes);
    EXPECT_NE(form->AutoSaveStatus().toStdString().find("could not be loaded"), std::string::npos);
    // An explicit Save is refused too, with a box.
    form->Action("aSave")->trigger();
    EXPECT_EQ(messages.boxes.size(), 2u);
    EXPECT_EQ(ReadBytes(DataFile()), bytes);
    // Save As keeps the events under another name, which automatic saves then follow.
    const std::string other = (dir / "Rescued.dat").string();
    Answer(other);
    // Save As writes the events to the new name, and later automatic saves go there.
    form->Action("aSaveAs")->trigger();
    EXPECT_EQ(Captions(other), std::vector<std::string>{"New"});
    AddEvent("Later");
    time.Advance(0);
    EXPECT_EQ(Captions(other), (std::vector<std::string>{"New", "Later"}));
    CloseForm();
    // Closing writes neither the original file nor a backup of it, and adds no box.
    EXPECT_EQ(ReadBytes(DataFile()), bytes);
    EXPECT_FALSE(std::filesystem::exists(dir / "PocketbellData.~dat"));
    EXPECT_EQ(messages.boxes.size(), 2u);
}

TEST_F(SettingsAndFilesTest, ACorruptFileIsNotSavedOverAtCloseEither) {
    const std::string bytes = "garbage";
    PutText(DataFile(), bytes);
    Create();
    // Closing with Autosave on still leaves the unreadable file as it was.
    CloseForm();
    EXPECT_EQ(ReadBytes(DataFile()), bytes);
    // The settings are still written.
    EXPECT_TRUE(TIniFile(Ini()).ValueExists("Form", "WindowPlacement"));
}

TEST_F(SettingsAndFilesTest, AFailingAutoSaveShowsInTheWindowUntilASaveSucceeds) {
    WriteDataFile(DataFile(), {"First"});
    const std::string before = ReadBytes(DataFile());
    Create();
    // The Sync call at index 0 fails with ENOSPC, so the save stops before the file is replaced.
    fc::InjectFault(fc::TFileCall::Sync, 0, ENOSPC);
    AddEvent("Lost?");
    time.Advance(0);
    // The file keeps its old bytes. The failure shows in the status text, not in a box.
    EXPECT_EQ(ReadBytes(DataFile()), before);
    const std::string status = form->AutoSaveStatus().toStdString();
    EXPECT_NE(status.find("Not saved automatically"), std::string::npos) << status;
    EXPECT_TRUE(messages.boxes.empty());
    fc::ClearFaults();
    AddEvent("Again");
    time.Advance(0);
    EXPECT_TRUE(form->AutoSaveStatus().isEmpty());
    // The next successful save writes both events, including the one the failed save missed.
    EXPECT_EQ(Captions(DataFile()), (std::vector<std::string>{"First", "Lost?", "Again"}));
}

TEST_F(SettingsAndFilesTest, AFailedBackupDoesNotStopTheSaveButShows) {
    WriteDataFile(DataFile(), {"First"});
    Create();
    // The backup is the first of the two renames: it fails.
    fc::ClearFaults();
    fc::InjectFault(fc::TFileCall::Rename, 1, EIO);
    AddEvent("Second");
    time.Advance(0);
    EXPECT_EQ(Captions(DataFile()), (std::vector<std::string>{"First", "Second"}));
    // The save still finishes, and the status text mentions the backup.
    EXPECT_NE(form->AutoSaveStatus().toStdString().find("backup"), std::string::npos);
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(SettingsAndFilesTest, AutoSaveAtCloseAndNotWithAutoSaveOff) {
    Create();
    EXPECT_FALSE(std::filesystem::exists(DataFile()));
    CloseForm();
    // Closing saves, whether or not anything changed: the first save makes the file.
    EXPECT_TRUE(std::filesystem::exists(DataFile()));
    Create();
    // With Autosave off, neither the change nor closing writes the file, which keeps the empty
    // state the first close wrote.
    form->Action("aAutosave")->trigger();
    AddEvent("Unsaved");
    time.Advance(0);
    CloseForm();
    EXPECT_TRUE(Captions(DataFile()).empty());
}

TEST_F(SettingsAndFilesTest, SaveFailuresAreReportedWithTheStandardBox) {
    Create();
    Answer((dir / "no-such-folder" / "x.dat").string());
    // The folder does not exist, so the write fails and an error box is shown.
    form->Action("aSaveAs")->trigger();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].caption, "Pocketbell");
    EXPECT_EQ(messages.boxes[0].kind, mkError);
    // The name is taken even so.
    EXPECT_EQ(form->FileName(), (dir / "no-such-folder" / "x.dat").string());
}

}  // namespace
}  // namespace pb::test
