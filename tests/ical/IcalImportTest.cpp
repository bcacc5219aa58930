// Importing: re-import by UID, rules no pattern can hold, zones, RFC 5545's own examples, and
// files that must be refused whole.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ical/IcalError.h"
#include "ical/IcalExporter.h"
#include "ical/IcalLimits.h"
#include "ical/IcalPrescan.h"
#include "storage/PatternExceptions.h"
#include "tests/ical/IcalTestSupport.h"

namespace pb::test {
namespace {

std::string Calendar(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events +
           "END:VCALENDAR\r\n";
}

std::string Event(const std::string& body) {
    return "BEGIN:VEVENT\r\nDTSTAMP:20260101T000000Z\r\n" + body + "END:VEVENT\r\n";
}

// Collects the second element of each tuple Shown returns for the window and sorts them, so
// comparisons do not depend on the order Shown yields them.
std::vector<TDateTime> Starts(TSchedulerStorage& storage, TDateTime from, TDateTime to) {
    std::vector<TDateTime> out;
    for (const TShown& s : Shown(storage, from, to))
        out.push_back(std::get<1>(s));
    std::sort(out.begin(), out.end());
    return out;
}

TDateTime At(int y, int m, int d, int h = 0, int n = 0) {
    return EncodeDateTime(y, m, d, h, n);
}

TEST(IcalImport, ReimportByUidUpdatesInPlaceAndReplacesExceptions) {
    TIcalStorage s;
    const std::string first = Calendar(
        Event("UID:abc@example\r\nSUMMARY:Standup\r\nDTSTART:20260105T090000\r\n"
              "DTEND:20260105T091500\r\nRRULE:FREQ=DAILY;COUNT=5\r\nEXDATE:20260107T090000\r\n") +
        Event("UID:one@example\r\nSUMMARY:Dentist\r\nDTSTART:20260110T100000\r\n"
              "DTEND:20260110T110000\r\n"));
    // First import: a five-day daily series from 5 January with 7 January excluded by EXDATE, plus
    // one single event.
    s.Import(first);
    ASSERT_EQ(s.storage.EventCount(), 3);  // series, its deleted occurrence, single
    // Kept to check that the re-imported series is the same stored event and not a new one.
    const TValue seriesId = s.storage.Events(0).ID();
    // The series moves, loses its exception and gains a changed occurrence; the single is
    // renamed.
    const std::string second = Calendar(
        Event("UID:abc@example\r\nSUMMARY:Standup\r\nDTSTART:20260105T093000\r\n"
              "DTEND:20260105T094500\r\nRRULE:FREQ=DAILY;COUNT=5\r\n") +
        Event("UID:abc@example\r\nRECURRENCE-ID:20260108T093000\r\nSUMMARY:Standup late\r\n"
              "DTSTART:20260108T110000\r\nDTEND:20260108T111500\r\n") +
        Event("UID:one@example\r\nSUMMARY:Dentist (moved)\r\nDTSTART:20260111T100000\r\n"
              "DTEND:20260111T110000\r\n"));
    TIcalImportResult result = s.Import(second);
    EXPECT_EQ(result.Added, 0);
    // The series and the single are matched by UID and count as updated; the new changed
    // occurrence is counted in neither figure.
    EXPECT_EQ(result.Updated, 2);
    ASSERT_EQ(s.storage.EventCount(), 3);
    TSchedulerEvent* series = s.storage.GetEventByID(seriesId);
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->Start(), At(2026, 1, 5, 9, 30));
    // Recurrence index 3 is 8 January, counting 5 January as 0; the RECURRENCE-ID 20260108T093000
    // names it by the moved 09:30 start.
    TSchedulerEvent* changed = FindException(*series, 3);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->EventType(), etChangedOccurrence);
    // Index 2 is 7 January, excluded by the first file's EXDATE; the second file has none, so the
    // deleted occurrence must be gone.
    EXPECT_EQ(FindException(*series, 2), nullptr);
    // Five daily starts at 09:30 from 5 to 9 January, with 8 January replaced by the 11:00 change,
    // plus the single moved to 11 January at 10:00.
    EXPECT_EQ(
        Starts(s.storage, At(2026, 1, 1), At(2026, 2, 1)),
        (std::vector<TDateTime>{At(2026, 1, 5, 9, 30), At(2026, 1, 6, 9, 30), At(2026, 1, 7, 9, 30),
                                At(2026, 1, 8, 11), At(2026, 1, 9, 9, 30), At(2026, 1, 11, 10)}));
}

