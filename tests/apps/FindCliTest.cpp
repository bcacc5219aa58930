// find: the Find command's text test and match order.
#include "CliTestSupport.h"

namespace pb::test {
namespace {

class FindCliTest : public CalendarFileTest {
protected:
    void SetUp() override {
        CalendarFileTest::SetUp();
        TestCalendar cal;
        // Stored out of order on purpose: the output follows the standard event order.
        cal.Add("Budget review", EncodeDateTime(2026, 12, 14, 9, 0),
                EncodeDateTime(2026, 12, 14, 10, 0),
                [](TSchedulerEvent& e) { e.SetMessage("Bring the reviewed figures"); });
        cal.Add("budget", EncodeDateTime(2026, 12, 14, 9, 0), EncodeDateTime(2026, 12, 14, 12, 0));
        cal.Add("Budgets day", EncodeDateTime(2026, 12, 20), EncodeDateTime(2026, 12, 21),
                [](TSchedulerEvent& e) { e.SetAllDayEvent(true); });
        cal.Add("Early budget", EncodeDateTime(2026, 12, 1, 9, 0),
                EncodeDateTime(2026, 12, 1, 9, 30));
        cal.Add("Café", EncodeDateTime(2026, 12, 2, 9, 0), EncodeDateTime(2026, 12, 2, 9, 30),
                [](TSchedulerEvent& e) { e.SetMessage("Budgetédition"); });
        cal.AddSeries("Weekly budget", EncodeDateTime(2026, 12, 3, 9, 0),
                      EncodeDateTime(2026, 12, 3, 9, 30), [](TRecurrenceData& p) {
                          p.RecurrenceKind = rkWeekly;
                          p.WeekDays = TDays{dThursday}.bits;
                      });
        SaveCalendar(cal);
    }
    // The captions of the matches, in output order.
    std::vector<std::string> Captions(std::vector<std::string> options) {
        std::vector<std::string> args{"find", file};
        args.insert(args.end(), options.begin(), options.end());
        TCliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> captions;
        for (const std::string& line : Lines(r.out)) {
            std::string rest = line.substr(line.find("  ") + 2);  // after the date
            rest = rest.substr(rest.find("  ") + 2);              // after the time
            captions.push_back(rest.substr(0, rest.find("  ")));
        }
        return captions;
    }
};

TEST_F(FindCliTest, MatchesTheSearchedTextInTheStandardOrder) {
    using V = std::vector<std::string>;
    struct Case {
        V options;
        V captions;
    } cases[] = {
        // Long events first, then by start, the longer of two starting together first; a
        // series matches once.
        {{"budget"},
         {"Budgets day", "Early budget", "Café", "Weekly budget", "budget", "Budget review"}},
        {{"budget", "--case-sensitive"}, {"Early budget", "Weekly budget", "budget"}},
        // Whole words: not inside "Budgets", but next to an accented letter.
        {{"budget", "--whole-words"},
         {"Early budget", "Café", "Weekly budget", "budget", "Budget review"}},
        // Across the caption's end and the message's start.
        {{"review. bring"}, {"Budget review"}},
        {{"CAFÉ"}, {"Café"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + (c.options.size() > 1 ? " " + c.options[1] : ""));
        EXPECT_EQ(Captions(c.options), c.captions);
    }
    // The location is not searched; the text output says nothing matched, JSON stays empty.
    EXPECT_EQ(Run({"find", file, "location"}).out, "No event holds \"location\".\n");
    EXPECT_EQ(Run({"find", file, "location", "--json"}).out, "[]\n");
}

TEST_F(FindCliTest, JsonListsTheMatchesWithTheirFields) {
    TCliResult r = Run({"find", file, "weekly", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"EventTypeName\": \"etPattern\""), std::string::npos);
    EXPECT_NE(r.out.find("\"Recurrence\": \"Occurs every Thursday effective 2026-12-03 from "
                         "09:00 to 09:30.\""),
              std::string::npos)
        << r.out;
    TCliResult none = Run({"find", file, "nothing like it", "--json"});
    EXPECT_EQ(none.out, "[]\n");
}

TEST_F(FindCliTest, NeedsAFileAndAText) {
    TCliResult r = Run({"find", file});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("missing arguments"), std::string::npos);
    TCliResult missing = Run({"find", Path("no.dat"), "x"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("Cannot open file"), std::string::npos);
}

}  // namespace
}  // namespace pb::test
