// delete: events, series with their exceptions, single occurrences.
#include "CliTestSupport.h"
#include "shell/InstanceLock.h"

namespace pb::test {
namespace {

// Fixture that stores four events in this order: 1 a single event, 2 a daily series, 3 a changed
// occurrence at index 2, and 4 a deleted occurrence at index 3. SaveCalendar keeps the written
// bytes in `before`.
class DeleteCliTest : public CalendarFileTest {
protected:
    void SetUp() override {
        CalendarFileTest::SetUp();
        TestCalendar cal;
        cal.Add("Single", EncodeDateTime(2026, 12, 14, 9, 0), EncodeDateTime(2026, 12, 14, 10, 0));
        // Daily from Monday 14 December at 8:30; occurrence 2 (Wednesday) moved to 11:00,
        // occurrence 3 (Thursday) deleted.
        TSchedulerEvent& series = cal.AddSeries("Standup", EncodeDateTime(2026, 12, 14, 8, 30),
                                                EncodeDateTime(2026, 12, 14, 8, 45), EveryDay);
        // Occurrence indexes count from 0 on 14 December, so index 2 is 16 December and index 3 is
        // 17 December.
        cal.AddException(series, etChangedOccurrence, 2, EncodeDateTime(2026, 12, 16, 11, 0),
                         EncodeDateTime(2026, 12, 16, 11, 30));
        cal.AddException(series, etDeletedOccurrence, 3, EncodeDateTime(2026, 12, 17, 8, 30),
                         EncodeDateTime(2026, 12, 17, 8, 45));
        SaveCalendar(cal);
    }

