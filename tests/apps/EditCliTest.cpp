// edit: an event, a whole series, one occurrence; refused requests change nothing.
#include <filesystem>

#include "CliTestSupport.h"

namespace pb::test {
namespace {

// Fixture calendar: event 1 is the single "Dentist" on Monday the 14th, 9:00 to 9:30; event 2 is
// the daily "Standup" series; events 3 and 4 are its deleted and changed occurrences. The IDs
// follow the order of the Add calls, as the tests below rely on.
class EditCliTest : public CalendarFileTest {
protected:
    void SetUp() override {
        CalendarFileTest::SetUp();
        TestCalendar cal;
        cal.Add("Dentist", EncodeDateTime(2026, 12, 14, 9, 0), EncodeDateTime(2026, 12, 14, 9, 30));
        // Daily from Saturday 12 December; occurrence 3 (the 15th) deleted, occurrence 4 (the
        // 16th) moved to 11:00.
        TSchedulerEvent& standup = cal.AddSeries("Standup", EncodeDateTime(2026, 12, 12, 8, 30),
                                                 EncodeDateTime(2026, 12, 12, 8, 45), EveryDay);
        cal.AddException(standup, etDeletedOccurrence, 3, EncodeDateTime(2026, 12, 15, 8, 30),
                         EncodeDateTime(2026, 12, 15, 8, 45));
        cal.AddException(standup, etChangedOccurrence, 4, EncodeDateTime(2026, 12, 16, 11, 0),
                         EncodeDateTime(2026, 12, 16, 11, 30));
        // The saved bytes are what the tests compare the file and its backup against as `before`.
        SaveCalendar(cal);
    }

