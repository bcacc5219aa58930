// add: new events and series made as the program makes them; refused input changes nothing.
#include "CliTestSupport.h"
#include "shell/InstanceLock.h"
#include "storage/SchedulerEventLabels.h"

namespace pb::test {
namespace {

// Every test starts from a file holding one event, "Existing", which is given ID 1. An add
// therefore prints 2 unless a test first restores or replaces the file.
class AddCliTest : public CalendarFileTest {
protected:
    void SetUp() override {
        CalendarFileTest::SetUp();
        TestCalendar cal;
        cal.Add("Existing", EncodeDateTime(2026, 12, 1, 9, 0), EncodeDateTime(2026, 12, 1, 10, 0));
        SaveCalendar(cal);
    }

    // Adds with the options and returns the new event, loaded back from the file.
    TSchedulerEvent& Added(TestCalendar& cal, std::vector<std::string> options) {
        // The arguments are "add", the calendar path, and then the options in the order given, so
        // a test can pass any mix of options without restating the command.
        std::vector<std::string> args{"add", file};
        args.insert(args.end(), options.begin(), options.end());
        TCliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // On success add prints only the new event's ID and a newline. With "Existing" as ID 1,
        // the new event is ID 2.
        EXPECT_EQ(r.out, "2\n");
        // The check reloads the calendar from the file, so it sees what add stored rather than any
        // state held in memory.
        cal.Load(file);
        TSchedulerEvent* e = cal.ById(2);
        EXPECT_NE(e, nullptr);
        // If ID 2 is missing, EXPECT_NE has already recorded the failure. A function-static
        // calendar then supplies a blank event to return. It is static so the reference stays
        // valid after Added returns, and callers never dereference null.
        static TestCalendar empty;
        return e ? *e : *empty.storage.CreateEvent();
    }
};

TEST_F(AddCliTest, MakesTheEventAsTheProgramDoes) {
    TestCalendar cal;
    // Only the caption and start are given, so every other checked value is add's default for a
    // new event.
    TSchedulerEvent& e = Added(cal, {"--caption", "Dentist", "--start", "2026-12-14 10:00"});
    EXPECT_EQ(e.Caption(), "Dentist");
    EXPECT_EQ(e.EventType(), etSingle);
    EXPECT_EQ(e.Start(), EncodeDateTime(2026, 12, 14, 10, 0));
    // A new event's five minutes, busy, a reminder 15 minutes before, no label.
    EXPECT_EQ(e.Finish(), EncodeDateTime(2026, 12, 14, 10, 5));
    EXPECT_EQ(e.State(), esBusy);
    EXPECT_EQ(e.Options(), eoReserved2 | eoReminder);
    EXPECT_EQ(e.ReminderMinutesBeforeStart(), 15);
    // The reminder date is derived from the start and the 15-minute lead: 10:00 minus 15 minutes
    // gives 9:45 on the same day.
    EXPECT_DOUBLE_EQ(e.ReminderDate(), EncodeDateTime(2026, 12, 14, 9, 45));
    EXPECT_EQ(e.LabelColor(), kDefaultLabelColor);
    // The backup holds the file as it was before the change.
    EXPECT_EQ(ReadFileBytes(Path("cal.~dat")), before);
    // The event that was already in the file survives the add under its old ID.
    EXPECT_NE(cal.ById(1), nullptr);
}

TEST_F(AddCliTest, TakesEveryAttribute) {
    TestCalendar cal;
    // "-5 degrees" follows --caption, so it is taken as that option's value, not as an option. The
    // test checks the caption that comes back.
    TSchedulerEvent& e =
        Added(cal, {"--caption", "-5 degrees", "--start", "2026-12-14 10:00", "--finish",
                    "2026-12-15 12:30", "--location", "Hütte", "--message", "Line 1\nLine 2",
                    "--label", "must attend", "--state", "out-of-office", "--reminder", "90"});
    EXPECT_EQ(e.Caption(), "-5 degrees");
    EXPECT_EQ(e.Finish(), EncodeDateTime(2026, 12, 15, 12, 30));
    EXPECT_EQ(e.Location(), "Hütte");
    EXPECT_EQ(e.Message(), "Line 1\nLine 2");
    // The label text "must attend" is looked up among the stored event labels and resolves to item
    // 5's colour.
    EXPECT_EQ(e.LabelColor(), EventLabels().Items(5).Color());
    EXPECT_EQ(e.State(), esOutOfOffice);
    EXPECT_TRUE(e.Reminder());
    EXPECT_EQ(e.ReminderMinutesBeforeStart(), 90);
    // A 90-minute reminder before a 10:00 start gives a reminder date of 8:30.
    EXPECT_DOUBLE_EQ(e.ReminderDate(), EncodeDateTime(2026, 12, 14, 8, 30));
}

TEST_F(AddCliTest, DurationAllDayAndNoReminder) {
    struct Case {
        std::vector<std::string> options;
        TDateTime start, finish;
        bool allDay, reminder;
    } cases[] = {
        {{"--start", "2026-12-14 10:00", "--duration", "90"},
         EncodeDateTime(2026, 12, 14, 10, 0),
         EncodeDateTime(2026, 12, 14, 11, 30),
         false,
         true},
        {{"--start", "2026-12-14 10:00", "--duration", "0", "--no-reminder"},
         EncodeDateTime(2026, 12, 14, 10, 0),
         EncodeDateTime(2026, 12, 14, 10, 0),
         false,
         false},
        // All day: from the start's midnight; one day when the finish is on the same day.
        {{"--start", "2026-12-24 10:00", "--all-day"},
         TDateTime(EncodeDate(2026, 12, 24)),
         TDateTime(EncodeDate(2026, 12, 25)),
         true,
         true},
        // The finish is exclusive: up to the finish day's midnight.
        {{"--start", "2026-12-24", "--finish", "2026-12-27", "--all-day"},
         TDateTime(EncodeDate(2026, 12, 24)),
         TDateTime(EncodeDate(2026, 12, 27)),
         true,
         true},
    };
    // Each case writes the file back to its starting bytes first. That way every add again yields
    // ID 2, which Added expects, and earlier cases leave nothing behind.
    for (const Case& c : cases) {
        // Every case's options begin with "--start", so options[1] is the start text and labels
        // the failing case.
        SCOPED_TRACE(c.options[1]);
        WriteFileBytes(file, before);
        TestCalendar cal;
        // --caption is required by add, so each case puts a fixed caption in front of its own
        // options.
        std::vector<std::string> options{"--caption", "x"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        TSchedulerEvent& e = Added(cal, options);
        EXPECT_EQ(e.Start(), c.start);
        EXPECT_EQ(e.Finish(), c.finish);
        EXPECT_EQ(e.AllDayEvent(), c.allDay);
        EXPECT_EQ(e.Reminder(), c.reminder);
    }
}

// One --repeat case: the pattern text, the start, the recurrence fields expected in the file, and
// where the event's start should end up.
struct RepeatCase {
    const char* pattern;
    const char* start;  // Monday 14 December 2026 unless said otherwise
    TRecurrenceData expected;
    TDateTime movedTo;  // the first occurrence the event moves to
};

// A count of -1 and an end date of -1.0 are the values expected when a pattern names neither a
// count nor an end date.
TRecurrenceData Pattern(std::uint8_t kind, std::int32_t interval, std::uint8_t dayKind,
                        std::int32_t dayIndex, std::uint8_t weekDays, std::int32_t count = -1,
                        double endDate = -1.0) {
    TRecurrenceData d;
    d.RecurrenceKind = kind;
    d.Interval = interval;
    d.DayKind = dayKind;
    d.DayIndex = dayIndex;
    d.WeekDays = weekDays;
    d.OccurrenceCount = count;
    d.EndDate = endDate;
    return d;
}

TEST_F(AddCliTest, RepeatPatternsWriteTheDialogsChoices) {
    const std::uint8_t monday = TDays{dMonday}.bits;
    const TDateTime at10 = EncodeTime(10, 0);
    // For yearly patterns these expectations put the month in Interval: 12 from the December
    // start, 2 from "feb", 5 from "-5". YearInterval stays 1, as the loop checks.
    const RepeatCase cases[] = {
        // Fields a choice does not concern keep the reset pattern of the event's start
        // (weekly on its weekday, day index 1, day of month).
        {"daily", "2026-12-14 10:00", Pattern(rkDaily, 1, dkDay, 1, monday),
         EncodeDate(2026, 12, 14) + at10},
        {"daily/3:count=4", "2026-12-14 10:00", Pattern(rkDaily, 3, dkDay, 1, monday, 4),
         EncodeDate(2026, 12, 14) + at10},
        // Every weekday from a Saturday: moves to Monday.
        {"weekdays", "2026-12-12 10:00", Pattern(rkDaily, 1, dkWeekday, 1, TDays{dSaturday}.bits),
         EncodeDate(2026, 12, 14) + at10},
        {"weekly", "2026-12-14 10:00", Pattern(rkWeekly, 1, dkDayOfMonth, 1, monday),
         EncodeDate(2026, 12, 14) + at10},
        {"weekly/2:wed,FRI:until=2027-01-31", "2026-12-14 10:00",
         Pattern(rkWeekly, 2, dkDayOfMonth, 1, TDays{dWednesday, dFriday}.bits, 0,
                 EncodeDate(2027, 1, 31)),
         EncodeDate(2026, 12, 16) + at10},
        {"monthly", "2026-12-14 10:00", Pattern(rkMonthly, 1, dkDayOfMonth, 14, monday),
         EncodeDate(2026, 12, 14) + at10},
        {"monthly/2:20", "2026-12-14 10:00", Pattern(rkMonthly, 2, dkDayOfMonth, 20, monday),
         EncodeDate(2026, 12, 20) + at10},
        {"monthly:last-fri", "2026-12-14 10:00", Pattern(rkMonthly, 1, dkFriday, 5, monday),
         EncodeDate(2026, 12, 25) + at10},
        {"monthly/3:first-weekend-day", "2026-12-14 10:00",
         Pattern(rkMonthly, 3, dkWeekendDay, 1, monday), EncodeDate(2027, 3, 6) + at10},
        {"yearly", "2026-12-14 10:00", Pattern(rkYearly, 12, dkDayOfMonth, 14, monday),
         EncodeDate(2026, 12, 14) + at10},
        // Day 29 of February falls on the 28th in common years.
        {"yearly:feb-29", "2026-12-14 10:00", Pattern(rkYearly, 2, dkDayOfMonth, 29, monday),
         EncodeDate(2027, 2, 28) + at10},
        {"yearly:last-mon-5:count=2", "2026-12-14 10:00",
         Pattern(rkYearly, 5, dkMonday, 5, monday, 2), EncodeDate(2027, 5, 31) + at10},
    };
    // Every series is one hour long, set with --duration 60. So besides the pattern fields, the
    // loop checks that finish minus start is 1/24 of a day after the start has moved.
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The file is written back to its starting bytes, so each case adds to the same one-event
        // file.
        WriteFileBytes(file, before);
        TestCalendar cal;
        TSchedulerEvent& e = Added(cal, {"--caption", "Series", "--start", c.start, "--duration",
                                         "60", "--repeat", c.pattern});
        EXPECT_EQ(e.EventType(), etPattern);
        TRecurrenceData d = e.RecurrenceInfo().GetData();
        EXPECT_EQ(d.RecurrenceKind, c.expected.RecurrenceKind);
        EXPECT_EQ(d.Interval, c.expected.Interval);
        EXPECT_EQ(d.DayKind, c.expected.DayKind);
        EXPECT_EQ(d.DayIndex, c.expected.DayIndex);
        EXPECT_EQ(d.WeekDays, c.expected.WeekDays);
        EXPECT_EQ(d.OccurrenceCount, c.expected.OccurrenceCount);
        EXPECT_EQ(d.EndDate, c.expected.EndDate);
        EXPECT_EQ(d.YearInterval, 1);
        // The start moves to the first occurrence on or after it. For example,
        // monthly/3:first-weekend-day from Monday 14 December misses that month's first weekend
        // day, Saturday the 5th. Three months on it lands on Saturday 6 March 2027.
        EXPECT_DOUBLE_EQ(e.Start(), c.movedTo);
        EXPECT_NEAR(e.Finish() - e.Start(), 1.0 / 24, 1e-9);
    }
}

// A monthly series started on the 31st is still saved with exit code 0. The note about shorter
// months goes to stderr as a warning, not an error.
TEST_F(AddCliTest, ShortMonthsAreAcceptedWithTheChecksNote) {
    TestCalendar cal;
    std::vector<std::string> args{"add",     file,         "--caption", "Rent",
                                  "--start", "2026-12-31", "--repeat",  "monthly"};
    TCliResult r = Run(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("Some months have fewer than 31 days. For these months, the occurrence "
                         "will fall on the last day of the month."),
              std::string::npos)
        << r.err;
}

TEST_F(AddCliTest, CreatesAMissingFileOnlyWhenAsked) {
    std::string fresh = Path("new.dat");
    // Without --create a missing file is an error with exit code 1, and no file is left behind.
    TCliResult refused = Run({"add", fresh, "--caption", "x", "--start", "2026-12-14"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("Cannot open file"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(fresh));

    // With --create the new file's first event gets ID 1.
    TCliResult created = Run({"add", fresh, "--create", "--caption", "x", "--start", "2026-12-14"});
    EXPECT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(created.out, "1\n");
    EXPECT_FALSE(std::filesystem::exists(Path("new.~dat")));  // there was nothing to back up
    TestCalendar cal;
    cal.Load(fresh);
    // The newly made file holds exactly the one added event.
    EXPECT_EQ(cal.storage.EventCount(), 1);
}

// Argument faults exit with 2. Only the duration-versus-frequency case exits with 1. In every case
// nothing is printed, the file keeps its bytes, and no backup appears.
TEST_F(AddCliTest, RefusedRequestsLeaveTheFilesAlone) {
    struct Case {
        std::vector<std::string> options;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--start", "2026-12-14"}, 2, "--caption and --start are required"},
        {{"--caption", "x"}, 2, "--caption and --start are required"},
        {{"--caption", "x", "--start", "2026-12-14 9:0"}, 2, "is not a date"},
        {{"--caption", "x", "--start", "2026-12-14 10:00", "--finish", "2026-12-14 09:00"},
         2,
         "--finish lies before --start"},
        {{"--caption", "x", "--start", "2026-12-14", "--finish", "2026-12-15", "--duration", "5"},
         2,
         "not both"},
        {{"--caption", "x", "--start", "2026-12-14", "--duration", "-5"}, 2, "out of range"},
        {{"--caption", "x", "--start", "2026-12-14", "--label", "Urgent"}, 2, "is not a label"},
        {{"--caption", "x", "--start", "2026-12-14", "--state", "away"}, 2, "is not free"},
        {{"--caption", "x", "--start", "2026-12-14", "--reminder", "5", "--no-reminder"},
         2,
         "not both"},
        {{"--caption", "x", "--start", "2026-12-14", "--repeat", "hourly"}, 2, "is not daily"},
        {{"--caption", "x", "--start", "2026-12-14", "--repeat", "weekly:mon,xyz"},
         2,
         "is not a weekday"},
        {{"--caption", "x", "--start", "2026-12-14", "--repeat", "daily:count=0"},
         2,
         "count must be 1 or more"},
        {{"--caption", "x", "--start", "2026-12-14", "--repeat", "yearly:smarch-3"},
         2,
         "is not a month"},
        {{"--caption", "x", "--start", "2026-12-14", "--repeat", "monthly:count=3:15"},
         2,
         "goes last"},
        // Faults the pattern check would only call invalid are named exactly.
        {{"--caption", "x", "--start", "2026-12-14", "--repeat", "monthly:32"},
         2,
         "--repeat \"monthly:32\": day 32 lies outside every month (1 to 31)"},
        {{"--caption", "x", "--start", "2026-12-14", "--repeat", "daily/0"},
         2,
         "--repeat \"daily/0\": an interval of 0 repeats nothing; give 1 or more"},
        {{"--caption", "x", "--start", "2026-12-14", "--repeat", "yearly:feb-30"},
         2,
         "--repeat \"yearly:feb-30\": February has no day 30"},
        {{"--caption", "x", "--start", "2026-12-14 22:00", "--finish", "2026-12-15 02:00",
          "--repeat", "daily"},
         1,
         "The duration of the event must be shorter than how frequently it occurs."},
        {{"--caption", "x", "--start", "2026-12-14", "--repeat", "daily:until=2026-12-01"},
         2,
         "the end 2026-12-01 lies before the start 2026-12-14"},
    };
    for (const Case& c : cases) {
        // The last option is traced because it is the value most cases differ by.
        SCOPED_TRACE(c.options.back());
        std::vector<std::string> args{"add", file};
        args.insert(args.end(), c.options.begin(), c.options.end());
        TCliResult r = Run(args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFileBytes(file), before);
        // No backup is made when the request is refused, so a refused add leaves no trace in the
        // folder.
        EXPECT_FALSE(std::filesystem::exists(Path("cal.~dat")));
    }
}

// While another holder has Pocketbell.lock in the test folder, add refuses with exit code 3 and
// names --force. With --force it goes ahead.
TEST_F(AddCliTest, RefusesWhilePocketbellRunsUnlessForced) {
    TInstanceLock program(dir + "/Pocketbell.lock");
    ASSERT_TRUE(program.TryAcquire());
    TCliResult refused = Run({"add", file, "--caption", "x", "--start", "2026-12-14"});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.err.find("Pocketbell is running"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(file), before);

    TCliResult forced = Run({"add", file, "--caption", "x", "--start", "2026-12-14", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    // The forced add is saved, so after the lock is released the next add gets ID 3.
    EXPECT_EQ(forced.out, "2\n");

    // Once the program has ended, no force is needed.
    program.Release();
    TCliResult after = Run({"add", file, "--caption", "y", "--start", "2026-12-14"});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.out, "3\n");
}

// Dropping the last three bytes makes loading fail with a read error, exit code 1. The cut file is
// left exactly as it was and no backup is written.
TEST_F(AddCliTest, ABrokenFileIsNeitherChangedNorBackedUp) {
    std::string broken = before.substr(0, before.size() - 3);
    WriteFileBytes(file, broken);
    TCliResult r = Run({"add", file, "--caption", "x", "--start", "2026-12-14"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Stream read error"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(file), broken);
    EXPECT_FALSE(std::filesystem::exists(Path("cal.~dat")));
}

}  // namespace
}  // namespace pb::test

namespace pb::test {
namespace {

// A directory occupies the backup's path, so copying the backup fails. The error names that path,
// nothing is printed, and the calendar file keeps its bytes.
TEST_F(AddCliTest, ABackupThatCannotBeWrittenStopsTheChange) {
    // A folder where the backup belongs: the copy fails before anything is saved.
    std::filesystem::create_directory(Path("cal.~dat"));
    TCliResult r = Run({"add", file, "--caption", "x", "--start", "2026-12-14"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cal.~dat"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFileBytes(file), before);
}

}  // namespace
}  // namespace pb::test