TEST(IcalImport, ReimportOfOwnExportDoesNotDuplicate) {
    TIcalStorage s;
    s.Import(Calendar(Event("UID:x1\r\nSUMMARY:A\r\nDTSTART:20260110T100000\r\n")));
    TIcalExportOptions options;
    // Exporting with the storage's UID table lets the export carry the UID the event was imported
    // under, so importing the text again updates it instead of adding, as the expectations below
    // require.
    options.Uids = &s.uids;
    const std::string text = ExportIcal(s.storage, options).Text;
    TIcalImportResult again = s.Import(text);
    EXPECT_EQ(again.Added, 0);
    EXPECT_EQ(again.Updated, 1);
    EXPECT_EQ(s.storage.EventCount(), 1);
}

TEST(IcalImport, RenamedEventKeepsNoStaleUidAndIsAddedAnew) {
    // The table's caption check: an event renamed since (or a new event that got a freed ID)
    // is not taken for the imported one.
    TIcalStorage s;
    s.Import(Calendar(Event("UID:x1\r\nSUMMARY:A\r\nDTSTART:20260110T100000\r\n")));
    // Renaming the stored event breaks the caption check, so the UID x1 no longer leads to it.
    s.storage.Events(0).SetCaption("Mine now");
    TIcalImportResult again =
        s.Import(Calendar(Event("UID:x1\r\nSUMMARY:A\r\nDTSTART:20260110T100000\r\n")));
    // The UID matches nothing, so the event is added as new and the renamed one is left as it was.
    EXPECT_EQ(again.Added, 1);
    ASSERT_EQ(s.storage.EventCount(), 2);
    EXPECT_EQ(s.storage.Events(0).Caption(), "Mine now");
}

struct TExpandCase {
    const char* name;
    std::string body;
    int expected;  // single events made
};

class IcalNonExpressible : public ::testing::TestWithParam<TExpandCase> {};

// Planning and applying are done as separate steps so the plan's notes can be checked before
// anything is stored.
TEST_P(IcalNonExpressible, BecomesSingleEventsUpToTheHorizonAndIsReported) {
    TIcalStorage s;
    TIcalImportOptions options;
    // Week start is fixed to Monday; the WeekStartOtherGrouping case depends on the file's WKST=SU
    // differing from it.
    options.WeekStart = dMonday;
    options.Now = s.time.Now();
    options.HorizonDays = 365;
    TIcalImportPlan plan =
        PlanIcalImport(Calendar(Event("UID:n1\r\nSUMMARY:N\r\n" + GetParam().body)), options);
    ASSERT_EQ(plan.Notes.size(), 1u);
    EXPECT_NE(plan.Notes[0].find("line 4"), std::string::npos) << plan.Notes[0];
    ApplyIcalImport(s.storage, s.uids, plan, false);
    EXPECT_EQ(s.storage.EventCount(), GetParam().expected);
    // Every expanded occurrence must be stored as a plain single event, never as a pattern or an
    // exception.
    for (int i = 0; i < s.storage.EventCount(); ++i)
        EXPECT_EQ(s.storage.Events(i).EventType(), etSingle);
}

