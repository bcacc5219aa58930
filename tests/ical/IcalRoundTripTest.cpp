// Export then import: the same stored fields and the same occurrences over ten years.
#include <gtest/gtest.h>

#include "ical/IcalExporter.h"
#include "storage/PatternExceptions.h"
#include "storage/SchedulerEventLabels.h"
#include "tests/ical/IcalTestSupport.h"

namespace pb::test {
namespace {

// One source event; the all-day flag and pattern apply only when set, and pattern is used only for
// series rows.
struct TCase {
    const char* caption;
    TDateTime start, finish;
    bool allDay = false;
    bool series = false;
    TPatternSpec pattern{};
};

// Hours and minutes default to 0 when left out.
TDateTime At(int y, int m, int d, int h = 0, int n = 0) {
    return EncodeDateTime(y, m, d, h, n);
}

// Weekday bit masks, one bit per day, shifted by that day's constant.
constexpr std::uint8_t kMon = 1 << dMonday, kFri = 1 << dFriday, kSun = 1 << dSunday,
                       kWed = 1 << dWednesday;

const std::vector<TCase>& Cases() {
    // Rows cover singles, all-day spans, every recurrence kind, counts and end dates, and months
    // without a 29th, 30th or 31st; rows whose captions say last use day index 5.
    static const std::vector<TCase> cases = {
        {"single", At(2026, 1, 7, 10), At(2026, 1, 7, 11, 30)},
        {"across midnight", At(2026, 1, 9, 23), At(2026, 1, 10, 1)},
        {"zero length", At(2026, 1, 9, 12), At(2026, 1, 9, 12)},
        {"all-day", At(2026, 2, 14), At(2026, 2, 15), true},
        {"all-day three days", At(2026, 3, 1), At(2026, 3, 4), true},
        {"daily every 3, 10 times",
         At(2026, 1, 5, 9),
         At(2026, 1, 5, 9, 30),
         false,
         true,
         {rkDaily, 3, dkDay, 1, 0, 1, 10}},
        {"every weekday",
         At(2026, 1, 5, 8),
         At(2026, 1, 5, 8, 15),
         false,
         true,
         {rkDaily, 1, dkWeekday, 1}},
        {"every weekend day until",
         At(2026, 1, 10, 10),
         At(2026, 1, 10, 12),
         false,
         true,
         {rkDaily, 1, dkWeekendDay, 1, 0, 1, 0, At(2027, 6, 30)}},
        {"weekly 2 Mon Fri",
         At(2026, 1, 5, 10),
         At(2026, 1, 5, 10, 45),
         false,
         true,
         {rkWeekly, 2, dkDayOfMonth, 1, kMon | kFri}},
        {"weekly 2 Sun Mon",
         At(2026, 1, 11, 18),
         At(2026, 1, 11, 19),
         false,
         true,
         {rkWeekly, 2, dkDayOfMonth, 1, kSun | kMon}},
        {"weekly 3 Wed count",
         At(2026, 1, 7, 7),
         At(2026, 1, 7, 8),
         false,
         true,
         {rkWeekly, 3, dkDayOfMonth, 1, kWed, 1, 12}},
        {"monthly 15th",
         At(2026, 1, 15, 12),
         At(2026, 1, 15, 13),
         false,
         true,
         {rkMonthly, 1, dkDayOfMonth, 15}},
        {"monthly 31st",
         At(2026, 1, 31, 9),
         At(2026, 1, 31, 10),
         false,
         true,
         {rkMonthly, 1, dkDayOfMonth, 31}},
        {"monthly 30th every 2",
         At(2026, 1, 30, 9),
         At(2026, 1, 30, 10),
         false,
         true,
         {rkMonthly, 2, dkDayOfMonth, 30}},
        {"monthly 29th",
         At(2026, 1, 29, 9),
         At(2026, 1, 29, 10),
         false,
         true,
         {rkMonthly, 1, dkDayOfMonth, 29}},
        {"monthly last day",
         At(2026, 1, 31, 17),
         At(2026, 1, 31, 18),
         false,
         true,
         {rkMonthly, 1, dkDay, 5}},
        {"monthly second day",
         At(2026, 1, 2, 17),
         At(2026, 1, 2, 18),
         false,
         true,
         {rkMonthly, 1, dkDay, 2}},
        {"monthly last Friday",
         At(2026, 1, 30, 16),
         At(2026, 1, 30, 17),
         false,
         true,
         {rkMonthly, 1, dkFriday, 5}},
        {"monthly second Tuesday every 3",
         At(2026, 1, 13, 16),
         At(2026, 1, 13, 17),
         false,
         true,
         {rkMonthly, 3, dkTuesday, 2}},
        {"monthly first weekday",
         At(2026, 2, 2, 9),
         At(2026, 2, 2, 9, 30),
         false,
         true,
         {rkMonthly, 1, dkWeekday, 1}},
        {"monthly last weekday",
         At(2026, 1, 30, 9),
         At(2026, 1, 30, 9, 30),
         false,
         true,
         {rkMonthly, 1, dkWeekday, 5}},
        {"monthly first weekend day",
         At(2026, 1, 3, 9),
         At(2026, 1, 3, 9, 30),
         false,
         true,
         {rkMonthly, 1, dkWeekendDay, 1}},
        {"monthly last weekend day count",
         At(2026, 1, 31, 9),
         At(2026, 1, 31, 9, 30),
         false,
         true,
         {rkMonthly, 1, dkWeekendDay, 5, 0, 1, 20}},
        {"yearly 29 February",
         At(2028, 2, 29),
         At(2028, 3, 1),
         true,
         true,
         {rkYearly, 2, dkDayOfMonth, 29}},
        {"yearly last Monday of May",
         At(2026, 5, 25, 11),
         At(2026, 5, 25, 12),
         false,
         true,
         {rkYearly, 5, dkMonday, 5}},
        {"yearly 24 December every 2 years",
         At(2026, 12, 24, 18),
         At(2026, 12, 24, 22),
         false,
         true,
         {rkYearly, 12, dkDayOfMonth, 24, 0, 2}},
        {"yearly fourth weekday of November",
         At(2026, 11, 5, 9),
         At(2026, 11, 5, 10),
         false,
         true,
         {rkYearly, 11, dkWeekday, 4}},
        {"yearly last day of February",
         At(2026, 2, 28, 9),
         At(2026, 2, 28, 10),
         false,
         true,
         {rkYearly, 2, dkDay, 5, 0, 1, 0, At(2033, 1, 1)}},
        {"weekly all-day",
         At(2026, 1, 9),
         At(2026, 1, 10),
         true,
         true,
         {rkWeekly, 1, dkDayOfMonth, 1, kFri, 1, 30}},
        {"series with exceptions",
         At(2026, 1, 6, 14),
         At(2026, 1, 6, 15),
         false,
         true,
         {rkWeekly, 1, dkDayOfMonth, 1, 1 << dTuesday, 1, 8}},
    };
    return cases;
}

// Labels, states, reminders and texts spread over the table.
void Decorate(TSchedulerEvent& e, std::size_t i) {
    // Row i takes label i modulo the label count and state i modulo 4, has a reminder on rows not
    // divisible by 3, and sets 5 × i minutes before start, so the fields vary across the table.
    const TSchedulerEventLabels& labels = EventLabels();
    e.SetLabelColor(labels.Items(static_cast<int>(i % labels.Count())).Color());
    e.SetState(static_cast<std::int32_t>(i % 4));
    e.SetReminder(i % 3 != 0);
    e.SetReminderMinutesBeforeStart(static_cast<std::int32_t>(5 * i));
    // Odd rows get a location with a semicolon and a comma, characters iCalendar text must escape.
    if (i % 2)
        e.SetLocation("Room " + std::to_string(i) + "; floor 2, east");
    // Rows 1, 6, 11, 16, 21 and 26 get a message with newlines, a backslash, a semicolon and
    // non-ASCII bytes.
    if (i % 5 == 1)
        e.SetMessage("Line one\nline two, with \\ and ; too\n\xC3\xA4\xC3\xB6\xC3\xBC");
}

// Source and target storages share the fixture's week start; SetUp fills only the source, and the
// test imports its export into the target.
class IcalRoundTrip : public ::testing::TestWithParam<TDay> {
protected:
    void SetUp() override {
        source = std::make_unique<TIcalStorage>(GetParam());
        target = std::make_unique<TIcalStorage>(GetParam());
        TSchedulerStorage& s = source->storage;
        for (std::size_t i = 0; i < Cases().size(); ++i) {
            const TCase& c = Cases()[i];
            TSchedulerEvent* e = AddEvent(s, c.caption, c.start, c.finish);
            if (c.allDay)
                e->SetAllDayEvent(true);
            Decorate(*e, i);
            if (c.series)
                MakeSeries(*e, c.pattern);
        }
        // Deleted occurrence 2, changed occurrence 4 (an hour later, its own caption), and a
        // deleted all-day occurrence.
        AddException("series with exceptions", 2, etDeletedOccurrence, 0);
        // With the first occurrence at index 0, the weekly Tuesday series from 6 January 2026
        // loses 20 January and has 3 February moved to 15:00 to 16:00, and the Friday all-day
        // series loses 30 January.
        AddException("series with exceptions", 4, etChangedOccurrence, 1.0 / 24);
        AddException("weekly all-day", 3, etDeletedOccurrence, 0);
        AddException("monthly 31st", 1, etChangedOccurrence, -2.0 / 24);
    }

