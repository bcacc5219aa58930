// agenda: the period query from the command line.
#include <ctime>

#include "CliTestSupport.h"

namespace pb::test {
namespace {

// IDs follow the order of adding: Late start 1, Early 2, Touching 3, Standup 4, the two exceptions
// 5 and 6, Next week 7. The expected outputs below rely on these numbers.
class AgendaCliTest : public CalendarFileTest {
protected:
    void SetUp() override {
        CalendarFileTest::SetUp();
        TestCalendar cal;
        cal.Add("Late start", EncodeDateTime(2026, 12, 14, 15, 0),
                EncodeDateTime(2026, 12, 14, 16, 0));
        cal.Add("Early", EncodeDateTime(2026, 12, 14, 9, 0), EncodeDateTime(2026, 12, 14, 10, 0),
                [](TSchedulerEvent& e) {
                    e.SetLocation("Room 4");
                    e.SetReminder(true);
                });
        // Touching ends exactly at midnight starting the 14th, so a query beginning on the 14th
        // still lists it.
        cal.Add("Touching", EncodeDateTime(2026, 12, 13, 23, 0), EncodeDateTime(2026, 12, 14));
        // Daily from Saturday 12 December, no end; occurrence 3 (Tuesday) deleted, occurrence
        // 4 (Wednesday) moved to 11:00.
        TSchedulerEvent& standup = cal.AddSeries("Standup", EncodeDateTime(2026, 12, 12, 8, 30),
                                                 EncodeDateTime(2026, 12, 12, 8, 45), EveryDay);
        // Occurrence indexes count from 0 at Saturday the 12th, so index 3 is Tuesday the 15th and
        // index 4 is Wednesday the 16th.
        cal.AddException(standup, etDeletedOccurrence, 3, EncodeDateTime(2026, 12, 15, 8, 30),
                         EncodeDateTime(2026, 12, 15, 8, 45));
        cal.AddException(standup, etChangedOccurrence, 4, EncodeDateTime(2026, 12, 16, 11, 0),
                         EncodeDateTime(2026, 12, 16, 11, 30));
        cal.Add("Next week", EncodeDateTime(2026, 12, 21, 10, 0),
                EncodeDateTime(2026, 12, 21, 11, 0));
        SaveCalendar(cal);
    }
};

// One --order list query: a description used as the trace, the query options, and the exact output
// lines.
struct PeriodCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> lines;
};

// With --order list the output is flat. Events come in storage order, with no day headings, and
// each line carries its own date.
TEST_F(AgendaCliTest, ListsThePeriodInQueryOrder) {
    const PeriodCase cases[] = {
        {"one day: storage order, an event finishing at the start, the day's occurrence",
         {"--from", "2026-12-14"},
         {"2026-12-14  15:00-16:00  Late start  (ID 1)",
          "2026-12-14  09:00-10:00  Early @ Room 4  [reminder]  (ID 2)",
          "2026-12-13  23:00-2026-12-14 00:00  Touching  (ID 3)",
          "2026-12-14  08:30-08:45  Standup  [recurring]  (ID 4)"}},
        {"a deleted occurrence is left out, a changed one shows its own times and ID",
         {"--from", "2026-12-15", "--to", "2026-12-16"},
         {"2026-12-16  11:00-11:30  Standup  [recurring]  [changed]  (ID 6)"}},
        {"both ends inclusive at minute precision",
         {"--from", "2026-12-14 10:00", "--to", "2026-12-14 10:30"},
         {"2026-12-14  09:00-10:00  Early @ Room 4  [reminder]  (ID 2)"}},
        {"a series' occurrences stay together, in time order, in the series' place",
         {"--from", "2026-12-20", "--to", "2026-12-21"},
         {"2026-12-20  08:30-08:45  Standup  [recurring]  (ID 4)",
          "2026-12-21  08:30-08:45  Standup  [recurring]  (ID 4)",
          "2026-12-21  10:00-11:00  Next week  (ID 7)"}},
        {"a day without events",
         {"--from", "2026-11-01"},
         {"No events from Sun 1 Nov 2026 to Sun 1 Nov 2026."}},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses list order, so the expected lines show storage order rather than time
        // order.
        std::vector<std::string> args{"agenda", file, "--order", "list"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        TCliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Lines splits the output into lines, so the whole output is compared line by line.
        EXPECT_EQ(Lines(r.out), c.lines);
        EXPECT_EQ(r.err, "");
    }
}

// Without --order, days appear in time order under a heading each. Days with nothing to show get
// no heading.
TEST_F(AgendaCliTest, ListsDaysInTimeOrderUnderHeadings) {
    TCliResult r = Run({"agenda", file, "--from", "2026-12-14", "--to", "2026-12-16"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The event that began the day before comes first under the period's first day; the
    // deleted occurrence leaves the 15th without a heading; the changed one is marked.
    EXPECT_EQ(r.out,
              "Mon 14 Dec 2026\n"
              "  2026-12-13 23:00-00:00  Touching  (ID 3)\n"
              "  08:30-08:45  Standup  [recurring]  (ID 4)\n"
              "  09:00-10:00  Early @ Room 4  [reminder]  (ID 2)\n"
              "  15:00-16:00  Late start  (ID 1)\n"
              "\n"
              "Wed 16 Dec 2026\n"
              "  11:00-11:30  Standup  [recurring]  [changed]  (ID 6)\n");
    EXPECT_EQ(r.err, "");
}

// A separate file holds these four events with IDs 1 to 4 in order of adding. All-day events come
// first. Trip ends at exclusive midnight on the 4th, so it shows "until 2027-01-03". Night shift
// shows the date it ends.
TEST_F(AgendaCliTest, AllDayEventsLeadTheirDayAndLongEventsShowTheirDates) {
    TestCalendar cal;
    cal.Add("Night shift", EncodeDateTime(2027, 1, 1, 22, 0), EncodeDateTime(2027, 1, 2, 6, 0));
    cal.Add("Breakfast", EncodeDateTime(2027, 1, 1, 8, 0), EncodeDateTime(2027, 1, 1, 9, 0));
    cal.Add("New Year", EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 2),
            [](TSchedulerEvent& e) { e.SetAllDayEvent(true); });
    cal.Add("Trip", EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 4),
            [](TSchedulerEvent& e) { e.SetAllDayEvent(true); });
    cal.Save(Path("new.dat"));
    TCliResult r = Run({"agenda", Path("new.dat"), "--from", "2027-01-01"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Fri 1 Jan 2027\n"
              "  all day      New Year  (ID 3)\n"
              "  all day, until 2027-01-03  Trip  (ID 4)\n"
              "  08:00-09:00  Breakfast  (ID 2)\n"
              "  22:00-2027-01-02 06:00  Night shift  (ID 1)\n");
}

// Only the day headings are compared. A heading is any non-empty line that does not begin with a
// space.
TEST_F(AgendaCliTest, WeekAndMonthCoverTheirWholePeriod) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> headings;
    } cases[] = {
        // Weeks from Monday: Wednesday the 16th lies in the week of the 14th.
        {{"--week", "--from", "2026-12-16", "--first-day-of-week", "monday"},
         {"Mon 14 Dec 2026", "Wed 16 Dec 2026", "Thu 17 Dec 2026", "Fri 18 Dec 2026",
          "Sat 19 Dec 2026", "Sun 20 Dec 2026"}},
        // From Sunday: the 13th opens the week, with Touching; the 20th closes it.
        {{"--week", "--from", "2026-12-16", "--first-day-of-week", "sunday"},
         {"Sun 13 Dec 2026", "Mon 14 Dec 2026", "Wed 16 Dec 2026", "Thu 17 Dec 2026",
          "Fri 18 Dec 2026", "Sat 19 Dec 2026"}},
        {{"--month", "--from", "2026-11-30"}, {}},
    };
    // Weeks from Monday give headings from the 14th to the 20th, skipping the 15th. Weeks from
    // Sunday give the 13th to the 19th. The month case expects the no-events message instead.
    for (const Case& c : cases) {
        std::vector<std::string> args{"agenda", file};
        args.insert(args.end(), c.options.begin(), c.options.end());
        TCliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> headings;
        for (const std::string& line : Lines(r.out))
            if (!line.empty() && line[0] != ' ')
                headings.push_back(line);
        if (c.headings.empty())
            EXPECT_EQ(r.out, "No events from Sun 1 Nov 2026 to Mon 30 Nov 2026.\n");
        else
            EXPECT_EQ(headings, c.headings) << r.out;
    }
    // A month query from the 31st covers all of December, from Standup's first occurrence on the
    // 12th to the 31st, and nothing from January.
    TCliResult december = Run({"agenda", file, "--month", "--from", "2026-12-31"});
    EXPECT_NE(december.out.find("Sat 12 Dec 2026"), std::string::npos) << december.out;
    EXPECT_NE(december.out.find("Thu 31 Dec 2026"), std::string::npos) << december.out;
    EXPECT_EQ(december.out.find("Jan 2027"), std::string::npos) << december.out;
}

// Each width from 34 to 120 must produce at least four lines, and no line may be wider than the
// width.
TEST_F(AgendaCliTest, GridFitsItsWidthAndShowsEachDaysEvents) {
    for (int width : {80, 60, 34, 120}) {
        SCOPED_TRACE(width);
        TCliResult r = Run({"agenda", file, "--grid", "--from", "2026-12-16", "--width",
                            std::to_string(width), "--first-day-of-week", "monday"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto lines = Lines(r.out);
        ASSERT_GE(lines.size(), 4u) << r.out;
        EXPECT_EQ(lines[0], "Week of Mon 14 Dec 2026");
        for (const std::string& line : lines) {
            // Characters, not bytes: every text here is ASCII.
            EXPECT_LE(static_cast<int>(line.size()), width) << line;
        }
    }
    TCliResult r = Run({"agenda", file, "--grid", "--from", "2026-12-16", "--width", "80",
                        "--first-day-of-week", "monday"});
    const auto lines = Lines(r.out);
    // At width 80 each of the seven day columns is 10 characters wide. With six "|" separators the
    // header is 76 characters.
    EXPECT_EQ(lines[1],
              "Mon 14 Dec|Tue 15 Dec|Wed 16 Dec|Thu 17 Dec|Fri 18 Dec|Sat 19 Dec|Sun 20 Dec");
    // Monday's column in time order, cut to its ten characters; Tuesday's occurrence is
    // deleted, Wednesday's moved to 11:00.
    EXPECT_EQ(lines[3].substr(0, 32), "08:30 Stan|          |11:00 Stan");
    EXPECT_EQ(lines[4].substr(0, 10), "09:00 Earl");
    EXPECT_EQ(lines[5].substr(0, 10), "15:00 Late");
    // Monday's three events fill rows 3 to 5, so the grid has six lines in all.
    EXPECT_EQ(lines.size(), 6u) << r.out;
    TCliResult empty = Run({"agenda", file, "--grid", "--from", "2026-11-04"});
    EXPECT_NE(empty.out.find("No events this week."), std::string::npos) << empty.out;
    // Width 20 is refused with exit code 2, and --width without --grid is refused too.
    EXPECT_EQ(Run({"agenda", file, "--grid", "--width", "20"}).exitCode, 2);
    EXPECT_EQ(Run({"agenda", file, "--width", "80"}).exitCode, 2);
}

TEST_F(AgendaCliTest, DefaultsToTodayOfTheLocalClock) {
    // The test reads the local clock itself to know which day agenda should default to.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Near midnight the program could see another day than the test: nothing to assert then.
    if (local.tm_hour == 23 && local.tm_min >= 58)
        GTEST_SKIP() << "too close to midnight";
    // std::tm counts years from 1900 and months from 0, hence the two corrections.
    TDateTime today = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    TestCalendar cal;
    // Fractions of a day give the times: 0.5 is noon and 0.55 is 13:12. Each event lasts 72
    // minutes.
    cal.Add("Yesterday", today - 1 + 0.5, today - 1 + 0.55);
    cal.Add("Today", today + 0.5, today + 0.55);
    cal.Add("Tomorrow", today + 1.5, today + 1.55);
    cal.Save(Path("today.dat"));
    TCliResult r = Run({"agenda", Path("today.dat"), "--order", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Only today's event may appear; the events on the days before and after must not.
    ASSERT_EQ(Lines(r.out).size(), 1u) << r.out;
    EXPECT_NE(r.out.find("Today"), std::string::npos);
}

// The query spans the 16th and 17th. It returns the changed occurrence (ID 6) and the regular
// occurrence on the 17th (index 5).
TEST_F(AgendaCliTest, JsonCarriesEveryFieldOfTheCopies) {
    TCliResult r = Run({"agenda", file, "--from", "2026-12-16", "--to", "2026-12-17", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The changed occurrence stands for occurrence 4 of series 4; the occurrence of the
    // series has the series' ID and its index.
    for (const char* expected :
         {"\"ID\": 6", "\"EventTypeName\": \"etChangedOccurrence\"", "\"ParentID\": 4",
          "\"RecurrenceIndex\": 4", "\"Start\": \"2026-12-16T11:00:00\"",
          "\"EventTypeName\": \"etOccurrence\"", "\"RecurrenceIndex\": 5",
          "\"Start\": \"2026-12-17T08:30:00\"", "\"Caption\": \"Standup\"",
          "\"StateName\": \"Busy\"", "\"LabelName\": \"None\"",
          "\"Recurrence\": \"Occurs every day effective 2026-12-12 from 08:30 to 08:45.\""}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }
    // Raw day counts beside the ISO texts: 16 December 2026 11:00.
    EXPECT_NE(r.out.find("\"StartDays\": 46372.458333333336"), std::string::npos) << r.out;
    // The output is one JSON array, opened with "[" and closed with "]" plus a newline.
    EXPECT_EQ(r.out.front(), '[');
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "]\n");
}

// An empty period still gives valid JSON: an empty array, with exit code 0.
TEST_F(AgendaCliTest, EmptyPeriodGivesAnEmptyJsonArray) {
    TCliResult r = Run({"agenda", file, "--from", "2026-11-01", "--json"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "[]\n");
}

TEST_F(AgendaCliTest, WeekStartDecidesWhichWeeksABiweeklySeriesUses) {
    // Every two weeks on Sunday and Monday from Sunday 6 December 2026. With weeks from
    // Monday, Sunday the 6th closes the first week and Monday the 14th opens the next
    // counted one; with weeks from Sunday, the 6th and 7th share a week and the next pair
    // is the 20th and 21st.
    TestCalendar cal;
    cal.AddSeries("Biweekly", EncodeDateTime(2026, 12, 6, 9, 0), EncodeDateTime(2026, 12, 6, 10, 0),
                  [](TRecurrenceData& p) {
                      p.RecurrenceKind = rkWeekly;
                      p.Interval = 2;
                      p.WeekDays = TDays{dSunday, dMonday}.bits;
                  });
    cal.Save(Path("bi.dat"));
    // Each run queries the 6th to the 21st in list order with the given extra options and
    // environment. It returns the day-of-month of every line, joined with spaces.
    auto days = [&](std::vector<std::string> extra, std::map<std::string, std::string> env) {
        std::vector<std::string> args{"agenda", Path("bi.dat"), "--from",  "2026-12-06",
                                      "--to",   "2026-12-21",   "--order", "list"};
        args.insert(args.end(), extra.begin(), extra.end());
        TCliResult r = Run(args, env);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::string list;
        for (const std::string& line : Lines(r.out))
            list += line.substr(8, 2) + " ";
        return list;
    };
    const std::string sunday = "06 07 20 21 ", monday = "06 14 20 ";
    // With weeks from Monday, the 6th closes the week of 30 November. The next counted week, 14 to
    // 20 December, supplies Monday the 14th and Sunday the 20th.
    EXPECT_EQ(days({"--first-day-of-week", "sunday"}, {}), sunday);
    EXPECT_EQ(days({"--first-day-of-week", "monday"}, {}), monday);
    // An explicit --first-day-of-week beats the locale, and its value is matched regardless of
    // case.
    EXPECT_EQ(days({"--first-day-of-week", "SUNDAY"}, {{"LC_ALL", "de_DE.UTF-8"}}), sunday);
    // Without the option: the locale's territory, LC_ALL before LC_TIME before LANG.
    EXPECT_EQ(days({}, {{"LC_ALL", "en_US.UTF-8"}}), sunday);
    EXPECT_EQ(days({}, {{"LC_ALL", "de_DE.UTF-8"}}), monday);
    // An empty LC_ALL is passed over, so LC_TIME's en_CA decides ahead of LANG.
    EXPECT_EQ(days({}, {{"LC_ALL", ""}, {"LC_TIME", "en_CA"}, {"LANG", "de_DE"}}), sunday);
    // The codeset and modifier after the territory do not stop BR from being read.
    EXPECT_EQ(days({}, {{"LC_ALL", ""}, {"LANG", "pt_BR.UTF-8@x"}}), sunday);
    // The C locale has no territory, and weeks then start on Monday.
    EXPECT_EQ(days({}, {{"LC_ALL", "C"}}), monday);
}

TEST_F(AgendaCliTest, RefusesBadArgumentsAndFiles) {
    std::string valid = ReadFileBytes(file);
    // Half of a valid file fails to load with a read error.
    WriteFileBytes(Path("short.dat"), valid.substr(0, valid.size() / 2));
    std::string otherSignature = valid;
    // Changing one byte of the file's signature gives a format error rather than a read error.
    otherSignature[18] = '2';  // "DataController2"
    WriteFileBytes(Path("signature.dat"), otherSignature);
    struct ErrorCase {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"agenda", Path("missing.dat")}, 1, "Cannot open file"},
        {{"agenda", Path("short.dat")}, 1, "Stream read error"},
        {{"agenda", Path("signature.dat")}, 1, "Invalid stream format"},
        {{"agenda", dir}, 1, "Is a directory"},
        {{"agenda", file, "--from", "2026-02-29"}, 2, "is not a date"},
        {{"agenda", file, "--from", "2026-12-14 24:00"}, 2, "is not a date"},
        {{"agenda", file, "--from", "14.12.2026"}, 2, "is not a date"},
        {{"agenda", file, "--from", "+3x"}, 2, "--from: \"+3x\" is not a date"},
        {{"agenda", file, "--week", "--to", "2026-12-20"}, 2, "--week sets the end itself"},
        {{"agenda", file, "--week", "--month"}, 2, "not both"},
        {{"agenda", file, "--order", "random"}, 2, "--order: \"random\" is not time or list"},
        {{"agenda", file, "--from", "2026-12-14", "--to", "2026-12-13"}, 2, "before --from"},
        {{"agenda", file, "--first-day-of-week", "friday"}, 2, "neither sunday nor monday"},
        {{"agenda", file, "--colour"}, 2, "unknown option --colour"},
        {{"agenda", file, "--from"}, 2, "needs a value"},
        {{"agenda", file, "--json=yes"}, 2, "takes no value"},
        {{"agenda", file, "--json", "--json"}, 2, "given twice"},
        {{"agenda", file, "extra"}, 2, "too many arguments"},
        {{"agenda"}, 2, "missing arguments"},
    };
    // Every faulty call prints nothing on stdout and reports its message on stderr, with exit code
    // 1 for file faults and 2 for argument faults.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.args.back());
        TCliResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // A file that fails to load is named, so a script's log tells which one, with the byte
    // where reading stopped: inside the half that is left, past the header.
    TCliResult cut = Run({"agenda", Path("short.dat")});
    const std::string named = Path("short.dat") + ": Stream read error at byte ";
    const std::size_t at = cut.err.find(named);
    ASSERT_NE(at, std::string::npos) << cut.err;
    // The byte offset follows the file name and message. It must lie past the first 40 bytes and
    // within the half of the file that is left.
    const long long offset = std::stoll(cut.err.substr(at + named.size()));
    EXPECT_GT(offset, 40);
    EXPECT_LE(offset, static_cast<long long>(valid.size() / 2));
    EXPECT_NE(cut.err.find(" (the file is cut short"), std::string::npos) << cut.err;
}

}  // namespace
}  // namespace pb::test