// Each body holds a rule the pattern cannot express. Expected counts follow COUNT, or DTSTART plus
// each RDATE, and Minutely, which has no COUNT, is capped at kIcalMaxExpandedOccurrences.
// StartOffRule starts on Tuesday 6 January 2026 while the rule names Mondays.
// WeekStartOtherGrouping starts on Sunday 4 January with WKST=SU against the Monday week start set
// above.
INSTANTIATE_TEST_SUITE_P(
    Rules, IcalNonExpressible,
    ::testing::Values(
        TExpandCase{"ByHour", "DTSTART:20260105T090000\r\nRRULE:FREQ=DAILY;BYHOUR=9,15;COUNT=6\r\n",
                    6},
        TExpandCase{"SeveralMonthDays",
                    "DTSTART:20260101T090000\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=1,15;COUNT=5\r\n", 5},
        TExpandCase{"Hourly", "DTSTART:20260105T090000\r\nRRULE:FREQ=HOURLY;INTERVAL=5;COUNT=4\r\n",
                    4},
        TExpandCase{"RdateList",
                    "DTSTART:20260105T090000\r\nRDATE:20260107T090000,20260301T090000\r\n", 3},
        // RFC 5545 skips months without a 31st; the pattern would take their last day.
        TExpandCase{"Day31", "DTSTART:20260131T090000\r\nRRULE:FREQ=MONTHLY;COUNT=4\r\n", 4},
        TExpandCase{"StartOffRule",
                    "DTSTART:20260106T090000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=3\r\n", 3},
        TExpandCase{"Minutely", "DTSTART:20260105T090000\r\nRRULE:FREQ=MINUTELY\r\n",
                    static_cast<int>(kIcalMaxExpandedOccurrences)},
        TExpandCase{"WeekStartOtherGrouping",
                    "DTSTART:20260104T090000\r\nRRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,MO;"
                    "WKST=SU;COUNT=4\r\n",
                    4}),
    [](const auto& info) { return std::string(info.param.name); });

// TZ is switched to Europe/Berlin only around the import and restored before any ASSERT, since a
// failing ASSERT returns early and would leave the process in that zone for later tests.
TEST(IcalImport, ZonedAndUtcTimesBecomeLocal) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    TIcalStorage s;
    s.Import(
        Calendar(Event("UID:z1\r\nSUMMARY:NY\r\nDTSTART;TZID=America/New_York:20260615T090000\r\n"
                       "DTEND;TZID=America/New_York:20260615T100000\r\n") +
                 Event("UID:z2\r\nSUMMARY:UTC\r\nDTSTART:20260115T120000Z\r\nDURATION:PT30M\r\n")));
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    ASSERT_EQ(s.storage.EventCount(), 2);
    // 09:00 in New York in June is 13:00 UTC under daylight time, which is 15:00 in Berlin summer
    // time.
    EXPECT_EQ(s.storage.Events(0).Start(), At(2026, 6, 15, 15));
    EXPECT_EQ(s.storage.Events(0).Finish(), At(2026, 6, 15, 16));
    // 12:00 UTC in January is 13:00 in Berlin winter time; DURATION:PT30M gives the 13:30 finish.
    EXPECT_EQ(s.storage.Events(1).Start(), At(2026, 1, 15, 13));
    EXPECT_EQ(s.storage.Events(1).Finish(), At(2026, 1, 15, 13, 30));
}

// RFC 5545 section 3.8.5.3's examples, written out by hand with the dates the RFC lists.
struct TRfcCase {
    const char* name;
    const char* dtstart;
    const char* rrule;
    std::vector<TDateTime> first;  // the first occurrences the RFC lists
    bool pattern;                  // kept as a recurrence pattern
};

class IcalRfcExamples : public ::testing::TestWithParam<TRfcCase> {};

TEST_P(IcalRfcExamples, GiveTheListedDates) {
    const TRfcCase& c = GetParam();
    TIcalStorage s(dMonday);
    // Passes 3 * 366 + 400 = 1498 as Import's second argument, far beyond the 365 HorizonDays used
    // for the expansion cases above.
    TIcalImportResult r =
        s.Import(Calendar(Event(std::string("UID:rfc\r\nSUMMARY:R\r\nDTSTART:") + c.dtstart +
                                "\r\nDURATION:PT1H\r\nRRULE:" + c.rrule + "\r\n")),
                 3 * 366 + 400);
    ASSERT_GE(s.storage.EventCount(), 1);
    EXPECT_EQ(s.storage.Events(0).EventType() == etPattern, c.pattern);
    std::vector<TDateTime> shown = Starts(s.storage, At(1997, 1, 1), At(2000, 12, 31));
    // Open-ended rules such as EveryOtherDay give more dates in the window than the RFC lists, so
    // after the size check only the listed prefix is compared.
    ASSERT_GE(shown.size(), c.first.size());
    shown.resize(c.first.size());
    EXPECT_EQ(shown, c.first);
}

