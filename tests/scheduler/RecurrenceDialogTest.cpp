// The recurrence dialog through the event editor: every choice round-trips through the
// 40-byte pattern, the pattern check's messages, the exceptions warning, removing the
// recurrence, and a damaged stored pattern.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "EditingFixture.h"
#include "platform/QtDateTime.h"
#include "recurrence/RecurrenceData.h"

namespace pb::test {
namespace {

// A choice pairs a named action on the recurrence dialog with the pattern fields it should store.
// Which of these fields are compared depends on the recurrence kind.
struct TChoice {
    const char* name;
    std::function<void(TfmRecurrenceDialog&)> choose;
    TRecurrenceData expected;  // the fields the choice writes
};

// Builds an expected pattern from its six compared fields; all other fields keep TRecurrenceData's
// defaults.
TRecurrenceData Pattern(std::uint8_t kind, std::uint8_t dayKind, int dayIndex, int interval,
                        std::uint8_t weekDays, int count) {
    TRecurrenceData d;
    d.RecurrenceKind = kind;
    d.DayKind = dayKind;
    d.DayIndex = dayIndex;
    d.Interval = interval;
    d.WeekDays = weekDays;
    d.OccurrenceCount = count;
    return d;
}

class RecurrenceDialogTest : public EditingTest {
protected:
    // The ordinary "Plan" event added in SetUp, used by tests that build the dialog directly on a
    // copy of it.
    TSchedulerEvent* single = nullptr;
    void SetUp() override {
        EditingTest::SetUp();
        // Monday 14 December 2026 (the second Monday), 10:00-11:00.
        single = Add("Plan", At(monday, 10), At(monday, 11));
        scheduler->Refresh();
    }
    // Opens the editor on the event, the recurrence dialog in it, applies `choose`, OK in
    // both.
    void ChooseRecurrence(const std::string& caption, TDateTime start,
                          std::function<void(TfmRecurrenceDialog&)> choose) {
        // The editor step is queued before the recurrence step that OnRecurrence adds. The editor
        // opens first, then the recurrence dialog opens from its button, and the editor is
        // confirmed with OK after that dialog closes.
        dialogSteps.push_back([this](QDialog& d) {
            auto& e = dynamic_cast<TfmEventEditor&>(d);
            e.btnRecurrence->click();
            return PressAndResult(e, e.btnOk);
        });
        OnRecurrence(choose);
        // OpenEvent returns true here, as the editor is saved; a cancelled editor gives false, as
        // the duration case later shows.
        ASSERT_TRUE(scheduler->Operations().OpenEvent(*Shown(caption, start)));
    }
};

TEST_F(RecurrenceDialogTest, EveryChoiceRoundTripsThroughTheStoredPattern) {
    // One bit per weekday, indexed like cbWeekDays, so Monday, Wednesday and Friday set three
    // bits.
    constexpr std::uint8_t monWedFri = (1 << dMonday) | (1 << dWednesday) | (1 << dFriday);
    // The combos map to stored values by offsets. Ordinal index 1 stores DayIndex 2, the "last"
    // index 4 stores 5, and a day-kind index stores its dk value minus 1. The yearly month index
    // 11 stores Interval 12, and an OccurrenceCount of -1 stands for no end.
    const TChoice choices[] = {
        {"daily every 3 days",
         [](TfmRecurrenceDialog& r) {
             r.rbDaily->setChecked(true);
             r.rbDailyEvery->setChecked(true);
             r.sbDailyInterval->setValue(3);
             r.rbNoEnd->setChecked(true);
         },
         Pattern(rkDaily, dkDay, 1, 3, 0, -1)},
        {"daily every weekday",
         [](TfmRecurrenceDialog& r) {
             r.rbDaily->setChecked(true);
             r.rbDailyWeekday->setChecked(true);
             r.rbEndAfter->setChecked(true);
             r.sbOccurrences->setValue(7);
         },
         Pattern(rkDaily, dkWeekday, 1, 1, 0, 7)},
        {"weekly every 2 weeks on Mon Wed Fri",
         [](TfmRecurrenceDialog& r) {
             r.rbWeekly->setChecked(true);
             r.sbWeeklyInterval->setValue(2);
             for (int d = 0; d < 7; ++d)
                 r.cbWeekDays[d]->setChecked(d == dMonday || d == dWednesday || d == dFriday);
             r.rbNoEnd->setChecked(true);
         },
         Pattern(rkWeekly, dkDayOfMonth, 1, 2, monWedFri, -1)},
        {"monthly day 14 every 2 months",
         [](TfmRecurrenceDialog& r) {
             r.rbMonthly->setChecked(true);
             r.rbMonthlyDay->setChecked(true);
             r.sbMonthlyDay->setValue(14);
             r.sbMonthlyDayInterval->setValue(2);
             r.rbNoEnd->setChecked(true);
         },
         Pattern(rkMonthly, dkDayOfMonth, 14, 2, 0, -1)},
        {"monthly the second Monday every month",
         [](TfmRecurrenceDialog& r) {
             r.rbMonthly->setChecked(true);
             r.rbMonthlyThe->setChecked(true);
             r.cbMonthlyOrdinal->setCurrentIndex(1);
             r.cbMonthlyDayKind->setCurrentIndex(dkMonday - 1);
             r.sbMonthlyTheInterval->setValue(1);
             r.rbNoEnd->setChecked(true);
         },
         Pattern(rkMonthly, dkMonday, 2, 1, 0, -1)},
        {"monthly the last weekend day every 3 months",
         [](TfmRecurrenceDialog& r) {
             r.rbMonthly->setChecked(true);
             r.rbMonthlyThe->setChecked(true);
             r.cbMonthlyOrdinal->setCurrentIndex(4);
             r.cbMonthlyDayKind->setCurrentIndex(dkWeekendDay - 1);
             r.sbMonthlyTheInterval->setValue(3);
             r.rbNoEnd->setChecked(true);
         },
         Pattern(rkMonthly, dkWeekendDay, 5, 3, 0, -1)},
        {"yearly every December 14",
         [](TfmRecurrenceDialog& r) {
             r.rbYearly->setChecked(true);
             r.rbYearlyEvery->setChecked(true);
             r.cbYearlyMonth->setCurrentIndex(11);
             r.sbYearlyDay->setValue(14);
             r.rbNoEnd->setChecked(true);
         },
         Pattern(rkYearly, dkDayOfMonth, 14, 12, 0, -1)},
        {"yearly the second day of December",
         [](TfmRecurrenceDialog& r) {
             r.rbYearly->setChecked(true);
             r.rbYearlyThe->setChecked(true);
             r.cbYearlyOrdinal->setCurrentIndex(1);
             r.cbYearlyDayKind->setCurrentIndex(dkDay - 1);
             r.cbYearlyTheMonth->setCurrentIndex(11);
             r.rbNoEnd->setChecked(true);
         },
         Pattern(rkYearly, dkDay, 2, 12, 0, -1)},
    };
    for (const TChoice& c : choices) {
        SCOPED_TRACE(c.name);
        // Each choice starts again from an ordinary event.
        storage.Clear();
        storage.FullRefresh();
        Add("Plan", At(monday, 10), At(monday, 11));
        scheduler->Refresh();
        ChooseRecurrence("Plan", At(monday, 10), c.choose);
        ASSERT_EQ(storage.EventCount(), 1);
        TSchedulerEvent& stored = storage.Events(0);
        ASSERT_EQ(stored.EventType(), etPattern);
        const std::string bytes = stored.RecurrenceInfoBytes();
        // The stored pattern must be exactly kRecurrenceDataSize bytes before it is decoded field
        // by field.
        ASSERT_EQ(bytes.size(), kRecurrenceDataSize);
        const TRecurrenceData got = TRecurrenceData::Decode(bytes);
        EXPECT_EQ(got.RecurrenceKind, c.expected.RecurrenceKind);
        EXPECT_EQ(got.DayKind, c.expected.DayKind);
        EXPECT_EQ(got.Interval, c.expected.Interval);
        EXPECT_EQ(got.OccurrenceCount, c.expected.OccurrenceCount);
        // DayIndex is compared only for monthly and yearly choices, and WeekDays only for weekly
        // ones.
        if (c.expected.RecurrenceKind != rkDaily && c.expected.RecurrenceKind != rkWeekly)
            EXPECT_EQ(got.DayIndex, c.expected.DayIndex);
        if (c.expected.RecurrenceKind == rkWeekly)
            EXPECT_EQ(got.WeekDays, c.expected.WeekDays);

        // Opening the dialog again shows the same choice: OK without touching anything
        // writes the same bytes.
        TSchedulerControlEvent copy(stored);
        TfmRecurrenceDialog again(copy, format, messages);
        again.btnOk->click();
        EXPECT_EQ(again.result(), QDialog::Accepted);
        EXPECT_EQ(copy.RecurrenceInfoBytes(), bytes);
    }
}

TEST_F(RecurrenceDialogTest, ThePatternChecksMessagesAppearForTheirCases) {
    // Day 31: the short-months question; Cancel keeps the dialog open, OK accepts.
    dialogSteps.push_back([this](QDialog& d) {
        auto& e = dynamic_cast<TfmEventEditor&>(d);
        e.btnRecurrence->click();
        return PressAndResult(e, e.btnOk);
    });
    dialogSteps.push_back([this](QDialog& d) {
        auto& r = dynamic_cast<TfmRecurrenceDialog&>(d);
        r.rbMonthly->setChecked(true);
        r.rbMonthlyDay->setChecked(true);
        r.sbMonthlyDay->setValue(31);
        // Message answers are used in the order the boxes appear. A result of -1 from
        // PressAndResult means the dialog stayed open after the press.
        messages.answers = {"Cancel", "OK"};
        EXPECT_EQ(PressAndResult(r, r.btnOk), -1);
        EXPECT_EQ(messages.LastText(),
                  "Some months have fewer than 31 days. For these months, the occurrence will "
                  "fall on the last day of the month.");
        // Weekly with no day: invalid.
        r.rbWeekly->setChecked(true);
        for (QCheckBox* c : r.cbWeekDays)
            c->setChecked(false);
        EXPECT_EQ(PressAndResult(r, r.btnOk), -1);
        EXPECT_EQ(messages.LastText(), "The recurrence pattern is not valid.");
        // End after 0 or 1,000,000 occurrences.
        r.rbMonthly->setChecked(true);
        r.rbEndAfter->setChecked(true);
        for (int count : {0, 1000000}) {
            r.sbOccurrences->setValue(count);
            EXPECT_EQ(PressAndResult(r, r.btnOk), -1);
            EXPECT_EQ(messages.LastText(), "Enter a number of occurrences from 1 to 999.");
        }
        // With 3 occurrences the press goes through, and the stored pattern keeps DayIndex 31 with
        // OccurrenceCount 3.
        r.sbOccurrences->setValue(3);
        return PressAndResult(r, r.btnOk);
    });
    ASSERT_TRUE(scheduler->Operations().OpenEvent(*Shown("Plan", At(monday, 10))));
    const TRecurrenceData got = TRecurrenceData::Decode(storage.Events(0).RecurrenceInfoBytes());
    EXPECT_EQ(got.DayIndex, 31);
    EXPECT_EQ(got.OccurrenceCount, 3);
    // Moved to the first occurrence: 31 December.
    EXPECT_DOUBLE_EQ(storage.Events(0).Start(), At(EncodeDate(2026, 12, 31), 10));

    // An event of two days every day: the duration message; nothing stored.
    storage.Clear();
    storage.FullRefresh();
    Add("Long", At(monday, 10), At(monday + 2, 10));
    scheduler->Refresh();
    // The editor is cancelled after the recurrence dialog is cancelled, so OpenEvent returns false
    // and the event stays single.
    dialogSteps.push_back([](QDialog& d) {
        auto& e = dynamic_cast<TfmEventEditor&>(d);
        e.btnRecurrence->click();
        return PressAndResult(e, e.btnCancel);
    });
    dialogSteps.push_back([this](QDialog& d) {
        auto& r = dynamic_cast<TfmRecurrenceDialog&>(d);
        r.rbDaily->setChecked(true);
        r.rbDailyEvery->setChecked(true);
        r.sbDailyInterval->setValue(1);
        // An event two days long that repeats every day fails the duration check, so the dialog
        // stays open.
        EXPECT_EQ(PressAndResult(r, r.btnOk), -1);
        EXPECT_EQ(messages.LastText(),
                  "The duration of the event must be shorter than how frequently it occurs. "
                  "Shorten the duration, or change the recurrence pattern in the Recurrence "
                  "dialog box.");
        return PressAndResult(r, r.btnCancel);
    });
    EXPECT_FALSE(scheduler->Operations().OpenEvent(*Shown("Long", At(monday, 10))));
    EXPECT_EQ(storage.Events(0).EventType(), etSingle);
}

// Deleting one occurrence of the series stores a deleted-occurrence exception, which the later
// change of interval must remove.
TEST_F(RecurrenceDialogTest, ChangingASeriesWithExceptionsWarnsAndThenDeletesThem) {
    storage.Clear();
    storage.FullRefresh();
    AddWeeklySeries("Standup", 4);
    scheduler->GoToDate(monday, gcMonth);
    // An exception: occurrence 1 deleted.
    scheduler->SelectEvent(Shown("Standup", At(monday + 7, 9)));
    messages.answers = {"Delete this &occurrence"};
    ASSERT_TRUE(scheduler->Operations().DeleteSelection());
    ASSERT_EQ(StoredOfType(etDeletedOccurrence).size(), 1u);

    // Cancel at the warning keeps the dialog open; OK then goes on; saving deletes them.
    messages.answers = {"Open the &series", "Cancel", "OK"};
    dialogSteps.push_back([](QDialog& d) {
        auto& e = dynamic_cast<TfmEventEditor&>(d);
        e.btnRecurrence->click();
        return PressAndResult(e, e.btnOk);
    });
    dialogSteps.push_back([this](QDialog& d) {
        auto& r = dynamic_cast<TfmRecurrenceDialog&>(d);
        r.sbWeeklyInterval->setValue(2);
        EXPECT_EQ(PressAndResult(r, r.btnOk), -1);
        EXPECT_EQ(messages.LastText(),
                  "Any exceptions associated with this recurring event will be lost. Is this OK?");
        return PressAndResult(r, r.btnOk);
    });
    ASSERT_TRUE(scheduler->Operations().OpenEvent(*Shown("Standup", At(monday, 9))));
    EXPECT_EQ(StoredOfType(etDeletedOccurrence).size(), 0u);
    ASSERT_EQ(StoredOfType(etPattern).size(), 1u);
    EXPECT_EQ(StoredOfType(etPattern)[0]->RecurrenceInfo().Interval(), 2);
}

// The first pass removes the recurrence but cancels the editor, so the series and its exception
// survive. The second pass saves, which leaves one single event at the series' first start. In
// both passes the editor's label reads "None" once Remove has been clicked.
TEST_F(RecurrenceDialogTest, RemoveRecurrenceMakesAnOrdinaryEventOnlyWhenTheEditorSaves) {
    storage.Clear();
    storage.FullRefresh();
    AddWeeklySeries("Standup", 4);
    scheduler->GoToDate(monday, gcMonth);
    scheduler->SelectEvent(Shown("Standup", At(monday + 7, 9)));
    messages.answers = {"Delete this &occurrence"};
    ASSERT_TRUE(scheduler->Operations().DeleteSelection());

    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        messages.answers = {"Open the &series"};
        dialogSteps.push_back([save](QDialog& d) {
            auto& e = dynamic_cast<TfmEventEditor&>(d);
            e.btnRecurrence->click();
            EXPECT_EQ(e.lblRecurrence->text().toStdString(), "None");
            return PressAndResult(e, save ? e.btnOk : e.btnCancel);
        });
        dialogSteps.push_back([](QDialog& d) {
            auto& r = dynamic_cast<TfmRecurrenceDialog&>(d);
            r.btnRemove->click();
            return r.result();
        });
        scheduler->Operations().OpenEvent(*Shown("Standup", At(monday, 9)));
    }
    ASSERT_EQ(storage.EventCount(), 1);
    EXPECT_EQ(storage.Events(0).EventType(), etSingle);
    EXPECT_DOUBLE_EQ(storage.Events(0).Start(), At(monday, 9));
}

// An event made on one day and moved to another before it recurs: every page of the dialog
// starts from its start, not from the pattern its record got when it was made.
TEST_F(RecurrenceDialogTest, AnEventThatDoesNotRecurOffersTheWeekdayAndDateOfItsStart) {
    // The event is created on monday and then moved to Tuesday 29 December (monday+15). The dialog
    // must offer weekly on Tuesday only, monthly day 29 and a start of 29 December.
    TSchedulerEvent* moved = Add("Moved", At(monday, 10), At(monday, 11));
    moved->SetStart(At(monday + 1 + 14, 10));  // Tuesday 29 December
    moved->SetFinish(At(monday + 1 + 14, 11));
    TSchedulerControlEvent copy(*moved);
    TfmRecurrenceDialog dialog(copy, format, messages);
    ASSERT_TRUE(dialog.rbWeekly->isChecked());
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(dialog.cbWeekDays[d]->isChecked(), d == dTuesday) << d;
    EXPECT_EQ(dialog.sbMonthlyDay->value(), 29);
    EXPECT_EQ(dialog.deStart->date(), QDate(2026, 12, 29));
}

// Writes a kind, a day kind and a day index that are out of range, and an interval of 0, as the
// stored bytes. The dialog opens on the yearly page, and OK yields a pattern that passes
// CheckPattern.
TEST_F(RecurrenceDialogTest, ADamagedStoredPatternOpensWithoutHarm) {
    single->BeginEditing();
    single->SetEventType(etPattern);
    TRecurrenceData broken;
    broken.RecurrenceKind = 9;
    broken.DayKind = 77;
    broken.DayIndex = -5;
    broken.Interval = 0;
    single->SetRecurrenceInfoBytes(broken.Encode());
    single->EndEditing();
    TSchedulerControlEvent copy(*single);
    TfmRecurrenceDialog dialog(copy, format, messages);
    EXPECT_TRUE(dialog.rbYearly->isChecked());
    dialog.btnOk->click();
    // Its own choices now make a valid pattern; the dialog writes them.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(copy.RecurrenceInfo().CheckPattern(), psValid);
}

TEST_F(RecurrenceDialogTest, EndAfterAndEndByConvertThroughTheCalculator) {
    TSchedulerControlEvent copy(*single);
    TfmRecurrenceDialog r(copy, format, messages);
    r.rbDaily->setChecked(true);
    r.rbDailyEvery->setChecked(true);
    r.sbDailyInterval->setValue(2);
    r.rbEndAfter->setChecked(true);
    r.sbOccurrences->setValue(5);
    // Switching the end mode converts between the two forms. Five occurrences every two days from
    // 14 December end on the 22nd, which is monday+8. Ending by 27 December (monday+13) gives 14,
    // 16, 18, 20, 22, 24 and 26, that is 7 occurrences.
    r.rbEndBy->setChecked(true);
    EXPECT_EQ(r.deEndBy->date(), ToQDate(monday + 8));  // 14, 16, 18, 20, 22 December
    r.deEndBy->setDate(ToQDate(monday + 13));
    r.rbEndAfter->setChecked(true);
    EXPECT_EQ(r.sbOccurrences->value(), 7);  // up to 26 December
}

}  // namespace
}  // namespace pb::test
