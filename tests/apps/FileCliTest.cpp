// copy and check: whole data files.
#include "CliTestSupport.h"

namespace pb::test {
namespace {

// Fixture with five events, numbered by the order of the Add calls. Event 1 is a single event and
// 2 is a daily series. Event 3 is a deleted occurrence of series 2. Event 4 is a series whose
// pattern fails the check. Event 5 is a changed occurrence pointing at a series that does not
// exist.
class FileCliTest : public CalendarFileTest {
protected:
    void SetUp() override {
        CalendarFileTest::SetUp();
        TestCalendar cal;
        cal.Add("Single", EncodeDateTime(2026, 12, 14, 9, 0), EncodeDateTime(2026, 12, 14, 10, 0));
        TSchedulerEvent& series = cal.AddSeries("Daily", EncodeDateTime(2026, 12, 14, 8, 0),
                                                EncodeDateTime(2026, 12, 14, 8, 15), EveryDay);
        cal.AddException(series, etDeletedOccurrence, 1, EncodeDateTime(2026, 12, 15, 8, 0),
                         EncodeDateTime(2026, 12, 15, 8, 15));
        // Daily repeats restricted to weekdays, with an interval of 2; check reports this pattern
        // as invalid.
        cal.AddSeries("Broken", EncodeDateTime(2026, 12, 14, 9, 0),
                      EncodeDateTime(2026, 12, 14, 10, 0), [](TRecurrenceData& p) {
                          p.RecurrenceKind = rkDaily;
                          p.DayKind = dkWeekday;
                          p.Interval = 2;
                      });
        // An exception whose series is gone (ID 40 never existed).
        cal.Add("Orphan", EncodeDateTime(2026, 12, 16, 8, 0), EncodeDateTime(2026, 12, 16, 8, 15),
                [](TSchedulerEvent& e) {
                    e.SetEventType(etChangedOccurrence);
                    e.SetParentID(TValue(std::int32_t{40}));
                    e.SetRecurrenceIndex(2);
                });
        SaveCalendar(cal);
    }
};

TEST_F(FileCliTest, CheckCountsWhatTheFileHolds) {
    TCliResult r = Run({"check", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // There are two series, 2 and 4, and two exceptions, 3 and 5. Only exception 5 lacks its
    // series, so one exception is without a pattern. Problems are listed one per line after the
    // counts.
    EXPECT_EQ(r.out,
              "events: 5\n"
              "series: 2\n"
              "exceptions: 2\n"
              "exceptions without a pattern: 1\n"
              "patterns failing the check: 1\n"
              "series 4: pattern invalid\n"
              "exception 5: no series with ID 40\n");
}

TEST_F(FileCliTest, CheckExitsNonZeroOnlyForAFileThatDoesNotLoad) {
    WriteFileBytes(Path("empty.dat"), "");
    // Dropping the last byte makes the read run past the end of the data.
    WriteFileBytes(Path("cut.dat"), before.substr(0, before.size() - 1));
    std::string wrongHeader = before;
    // Overwrites one byte of the saved file, which the "header.dat" case expects to be reported as
    // an invalid stream format.
    wrongHeader[18] = '9';
    WriteFileBytes(Path("header.dat"), wrongHeader);
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"missing.dat", "Cannot open file"},
        {"empty.dat", "Stream read error at byte 0 "},
        {"cut.dat", "Stream read error"},
        {"header.dat", "Invalid stream format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCliResult r = Run({"check", Path(c.name)});
        // Every load failure exits with 1 and prints nothing to stdout.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // A storage saved with no events is a file that loads.
    TestCalendar empty;
    empty.Save(Path("none.dat"));
    TCliResult r = Run({"check", Path("none.dat")});
    EXPECT_EQ(r.exitCode, 0);
    // rfind at position 0 tests that the output starts with the event count.
    EXPECT_EQ(r.out.rfind("events: 0\n", 0), 0u);
}

TEST_F(FileCliTest, CopyWritesAFileThatLoadsToTheSameEvents) {
    TCliResult r = Run({"copy", file, Path("copy.dat")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "copied 5 events to " + Path("copy.dat") + "\n");
    // Through the storage: the same bytes as the storage writes them.
    EXPECT_EQ(ReadFileBytes(Path("copy.dat")), before);
    EXPECT_EQ(ReadFileBytes(file), before);
}

TEST_F(FileCliTest, CopyReplacesAnExistingFileOnlyWhenForced) {
    WriteFileBytes(Path("dest.dat"), "keep me");
    // Without --force an existing destination is refused and left untouched.
    TCliResult refused = Run({"copy", file, Path("dest.dat")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("exists; give --force"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFileBytes(Path("dest.dat")), "keep me");

    TCliResult forced = Run({"copy", file, Path("dest.dat"), "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(ReadFileBytes(Path("dest.dat")), before);
}

TEST_F(FileCliTest, CopyOfAFileThatDoesNotLoadWritesNothing) {
    // The source is cut to 40 bytes and tried twice: onto a new name, and onto an existing file
    // with --force. It must fail to load both times.
    WriteFileBytes(Path("cut.dat"), before.substr(0, 40));
    WriteFileBytes(Path("dest.dat"), "keep me");
    for (auto [dest, force] : {std::pair{"new.dat", false}, std::pair{"dest.dat", true}}) {
        SCOPED_TRACE(dest);
        std::vector<std::string> args{"copy", Path("cut.dat"), Path(dest)};
        if (force)
            args.push_back("--force");
        TCliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("Stream read error"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("new.dat")));
    EXPECT_EQ(ReadFileBytes(Path("dest.dat")), "keep me");
    // No temporary file is left beside the destination either.
    int files = 0;
    // Counting every entry in the folder catches any temporary file left by a failed copy.
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 3);  // cal.dat, cut.dat, dest.dat
}

}  // namespace
}  // namespace pb::test