// Every listed RFC date is at 09:00, the time of each DTSTART.
TDateTime T(int y, int m, int d) {
    return EncodeDateTime(y, m, d, 9, 0);
}

// Rows marked true map onto a pattern, such as BYMONTHDAY=-1 or weekdays with BYSETPOS=-1. Rows
// marked false, such as -2MO, BYMONTHDAY=-3, BYSETPOS=3 or two months a year, are expected as
// single events.
INSTANTIATE_TEST_SUITE_P(
    Rfc5545, IcalRfcExamples,
    ::testing::Values(
        TRfcCase{"Daily10",
                 "19970902T090000",
                 "FREQ=DAILY;COUNT=10",
                 {T(1997, 9, 2), T(1997, 9, 3), T(1997, 9, 4), T(1997, 9, 5), T(1997, 9, 6),
                  T(1997, 9, 7), T(1997, 9, 8), T(1997, 9, 9), T(1997, 9, 10), T(1997, 9, 11)},
                 true},
        TRfcCase{"EveryOtherDay",
                 "19970902T090000",
                 "FREQ=DAILY;INTERVAL=2",
                 {T(1997, 9, 2), T(1997, 9, 4), T(1997, 9, 6), T(1997, 9, 8)},
                 true},
        TRfcCase{"Every10Days5",
                 "19970902T090000",
                 "FREQ=DAILY;INTERVAL=10;COUNT=5",
                 {T(1997, 9, 2), T(1997, 9, 12), T(1997, 9, 22), T(1997, 10, 2), T(1997, 10, 12)},
                 true},
        TRfcCase{"WeeklyUntil",
                 "19970902T090000",
                 "FREQ=WEEKLY;UNTIL=19971007T000000Z",
                 {T(1997, 9, 2), T(1997, 9, 9), T(1997, 9, 16), T(1997, 9, 23), T(1997, 9, 30)},
                 true},
        TRfcCase{"WeeklyTuTh",
                 "19970902T090000",
                 "FREQ=WEEKLY;COUNT=10;WKST=SU;BYDAY=TU,TH",
                 {T(1997, 9, 2), T(1997, 9, 4), T(1997, 9, 9), T(1997, 9, 11), T(1997, 9, 16),
                  T(1997, 9, 18), T(1997, 9, 23), T(1997, 9, 25), T(1997, 9, 30), T(1997, 10, 2)},
                 true},
        TRfcCase{"EveryOtherWeekMoWeFr",
                 "19970901T090000",
                 "FREQ=WEEKLY;INTERVAL=2;UNTIL=19971224T000000Z;WKST=SU;BYDAY=MO,WE,FR",
                 {T(1997, 9, 1), T(1997, 9, 3), T(1997, 9, 5), T(1997, 9, 15), T(1997, 9, 17),
                  T(1997, 9, 19), T(1997, 9, 29)},
                 true},
        TRfcCase{"MonthlyFirstFriday",
                 "19970905T090000",
                 "FREQ=MONTHLY;COUNT=10;BYDAY=1FR",
                 {T(1997, 9, 5), T(1997, 10, 3), T(1997, 11, 7), T(1997, 12, 5), T(1998, 1, 2),
                  T(1998, 2, 6), T(1998, 3, 6), T(1998, 4, 3), T(1998, 5, 1), T(1998, 6, 5)},
                 true},
        TRfcCase{"MonthlySecondToLastMonday",
                 "19970922T090000",
                 "FREQ=MONTHLY;COUNT=6;BYDAY=-2MO",
                 {T(1997, 9, 22), T(1997, 10, 20), T(1997, 11, 17), T(1997, 12, 22), T(1998, 1, 19),
                  T(1998, 2, 16)},
                 false},
        TRfcCase{"MonthlyThirdToLastDay",
                 "19970928T090000",
                 "FREQ=MONTHLY;BYMONTHDAY=-3",
                 {T(1997, 9, 28), T(1997, 10, 29), T(1997, 11, 28), T(1997, 12, 29), T(1998, 1, 29),
                  T(1998, 2, 26)},
                 false},
        TRfcCase{"MonthlyLastDay",
                 "19970930T090000",
                 "FREQ=MONTHLY;BYMONTHDAY=-1;COUNT=4",
                 {T(1997, 9, 30), T(1997, 10, 31), T(1997, 11, 30), T(1997, 12, 31)},
                 true},
        TRfcCase{"YearlyJuneJuly",
                 "19970610T090000",
                 "FREQ=YEARLY;COUNT=10;BYMONTH=6,7",
                 {T(1997, 6, 10), T(1997, 7, 10), T(1998, 6, 10), T(1998, 7, 10), T(1999, 6, 10),
                  T(1999, 7, 10)},
                 false},
        TRfcCase{"ThirdWeekdayOfMonth",
                 "19970904T090000",
                 "FREQ=MONTHLY;COUNT=3;BYDAY=TU,WE,TH;BYSETPOS=3",
                 {T(1997, 9, 4), T(1997, 10, 7), T(1997, 11, 6)},
                 false},
        TRfcCase{"LastWorkDayOfMonth",
                 "19970930T090000",
                 "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
                 {T(1997, 9, 30), T(1997, 10, 31), T(1997, 11, 28), T(1997, 12, 31), T(1998, 1, 30),
                  T(1998, 2, 27), T(1998, 3, 31)},
                 true},
        TRfcCase{"EveryThursdayInMarch",
                 "19970313T090000",
                 "FREQ=YEARLY;BYMONTH=3;BYDAY=TH",
                 {T(1997, 3, 13), T(1997, 3, 20), T(1997, 3, 27), T(1998, 3, 5), T(1998, 3, 12)},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that must be refused whole, with the line or component named.
struct TBadCase {
    const char* name;
    std::string text;
    const char* expected;  // part of the message
};

// Opens VCALENDAR and then depth X-DEEP components without closing any, so the nesting limit is
// reached before the missing END lines matter.
std::string Nested(int depth) {
    std::string text = "BEGIN:VCALENDAR\r\n";
    for (int i = 0; i < depth; ++i)
        text += "BEGIN:X-DEEP\r\n";
    return text;
}

class IcalBadInput : public ::testing::TestWithParam<TBadCase> {};

// A stored event is added before the import. After a refused file it must be the only event and
// unchanged, so nothing of the file is applied, not even a good event placed before the bad one.
TEST_P(IcalBadInput, IsRefusedWithItsLineAndChangesNothing) {
    TIcalStorage s;
    AddEvent(s.storage, "kept", At(2026, 1, 5, 9), At(2026, 1, 5, 10));
    try {
        s.Import(GetParam().text);
        // Reached only if Import returns normally; FAIL() then ends the test.
        FAIL() << "imported";
    } catch (const EIcalError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().expected), std::string::npos) << e.what();
    }
    ASSERT_EQ(s.storage.EventCount(), 1);
    EXPECT_EQ(s.storage.Events(0).Caption(), "kept");
}

// A valid event placed before faulty ones, so their errors name a later line and the file holds
// something that could have been imported.
const std::string kGood = Event("UID:g\r\nSUMMARY:good\r\nDTSTART:20260105T090000\r\n");

INSTANTIATE_TEST_SUITE_P(
    Files, IcalBadInput,
    ::testing::Values(
        TBadCase{"NotIcalendar", "Hello, world\r\nthis is text\r\n", "line 1: not an iCalendar"},
        TBadCase{"Empty", "", "empty"},
        TBadCase{"Truncated", Calendar(kGood).substr(0, 120), "ends inside BEGIN:VEVENT of line 4"},
        TBadCase{"EndBeforeStart",
                 Calendar(kGood + Event("UID:b\r\nSUMMARY:bad\r\nDTSTART:20260105T090000\r\n"
                                        "DTEND:20260105T080000\r\n")),
                 "line 10 (VEVENT \"bad\"): DTEND lies before DTSTART"},
        TBadCase{"UnknownZone",
                 Calendar(kGood + Event("UID:z\r\nSUMMARY:zone\r\n"
                                        "DTSTART;TZID=Mars/Olympus_Mons:20260105T090000\r\n")),
                 "unknown time zone \"Mars/Olympus_Mons\""},
        TBadCase{"HugeLine",
                 Calendar(Event("UID:h\r\nDTSTART:20260105T090000\r\nDESCRIPTION:" +
                                std::string(3 * 1024 * 1024, 'x') + "\r\n")),
                 "line 8: a content line longer than"},
        TBadCase{"HugeFoldedLine",
                 [] {
                     // Each physical line is 70 bytes plus a CRLF and a leading space, which joins
                     // it to the one before when unfolded; 8000 of them give 560000 bytes, so the
                     // length limit applies to the unfolded line.
                     std::string folded = "DESCRIPTION:";
                     for (int i = 0; i < 8000; ++i)
                         folded += std::string(70, 'y') + "\r\n ";
                     return Calendar(
                         Event("UID:f\r\nDTSTART:20260105T090000\r\n" + folded + "\r\n"));
                 }(),
                 "a content line longer than"},
        TBadCase{"NestedTenThousand", Nested(10000), "nested more than"},
        TBadCase{"MismatchedEnd", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VALARM\r\n",
                 "line 3: END:VALARM does not close BEGIN:VEVENT of line 2"},
        TBadCase{"NoDtstart", Calendar(Event("UID:n\r\nSUMMARY:nostart\r\n")),
                 "line 4 (VEVENT \"nostart\"): no DTSTART"},
        TBadCase{"BadDate", Calendar(Event("UID:d\r\nSUMMARY:date\r\nDTSTART:20261345T990000\r\n")),
                 "line 4 (VEVENT \"date\")"},
        TBadCase{"DuplicateUid", Calendar(kGood + kGood), "already used by the event of line 4"},
        // Names folded across lines are read whole, and named by their first line.
        TBadCase{"FoldedMismatchedEnd",
                 "BEGIN:VCALENDAR\r\nBEGIN:VEV\r\n ENT\r\nEND:VAL\r\n\tARM\r\n",
                 "line 4: END:VALARM does not close BEGIN:VEVENT of line 2"},
        TBadCase{"NulByte", std::string("BEGIN:VCALENDAR\r\nX-A:a\r\nX-B:b\0c\r\n", 33),
                 "line 3: a NUL byte"},
        // Of two faults the one on the earlier line is reported.
        TBadCase{"NulAfterHugeLine",
                 "BEGIN:VCALENDAR\r\nX-A:" + std::string(300 * 1024, 'x') +
                     std::string("\r\nX-B:\0\r\n", 9),
                 "line 2: a content line longer than"}),
    [](const auto& info) { return std::string(info.param.name); });

// A million empty VEVENTs; PrescanIcal alone is called and must refuse the file by counting them.
TEST(IcalImport, MillionEventsAreRefusedBeforeParsing) {
    std::string text = "BEGIN:VCALENDAR\r\n";
    const std::string one = "BEGIN:VEVENT\r\nEND:VEVENT\r\n";
    // Each event is 26 bytes and header plus footer are 17 + 15 = 32, so the reserve of 26000032
    // bytes holds the whole text without regrowing.
    text.reserve(one.size() * 1000000 + 32);
    for (int i = 0; i < 1000000; ++i)
        text += one;
    text += "END:VCALENDAR\r\n";
    try {
        PrescanIcal(text);
        FAIL();
    } catch (const EIcalError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 250000 events"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace pb::test
