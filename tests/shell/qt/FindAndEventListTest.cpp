// Find, Find Next and the today event list from the main window's commands.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "ShellFixture.h"
#include "scheduler/Scheduler.h"
#include "shell/qt/EventListForm.h"
#include "shell/qt/SearchForm.h"
#include "storage/SchedulerControlEvent.h"

namespace pb::test {
namespace {

// FindTest drives the main window's Find, Find Next and Today Event List commands with every modal
// dialog caught by the scheduler's DialogRunner hook, which SetUp points at Answer. Answer counts
// each dialog. For the event list form it copies the four column texts of each top-level row into
// listed and accepts. For the search form it fills in typed and the direction and origin buttons,
// presses OK and returns the result that leaves. Tests add events with Add, fire commands by
// object name with Trigger, and read the outcome through Selected and the recorded message boxes.
class FindTest : public ShellFixture {
protected:
    int dialogs = 0;
    std::vector<std::vector<std::string>> listed;

    void SetUp() override {
        ShellFixture::SetUp();
        Create();
        // The hook can only be set after Create, once the form exists. From then on no dialog is
        // shown for real: each modal run ends in Answer, and its return value stands for the
        // dialog's result.
        form->Scheduler().DialogRunner = [this](QDialog& dialog) { return Answer(dialog); };
    }
    // What the user types into the next Find dialog; empty: Cancel.
    std::string typed;
    // Both radio pairs are set from these flags, so each group ends with one button checked.
    // fromBeginning false means searching from the current position.
    bool backward = false, fromBeginning = false;
    int Answer(QDialog& dialog) {
        ++dialogs;
        if (auto* list = dynamic_cast<TfmEventList*>(&dialog)) {
            for (int i = 0; i < list->lbEventList->topLevelItemCount(); ++i) {
                std::vector<std::string> row;
                // Four columns are read: date, time span, caption and message, as the event list
                // test expects.
                for (int c = 0; c < 4; ++c)
                    row.push_back(list->lbEventList->topLevelItem(i)->text(c).toStdString());
                listed.push_back(row);
            }
            return QDialog::Accepted;
        }
        auto* search = dynamic_cast<TfmSearch*>(&dialog);
        if (!search)
            return QDialog::Rejected;
        // Rejecting without touching the form leaves the search record as it was, so an empty
        // typed acts as Cancel.
        if (typed.empty())
            return QDialog::Rejected;
        search->edtText->setText(QString::fromStdString(typed));
        search->rbBackward->setChecked(backward);
        search->rbForward->setChecked(!backward);
        search->rbFromBeginning->setChecked(fromBeginning);
        search->rbFromPosition->setChecked(!fromBeginning);
        // btnOkClick checks the text and takes the settings. result() then tells whether the click
        // accepted the dialog; a refused blank text leaves it at 0.
        search->btnOkClick();
        return search->result();
    }
    void Add(const std::string& caption, TDateTime start, const std::string& message = "") {
        TSchedulerEvent* e = form->Storage().CreateEvent();
        e->SetCaption(caption);
        e->SetMessage(message);
        e->SetStart(start);
        // One hour as a fraction of a day, so an event at 15:00 lists as 15:00:00-16:00:00.
        e->SetDuration(1.0 / 24);
        // Post commits the event to storage; that change is what makes the match list stale in the
        // stale test.
        e->Post();
    }
    std::string Selected() {
        TScheduler& s = form->Scheduler();
        // The caption of the first selected event, or an empty string when nothing is selected.
        return s.SelectedEventCount() > 0 ? s.SelectedEvents(0)->Caption() : "";
    }
    void Trigger(const char* action) { form->Action(action)->trigger(); }
};

TEST_F(FindTest, FindNextBeforeAnyFindOpensTheDialogAndBlankTextIsRefused) {
    // typed is still empty, so the dialog is rejected: one dialog, no box, no search.
    Trigger("aFindNext");
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(messages.boxes.empty());
    // A confirmed blank text is refused with a message, the dialog stays open.
    TfmSearch dialog(messages);
    // A fresh dialog loaded from the form's record shows the defaults: forward, from the current
    // position.
    dialog.SetSearchRecord(form->SearchRecord());
    EXPECT_FALSE(dialog.rbBackward->isChecked());
    EXPECT_TRUE(dialog.rbFromPosition->isChecked());
    dialog.btnOkClick();
    EXPECT_EQ(messages.LastText(), "The search string cannot be blank");
    EXPECT_EQ(messages.boxes.back().caption, "Error");
    EXPECT_EQ(dialog.result(), 0);
    // The refused text was never stored.
    EXPECT_TRUE(form->SearchRecord().SearchText.empty());
}

TEST_F(FindTest, FindFromTheBeginningThenF3UntilNotFound) {
    Add("Lunch one", EncodeDateTime(2026, 12, 14, 12, 0));
    Add("Lunch two", EncodeDateTime(2026, 12, 16, 12, 0));
    // The search text is lower case while the captions start with a capital, so matching ignores
    // case. Dinner does not match and is passed over.
    Add("Dinner", EncodeDateTime(2026, 12, 15, 19, 0));
    typed = "lunch";
    fromBeginning = true;
    Trigger("aFind");
    EXPECT_EQ(Selected(), "Lunch one");
    Trigger("aFindNext");
    EXPECT_EQ(Selected(), "Lunch two");
    EXPECT_TRUE(messages.boxes.empty());
    Trigger("aFindNext");
    // A Find Next past the last match shows the box with the program's caption and leaves the
    // selection on the last match.
    EXPECT_EQ(messages.LastText(), "Search string 'lunch'not found");
    EXPECT_EQ(messages.boxes.back().caption, "Pocketbell");
    EXPECT_EQ(Selected(), "Lunch two");
    // The next Find opens with the last settings.
    TfmSearch dialog(messages);
    dialog.SetSearchRecord(form->SearchRecord());
    EXPECT_EQ(dialog.edtText->text().toStdString(), "lunch");
    EXPECT_TRUE(dialog.rbFromBeginning->isChecked());
}

TEST_F(FindTest, ChangesMakeTheMatchListStaleSoF3FindsANewEvent) {
    Add("Lunch one", EncodeDateTime(2026, 12, 14, 12, 0));
    typed = "lunch";
    fromBeginning = true;
    Trigger("aFind");
    ASSERT_EQ(Selected(), "Lunch one");
    // Find has just built the match list. Adding a matching event must mark it stale, so that Find
    // Next rebuilds it and reaches the new event instead of reporting not found.
    EXPECT_FALSE(form->MatchListStale());
    Add("Lunch later", EncodeDateTime(2026, 12, 14, 15, 0));
    EXPECT_TRUE(form->MatchListStale());
    Trigger("aFindNext");
    EXPECT_EQ(Selected(), "Lunch later");
}

TEST_F(FindTest, NoMatchReportsTheSearchText) {
    Add("Lunch", EncodeDateTime(2026, 12, 14, 12, 0));
    typed = "zebra";
    Trigger("aFind");
    // Here the search starts from the current position, and a miss still reports the typed text.
    EXPECT_EQ(messages.LastText(), "Search string 'zebra'not found");
}

TEST_F(FindTest, EventListKeepsQueryOrderAndSplitsColumnsAtSemicolons) {
    // Set before the events are listed, so dates and times appear as dd.mm.yyyy and hh:nn:ss.
    format.ShortDateFormat = "dd.mm.yyyy";
    format.LongTimeFormat = "hh:nn:ss";
    Add("Late", EncodeDateTime(2026, 12, 14, 15, 0), "room 1");
    Add("Early;moved", EncodeDateTime(2026, 12, 14, 9, 0), "a;b");
    Add("Tomorrow", EncodeDateTime(2026, 12, 15, 9, 0));
    form->Scheduler().GoToDate(EncodeDateTime(2026, 12, 14, 0, 0));
    // Selecting only 14 December limits the list to its two events; Tomorrow is left out.
    form->Scheduler().SelectDays(static_cast<int>(EncodeDateTime(2026, 12, 14, 0, 0)), 1);
    Trigger("aEventList");
    // The rows are not sorted by time: Late at 15:00 comes before Early at 9:00.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0],
              (std::vector<std::string>{"14.12.2026", "15:00:00-16:00:00", "Late", "room 1"}));
    // Fields are split at semicolons. The caption Early;moved fills two columns and pushes the
    // message a;b past the four that Answer reads.
    EXPECT_EQ(listed[1],
              (std::vector<std::string>{"14.12.2026", "09:00:00-10:00:00", "Early", "moved"}));
}

}  // namespace
}  // namespace pb::test
