// The dialogs' date and time fields in the user's locale.
#include <QDateEdit>
#include <QTimeEdit>

#include "EditingFixture.h"
#include "platform/QtDateTime.h"
#include "scheduler/DialogFormats.h"
#include "scheduler/GoToDateForm.h"

namespace pb::test {
namespace {

class DialogFormatsTest : public EditingTest {
protected:
    // Tests change the process-wide default locale, so each test restores the C locale before the
    // fixture's own teardown.
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        EditingTest::TearDown();
    }
};

TEST_F(DialogFormatsTest, DatesAndTimesAreWrittenAsTheLocaleWritesThem) {
    // Each row gives a locale and how it writes the event's date and its 16:30 start.
    const struct {
        QLocale::Language language;
        QLocale::Territory territory;
        const char* date;
        const char* time;
    } cases[] = {
        {QLocale::English, QLocale::UnitedStates, "12/14/2026", "4:30\u202fPM"},
        {QLocale::German, QLocale::Germany, "14.12.2026", "16:30"},
        {QLocale::English, QLocale::UnitedKingdom, "14/12/2026", "16:30"},
    };
    Add("Call", At(monday, 16, 30), At(monday, 17));
    for (const auto& c : cases) {
        const QLocale locale(c.language, c.territory);
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        // Each dialog works on a copy of the stored event.
        TSchedulerControlEvent copy(storage.Events(0));
        TfmEventEditor editor(copy, format, messages, false);
        // Some Qt versions write a plain space before AM/PM.
        QString time = editor.teStart->text();
        // Plain spaces become narrow no-break spaces, so both Qt spellings match the table.
        time.replace(' ', QChar(0x202F));
        EXPECT_EQ(editor.deStart->text().toStdString(), c.date);
        EXPECT_EQ(time.toStdString(), QString(c.time).toStdString());
        // The event ends on its start day, so both date fields read the same.
        EXPECT_EQ(editor.deFinish->text(), editor.deStart->text());
        // The go-to-date and recurrence dialogs must write the date in the same form as the
        // editor.
        TfmGoToDateForm go(monday, {gcDay}, gcDay);
        EXPECT_EQ(go.deDate->text().toStdString(), c.date);
        TfmRecurrenceDialog recurrence(copy, format, messages);
        EXPECT_EQ(recurrence.deStart->text().toStdString(), c.date);
    }
}

TEST_F(DialogFormatsTest, TwoDigitYearsAndSecondsAreWidenedAndDropped) {
    // Two-digit years are widened to four digits; the German pattern keeps its padded day and
    // month.
    EXPECT_EQ(DialogDateFormat(QLocale(QLocale::English, QLocale::UnitedStates)), "M/d/yyyy");
    EXPECT_EQ(DialogDateFormat(QLocale(QLocale::German, QLocale::Germany)), "dd.MM.yyyy");
    const QString time = DialogTimeFormat(QLocale(QLocale::German, QLocale::Germany));
    // Seconds are dropped and minutes stay two digits wide.
    EXPECT_FALSE(time.contains('s'));
    EXPECT_TRUE(time.contains("mm"));
}

}  // namespace
}  // namespace pb::test
