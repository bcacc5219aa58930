// The command line at the edges: exact period ends, dates before 1900 and outside the
// calendar, record IDs at their end, duplicate IDs, and listings of very long periods.
#include <cstring>

#include "CliTestSupport.h"
#include "apps/cli/CliCommand.h"
#include "apps/cli/StreamedEventList.h"
#include "queries/SchedulerFilteredEventList.h"
#include "storage/SchedulerControlEvent.h"

namespace pb::test {
namespace {

// Fixture whose tests all work on one data file, R.dat, in the test's own folder. Add builds an
// "add" command line for that file. Each test that starts with no file passes create = true on its
// first Add. The tests that first write the file through TestCalendar and Save leave it false.
class BoundsCliTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        file = Path("R.dat");
    }

    std::string file;

    // The order of the argument list is "add", the file, an optional "--create", then the caller's
    // options, passed on unchanged.
    TCliResult Add(std::vector<std::string> options, bool create = false) {
        std::vector<std::string> args{"add", file};
        if (create)
            args.push_back("--create");
        args.insert(args.end(), options.begin(), options.end());
        return Run(args);
    }
};

// A zero-length period at 2026-01-02 23:35 is exactly the end of two events: the series' second
// daily occurrence (23:30 to 23:35) and the single event. Both must be listed, so a finish equal
// to the period start still counts as inside the period.
TEST_F(BoundsCliTest, AgendaListsTheOccurrenceThatEndsAtThePeriodStart) {
    ASSERT_EQ(Add({"--caption", "series", "--start", "2026-01-01 23:30", "--duration", "5",
                   "--repeat", "daily:count=365"},
                  true)
                  .exitCode,
              0);
    ASSERT_EQ(
        Add({"--caption", "single", "--start", "2026-01-02 23:30", "--duration", "5"}).exitCode, 0);
    TCliResult r = Run({"agenda", file, "--from", "2026-01-02 23:35", "--to", "2026-01-02 23:35",
                        "--order", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    // Only two lines are expected. The series' 1 January occurrence ended a day earlier and its 3
    // January occurrence starts later, so neither is listed.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_NE(lines[0].find("series"), std::string::npos);
    EXPECT_NE(lines[1].find("single"), std::string::npos);
}

TEST_F(BoundsCliTest, DatesBefore1900KeepTheirDayAndTime) {
    ASSERT_EQ(Add({"--caption", "early", "--start", "1899-12-29 10:00"}, true).exitCode, 0);
    ASSERT_EQ(
        Add({"--caption", "older", "--start", "1850-05-05 10:00", "--duration", "30"}).exitCode, 0);
    ASSERT_EQ(Add({"--caption", "daily", "--start", "1850-05-01 08:00", "--duration", "60",
                   "--repeat", "daily:count=10"})
                  .exitCode,
              0);
    TestCalendar cal;
    cal.Load(file);
    // The three adds received IDs 1, 2 and 3 in the order they ran.
    EXPECT_EQ(cal.ById(1)->Start(), EncodeDateTime(1899, 12, 29, 10, 0));
    EXPECT_EQ(cal.ById(1)->Finish(), EncodeDateTime(1899, 12, 29, 10, 5));
    EXPECT_EQ(cal.ById(2)->Finish(), EncodeDateTime(1850, 5, 5, 10, 30));
    // Without --to, only 5 May is listed: the "older" event and that day's occurrence of the 1 to
    // 10 May series. In list order the 10:00 event comes before the 08:00 occurrence, so the order
    // follows the events as added, not their start times.
    TCliResult r = Run({"agenda", file, "--from", "1850-05-05", "--order", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_NE(lines[0].find("10:00-10:30"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("08:00-09:00"), std::string::npos) << lines[1];
    r = Run({"agenda", file, "--from", "1899-12-29"});
    EXPECT_NE(r.out.find("10:00-10:05"), std::string::npos) << r.out;
}

TEST_F(BoundsCliTest, TimesOutsideTheCalendarAreRefusedAndNothingIsStored) {
    ASSERT_EQ(Add({"--caption", "kept", "--start", "2026-01-01 09:00"}, true).exitCode, 0);
    // Snapshot of the file's bytes, compared after every refusal to show nothing was written.
    const std::string bytes = ReadFileBytes(file);
    const std::vector<std::vector<std::string>> refused = {
        {"--caption", "late", "--start", "9999-12-31 23:59"},
        {"--caption", "long", "--start", "9999-12-01 10:00", "--duration", "100000"},
        {"--caption", "early", "--start", "0001-01-01 00:05"},
        {"--caption", "far", "--start", "2026-01-01 09:00", "--reminder", "2147483647"},
    };
    for (const auto& options : refused) {
        // options[1] is the caption, which names the case in failure messages.
        SCOPED_TRACE(options[1]);
        TCliResult r = Add(options);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_NE(r.err.find("outside the years 1 to 9999"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFileBytes(file), bytes);
    }
    // The edges themselves are taken.
    EXPECT_EQ(Add({"--caption", "last", "--start", "9999-12-31 23:50", "--duration", "9"}).exitCode,
              0);
    // At 0001-01-01 00:00 this event is taken only with --no-reminder. Compared with the refused
    // "early" case at 00:05, this shows the default reminder time is what fell outside the
    // calendar.
    EXPECT_EQ(Add({"--caption", "first", "--start", "0001-01-01 00:00", "--no-reminder"}).exitCode,
              0);
}

// Record 0 is given ID 2147483646, one below the largest 32-bit signed value. The next add
// therefore receives 2147483647, and no ID is left after that.
TEST_F(BoundsCliTest, TheLastRecordIdIsGivenOnceThenAddsAreRefused) {
    TestCalendar cal;
    cal.Add("high", EncodeDateTime(2026, 1, 1, 9), EncodeDateTime(2026, 1, 1, 10));
    cal.storage.DataController().SetRecordId(0, 2147483646);
    cal.Save(file);
    TCliResult r = Add({"--caption", "first", "--start", "2026-01-02 09:00"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2147483647\n");
    const std::string bytes = ReadFileBytes(file);
    r = Add({"--caption", "second", "--start", "2026-01-03 09:00"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Every record ID has been given"), std::string::npos) << r.err;
    // The refused add must leave the file byte for byte as it was.
    EXPECT_EQ(ReadFileBytes(file), bytes);
    // Deleting by the last ID reaches the one event that holds it.
    r = Run({"delete", file, "2147483647"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    cal.Load(file);
    EXPECT_EQ(cal.storage.EventCount(), 1);
    EXPECT_EQ(cal.storage.Events(0).Caption(), "high");
}

// The four events start with IDs 1 to 4. Records 1 and 3 are then set to ID 1, so record 0, record
// 1 and record 3 all hold ID 1. The check counts the two extra holders as "duplicate record IDs:
// 2" and the one shared ID as "IDs held by more than one event: 1".
TEST_F(BoundsCliTest, CheckReportsIdsHeldByMoreThanOneEvent) {
    TestCalendar cal;
    for (int i = 0; i < 4; ++i)
        cal.Add("e" + std::to_string(i), EncodeDateTime(2026, 1, 1 + i, 9),
                EncodeDateTime(2026, 1, 1 + i, 10));
    auto& records = cal.storage.DataController();
    records.SetRecordId(1, 1);
    records.SetRecordId(3, 1);
    cal.Save(file);
    TCliResult r = Run({"check", file});
    // Pocketbell never writes a duplicate ID, so the file also counts as damaged.
    ASSERT_EQ(r.exitCode, 4) << r.err;
    EXPECT_NE(r.out.find("duplicate record IDs: 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("IDs held by more than one event: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ID 1: held by 3 events\n"), std::string::npos) << r.out;
}

// A listing hands each copy on as the storage lists it and frees it: in the order of the
// filled list, with never more than the newest copy held.
TEST(StreamedEventList, HandsOnEveryCopyInTheFilledOrderHoldingOneAtATime) {
    TestCalendar cal;
    // Over 2026 this gives about 700 copies: 365 from the daily series, 334 from the evening
    // series starting 1 February, and the single event. That is enough to show a long listing is
    // handed on one copy at a time.
    cal.AddSeries("daily", EncodeDateTime(2026, 1, 1, 9), EncodeDateTime(2026, 1, 1, 10), EveryDay);
    cal.Add("single", EncodeDateTime(2026, 3, 1, 9), EncodeDateTime(2026, 3, 1, 10));
    cal.AddSeries("evening", EncodeDateTime(2026, 2, 1, 20), EncodeDateTime(2026, 2, 1, 21),
                  EveryDay);
    const TDateTime from = EncodeDateTime(2026, 1, 1), to = EncodeDateTime(2027, 1, 1);
    TSchedulerFilteredEventList filled;
    cal.storage.GetEvents(filled, from, to);
    std::vector<std::pair<std::string, TDateTime>> expected, handed;
    for (int i = 0; i < filled.Count(); ++i)
        expected.emplace_back(filled.Items(i)->Caption(), filled.Items(i)->Start());
    int mostHeld = 0;
    TStreamedEventList* self = nullptr;
    TStreamedEventList streamed([&](TSchedulerControlEvent& e) {
        handed.emplace_back(e.Caption(), e.Start());
        // Count is read while the copy is being handed on. A maximum of 1 means each copy is freed
        // before the next is made.
        mostHeld = std::max(mostHeld, self->Count());
    });
    self = &streamed;
    // The same GetEvents call that filled the ordinary list now feeds the streamed list, which
    // passes each copy to the callback.
    cal.storage.GetEvents(streamed, from, to);
    EXPECT_GT(expected.size(), 600u);
    // Captions and starts must match the filled list one for one, in the same order.
    EXPECT_EQ(handed, expected);
    EXPECT_LE(mostHeld, 1);
    // After the listing ends, the streamed list holds no copy.
    EXPECT_EQ(streamed.Count(), 0);
}

// Short names are padded so the description starts 12 characters in. A name of ten letters or more
// is instead followed by exactly one space, so it never runs into the text.
TEST(CliOverview, LongCommandNamesStillLeaveASpace) {
    EXPECT_EQ(OverviewLine("add", "x"), "  add       x");
    EXPECT_EQ(OverviewLine("tenletters", "x"), "  tenletters x");
    EXPECT_EQ(OverviewLine("a-much-longer-name", "x"), "  a-much-longer-name x");
}

}  // namespace
}  // namespace pb::test
