// pocketbell-cli export and import, run as the real program.
#include "tests/apps/CliTestSupport.h"

namespace pb::test {
namespace {

// Adds nothing to CliTest; Run starts the real program, and Path names files that the tests share.
class IcalCli : public CliTest {};

TEST_F(IcalCli, ExportThenImportIntoAnotherFileAndAgainUpdates) {
    // The repeat text asks for every second week on Monday and Friday, six times. From Monday 14
    // Dec that gives 14, 18 and 28 Dec and then 1, 11 and 15 Jan, as the RRULE checked below
    // confirms.
    ASSERT_EQ(Run({"add", Path("a.dat"), "--create", "--caption", "Team sync", "--start",
                   "2026-12-14 10:00", "--duration", "45", "--repeat", "weekly/2:mon,fri:count=6",
                   "--reminder", "10"})
                  .exitCode,
              0);
    ASSERT_EQ(
        Run({"add", Path("a.dat"), "--caption", "Lunch", "--start", "2026-12-15 12:00"}).exitCode,
        0);
    TCliResult exported = Run({"export", Path("a.dat"), "-o", Path("out.ics")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // The check needs COUNT before INTERVAL and BYDAY in the exported rule, so it depends on that
    // property order.
    EXPECT_NE(
        ReadFileBytes(Path("out.ics")).find("RRULE:FREQ=WEEKLY;COUNT=6;INTERVAL=2;BYDAY=MO,FR"),
        std::string::npos);

    // --create lets import start b.dat, which does not exist yet. Both exported events are
    // therefore new, so 2 are added and none updated.
    TCliResult imported = Run({"import", Path("b.dat"), Path("out.ics"), "--create"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, "added 2 events, updated 0\n");
    // The window from 1 Dec to 1 Feb holds the whole series, whose last occurrence is on 15 Jan,
    // as well as the single lunch.
    const std::vector<std::string> agendaArgs = {"--from", "2026-12-01", "--to", "2027-02-01"};
    auto agenda = [&](const std::string& file) {
        std::vector<std::string> args = {"agenda", Path(file)};
        args.insert(args.end(), agendaArgs.begin(), agendaArgs.end());
        return Run(args).out;
    };
    // Comparing the printed agendas checks that times, repeats and captions survived the round
    // trip, without needing the two data files to be byte-identical.
    EXPECT_EQ(agenda("a.dat"), agenda("b.dat"));

    // A dry run changes nothing; a second import updates instead of adding.
    const std::string before = ReadFileBytes(Path("b.dat"));
    TCliResult dry = Run({"import", Path("b.dat"), Path("out.ics"), "--dry-run"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_NE(dry.out.find("would add 0 events, update 2"), std::string::npos) << dry.out;
    EXPECT_EQ(ReadFileBytes(Path("b.dat")), before);
    TCliResult again = Run({"import", Path("b.dat"), Path("out.ics")});
    // Both events are found again in b.dat, so the real import matches the dry run's counts:
    // nothing added, two updated.
    EXPECT_EQ(again.out, "added 0 events, updated 2\n");
    EXPECT_EQ(agenda("a.dat"), agenda("b.dat"));
}

TEST_F(IcalCli, BadFileChangesNothingAndNamesTheLine) {
    ASSERT_EQ(
        Run({"add", Path("a.dat"), "--create", "--caption", "kept", "--start", "2026-12-14 10:00"})
            .exitCode,
        0);
    const std::string before = ReadFileBytes(Path("a.dat"));
    // The first VEVENT is valid, but the second ends a day before it starts. The import must still
    // take neither.
    WriteFileBytes(Path("bad.ics"),
                   "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:1\r\nSUMMARY:ok\r\n"
                   "DTSTART:20260105T090000\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:2\r\n"
                   "SUMMARY:bad\r\nDTSTART:20260105T090000\r\nDTEND:20260104T090000\r\n"
                   "END:VEVENT\r\nEND:VCALENDAR\r\n");
    TCliResult r = Run({"import", Path("a.dat"), Path("bad.ics")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("line 7 (VEVENT \"bad\"): DTEND lies before DTSTART; nothing imported"),
              std::string::npos)
        << r.err;
    // The data file is compared byte for byte, so not even the valid first event may have been
    // written.
    EXPECT_EQ(ReadFileBytes(Path("a.dat")), before);
}

TEST_F(IcalCli, SeriesWithoutPatternIsReportedOnTheErrorOutput) {
    WriteFileBytes(Path("h.ics"),
                   "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:h\r\nSUMMARY:twice a day\r\n"
                   "DTSTART:20260105T090000\r\nRRULE:FREQ=DAILY;BYHOUR=9,15;COUNT=4\r\n"
                   "END:VEVENT\r\nEND:VCALENDAR\r\n");
    // BYHOUR gives two times a day, and COUNT=4 gives four occurrences. The importer writes these
    // as four separate events.
    TCliResult r = Run({"import", Path("a.dat"), Path("h.ics"), "--create", "--horizon", "30"});
    // The fallback is only a warning: the exit code is 0, the explanation goes to stderr and the
    // counts go to stdout.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("line 2 (VEVENT \"twice a day\"): RRULE:FREQ=DAILY"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("imported as 4 single events"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "added 4 events, updated 0\n");
}

}  // namespace
}  // namespace pb::test
