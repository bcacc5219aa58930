// due: the reminders the engine holds at a moment, computed without writing anything.
#include "CliTestSupport.h"

namespace pb::test {
namespace {

class DueCliTest : public CalendarFileTest {
protected:
    void SetUp() override {
        CalendarFileTest::SetUp();
        TestCalendar cal;
        auto remind = [](int minutes) {
            return [minutes](TSchedulerEvent& e) {
                e.SetReminder(true);
                e.SetReminderMinutesBeforeStart(minutes);
            };
        };
        cal.Add("Call", EncodeDateTime(2026, 12, 14, 10, 0), EncodeDateTime(2026, 12, 14, 10, 30),
                remind(15));
        // Reminded long ago and never dismissed: still pending.
        cal.Add("Old", EncodeDateTime(2026, 12, 10, 9, 0), EncodeDateTime(2026, 12, 10, 9, 30),
                remind(0));
        cal.Add("Quiet", EncodeDateTime(2026, 12, 14, 9, 50), EncodeDateTime(2026, 12, 14, 10, 0));
        cal.AddSeries("Daily", EncodeDateTime(2026, 12, 7, 8, 0),
                      EncodeDateTime(2026, 12, 7, 8, 15), EveryDay, remind(15));
        // Snoozed until 11:00.
        cal.Add("Snoozed", EncodeDateTime(2026, 12, 14, 9, 0), EncodeDateTime(2026, 12, 14, 9, 30),
                [](TSchedulerEvent& e) {
                    e.SetReminder(true);
                    e.SetReminderDate(EncodeDateTime(2026, 12, 14, 11, 0));
                });
        SaveCalendar(cal);
    }
};

TEST_F(DueCliTest, ListsThePendingRemindersWithTheirDueInTexts) {
    struct Case {
        const char* at;
        std::vector<std::string> lines;
    } cases[] = {
        // Today's occurrence of the series is due (its reminder time 7:45 has passed); the
        // call's reminder time 9:45 is a minute ahead.
        {"2026-12-14 09:44",
         {"1 hour overdue      2026-12-14  08:00-08:15  Daily  [recurring]  [reminder]  (ID 4)",
          "4 days overdue      2026-12-10  09:00-09:30  Old  [reminder]  (ID 2)"}},
        // A reminder time equal to now is due.
        {"2026-12-14 09:45",
         {"1 hour overdue      2026-12-14  08:00-08:15  Daily  [recurring]  [reminder]  (ID 4)",
          "4 days overdue      2026-12-10  09:00-09:30  Old  [reminder]  (ID 2)",
          "15 minutes          2026-12-14  10:00-10:30  Call  [reminder]  (ID 1)"}},
        // Before today's occurrence's own reminder time, yesterday's occurrence stands for
        // the series.
        {"2026-12-14 07:30",
         {"23 hours overdue    2026-12-13  08:00-08:15  Daily  [recurring]  [reminder]  (ID 4)",
          "3 days overdue      2026-12-10  09:00-09:30  Old  [reminder]  (ID 2)"}},
        // The snoozed event is back once its new reminder time has come; the reminders are
        // listed in the order they were made (the candidates are visited last first).
        {"2026-12-14 11:00",
         {"2 hours overdue     2026-12-14  09:00-09:30  Snoozed  [reminder]  (ID 5)",
          "3 hours overdue     2026-12-14  08:00-08:15  Daily  [recurring]  [reminder]  (ID 4)",
          "4 days overdue      2026-12-10  09:00-09:30  Old  [reminder]  (ID 2)",
          "1 hour overdue      2026-12-14  10:00-10:30  Call  [reminder]  (ID 1)"}},
        {"2026-12-07 07:00", {"No reminders are due at 2026-12-07 07:00."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        TCliResult r = Run({"due", file, "--at", c.at});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Lines(r.out), c.lines);
    }
    // Nothing was written: no dismissal, no backup.
    EXPECT_EQ(ReadFileBytes(file), before);
    EXPECT_FALSE(std::filesystem::exists(Path("cal.~dat")));
}

TEST_F(DueCliTest, JsonAddsTheDueInTextToEachEvent) {
    TCliResult r = Run({"due", file, "--at", "2026-12-14 09:45", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* expected :
         {"\"DueIn\": \"15 minutes\"", "\"MinutesUntilStart\": 15", "\"DueIn\": \"4 days overdue\"",
          "\"RecurrenceIndex\": 7", "\"EventTypeName\": \"etOccurrence\""})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

TEST_F(DueCliTest, RefusesBadMomentsAndFiles) {
    TCliResult badDate = Run({"due", file, "--at", "noon"});
    EXPECT_EQ(badDate.exitCode, 2);
    EXPECT_NE(badDate.err.find("is not a date"), std::string::npos);
    TCliResult missing = Run({"due", Path("none.dat")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("Cannot open file"), std::string::npos);
}

}  // namespace
}  // namespace pb::test
