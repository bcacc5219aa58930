// Dates and durations as people type them, and the agenda's bounded sorting, in process.
#include <sstream>

#include "CliTestSupport.h"
#include "apps/cli/CliErrors.h"
#include "apps/cli/DayOrderedAgenda.h"
#include "apps/cli/UserInput.h"

namespace pb::test {
namespace {

// One expected parse: the value, and whether the text named a time of day.
struct DateCase {
    const char* text;
    TDateTime expected;
    bool hasTime;
};

TEST(UserDate, RelativeFormsAcrossAMonthAndAYearEnd) {
    // Wednesday 30 December 2026, 10:00.
    const TDateTime now = EncodeDateTime(2026, 12, 30, 10, 0);
    // +3d from 30 Dec crosses the year to 2 Jan. Weekday names count forward from tomorrow:
    // thursday gives 31 Dec, monday 4 Jan, and wed, from a Wednesday, 6 Jan.
    const DateCase cases[] = {
        {"today", EncodeDate(2026, 12, 30), false},
        {"Tomorrow", EncodeDate(2026, 12, 31), false},
        {"yesterday", EncodeDate(2026, 12, 29), false},
        {"+3d", EncodeDate(2027, 1, 2), false},
        {"-1w", EncodeDate(2026, 12, 23), false},
        {"+0d", EncodeDate(2026, 12, 30), false},
        {"+1m", EncodeDate(2027, 1, 30), false},
        {"+2m", EncodeDate(2027, 2, 28), false},  // no 30 February: the month's last day
        {"-1y", EncodeDate(2025, 12, 30), false},
        {"thursday", EncodeDate(2026, 12, 31), false},
        {"monday", EncodeDate(2027, 1, 4), false},
        {"wed", EncodeDate(2027, 1, 6), false},  // the coming Wednesday, never today
        {"9:00", EncodeDateTime(2026, 12, 30, 9, 0), true},
        {"tomorrow 7:05", EncodeDateTime(2026, 12, 31, 7, 5), true},
        {"fri 14:30", EncodeDateTime(2027, 1, 1, 14, 30), true},
        {"+2d 23:59", EncodeDateTime(2027, 1, 1, 23, 59), true},
        {"2027-01-01T9:00", EncodeDateTime(2027, 1, 1, 9, 0), true},
        {"2027-01-01 09:00", EncodeDateTime(2027, 1, 1, 9, 0), true},
        {"2027-01-01", EncodeDate(2027, 1, 1), false},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The option name "start" appears only in error messages. now gives both today's date and
        // the time that relative forms count from.
        TCliDate date = ParseUserDate(c.text, "start", now);
        EXPECT_EQ(date.Value, c.expected);
        // HasTime is true for the forms that name a time of day, and false for bare dates.
        EXPECT_EQ(date.HasTime, c.hasTime);
    }
    // Month steps from a month's last day, and a year from a leap day.
    EXPECT_EQ(ParseUserDate("+1m", "from", EncodeDate(2027, 1, 31)).Value, EncodeDate(2027, 2, 28));
    EXPECT_EQ(ParseUserDate("-1m", "from", EncodeDate(2027, 3, 31)).Value, EncodeDate(2027, 2, 28));
    // A year on from the leap day there is no 29 February, so the result clamps to the 28th, just
    // as month steps clamp to the month's last day.
    EXPECT_EQ(ParseUserDate("+1y", "from", EncodeDate(2024, 2, 29)).Value, EncodeDate(2025, 2, 28));
    EXPECT_EQ(ParseUserDate("+1d", "from", EncodeDate(2027, 2, 28)).Value, EncodeDate(2027, 3, 1));
}

TEST(UserDate, RefusesWhatItCannotReadNamingTheOption) {
    const TDateTime now = EncodeDateTime(2026, 12, 30, 10, 0);
    // Each text is a near miss: a unit without a number, a number without sign or unit, an hour or
    // minute out of range, a single minute digit, a day missing from its year, or separators that
    // are missing or trailing.
    for (const char* text :
         {"", "someday", "+3x", "+d", "3d", "+3", "9:60", "24:00", "9:5", "tomorrow 9", "tomorrow ",
          "-10000y", "+99999999d", "2026-02-29", "2026-12-30 9:00x", "monday9:00"}) {
        SCOPED_TRACE(text);
        try {
            ParseUserDate(text, "start", now);
            ADD_FAILURE() << "accepted";
        } catch (const EUsageError& e) {
            // Whatever the fault, the message must begin with the option name and the quoted text.
            EXPECT_EQ(std::string(e.what()).rfind("--start: \"", 0), 0u) << e.what();
        }
    }
}

TEST(UserDuration, MinutesOrUnits) {
    // 1w2d3h4m is 10080 + 2880 + 180 + 4 = 13144 minutes. Units can be mixed and written in upper
    // case, and a bare number means minutes.
    const std::pair<const char*, long long> cases[] = {
        {"90", 90},    {"0", 0},    {"1h30m", 90}, {"2d", 2880},
        {"1w", 10080}, {"45m", 45}, {"1H", 60},    {"1w2d3h4m", 10080 + 2880 + 180 + 4}};
    for (const auto& [text, minutes] : cases)
        EXPECT_EQ(ParseDuration(text, "duration", 1000000), minutes) << text;
    // A number after a unit needs a unit of its own, so 1h30 fails. Signs, fractions and results
    // above the limit fail too.
    for (const char* text : {"", "h", "1h30", "1x", "-5", "1.5h", "99999999999w"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ParseDuration(text, "duration", 1000000), EUsageError);
    }
    // The third argument caps the result: 2d is 2880 minutes, which is above 60.
    EXPECT_THROW(ParseDuration("2d", "duration", 60), EUsageError);
}

// The agenda written with room for every event and with room for only a few gives the same
// text: windows of days sorted one by one, and a crowded day in the storage's order.
TEST(DayOrderedAgenda, WindowsOfDaysGiveTheSameListing) {
    TestCalendar cal;
    // Stored in reverse time order, so sorting shows.
    for (int day = 20; day >= 1; --day)
        for (int hour : {15, 9})
            cal.Add("Day " + std::to_string(day), EncodeDateTime(2027, 3, day, hour, 0),
                    EncodeDateTime(2027, 3, day, hour, 30));
    // Twenty days with two events each, plus one daily occurrence per day, make the 60 entries
    // that Write returns.
    cal.AddSeries("Daily", EncodeDateTime(2027, 3, 1, 12, 0), EncodeDateTime(2027, 3, 1, 12, 5),
                  EveryDay);
    // Each call builds a fresh agenda over 1 to 20 March that may hold maxHeld events at once. It
    // reports the number of storage queries and the notes written to err.
    auto write = [&](std::size_t maxHeld, int* queries, std::string* notes) {
        std::ostringstream out, err;
        TDayOrderedAgenda agenda(cal.storage, EncodeDate(2027, 3, 1),
                                 EncodeDateTime(2027, 3, 20, 23, 59), maxHeld);
        EXPECT_EQ(agenda.Write(out, err), 60);
        *queries = agenda.Queries();
        *notes = err.str();
        return out.str();
    };
    int queries = 0;
    std::string notes;
    const std::string whole = write(1000, &queries, &notes);
    // With room for all 60 entries, one query is enough.
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(notes, "");
    // The IDs show the storage order. Day 20 at 15:00 was added first as ID 1, so day 1's 15:00
    // and 09:00 events are 39 and 40, and the series added last is 41.
    EXPECT_EQ(whole.rfind("Mon 1 Mar 2027\n  09:00-09:30  Day 1  (ID 40)\n"
                          "  12:00-12:05  Daily  [recurring]  (ID 41)\n"
                          "  15:00-15:30  Day 1  (ID 39)\n\nTue 2 Mar 2027\n",
                          0),
              0u)
        << whole;
    // With less room the agenda queries several windows of days, yet the printed text is the same.
    for (std::size_t maxHeld : {3, 7, 59}) {
        SCOPED_TRACE(maxHeld);
        EXPECT_EQ(write(maxHeld, &queries, &notes), whole);
        EXPECT_GT(queries, 1);
        EXPECT_EQ(notes, "");
    }
    // Two events a day fit nowhere: every day is listed in the storage's order.
    const std::string crowded = write(2, &queries, &notes);
    EXPECT_NE(crowded.find("Mon 1 Mar 2027\n  15:00-15:30  Day 1  (ID 39)\n"
                           "  09:00-09:30  Day 1  (ID 40)\n"),
              std::string::npos)
        << crowded;
    EXPECT_NE(notes.find("holds more than 2 events"), std::string::npos);
}

}  // namespace
}  // namespace pb::test
