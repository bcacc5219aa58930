// The reminder window on the offscreen platform, driven by the engine on virtual time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/Errors.h"
#include "platform/QtDateTime.h"
#include "reminders/SchedulerReminder.h"
#include "reminders/SchedulerReminders.h"
#include "reminders/StorageWithReminders.h"
#include "scheduler/CustomSnoozeForm.h"
#include "scheduler/ReminderNotices.h"
#include "scheduler/SchedulerReminderForm.h"
#include "series/SchedulerEventRecurrenceInfo.h"
#include "storage/SchedulerControlEvent.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"

namespace pb::test {
namespace {

// One minute in TDateTime units, which count days: 1/1440 of a day. kSecond is a sixtieth of that,
// so sums such as start - 5 * kMinute match the dates the engine writes.
constexpr TDateTime kMinute = 1.0 / 1440;
constexpr TDateTime kSecond = kMinute / 60;

// Keeps what would have gone to the desktop.
struct FakeNotifier : IDesktopNotifier {
    // One captured desktop notice. The tests call `activated` directly to stand in for the user
    // clicking the notice.
    struct Notice {
        std::string summary, body;
        std::function<void()> activated;
    };
    // The vector is owned by the fixture and is declared before reminderNotices, which owns this
    // notifier. The notices therefore outlive the notifier and are still readable after TearDown.
    std::vector<Notice>& sent;
    explicit FakeNotifier(std::vector<Notice>& out) : sent(out) {}
    // The strings are converted so tests compare them with plain literals. The click callback is
    // moved in and kept unrun until a test calls it.
    void Notify(const QString& summary, const QString& body,
                std::function<void()> activated) override {
        sent.push_back({summary.toStdString(), body.toStdString(), std::move(activated)});
    }
};

// Each test gets a storage with reminders on virtual time. Its reminder window is built by the
// form's factory, which sends notices to FakeNotifier. Counters record the engine's snooze and
// open callbacks. Loops inside tests call TearDown and SetUp themselves to start each case fresh.
class ReminderFormTest : public ::testing::Test {
protected:
    // Monday 14 December 2026, 10:00.
    TVirtualTime time{EncodeDateTime(2026, 12, 14, 10, 0)};
    TFormatSettings format;
    // The same virtual clock is passed twice, together with the format settings. This member must
    // stay declared after time and format, because members are initialised in declaration order.
    TEngineContext context{&time, &time, &format};
    std::vector<FakeNotifier::Notice> notices;
    // The form factory receives a raw pointer to this object, so it must outlive the storage and
    // its window (see TearDown).
    std::unique_ptr<TReminderNotices> reminderNotices;
    std::unique_ptr<TStorageWithReminders> storage;
    // SetUp never resets these counters. Tests that loop over SetUp reset them themselves when
    // needed.
    int snoozeNotices = 0;
    int opened = 0;

    // ForgetPlacement runs first so that a window position remembered by an earlier test cannot
    // change this one.
    void SetUp() override {
        TSchedulerReminderForm::ForgetPlacement();
        notices.clear();
        reminderNotices =
            std::make_unique<TReminderNotices>(std::make_unique<FakeNotifier>(notices));
        storage = std::make_unique<TStorageWithReminders>(
            context, TSchedulerReminderForm::Factory(reminderNotices.get()));
        Engine().DefaultReminder = true;
        // The handler only counts calls and leaves the date and flag arguments untouched. Duration
        // and custom snoozes pass through it; before-start snoozes do not.
        Engine().OnSnoozeReminder = [this](TSchedulerReminders&, TSchedulerReminder&, TDateTime&,
                                           bool&) { ++snoozeNotices; };
        // Tests set this to nullptr to check that Open Item is hidden.
        Engine().OnOpenEvent = [this](TSchedulerReminders&, TSchedulerControlEvent&) { ++opened; };
    }
    // The order matters. The storage and its window go first, then pending events run while
    // reminderNotices, which they point to, still exists.
    void TearDown() override {
        storage.reset();
        QApplication::processEvents();
        reminderNotices.reset();
    }
    TSchedulerReminders& Engine() { return storage->Reminders(); }

