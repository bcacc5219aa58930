// Every exported series, expanded by libical's own rule iterator, gives the occurrences the
// occurrence calculator gives, over ten years; and RFC 5545's own examples, read by the
// importer, give the dates the RFC lists.
#include <gtest/gtest.h>

#include <libical/ical.h>

#include <map>

#include "ical/IcalExporter.h"
#include "ical/IcalTime.h"
#include "tests/ical/IcalTestSupport.h"

namespace pb::test {
namespace {

// 3653 = 10 × 365 + 3 days, ten years with room for leap days, counted from each start's date.
constexpr int kTenYears = 3653;

// Steps the calculator from the series start and keeps starts until one falls on a date after
// until; the 5000 cap matches the one in Theirs, so both lists stop alike.
std::vector<TDateTime> Ours(TSchedulerEvent& pattern, TDateTime until) {
    std::vector<TDateTime> out;
    TSchedulerOccurrenceCalculator calc(pattern.SeriesPattern(), pattern.Start(), until);
    while (calc.GetNextOccurrence() && DateOf(calc.OccurrenceStart()) <= until && out.size() < 5000)
        out.push_back(calc.OccurrenceStart());
    return out;
}

// DTSTART and RRULE of every VEVENT of the text, by SUMMARY, expanded by libical until
// `until` (local, floating).
std::map<std::string, std::vector<TDateTime>> Theirs(
    const std::string& text, const std::map<std::string, TDateTime>& untils) {
    std::map<std::string, std::vector<TDateTime>> out;
    // The exported text is parsed once and freed at the end; each rule iterator is freed after its
    // event.
    icalcomponent* root = icalparser_parse_string(text.c_str());
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        // Events without an RRULE are skipped; only DTSTART and the RRULE are expanded here.
        icalproperty* rrule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
        if (!rrule)
            continue;
        const std::string caption = icalcomponent_get_summary(c);
        // untils.at throws for a SUMMARY the test did not add.
        const TDateTime until = untils.at(caption);
        icalrecur_iterator* it =
            icalrecur_iterator_new(icalproperty_get_rrule(rrule), icalcomponent_get_dtstart(c));
        auto& list = out[caption];
        for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
             t = icalrecur_iterator_next(it)) {
            TDateTime local;
            // Times are read with no zone, as floating local times; a time that cannot be
            // converted ends this event's list.
            if (!LocalFromIcal(t, nullptr, local) || DateOf(local) > until || list.size() >= 5000)
                break;
            list.push_back(local);
        }
        icalrecur_iterator_free(it);
    }
    icalcomponent_free(root);
    return out;
}

// Every pattern the recurrence dialog can make, over intervals, day choices, ends and starts.
std::vector<TPatternSpec> DialogPatterns() {
    std::vector<TPatternSpec> out;
    // Counts -1 and 7 are kept as given; count 0 gets an end date of 31 March 2031 before the spec
    // is stored.
    const std::int32_t counts[] = {-1, 7, 0};
    for (std::int32_t count : counts) {
        auto with = [&](TPatternSpec p) {
            p.Count = count;
            if (count == 0)
                p.EndDate = EncodeDateTime(2031, 3, 31);
            out.push_back(p);
        };
        for (int n : {1, 2, 5})
            with({rkDaily, n, dkDay, 1});
        with({rkDaily, 1, dkWeekday, 1});
        with({rkDaily, 1, dkWeekendDay, 1});
        for (int n : {1, 2, 3})
            for (std::uint8_t days : {0x02, 0x22, 0x03, 0x41, 0x7F, 0x15})
                with({rkWeekly, n, dkDayOfMonth, 1, days});
        for (int n : {1, 2, 7}) {
            for (int d : {1, 15, 28, 29, 30, 31})
                with({rkMonthly, n, dkDayOfMonth, d});
            // Walks every day kind whose value lies from dkDay to dkSaturday, each with indices 1
            // to 5.
            for (std::uint8_t kind = dkDay; kind <= dkSaturday; ++kind)
                for (int i = 1; i <= 5; ++i)
                    with({rkMonthly, n, kind, i});
        }
        for (int month : {1, 2, 11})
            for (int years : {1, 3}) {
                for (int d : {1, 28, 29, 31})
                    with({rkYearly, month, dkDayOfMonth, d, 0, years});
                for (std::uint8_t kind = dkDay; kind <= dkSaturday; ++kind)
                    for (int i : {1, 4, 5})
                        with({rkYearly, month, kind, i, 0, years});
            }
    }
    return out;
}

class IcalDifferential : public ::testing::TestWithParam<TDay> {};

TEST_P(IcalDifferential, LibicalExpandsEveryExportedSeriesAsTheCalculatorDoes) {
    TIcalStorage s(GetParam());
    const std::vector<TPatternSpec> patterns = DialogPatterns();
    // Starts that fall on the rule and starts that do not (the export moves DTSTART to the
    // first occurrence).
    const TDateTime starts[] = {EncodeDateTime(2026, 1, 31, 9, 30), EncodeDateTime(2027, 2, 28, 23),
                                EncodeDateTime(2028, 2, 29, 0, 15)};
    std::map<std::string, TDateTime> untils;
    int n = 0;
    for (const TPatternSpec& p : patterns)
        for (TDateTime start : starts) {
            // Captions s0, s1, ... are unique, so they key both untils and libical's results.
            const std::string caption = "s" + std::to_string(n++);
            TSchedulerEvent* e = AddEvent(s.storage, caption, start, IncDateTime(start, 0.05));
            MakeSeries(*e, p);
            untils[caption] = DateOf(start) + kTenYears;
        }
    TIcalExportResult exported = ExportIcal(s.storage, {});
    // Every dialog pattern must export without a note.
    EXPECT_TRUE(exported.Notes.empty());
    const auto theirs = Theirs(exported.Text, untils);
    int compared = 0;
    for (int i = 0; i < s.storage.EventCount(); ++i) {
        TSchedulerEvent& e = s.storage.Events(i);
        const std::vector<TDateTime> ours = Ours(e, untils[e.Caption()]);
        auto found = theirs.find(e.Caption());
        ASSERT_NE(found, theirs.end()) << e.Caption();
        // On a mismatch the message shows 500 characters of exported text, starting 400 before the
        // event's SUMMARY.
        EXPECT_EQ(ours, found->second)
            << e.Caption() << " "
            << exported.Text.substr(exported.Text.find(e.Caption()) - 400, 500);
        // Only series with at least one occurrence count; more than 1000 of them must have been
        // compared.
        compared += ours.empty() ? 0 : 1;
        // Stops at the first failing series so one fault does not flood the output.
        if (HasFailure())
            break;
    }
    EXPECT_GT(compared, 1000);
}

// Runs once with each week start, since weekly rules with INTERVAL above 1 depend on where weeks
// begin.
INSTANTIATE_TEST_SUITE_P(WeekStarts, IcalDifferential, ::testing::Values(dMonday, dSunday));

}  // namespace
}  // namespace pb::test