    // Returns the series or single with this caption and skips exceptions, which AddException
    // copies with the series' caption unless they are changed ones.
    TSchedulerEvent& Find(TSchedulerStorage& s, const std::string& caption) {
        for (int i = 0; i < s.EventCount(); ++i) {
            TSchedulerEvent& e = s.Events(i);
            if (e.Caption() == caption && (e.EventType() == etSingle || e.EventType() == etPattern))
                return e;
        }
        // The first event is returned only so the caller has a reference; the failure is already
        // recorded.
        ADD_FAILURE() << "no event " << caption;
        return s.Events(0);
    }

    void AddException(const std::string& caption, int k, std::int32_t type, TDateTime shift) {
        TSchedulerStorage& s = source->storage;
        TSchedulerEvent& pattern = Find(s, caption);
        // The calculator runs to kFarFutureDay so any index within the series can be reached.
        TSchedulerOccurrenceCalculator calc(pattern.SeriesPattern(), pattern.Start(), kFarFutureDay);
        // ASSERT_TRUE returns only from this helper; SetUp goes on to the next exception.
        ASSERT_TRUE(calc.SeekToIndex(k));
        TSchedulerEvent* x = s.CreateEvent();
        // Copies the whole series event, then overrides type, parent, index and times so it
        // becomes occurrence k.
        x->Assign(pattern);
        x->SetEventType(type);
        x->SetParentID(pattern.ID());
        x->SetRecurrenceIndex(k);
        // Start and finish move by the same shift, keeping the occurrence's length.
        x->SetStart(IncDateTime(calc.OccurrenceStart(), shift));
        x->SetFinish(IncDateTime(calc.OccurrenceFinish(), shift));
        if (type == etChangedOccurrence)
            x->SetCaption(caption + " (moved)");
        x->Post();
    }