    // A one-off event starting `minutesAhead` from now whose reminder is due now.
    TSchedulerEvent* AddDue(const std::string& caption, int minutesAhead) {
        TSchedulerEvent* e = storage->CreateEvent();
        e->SetCaption(caption);
        e->SetStart(time.Now() + minutesAhead * kMinute);
        e->SetDuration(30 * kMinute);
        e->SetReminderMinutesBeforeStart(minutesAhead < 0 ? 0 : minutesAhead);
        e->SetReminderDate(time.Now() - kMinute);
        e->Post();
        return storage->GetEventByID(e->ID());
    }
    // Lets the engine check (the storage's 100 ms check, the engine's one-second retries).
    void Settle() {
        // Advances 1100 ms, past both the 100 ms and the one-second intervals, then processes
        // events so the due timers fire.
        time.Advance(1100);
        QApplication::processEvents();
    }
    TSchedulerReminderForm* Form() {
        // Null when no reminder window exists or it was closed.
        return dynamic_cast<TSchedulerReminderForm*>(Engine().ReminderWindow());
    }
    std::vector<std::string> Choices() {
        std::vector<std::string> out;
        for (int i = 0; i < Form()->cbSnoozeTime->count(); ++i)
            out.push_back(Form()->cbSnoozeTime->itemText(i).toStdString());
        return out;
    }
    std::string Chosen() { return Form()->cbSnoozeTime->currentText().toStdString(); }
    int Selected() { return static_cast<int>(Form()->lvItems->selectedItems().size()); }
    // Clears first, so exactly the given rows end up selected. The indices refer to the list's
    // current row order.
    void SelectRows(std::vector<int> rows) {
        Form()->lvItems->clearSelection();
        for (int r : rows)
            Form()->lvItems->topLevelItem(r)->setSelected(true);
    }
};

// Settle moves the clock 1.1 s, so 20 minutes ahead shows as 19 min 58.9 s, written "19 minutes".
// The start is 10:00 + 20 min = 10:20.
TEST_F(ReminderFormTest, OneReminderShowsItsSubjectAndStartAndCanBeOpened) {
    AddDue("Dentist", 20);
    Settle();
    TSchedulerReminderForm* form = Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle().toStdString(), "1 Reminder");
    EXPECT_EQ(form->lvItems->topLevelItem(0)->text(0).toStdString(), "Dentist");
    EXPECT_EQ(form->lvItems->topLevelItem(0)->text(1).toStdString(), "19 minutes");
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(form->lbEventCaption->text().toStdString(), "Dentist");
    EXPECT_EQ(form->lbEventStartTime->text().toStdString(),
              "Start time: Monday, 14 December 2026 10:20");
    EXPECT_TRUE(form->btnOpenItem->isEnabled());
    EXPECT_FALSE(form->btnOpenItem->isHidden());
    QTest::mouseClick(form->btnOpenItem, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

// With two rows selected, the single-event labels give way to a count, and Open Item is disabled.
// No before-start entries exist, so the list holds the 15 durations plus Custom... (16 entries).
TEST_F(ReminderFormTest, ThreeRemindersTwoSelectedOfferOnlyDurations) {
    AddDue("A", 20);
    AddDue("B", 30);
    AddDue("C", 40);
    Settle();
    ASSERT_NE(Form(), nullptr);
    SelectRows({0, 2});
    EXPECT_EQ(Form()->windowTitle().toStdString(), "3 Reminders");
    EXPECT_TRUE(Form()->lbEventCaption->text().isEmpty());
    EXPECT_EQ(Form()->lbEventStartTime->text().toStdString(), "2 reminders are selected");
    EXPECT_FALSE(Form()->btnOpenItem->isEnabled());
    EXPECT_TRUE(Form()->btnDismiss->isEnabled());
    EXPECT_EQ(Form()->SnoozeBeforeStartCount(), 0);
    EXPECT_EQ(Choices().size(), 16u);
    EXPECT_EQ(Chosen(), "10 minutes");
}

// A long list of reminders must not draw a picture per row: rows of one kind share one.
TEST_F(ReminderFormTest, RowsOfOneKindShareOnePicture) {
    AddDue("A", 20);
    AddDue("B", 30);
    // Turning the third event into a series gives it another kind of row, so its picture must
    // differ from the single events'.
    TSchedulerEvent* series = AddDue("S", 40);
    series->SetEventType(etPattern);
    TRecurrenceData data = series->RecurrenceInfo().GetData();
    data.OccurrenceCount = -1;
    series->RecurrenceInfo().SetData(data);
    series->Post();
    Settle();
    ASSERT_NE(Form(), nullptr);
    // Rows are found by caption rather than index. After a failure an empty icon is returned so
    // the remaining checks still run.
    const auto rowIcon = [&](const std::string& caption) {
        for (int r = 0; r < Form()->lvItems->topLevelItemCount(); ++r)
            if (Form()->lvItems->topLevelItem(r)->text(0).toStdString() == caption)
                return Form()->lvItems->topLevelItem(r)->icon(0);
        ADD_FAILURE() << "no row " << caption;
        return QIcon();
    };
    ASSERT_EQ(Form()->lvItems->topLevelItemCount(), 3);
    const QIcon single = rowIcon("A");
    // Equal cache keys mean the rows share one QIcon, not merely equal-looking ones.
    EXPECT_EQ(rowIcon("B").cacheKey(), single.cacheKey());
    EXPECT_NE(rowIcon("S").cacheKey(), single.cacheKey());
    // The rendered pixels are compared too, so the series gets a different picture and not just a
    // distinct icon object.
    EXPECT_NE(rowIcon("S").pixmap(16).toImage(), single.pixmap(16).toImage());
    // A refill of the list draws nothing anew.
    AddDue("C", 50);
    Settle();
    ASSERT_EQ(Form()->lvItems->topLevelItemCount(), 4);
    EXPECT_EQ(rowIcon("C").cacheKey(), single.cacheKey());
}

// At 20 minutes ahead the choices are 15, 10 and 5 minutes before start plus "0 hours before
// start", with 5 before start chosen. At 3 minutes only the zero entry remains. An event already
// started gets none, and "10 minutes" is chosen.
TEST_F(ReminderFormTest, BeforeStartChoicesFollowTheMinutesToStart) {
    const struct {
        int minutesAhead;
        std::vector<std::string> head;
        std::string chosen;
    } cases[] = {
        {20,
         {"15 minutes before start", "10 minutes before start", "5 minutes before start",
          "0 hours before start", "5 minutes"},
         "5 minutes before start"},
        {3, {"0 hours before start", "5 minutes"}, "5 minutes"},
        {-10, {"5 minutes", "10 minutes"}, "10 minutes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutesAhead);
        // Each case needs a fresh storage and window, so the fixture is torn down and rebuilt
        // inside the loop.
        TearDown();
        SetUp();
        AddDue("Event", c.minutesAhead);
        Settle();
        ASSERT_NE(Form(), nullptr);
        std::vector<std::string> choices = Choices();
        ASSERT_GE(choices.size(), c.head.size());
        EXPECT_EQ(std::vector<std::string>(choices.begin(), choices.begin() + c.head.size()),
                  c.head);
        // The 16 fixed entries plus the before-start ones; for the 20-minute case that is 16 + 4 =
        // 20.
        EXPECT_EQ(choices.size(), 16u + Form()->SnoozeBeforeStartCount());
        EXPECT_EQ(choices.back(), "Custom...");
        EXPECT_EQ(Chosen(), c.chosen);
    }
}

TEST_F(ReminderFormTest, BeforeStartSnoozeWritesTheExactTimeWithoutNotice) {
    TSchedulerEvent* e = AddDue("Review", 20);
    const TDateTime start = e->Start();
    // With 17 s added, Now is 10:00:18.1 after Settle. A date built from Now would then be off the
    // minute, but a before-start snooze lands exactly on start - 5 min = 10:15.
    time.Advance(17 * 1000);  // not on a whole minute
    Settle();
    ASSERT_NE(Form(), nullptr);
    ASSERT_EQ(Chosen(), "5 minutes before start");
    QTest::mouseClick(Form()->btnSnooze, Qt::LeftButton);
    EXPECT_EQ(storage->GetEventByID(e->ID())->ReminderDate(), start - 5 * kMinute);
    // A before-start snooze writes the date without calling OnSnoozeReminder.
    EXPECT_EQ(snoozeNotices, 0);
    Settle();
    // The snoozed date lies in the future, so the next check drops the reminder and the window
    // closes.
    EXPECT_EQ(Engine().Count(), 0);
    EXPECT_EQ(Form(), nullptr);
}

TEST_F(ReminderFormTest, DurationSnoozeGoesThroughTheEngine) {
    TSchedulerEvent* e = AddDue("Call", 20);
    Settle();
    ASSERT_NE(Form(), nullptr);
    Form()->cbSnoozeTime->setCurrentIndex(Form()->cbSnoozeTime->findText("1 hour"));
    // Return on the list snoozes with the current choice. The date counts from the press truncated
    // to the minute: 10:00 + 60 min.
    QTest::keyClick(Form()->lvItems, Qt::Key_Return);
    EXPECT_EQ(snoozeNotices, 1);
    EXPECT_NEAR(storage->GetEventByID(e->ID())->ReminderDate(),
                TruncToMinute(time.Now()) + 60 * kMinute, 1e-9);
}

TEST_F(ReminderFormTest, LongSubjectIsShortenedToTheLabel) {
    // 300 wide characters cannot fit the label, so the text must be elided.
    AddDue(std::string(300, 'W'), 20);
    Settle();
    ASSERT_NE(Form(), nullptr);
    QLabel* label = Form()->lbEventCaption;
    EXPECT_TRUE(label->text().endsWith("..."));
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
    // More than the ellipsis alone must remain.
    EXPECT_GT(label->text().size(), 4);
}

TEST_F(ReminderFormTest, SelectionChangeAndRebuildPutTheChoiceBack) {
    AddDue("A", 20);
    AddDue("B", 40);
    Settle();
    ASSERT_NE(Form(), nullptr);
    SelectRows({0});
    Form()->cbSnoozeTime->setCurrentIndex(Form()->cbSnoozeTime->findText("2 days"));
    // Changing the selection resets the choice to that row's default; the "2 days" picked for row
    // 0 is not carried over.
    SelectRows({1});
    EXPECT_EQ(Chosen(), "5 minutes before start");
    Form()->cbSnoozeTime->setCurrentIndex(Form()->cbSnoozeTime->findText("2 days"));
    // A new reminder rebuilds the list: the selection stays, the choice goes back.
    AddDue("C", 60);
    Settle();
    ASSERT_EQ(Form()->lvItems->topLevelItemCount(), 3);
    // Row 1 stays selected through the rebuild even though a third row was added.
    EXPECT_EQ(Selected(), 1);
    EXPECT_TRUE(Form()->lvItems->topLevelItem(1)->isSelected());
    EXPECT_EQ(Chosen(), "5 minutes before start");
}

TEST_F(ReminderFormTest, RenamedEventKeepsItsSelectionAcrossTheRebuild) {
    TSchedulerEvent* a = AddDue("A", 20);
    AddDue("B", 40);
    Settle();
    ASSERT_NE(Form(), nullptr);
    // The row holding A is looked up by caption, because row order is not assumed.
    const int row = Form()->lvItems->topLevelItem(0)->text(0) == "A" ? 0 : 1;
    SelectRows({row});
    // The rename rebuilds the list; the same row must still be selected, now showing the new
    // caption.
    a->SetCaption("A renamed");
    a->Post();
    Settle();
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Form()->lvItems->topLevelItem(row)->text(0).toStdString(), "A renamed");
    EXPECT_TRUE(Form()->lvItems->topLevelItem(row)->isSelected());
    EXPECT_EQ(Selected(), 1);
}

TEST_F(ReminderFormTest, DeleteKeySelectsTheLastRowOrDismisses) {
    AddDue("A", 20);
    AddDue("B", 40);
    Settle();
    ASSERT_NE(Form(), nullptr);
    const std::string firstRow = Form()->lvItems->topLevelItem(0)->text(0).toStdString();
    Form()->lvItems->clearSelection();
    // With nothing selected, Delete dismisses nothing and selects the last row instead.
    QTest::keyClick(Form()->lvItems, Qt::Key_Delete);
    EXPECT_EQ(Engine().Count(), 2);
    EXPECT_TRUE(Form()->lvItems->topLevelItem(1)->isSelected());
    EXPECT_EQ(Selected(), 1);
    // The second Delete dismisses that selected last row, leaving the first row's reminder.
    QTest::keyClick(Form()->lvItems, Qt::Key_Delete);
    Settle();
    ASSERT_EQ(Engine().Count(), 1);
    EXPECT_EQ(Engine().Items(0)->Event()->Caption(), firstRow);
}

TEST_F(ReminderFormTest, EscapeClosesTheDropDownFirstThenTheWindow) {
    AddDue("A", 20);
    Settle();
    ASSERT_NE(Form(), nullptr);
    QComboBox* box = Form()->cbSnoozeTime;
    box->showPopup();
    ASSERT_TRUE(box->view()->isVisible());
    // Escape sent to the open drop-down closes only the drop-down.
    QTest::keyClick(box->view(), Qt::Key_Escape);
    EXPECT_FALSE(box->view()->isVisible());
    ASSERT_NE(Form(), nullptr);
    EXPECT_TRUE(Form()->isVisible());
    // The only window of the program (the main one is in the tray): closing it must not end
    // the program.
    int lastClosed = 0;
    // Using the form as context disconnects the lambda when the form is destroyed, so the capture
    // of the local counter does not outlive the test.
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, Form(), [&] { ++lastClosed; });
    // A second Escape, with the drop-down closed, closes the window.
    QTest::keyClick(Form()->lvItems, Qt::Key_Escape);
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(Engine().Count(), 1);  // closing leaves the reminders pending
    EXPECT_EQ(lastClosed, 0);
}

TEST_F(ReminderFormTest, WithoutAnOpenHandlerOpenItemIsHidden) {
    Engine().OnOpenEvent = nullptr;
    AddDue("A", 20);
    Settle();
    ASSERT_NE(Form(), nullptr);
    EXPECT_TRUE(Form()->btnOpenItem->isHidden());
    QTreeWidgetItem* item = Form()->lvItems->topLevelItem(0);
    QRect rect = Form()->lvItems->visualItemRect(item);
    // The centre of the row's rectangle is double-clicked, which would open the event if a handler
    // existed.
    QTest::mouseDClick(Form()->lvItems->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(opened, 0);
    EXPECT_NE(Form(), nullptr);
}

TEST_F(ReminderFormTest, DueInColumnFollowsTheClockWithin30Seconds) {
    AddDue("A", 3);
    Settle();
    ASSERT_NE(Form(), nullptr);
    SelectRows({0});
    // 3 minutes ahead minus the 1.1 s of Settle is 2 min 58.9 s, shown as "2 minutes". One minute
    // later, only processEvents runs and the column shows "1 minute".
    EXPECT_EQ(Form()->lvItems->topLevelItem(0)->text(1).toStdString(), "2 minutes");
    time.Advance(60 * 1000);
    QApplication::processEvents();
    EXPECT_EQ(Form()->lvItems->topLevelItem(0)->text(1).toStdString(), "1 minute");
    // The periodic refresh keeps the selection.
    EXPECT_EQ(Selected(), 1);
}

TEST_F(ReminderFormTest, DismissAllEmptiesAndClosesTheWindow) {
    AddDue("A", 20);
    AddDue("B", 40);
    Settle();
    ASSERT_NE(Form(), nullptr);
    QTest::mouseClick(Form()->btnDismissAll, Qt::LeftButton);
    Settle();
    EXPECT_EQ(Engine().Count(), 0);
    EXPECT_EQ(Form(), nullptr);
}

TEST_F(ReminderFormTest, ButtonsActSafelyWhileTheEngineCopiesAreStale) {
    TSchedulerEvent* a = AddDue("A", 20);
    Settle();
    ASSERT_NE(Form(), nullptr);
    // The change rebuilds the storage's events; the engine refills its copies only later.
    a->SetCaption("A2");
    a->Post();
    // The engine is locked right after the Post, so its copies are stale when the button is
    // pressed.
    ASSERT_TRUE(Engine().IsLocked());
    Form()->cbSnoozeTime->setCurrentIndex(Form()->cbSnoozeTime->findText("1 hour"));
    // Captured before the click because Settle moves the clock on.
    const TDateTime pressed = time.Now();
    QTest::mouseClick(Form()->btnSnooze, Qt::LeftButton);
    Settle();
    // The snooze still lands on the press truncated to the minute plus one hour, and the reminder
    // leaves the engine.
    EXPECT_NEAR(storage->GetEventByID(a->ID())->ReminderDate(),
                TruncToMinute(pressed) + 60 * kMinute, 1e-9);
    EXPECT_EQ(Engine().Count(), 0);
}

TEST_F(ReminderFormTest, CustomSnoozeTakesMinutesOrADateAndTimeLikeTheDurations) {
    // Each answer: the dialog's fields; minutes count from the press, a date and time stands.
    const struct {
        const char* name;
        bool accept, until;
        int minutes;
        TDateTime untilTime;
    } cases[] = {
        {"minutes", true, false, 90, 0},
        {"two weeks", true, false, 20160, 0},
        {"date and time", true, true, 0, EncodeDateTime(2026, 12, 16, 7, 45)},
        {"cancelled", false, false, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // SetUp does not reset this counter, so it is reset for each case.
        snoozeNotices = 0;
        TSchedulerEvent* e = AddDue("Call", 20);
        // Kept so the cancelled case can check that nothing was written.
        const TDateTime before = e->ReminderDate();
        // With Settle, the press happens at 10:00:18.1, off the whole minute.
        time.Advance(17 * 1000);  // not on a whole minute
        Settle();
        ASSERT_NE(Form(), nullptr);
        const TDateTime pressed = time.Now();
        // The last entry, after the fifteen durations.
        ASSERT_EQ(Choices().back(), "Custom...");
        // The last index is Custom..., after the fifteen durations.
        Form()->cbSnoozeTime->setCurrentIndex(Form()->cbSnoozeTime->count() - 1);
        int asked = 0;
        // The runner replaces the modal loop. It fills in the dialog's fields and returns the
        // result code the dialog would have given.
        Form()->DialogRunner = [&](QDialog& dialog) {
            ++asked;
            auto& custom = dynamic_cast<TfmCustomSnooze&>(dialog);
            EXPECT_EQ(custom.seMinutes->minimum(), 1);
            // 20160 minutes = 14 × 1440, so the "two weeks" case uses the maximum.
            EXPECT_EQ(custom.seMinutes->maximum(), 20160);
            if (c.until) {
                custom.rbUntil->setChecked(true);
                // A fixed date and time stands as given and is not rounded from the press.
                custom.deUntil->setDateTime(ToQDateTime(c.untilTime));
            } else {
                custom.seMinutes->setValue(c.minutes);
            }
            return static_cast<int>(c.accept ? QDialog::Accepted : QDialog::Rejected);
        };
        QTest::keyClick(Form()->lvItems, Qt::Key_Return);
        EXPECT_EQ(asked, 1);
        const TDateTime written = storage->GetEventByID(e->ID())->ReminderDate();
        // A cancelled dialog leaves the date, the notice count and the window as they were.
        if (!c.accept) {
            EXPECT_EQ(written, before);
            EXPECT_EQ(snoozeNotices, 0);
            ASSERT_NE(Form(), nullptr);
            EXPECT_TRUE(Form()->isVisible());
            continue;
        }
        const TDateTime expected =
            c.until ? c.untilTime : TruncToMinute(pressed) + c.minutes * kMinute;
        EXPECT_NEAR(written, expected, 1e-9);
        EXPECT_EQ(snoozeNotices, 1) << "snoozed as the durations are";
    }
}

TEST_F(ReminderFormTest, CustomSnoozeDialogOutlivesTheWindowClosedMeanwhile) {
    TSchedulerEvent* e = AddDue("Call", 20);
    Settle();
    ASSERT_NE(Form(), nullptr);
    Form()->cbSnoozeTime->setCurrentIndex(Form()->cbSnoozeTime->count() - 1);
    Form()->DialogRunner = [&](QDialog& dialog) {
        // Dismissed from elsewhere while the dialog is open: the engine closes the window.
        e->SetReminder(false);
        e->Post();
        Settle();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The dialog still exists and is accepted after its parent window is gone.
        dynamic_cast<TfmCustomSnooze&>(dialog).seMinutes->setValue(30);
        return static_cast<int>(QDialog::Accepted);
    };
    QTest::mouseClick(Form()->btnSnooze, Qt::LeftButton);
    EXPECT_EQ(Form(), nullptr);
    // No snooze is made for a reminder that was dismissed meanwhile.
    EXPECT_EQ(snoozeNotices, 0);
    EXPECT_FALSE(storage->GetEventByID(e->ID())->Reminder());
}

TEST_F(ReminderFormTest, AReminderWhoseCopyIsGoneIsShownWithoutTouchingIt) {
    AddDue("A", 20);
    Settle();
    ASSERT_NE(Form(), nullptr);
    bool fail = true;
    // The filter throws for every event, so the engine's refill fails partway.
    storage->SetOnFilterEvent([&](TSchedulerStorage&, TSchedulerEvent&, bool&) {
        if (fail)
            throw EConvertError("bad value");
    });
    // The exception leaves the engine holding one item whose event copy is null.
    EXPECT_THROW(Engine().SystemTimeChanged(), EConvertError);
    ASSERT_EQ(Engine().Count(), 1);
    ASSERT_EQ(Engine().Items(0)->Event(), nullptr);
    // What the engine and the user may do meanwhile: a rebuild, every control.
    TSchedulerReminderForm* form = Form();
    ASSERT_NE(form, nullptr);
    // The calls a rebuild makes are run by hand on the item with no event, which shows an empty
    // caption.
    form->SaveSelection();
    form->RebuildList();
    ASSERT_EQ(form->lvItems->topLevelItemCount(), 1);
    EXPECT_EQ(form->lvItems->topLevelItem(0)->text(0).toStdString(), "");
    SelectRows({0});
    // Every button and the Delete key must leave the item alone: nothing opened, nothing
    // dismissed.
    for (QPushButton* button : {form->btnOpenItem, form->btnSnooze, form->btnDismiss})
        button->click();
    QTest::keyClick(form->lvItems, Qt::Key_Delete);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Engine().Count(), 1);
    // The next refill finds the event again: the row shows it.
    fail = false;
    Engine().SystemTimeChanged();
    Settle();
    ASSERT_NE(Form(), nullptr);
    ASSERT_EQ(Form()->lvItems->topLevelItemCount(), 1);
    EXPECT_EQ(Form()->lvItems->topLevelItem(0)->text(0).toStdString(), "A");
}

TEST_F(ReminderFormTest, TheWindowStaysUntilItsRemindersAreDealtWith) {
    AddDue("A", 20);
    Settle();
    ASSERT_NE(Form(), nullptr);
    // A week away from the screen, with the program hidden: no time-out closes it.
    for (int hour = 0; hour < 7 * 24; ++hour) {
        time.Advance(3600 * 1000);
        QApplication::processEvents();
    }
    ASSERT_NE(Form(), nullptr);
    EXPECT_TRUE(Form()->isVisible());
    EXPECT_EQ(Engine().Count(), 1);
}

TEST_F(ReminderFormTest, EachNewReminderIsAnnouncedOnceAndItsClickBringsTheWindowBack) {
    AddDue("Dentist", 20);
    Settle();
    ASSERT_NE(Form(), nullptr);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].summary, "Dentist");
    // The notice body repeats the window's start-time text.
    EXPECT_EQ(notices[0].body, Form()->lbEventStartTime->text().toStdString());
    // A second reminder rebuilds the list: only the new one is announced.
    TSchedulerEvent* call = AddDue("Call", 40);
    Settle();
    ASSERT_EQ(Form()->lvItems->topLevelItemCount(), 2);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].summary, "Call");
    // A rename rebuilds again without anything new; so does showing the window again.
    call->SetCaption("Call back");
    call->Post();
    Settle();
    QTest::keyClick(Form()->lvItems, Qt::Key_Escape);
    ASSERT_EQ(Form(), nullptr);
    EXPECT_EQ(notices.size(), 2u);

    // The click shows the closed window again, in front.
    notices[0].activated();
    ASSERT_NE(Form(), nullptr);
    EXPECT_TRUE(Form()->isVisible());
    EXPECT_EQ(Form()->lvItems->topLevelItemCount(), 2);
    EXPECT_EQ(notices.size(), 2u);

    // Snoozed, it comes back later as a new reminder and is announced again.
    SelectRows({0});
    const std::string snoozed = Form()->lvItems->topLevelItem(0)->text(0).toStdString();
    // Snoozed for 5 minutes from the press, so it is not due on the next Settle.
    Form()->cbSnoozeTime->setCurrentIndex(Form()->cbSnoozeTime->findText("5 minutes"));
    QTest::mouseClick(Form()->btnSnooze, Qt::LeftButton);
    Settle();
    EXPECT_EQ(notices.size(), 2u);
    // After 6 more minutes the snooze has passed; the reminder comes back as new and is announced
    // again.
    time.Advance(6 * 60 * 1000);
    Settle();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2].summary, snoozed);
}

TEST_F(ReminderFormTest, AClickAfterEveryReminderIsDealtWithShowsNothing) {
    AddDue("Dentist", 20);
    Settle();
    ASSERT_EQ(notices.size(), 1u);
    QTest::mouseClick(Form()->btnDismissAll, Qt::LeftButton);
    Settle();
    ASSERT_EQ(Form(), nullptr);
    // The notice's callback still runs, but with no pending reminders it opens no window.
    notices[0].activated();
    EXPECT_EQ(Form(), nullptr);
}

}  // namespace
}  // namespace pb::test
