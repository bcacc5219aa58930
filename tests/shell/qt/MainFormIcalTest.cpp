// File > Import... and File > Export... of the main window, offscreen, the file dialogs
// answered by the test.
#include <gtest/gtest.h>
#include <QAction>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedMessages.h"
#include "common/DateTime.h"
#include "shell/MessageService.h"
#include "shell/qt/MainForm.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "storage/SchedulerStorageListener.h"
#include "support/TempFolder.h"
#include "support/VirtualTime.h"

namespace pb::test {
namespace {

// These tests cover File > Import and File > Export on a main window built over a temporary
// folder. Both file choosers are replaced by one lambda that records each prompt caption and
// returns answer; an empty answer stands for Cancel. TChanges is registered as a storage listener
// in SetUp and removed in TearDown before the form goes, so its counter shows how many change
// notifications an import sends. Write puts text byte for byte into the folder and returns its
// path, and Trigger fires a menu command by object name.
struct TChanges : ISchedulerStorageListener {
    int changed = 0;
    void StorageChanged(TSchedulerStorage&) override { ++changed; }
    void StorageRemoved(TSchedulerStorage&) override {}
};

class MainFormIcal : public ::testing::Test {
protected:
    TVirtualTime time{EncodeDateTime(2026, 12, 14, 10, 0)};
    TFormatSettings format;
    // The clock and the format settings are passed as pointers into this fixture, which is why
    // TearDown destroys the form before these members go.
    TEngineContext context{&time, &time, &format};
    TScriptedMessages messages;
    TChanges changes;
    TTempFolder folder{"pb-mainform-ical"};
    // A reference into folder, declared just above, so it is bound after the folder is made and
    // lasts as long as it.
    const std::filesystem::path& dir = folder.Path();
    std::unique_ptr<TfmMain> form;
    QString answer;
    std::vector<QString> asked;

    void SetUp() override {
        // The trailing slash makes the string a folder prefix to which file names are appended.
        form = std::make_unique<TfmMain>(dir.string() + "/", messages, context);
        auto choose = [this](const QString& caption) {
            asked.push_back(caption);
            return answer;
        };
        form->ChooseImportFile = choose;
        form->ChooseExportFile = choose;
        form->Storage().AddListener(&changes);
    }
    void TearDown() override {
        // The listener is taken off while the storage still exists, before the form and its
        // storage are destroyed.
        form->Storage().RemoveListener(&changes);
        form.reset();
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void Trigger(const char* name) { form->Action(name)->trigger(); }
};

// The first event repeats weekly on Monday and Wednesday, six times, so it imports as a pattern.
// The second is a single one-hour event. Lines end in CRLF, as iCalendar requires.
const char* kTwoEvents =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
    "BEGIN:VEVENT\r\nUID:w1\r\nSUMMARY:Standup\r\nDTSTART:20261214T090000\r\n"
    "DTEND:20261214T091500\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=6\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:w2\r\nSUMMARY:Dentist\r\nDTSTART:20261215T100000\r\n"
    "DTEND:20261215T110000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

TEST_F(MainFormIcal, ImportGoesThroughTheStorageInOneUpdateAndAgainUpdates) {
    answer = QString::fromStdString(Write("in.ics", kTwoEvents));
    const int before = changes.changed;
    Trigger("aImport");
    EXPECT_EQ(asked, std::vector<QString>{"Import"});
    ASSERT_EQ(form->Storage().EventCount(), 2);
    EXPECT_EQ(form->Storage().Events(0).EventType(), etPattern);
    // The views heard of it once, the match list is stale.
    EXPECT_EQ(changes.changed, before + 1);
    EXPECT_TRUE(form->MatchListStale());
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "2 events added, 0 updated.");
    // A UID file is written beside the data file. The second import of the same text matches both
    // UIDs and updates the two events instead of adding copies.
    EXPECT_TRUE(std::filesystem::exists(dir / "PocketbellData.ical-uids"));

    Trigger("aImport");
    EXPECT_EQ(form->Storage().EventCount(), 2);
    EXPECT_EQ(messages.boxes.back().text, "0 events added, 2 updated.");
}

TEST_F(MainFormIcal, BadFileIsReportedAndImportsNothing) {
    answer = QString::fromStdString(
        Write("bad.ics",
              "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:b\r\nSUMMARY:bad\r\n"
              "DTSTART:20261214T090000\r\nDTEND:20261213T090000\r\nEND:VEVENT\r\n"
              "END:VCALENDAR\r\n"));
    // DTEND lies a day before DTSTART. The error box names the line where the VEVENT begins and
    // its summary, and the storage stays empty.
    Trigger("aImport");
    EXPECT_EQ(form->Storage().EventCount(), 0);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, mkError);
    EXPECT_NE(messages.boxes[0].text.find("line 2 (VEVENT \"bad\"): DTEND lies before DTSTART"),
              std::string::npos)
        << messages.boxes[0].text;
}

TEST_F(MainFormIcal, ExportWritesEveryEventAndCancelDoesNothing) {
    answer = QString::fromStdString(Write("in.ics", kTwoEvents));
    Trigger("aImport");
    messages.boxes.clear();

    // With Cancel, no file is written and no box is shown.
    answer.clear();  // Cancel
    Trigger("aExport");
    EXPECT_TRUE(messages.boxes.empty());

    const std::filesystem::path out = dir / "out.ics";
    answer = QString::fromStdString(out.string());
    Trigger("aExport");
    // A successful export shows no box either.
    EXPECT_TRUE(messages.boxes.empty());
    std::ifstream in(out, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("UID:w1\r\n"), std::string::npos) << text;
    // The rule is written back in a set order of parts with a week start added, not as the import
    // read it.
    EXPECT_NE(text.find("RRULE:FREQ=WEEKLY;COUNT=6;BYDAY=MO,WE;WKST=SU\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("SUMMARY:Dentist"), std::string::npos);
}

}  // namespace
}  // namespace pb::test