    TCliResult Edit(std::vector<std::string> args) {
        args.insert(args.begin(), {"edit", file});
        return Run(args);
    }
};

TEST_F(EditCliTest, ChangesAnEventKeepingItsLengthUnlessToldOtherwise) {
    // Only the start is moved, so the 30-minute length is kept: 10:00 gives a finish of 10:30. The
    // reminder of "1h" counts back from the new start, so 10:00 minus 60 minutes gives 9:00.
    TCliResult r = Edit({"1", "--caption", "Dentist (moved)", "--start", "2026-12-15 10:00",
                         "--location", "Clinic", "--label", "personal", "--reminder", "1h"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "changed event 1\n");
    EXPECT_EQ(r.err, "");
    TestCalendar cal;
    cal.Load(file);
    TSchedulerEvent& e = *cal.ById(1);
    EXPECT_EQ(e.Caption(), "Dentist (moved)");
    EXPECT_EQ(e.Start(), EncodeDateTime(2026, 12, 15, 10, 0));
    EXPECT_EQ(e.Finish(), EncodeDateTime(2026, 12, 15, 10, 30));
    EXPECT_EQ(e.Location(), "Clinic");
    EXPECT_TRUE(e.Reminder());
    EXPECT_EQ(e.ReminderMinutesBeforeStart(), 60);
    EXPECT_EQ(e.ReminderDate(), EncodeDateTime(2026, 12, 15, 9, 0));
    // A successful edit leaves cal.~dat beside the file, holding the file's bytes from before the
    // change.
    EXPECT_TRUE(std::filesystem::exists(Path("cal.~dat")));
    EXPECT_EQ(ReadFileBytes(Path("cal.~dat")), before);

    // The duration is measured from the start set by the first edit: 10:00 plus 1h30m gives 11:30.
    ASSERT_EQ(Edit({"1", "--duration", "1h30m", "--no-reminder"}).exitCode, 0);
    cal.Load(file);
    EXPECT_EQ(cal.ById(1)->Finish(), EncodeDateTime(2026, 12, 15, 11, 30));
    EXPECT_FALSE(cal.ById(1)->Reminder());
}

TEST_F(EditCliTest, AllDayTurnsOnAndOffAsTheWindowsCheckBoxDoes) {
    // Turning all-day on spans from midnight of the start's day to midnight of the next day, 14th
    // 0:00 to 15th 0:00.
    ASSERT_EQ(Edit({"1", "--all-day"}).exitCode, 0);
    TestCalendar cal;
    cal.Load(file);
    EXPECT_TRUE(cal.ById(1)->AllDayEvent());
    EXPECT_EQ(cal.ById(1)->Start(), EncodeDateTime(2026, 12, 14, 0, 0));
    EXPECT_EQ(cal.ById(1)->Finish(), EncodeDateTime(2026, 12, 15, 0, 0));

    // Off on its own: the record's times for a former all-day event.
    TCliResult r = Edit({"1", "--no-all-day"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    cal.Load(file);
    EXPECT_FALSE(cal.ById(1)->AllDayEvent());
    EXPECT_EQ(cal.ById(1)->Start(), EncodeDateTime(2026, 12, 14, 8, 0));
    EXPECT_EQ(cal.ById(1)->Finish(), EncodeDateTime(2026, 12, 15, 8, 30));

    // Off with times: the given times win over those.
    ASSERT_EQ(Edit({"1", "--all-day"}).exitCode, 0);
    // A bare number as the duration is taken as minutes: 10:00 plus 45 gives 10:45.
    r = Edit({"1", "--no-all-day", "--start", "2026-12-14 10:00", "--duration", "45"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    cal.Load(file);
    EXPECT_FALSE(cal.ById(1)->AllDayEvent());
    EXPECT_EQ(cal.ById(1)->Start(), EncodeDateTime(2026, 12, 14, 10, 0));
    EXPECT_EQ(cal.ById(1)->Finish(), EncodeDateTime(2026, 12, 14, 10, 45));
}

// Editing a field other than the pattern keeps exceptions 3 and 4. A new --repeat deletes them and
// warns on stderr, yet still exits 0.
TEST_F(EditCliTest, ASeriesKeepsItsExceptionsUnlessItsPatternChanges) {
    TCliResult r = Edit({"2", "--location", "Room 1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "changed series 2\n");
    EXPECT_EQ(r.err, "");
    TestCalendar cal;
    cal.Load(file);
    EXPECT_EQ(cal.ById(2)->Location(), "Room 1");
    ASSERT_NE(cal.ById(3), nullptr);
    ASSERT_NE(cal.ById(4), nullptr);

    r = Edit({"2", "--repeat", "weekdays"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The count of 2 is deleted occurrence 3 plus changed occurrence 4.
    EXPECT_EQ(r.err,
              "pocketbell-cli: changing the pattern of series 2 drops its 2 changed and "
              "deleted occurrences\n");
    cal.Load(file);
    EXPECT_EQ(cal.ById(3), nullptr);
    EXPECT_EQ(cal.ById(4), nullptr);
    // Weekdays from Saturday the 12th: the series moved to Monday the 14th.
    EXPECT_EQ(cal.ById(2)->Start(), EncodeDateTime(2026, 12, 14, 8, 30));
    TCliResult week =
        Run({"agenda", file, "--from", "2026-12-14", "--to", "2026-12-20", "--order", "list"});
    // Five weekdays of the series and the dentist on Monday.
    EXPECT_EQ(Lines(week.out).size(), 6u) << week.out;

    // --no-repeat turns the series into an etSingle event and is reported with its own message.
    r = Edit({"2", "--no-repeat"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "made series 2 a single event\n");
    cal.Load(file);
    EXPECT_EQ(cal.ById(2)->EventType(), etSingle);
}

TEST_F(EditCliTest, OneOccurrenceBecomesAChangedOccurrence) {
    // Occurrences are counted from 0 on the series start. The 12th is 0, the 15th is 3, the 16th
    // is 4 and the 17th is 5. IDs 1 to 4 are taken, so the new changed occurrence is stored as
    // event 5. It keeps the series' 15-minute length: 9:00 to 9:15.
    TCliResult r = Edit({"2", "--occurrence", "2026-12-17", "--start", "2026-12-17 9:00",
                         "--caption", "Standup (late)"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "changed occurrence 5 of series 2 (stored as event 5)\n");
    TestCalendar cal;
    cal.Load(file);
    TSchedulerEvent& changed = *cal.ById(5);
    EXPECT_EQ(changed.EventType(), etChangedOccurrence);
    EXPECT_EQ(changed.ParentID(), TValue(std::int32_t(2)));
    EXPECT_EQ(changed.RecurrenceIndex(), 5);
    EXPECT_EQ(changed.Start(), EncodeDateTime(2026, 12, 17, 9, 0));
    EXPECT_EQ(changed.Finish(), EncodeDateTime(2026, 12, 17, 9, 15));
    // The series itself and its other days stay as they were.
    EXPECT_EQ(cal.ById(2)->Caption(), "Standup");
    // Only the 17th shows the changed record; the 18th still comes from the series at 8:30.
    TCliResult days = Run({"agenda", file, "--from", "2026-12-17", "--to", "2026-12-18"});
    EXPECT_EQ(days.out,
              "Thu 17 Dec 2026\n"
              "  09:00-09:15  Standup (late)  [recurring]  [changed]  (ID 5)\n\n"
              "Fri 18 Dec 2026\n"
              "  08:30-08:45  Standup  [recurring]  (ID 2)\n");

    // An occurrence changed before is updated in place, found by its day.
    r = Edit({"2", "--occurrence", "2026-12-16", "--location", "Hall"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "changed occurrence 4 of series 2 (stored as event 4)\n");
    cal.Load(file);
    EXPECT_EQ(cal.ById(4)->Location(), "Hall");
    EXPECT_EQ(cal.ById(4)->Start(), EncodeDateTime(2026, 12, 16, 11, 0));
    EXPECT_EQ(cal.storage.EventCount(), 5);
}

// Each request must fail with the expected exit code: 2 for options that are wrong on their own, 1
// for requests the file's contents refuse. Each must print nothing to stdout, leave the file byte
// for byte as it was, and create no backup. Some cases need worked numbers: the 15th has no
// occurrence because occurrence 3 is deleted. The finish 08:00 lies before the dentist's 9:00
// start. 23:50 on the last day of 9999 plus 20 minutes reaches the year 10000.
TEST_F(EditCliTest, RefusedRequestsChangeNothing) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // A piece of the expected error text. It only has to occur somewhere in stderr.
        const char* message;
    } cases[] = {
        {{"1"}, 2, "nothing to change"},
        {{"1", "--repeat", "daily", "--no-repeat"}, 2, "not both"},
        {{"1", "--all-day", "--no-all-day"}, 2, "give --all-day or --no-all-day, not both"},
        {{"1", "--start", "half past nine"}, 2, "--start: \"half past nine\" is not a date"},
        {{"1", "--duration", "1h30"}, 2, "--duration: \"1h30\" is not a duration"},
        {{"1", "--finish", "2026-12-14 08:00"}, 2, "the finish would lie before the start"},
        {{"1", "--reminder", "soon"}, 2, "--reminder: \"soon\" is not a duration"},
        {{"2", "--occurrence", "2026-12-17", "--repeat", "daily"}, 2, "leave out --occurrence"},
        {{"2", "--repeat", "daily/0"}, 2, "an interval of 0 repeats nothing"},
        {{"2", "--repeat", "daily:until=2026-12-01"},
         2,
         "the end 2026-12-01 lies before the start 2026-12-12"},
        {{"4", "--repeat", "daily"}, 2, "is one occurrence of a series"},
        {{"99", "--caption", "x"}, 1, "No event with ID 99"},
        {{"1", "--occurrence", "2026-12-14", "--caption", "x"}, 1, "is not a series"},
        {{"2", "--occurrence", "2026-12-15", "--caption", "x"}, 1, "has no occurrence"},
        {{"3", "--caption", "x"}, 1, "is a deleted occurrence"},
        {{"1", "--start", "9999-12-31 23:50", "--duration", "20"}, 1, "outside the years"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TCliResult r = Edit(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFileBytes(file), before);
        EXPECT_FALSE(std::filesystem::exists(Path("cal.~dat")));
    }
}

}  // namespace
}  // namespace pb::test
