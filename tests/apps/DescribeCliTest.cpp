// describe: the fields of one event, a series' pattern, status and occurrences.
#include "CliTestSupport.h"

namespace pb::test {
namespace {

// Fixture that stores four events, with IDs in the order added: 1 the single event, 2 Rent, 3
// Broken, 4 Night. The cases below refer to them by these IDs.
class DescribeCliTest : public CalendarFileTest {
protected:
    void SetUp() override {
        CalendarFileTest::SetUp();
        TestCalendar cal;
        cal.Add("Single", EncodeDateTime(2026, 12, 14, 9, 0), EncodeDateTime(2026, 12, 14, 10, 0),
                [](TSchedulerEvent& e) {
                    e.SetLocation("Room 4");
                    e.SetLabelColor(0x00E49E84);  // Business
                });
        // 1: monthly on day 31: short months fall on their last day.
        cal.AddSeries("Rent", EncodeDateTime(2026, 12, 31, 9, 0),
                      EncodeDateTime(2026, 12, 31, 9, 30), [](TRecurrenceData& p) {
                          p.RecurrenceKind = rkMonthly;
                          p.DayKind = dkDayOfMonth;
                          p.DayIndex = 31;
                          p.Interval = 1;
                          // A count of 3 replaces AddSeries's default of -1 (no end), giving 31
                          // December, 31 January and 28 February.
                          p.OccurrenceCount = 3;
                      });
        // 3: weekly with no weekday: invalid.
        cal.AddSeries("Broken", EncodeDateTime(2026, 12, 14, 9, 0),
                      EncodeDateTime(2026, 12, 14, 10, 0), [](TRecurrenceData& p) {
                          p.RecurrenceKind = rkWeekly;
                          // Only the kind and an empty weekday set are given. Every other pattern
                          // field keeps the value GetData returned.
                          p.WeekDays = 0;
                      });
        // 4: daily, 22:00 to 02:00: occurrences overlap.
        cal.AddSeries("Night", EncodeDateTime(2026, 12, 14, 22, 0),
                      EncodeDateTime(2026, 12, 15, 2, 0), EveryDay);
        SaveCalendar(cal);
    }
};

// Each line's first word is its field name, so the list checks which fields appear and in what
// order.
TEST_F(DescribeCliTest, ShowsEveryFieldOfASingleEvent) {
    TCliResult r = Run({"describe", file, "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    std::vector<std::string> names;
    for (const std::string& line : lines)
        names.push_back(line.substr(0, line.find(' ')));
    // The ID, then the fields in storage order; no pattern lines for a single event.
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "Caption", "EventType", "Finish", "LabelColor",
                                               "Location", "Message", "Options", "ParentID",
                                               "RecurrenceIndex", "RecurrenceInfo", "ReminderDate",
                                               "ReminderMinutesBeforeStart", "ResourceID", "Start",
                                               "State", "ActualFinish", "ActualStart"}));
    // Names are padded to one width so the values line up, and the colour is followed by its label
    // name.
    EXPECT_NE(r.out.find("LabelColor                  0x00E49E84 (Business)"), std::string::npos);
    EXPECT_NE(r.out.find("Start                       2026-12-14 09:00\n"), std::string::npos);
    EXPECT_NE(r.out.find("EventType                   0 (etSingle)"), std::string::npos);
}

// Rent's end date is its third occurrence, 2027-02-28. Broken has no weekdays, which leaves an
// empty gap and a double space after "every". Night runs four hours from 22:00, past the next
// day's start.
TEST_F(DescribeCliTest, GivesEachSeriesItsStatusAndDescription) {
    struct Case {
        const char* id;
        const char* status;
        const char* description;
    } cases[] = {
        {"2", "short months",
         "Occurs day 31 of every month effective 2026-12-31 until 2027-02-28 from 09:00 to 09:30."},
        {"3", "invalid", "Occurs every  effective 2026-12-14 from 09:00 to 10:00."},
        {"4", "duration too long", "Occurs every day effective 2026-12-14 from 22:00 to 02:00."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TCliResult r = Run({"describe", file, c.id});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("Pattern check               ") + c.status + "\n"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(std::string("Recurrence                  ") + c.description + "\n"),
                  std::string::npos)
            << r.out;
    }
}

TEST_F(DescribeCliTest, ListsTheFirstOccurrencesAsThePatternYieldsThem) {
    // Three occurrences, then the series ends, however many are asked for.
    TCliResult r = Run({"describe", file, "2", "--occurrences", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string tail = r.out.substr(r.out.find("Occurrences:\n"));
    EXPECT_EQ(tail,
              "Occurrences:\n"
              "  0  2026-12-31 09:00  2026-12-31 09:30\n"
              "  1  2027-01-31 09:00  2027-01-31 09:30\n"
              "  2  2027-02-28 09:00  2027-02-28 09:30\n");

    // With two requested, indexes 0 and 1 appear and index 2 must not.
    TCliResult json = Run({"describe", file, "2", "--occurrences", "2", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    for (const char* expected :
         {"\"PatternStatus\": 1", "\"PatternStatusName\": \"short months\"", "\"Index\": 1",
          "\"Start\": \"2027-01-31T09:00:00\"", "\"Finish\": \"2027-01-31T09:30:00\""})
        EXPECT_NE(json.out.find(expected), std::string::npos) << expected;
    EXPECT_EQ(json.out.find("\"Index\": 2"), std::string::npos);

    // Zero occurrences prints only the heading.
    TCliResult none = Run({"describe", file, "2", "--occurrences", "0"});
    EXPECT_EQ(none.out.substr(none.out.find("Occurrences:")), "Occurrences:\n");
}

// Lookups that fail exit with 1, and arguments that cannot be used exit with 2. 99999999999 is
// larger than a 32-bit ID can hold, so it is refused as not an event ID.
TEST_F(DescribeCliTest, RefusesWhatItCannotDescribe) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"describe", file, "7"}, 1, "No event with ID 7"},
        {{"describe", file, "1", "--occurrences", "3"}, 1, "is not a series"},
        {{"describe", file, "2", "--occurrences", "-1"}, 2, "out of range"},
        {{"describe", file, "2", "--occurrences", "many"}, 2, "is not a whole number"},
        {{"describe", file, "99999999999"}, 2, "is not an event ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TCliResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace pb::test