    // (ID, EventType, RecurrenceIndex) of every stored event after the command.
    std::vector<std::tuple<int, int, int>> Stored() {
        // A fresh storage loaded from the file, so the rows show what the command wrote, not what
        // this process built.
        TestCalendar cal;
        cal.Load(file);
        std::vector<std::tuple<int, int, int>> rows;
        for (int i = 0; i < cal.storage.EventCount(); ++i) {
            TSchedulerEvent& e = cal.storage.Events(i);
            // Events that are not occurrences carry a RecurrenceIndex of -1, as the expected rows
            // show.
            rows.emplace_back(e.ID().AsInteger(), e.EventType(), e.RecurrenceIndex());
        }
        return rows;
    }
};

using Rows = std::vector<std::tuple<int, int, int>>;

// Each case starts from the same saved file. Deleting series 2 also removes its two exceptions.
// Deleting a day's occurrence adds a deleted occurrence under the next free ID, 5. For example, 15
// December is index 1, counting 14 December as 0.
TEST_F(DeleteCliTest, DeletesWhatTheIdNames) {
    struct Case {
        std::vector<std::string> args;
        const char* said;
        Rows left;
    } cases[] = {
        {{"1"},
         "deleted event 1",
         {{2, etPattern, -1}, {3, etChangedOccurrence, 2}, {4, etDeletedOccurrence, 3}}},
        {{"2"}, "deleted series 2 with 2 exceptions", {{1, etSingle, -1}}},
        // A changed occurrence stays as a deleted one: the occurrence is gone, not restored.
        {{"3"},
         "deleted changed occurrence 3",
         {{1, etSingle, -1},
          {2, etPattern, -1},
          {3, etDeletedOccurrence, 2},
          {4, etDeletedOccurrence, 3}}},
        {{"4"},
         "removed deleted occurrence 4",
         {{1, etSingle, -1}, {2, etPattern, -1}, {3, etChangedOccurrence, 2}}},
        // One occurrence by its day: stored as a deleted occurrence with its index.
        {{"2", "--occurrence", "2026-12-15"},
         "deleted occurrence 1 of series 2",
         {{1, etSingle, -1},
          {2, etPattern, -1},
          {3, etChangedOccurrence, 2},
          {4, etDeletedOccurrence, 3},
          {5, etDeletedOccurrence, 1}}},
        {{"2", "--occurrence", "2026-12-14 08:30"},
         "deleted occurrence 0 of series 2",
         {{1, etSingle, -1},
          {2, etPattern, -1},
          {3, etChangedOccurrence, 2},
          {4, etDeletedOccurrence, 3},
          {5, etDeletedOccurrence, 0}}},
        // The moved occurrence is found on the day it shows, and turns into a deleted one.
        {{"2", "--occurrence", "2026-12-16 11:00"},
         "deleted changed occurrence 2 of series 2",
         {{1, etSingle, -1},
          {2, etPattern, -1},
          {3, etDeletedOccurrence, 2},
          {4, etDeletedOccurrence, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        // The file is restored and the backup removed before each case, so a backup found
        // afterwards comes from this case's command.
        WriteFileBytes(file, before);
        std::filesystem::remove(Path("cal.~dat"));
        std::vector<std::string> args{"delete", file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        TCliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // rfind with position 0 is 0 only when the output begins with the expected text.
        EXPECT_EQ(r.out.rfind(c.said, 0), 0u) << r.out;
        EXPECT_EQ(Stored(), c.left);
        // The backup, cal.~dat, must hold the file exactly as it was before this command.
        EXPECT_EQ(ReadFileBytes(Path("cal.~dat")), before);
    }
}

// Lookup failures exit with 1, and malformed arguments exit with 2. 17 December is already
// deleted, 13 December is before the series starts, and 09:00 is not the series' 08:30 start time.
TEST_F(DeleteCliTest, RefusedDeletionsChangeNothing) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"9"}, 1, "No event with ID 9"},
        {{"0"}, 2, "is not an event ID"},
        {{"two"}, 2, "is not an event ID"},
        {{"1", "--occurrence", "2026-12-14"}, 1, "is not a series"},
        // Deleted already, before the series starts, at another time of the day.
        {{"2", "--occurrence", "2026-12-17"}, 1, "has no occurrence starting that day"},
        {{"2", "--occurrence", "2026-12-13"}, 1, "has no occurrence starting that day"},
        {{"2", "--occurrence", "2026-12-15 09:00"}, 1, "has no occurrence starting at that time"},
        {{"2", "--occurrence", "someday"}, 2, "is not a date"},
        {{}, 2, "missing arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"delete", file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        TCliResult r = Run(args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(ReadFileBytes(file), before);
        // A refused command writes no backup either.
        EXPECT_FALSE(std::filesystem::exists(Path("cal.~dat")));
    }
}

// The lock is taken in the test folder, which Run passes as POCKETBELL_RUNTIME_DIR, so the command
// sees Pocketbell as running. Without --force it exits with 3. With --force it deletes event 1 and
// leaves three of the four rows.
TEST_F(DeleteCliTest, RefusesWhilePocketbellRunsUnlessForced) {
    TInstanceLock program(dir + "/Pocketbell.lock");
    ASSERT_TRUE(program.TryAcquire());
    TCliResult refused = Run({"delete", file, "1"});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.err.find("Pocketbell is running"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(file), before);
    TCliResult forced = Run({"delete", file, "1", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(Stored().size(), 3u);
}

// The backup name replaces the part after the file name's last dot with ".~dat", or appends
// ".~dat" when the name has no dot. The dot in the folder "v1.0" plays no part. So "cal.data.dat"
// becomes "cal.data.~dat".
TEST_F(DeleteCliTest, KeepsTheBackupNameRule) {
    // The extension is what follows the last dot of the file name, not of a folder.
    std::filesystem::create_directory(Path("v1.0"));
    for (auto [name, backup] : {std::pair{"v1.0/calendar", "v1.0/calendar.~dat"},
                                std::pair{"v1.0/cal.data.dat", "v1.0/cal.data.~dat"}}) {
        SCOPED_TRACE(name);
        WriteFileBytes(Path(name), before);
        TCliResult r = Run({"delete", Path(name), "1"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ReadFileBytes(Path(backup)), before);
    }
}

}  // namespace
}  // namespace pb::test