    std::unique_ptr<TIcalStorage> source, target;
};

TEST_P(IcalRoundTrip, KeepsFieldsPatternsExceptionsAndOccurrences) {
    TIcalExportResult exported = ExportIcal(source->storage, {});
    // The streamed note is evaluated only when the expectation fails, that is when Notes is not
    // empty, so Notes[0] exists then.
    EXPECT_TRUE(exported.Notes.empty()) << exported.Notes[0];
    TIcalImportResult imported = target->Import(exported.Text);
    // Only the 30 rows count as added; the four exceptions are expected not to be counted.
    EXPECT_EQ(imported.Added, static_cast<int>(Cases().size()));

    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.caption);
        TSchedulerEvent& a = Find(source->storage, c.caption);
        TSchedulerEvent& b = Find(target->storage, c.caption);
        EXPECT_EQ(a.EventType(), b.EventType());
        EXPECT_EQ(a.Start(), b.Start());
        EXPECT_EQ(a.Finish(), b.Finish());
        EXPECT_EQ(a.Options(), b.Options());
        EXPECT_EQ(a.Location(), b.Location());
        EXPECT_EQ(a.Message(), b.Message());
        EXPECT_EQ(a.LabelColor(), b.LabelColor());
        EXPECT_EQ(a.State(), b.State());
        // Reminder fields are compared only where a reminder is set, which Decorate turns off on
        // every third row.
        if (a.Reminder()) {
            EXPECT_EQ(a.ReminderMinutesBeforeStart(), b.ReminderMinutesBeforeStart());
            EXPECT_EQ(a.ReminderDate(), b.ReminderDate());
        }
        if (c.series) {
            // Both series' recurrence bytes are decoded and compared field by field, skipping
            // fields the kind does not use.
            const TRecurrenceData x = TRecurrenceData::Decode(a.RecurrenceInfoBytes());
            const TRecurrenceData y = TRecurrenceData::Decode(b.RecurrenceInfoBytes());
            EXPECT_EQ(x.RecurrenceKind, y.RecurrenceKind);
            EXPECT_EQ(x.OccurrenceCount, y.OccurrenceCount);
            // The end date is compared only for rows that end by date, with count 0.
            if (x.OccurrenceCount == 0)
                EXPECT_EQ(x.EndDate, y.EndDate);
            if (x.RecurrenceKind == rkWeekly)
                EXPECT_EQ(x.WeekDays, y.WeekDays);
            // Daily rows compare the interval only for the dkDay kind; weekday and weekend-day
            // rows are not checked.
            if (x.RecurrenceKind != rkDaily || x.DayKind == dkDay) {
                EXPECT_EQ(x.Interval, y.Interval);
            }
            // Kinds from rkMonthly on also compare day kind, day index and year interval.
            if (x.RecurrenceKind >= rkMonthly) {
                EXPECT_EQ(x.DayKind, y.DayKind);
                EXPECT_EQ(x.DayIndex, y.DayIndex);
                EXPECT_EQ(x.YearInterval, y.YearInterval);
            }
            // Each exception of the source series must exist in the imported one at the same
            // recurrence index, and changed ones must keep their caption and times.
            for (TSchedulerEvent* e = a.NextException(); e; e = e->NextException()) {
                TSchedulerEvent* f = FindException(b, e->RecurrenceIndex());
                ASSERT_NE(f, nullptr) << e->RecurrenceIndex();
                EXPECT_EQ(e->EventType(), f->EventType());
                if (e->EventType() == etChangedOccurrence) {
                    EXPECT_EQ(e->Caption(), f->Caption());
                    EXPECT_EQ(e->Start(), f->Start());
                    EXPECT_EQ(e->Finish(), f->Finish());
                }
            }
        }
    }
    // Finally all shown occurrences over ten years must match, covering anything the field checks
    // miss.
    const TDateTime from = At(2026, 1, 1), to = At(2036, 1, 1);
    EXPECT_EQ(Shown(source->storage, from, to), Shown(target->storage, from, to));
}

// Runs the whole round trip once with each week start.
INSTANTIATE_TEST_SUITE_P(WeekStarts, IcalRoundTrip, ::testing::Values(dMonday, dSunday));

}  // namespace
}  // namespace pb::test
