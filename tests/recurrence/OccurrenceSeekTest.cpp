// Randomized differential checks: seeking (SeekTo, SeekToIndex, and GoToOccurrence and
// CountOccurrencesUntil on a fresh calculator, which jump instead of stepping) must give
// exactly what stepping from the pattern start gives, for generated patterns of every kind
// and for arbitrary stored bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "OccurrenceTestSupport.h"

namespace pb {
namespace {

struct TStep {
    bool ok;
    TDateTime start, finish;
    int index;
};

// Bounds of one generated check: long enough to pass several weeks, months and years.
constexpr int kMaxWalkSteps = 400;
constexpr int kSeeksPerPattern = 6;
constexpr int kStepsAfterSeek = 4;

using TRng = std::mt19937_64;

int Uniform(TRng& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

bool Chance(TRng& rng, int percent) {
    return Uniform(rng, 0, 99) < percent;
}

// A start date that often sits on a month end or a leap day.
int RandomStartDay(TRng& rng) {
    const int year = Uniform(rng, 1990, 2030);
    const int month = Uniform(rng, 1, 12);
    const int days = DaysInMonth(year, month);
    int day = Uniform(rng, 1, days);
    if (Chance(rng, 35))
        day = days - Uniform(rng, 0, 2);
    if (Chance(rng, 10) && IsLeapYear(year))
        return EncodeDate(year, 2, 29);
    return EncodeDate(year, month, day);
}

TOccurrencePattern RandomPattern(TRng& rng) {
    TOccurrencePattern p;
    const int startDay = RandomStartDay(rng);
    p.Start = startDay + Uniform(rng, 0, 1439) / kMinutesPerDay;
    p.Duration = Uniform(rng, 0, 4000) / kMinutesPerDay;
    p.RecurrenceKind = static_cast<std::uint8_t>(Chance(rng, 3) ? 4 : Uniform(rng, 0, 3));
    p.DayKind = static_cast<std::uint8_t>(Chance(rng, 2) ? 11 : Uniform(rng, 0, 10));
    p.DayIndex = p.DayKind == dkDayOfMonth ? Uniform(rng, 1, 31) : Uniform(rng, 1, 5);
    if (Chance(rng, 3))
        p.DayIndex = Uniform(rng, -2, 8);
    p.WeekDays = static_cast<std::uint8_t>(Uniform(rng, 1, 255));
    p.Interval = p.RecurrenceKind == rkYearly ? Uniform(rng, 1, 12) : Uniform(rng, 1, 5);
    if (Chance(rng, 5))
        p.Interval = Uniform(rng, -2, 0);
    p.YearInterval = Chance(rng, 5) ? Uniform(rng, -1, 0) : Uniform(rng, 1, 4);
    p.StartOfWeek = static_cast<TDay>(Chance(rng, 80) ? Uniform(rng, 0, 1) : Uniform(rng, 0, 6));
    switch (Uniform(rng, 0, 2)) {
        case 0:
            p.OccurrenceCount = Chance(rng, 80) ? -1 : Uniform(rng, -1000, -2);
            break;
        case 1:
            p.OccurrenceCount = 0;
            p.EndDate = startDay + Uniform(rng, -10, 2500) + Uniform(rng, 0, 1439) / kMinutesPerDay;
            break;
        default:
            p.OccurrenceCount = Uniform(rng, 1, 80);
            break;
    }
    return p;
}

// Any 40 bytes as a stored pattern, with a start anywhere in the supported years.
TOccurrencePattern RandomStoredPattern(TRng& rng) {
    std::string bytes(kRecurrenceDataSize, '\0');
    for (char& b : bytes)
        b = static_cast<char>(Uniform(rng, 0, 255));
    const double start = Chance(rng, 90) ? RandomStartDay(rng) + Uniform(rng, 0, 1439) / 1440.0
                                         : Uniform(rng, kMinDayNumber, kMaxDayNumber);
    return TOccurrencePattern::FromData(TRecurrenceData::Decode(bytes), start,
                                        Uniform(rng, 0, 3000) / kMinutesPerDay, 0.0,
                                        static_cast<TDay>(Uniform(rng, 0, 6)));
}

std::vector<TStep> StepAll(TSchedulerOccurrenceCalculator& c, int max) {
    std::vector<TStep> steps;
    while (static_cast<int>(steps.size()) < max) {
        const bool ok = c.GetNextOccurrence();
        steps.push_back({ok, c.OccurrenceStart(), c.OccurrenceFinish(), c.OccurrenceIndex()});
        if (!ok)
            break;
    }
    return steps;
}

void ExpectSame(const TStep& expected, TSchedulerOccurrenceCalculator& c, bool ok) {
    ASSERT_EQ(ok, expected.ok);
    if (!ok)
        return;
    EXPECT_EQ(c.OccurrenceStart(), expected.start);
    EXPECT_EQ(c.OccurrenceFinish(), expected.finish);
    EXPECT_EQ(c.OccurrenceIndex(), expected.index);
}

// The state a calculator reaches by stepping with no count and the given finish limit, as
// GoToOccurrence and CountOccurrencesUntil define it.
TStep SteppedState(TOccurrencePattern p, TDateTime limit, int maxSteps, int& found) {
    p.OccurrenceCount = -1;
    TSchedulerOccurrenceCalculator c(p, 0, limit);
    found = 0;
    while (found < maxSteps && c.GetNextOccurrence())
        ++found;
    return {true, c.OccurrenceStart(), c.OccurrenceFinish(), c.OccurrenceIndex()};
}

void CheckPattern(const TOccurrencePattern& p, TRng& rng) {
    const TDateTime rangeFinish = DateOf(p.Start) + Uniform(rng, -5, 4000) + 0.5;
    TSchedulerOccurrenceCalculator walker(p, DateOf(p.Start), rangeFinish);
    const std::vector<TStep> walk = StepAll(walker, kMaxWalkSteps);
    const bool ended = !walk.back().ok;
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < walk.size(); ++i)
        if (walk[i].ok)
            found.push_back(i);
    const std::int64_t startDay = DayNumber(p.Start);
    const std::int64_t lastDay = found.empty() ? startDay : DayNumber(walk[found.back()].start);

    // SeekTo: the next steps are those of the walk from the first occurrence on or after x.
    for (int s = 0; s < kSeeksPerPattern; ++s) {
        const std::int64_t x = Uniform(rng, static_cast<int>(startDay) - 40,
                                       static_cast<int>(lastDay) + (ended ? 40 : 0));
        std::size_t from = walk.size() - (ended ? 1 : 0);
        for (std::size_t i : found)
            if (DayNumber(walk[i].start) >= x) {
                from = i;
                break;
            }
        if (from >= walk.size())
            continue;
        SCOPED_TRACE(testing::Message() << "seek to " << test::Ymd(x));
        TSchedulerOccurrenceCalculator c(p, DateOf(p.Start), rangeFinish);
        c.SeekTo(x + Uniform(rng, 0, 1439) / kMinutesPerDay);
        if (from > 0 && walk[from].ok) {
            // The current occurrence is the one before.
            EXPECT_EQ(c.OccurrenceIndex(), walk[from - 1].index);
            EXPECT_EQ(c.OccurrenceStart(), walk[from - 1].start);
            EXPECT_EQ(c.OccurrenceFinish(), walk[from - 1].finish);
        }
        for (std::size_t i = from; i < walk.size() && i < from + kStepsAfterSeek; ++i)
            ExpectSame(walk[i], c, c.GetNextOccurrence());
    }

    // SeekToIndex lands on the walk's occurrence k.
    if (!found.empty()) {
        const TStep& step = walk[found[Uniform(rng, 0, static_cast<int>(found.size()) - 1)]];
        TSchedulerOccurrenceCalculator c(p, 0, 0);
        ASSERT_TRUE(c.SeekToIndex(step.index));
        ExpectSame(step, c, true);
    }

    // GoToOccurrence and CountOccurrencesUntil on a fresh calculator.
    {
        const int n = Uniform(rng, 0, static_cast<int>(found.size()) + 3);
        int stepped;
        const TStep expected = SteppedState(p, kFarFutureDay, n, stepped);
        TSchedulerOccurrenceCalculator c(p, 0, 0);
        c.GoToOccurrence(n);
        SCOPED_TRACE(testing::Message() << "go to occurrence " << n);
        ExpectSame(expected, c, true);
    }
    {
        const TDateTime limit =
            // Only sparse series go all the way, to keep the stepped reference short.
            Chance(rng, 10) && p.RecurrenceKind >= rkMonthly
                ? kFarFutureDay + 100.0
                : static_cast<double>(lastDay + Uniform(rng, -400, 30)) +
                      Uniform(rng, 0, 1439) / kMinutesPerDay;
        int stepped;
        const TStep expected = SteppedState(p, limit, INT32_MAX, stepped);
        TSchedulerOccurrenceCalculator c(p, 0, 0);
        SCOPED_TRACE(testing::Message() << "count until " << limit);
        EXPECT_EQ(c.CountOccurrencesUntil(limit), stepped);
        ExpectSame(expected, c, true);
    }
}

TEST(OccurrenceSeek, MatchesTheWalkForGeneratedPatterns) {
    TRng rng(20240229);
    for (int i = 0; i < 4000; ++i) {
        const TOccurrencePattern p = RandomPattern(rng);
        SCOPED_TRACE(testing::Message()
                     << "pattern " << i << ": kind " << int(p.RecurrenceKind) << " start "
                     << test::Ymd(DayNumber(p.Start)) << " interval " << p.Interval << " day kind "
                     << int(p.DayKind) << " index " << p.DayIndex << " days " << int(p.WeekDays)
                     << " years " << p.YearInterval << " week start " << int(p.StartOfWeek)
                     << " count " << p.OccurrenceCount);
        CheckPattern(p, rng);
        if (HasFatalFailure() || testing::Test::HasFailure())
            return;
    }
}

// Arbitrary stored bytes: the walk always moves forward and ends, and the seek agrees.
TEST(OccurrenceSeek, ArbitraryStoredBytesExpandWithoutHangingAndSeekAlike) {
    TRng rng(40);
    for (int i = 0; i < 3000; ++i) {
        const TOccurrencePattern p = RandomStoredPattern(rng);
        SCOPED_TRACE(testing::Message() << "stored pattern " << i);
        TSchedulerOccurrenceCalculator c(p, 0, kMaxDayNumber + 10.0);
        std::int64_t previous = INT64_MIN;
        for (int step = 0; step < kMaxWalkSteps && c.GetNextOccurrence(); ++step) {
            const std::int64_t day = DayNumber(c.OccurrenceStart());
            ASSERT_GT(day, previous);
            ASSERT_LE(day, kMaxDayNumber);
            ASSERT_EQ(c.OccurrenceIndex(), step);
            previous = day;
        }
        CheckPattern(p, rng);
        if (testing::Test::HasFailure())
            return;
    }
}

// A long-running series: seeking to a day far from the start lands on the same occurrence
// and index as ten years of steps.
TEST(OccurrenceSeek, TenYearOldDailySeriesSeeksToToday) {
    auto p = test::Series(rkDaily, EncodeDateTime(2016, 1, 4, 7, 30));
    p.DayKind = dkDay;
    TSchedulerOccurrenceCalculator walked(p, 0, kFarFutureDay);
    const int today = EncodeDate(2026, 12, 12);
    while (walked.GetNextOccurrence() && DayNumber(walked.OccurrenceStart()) < today) {
    }
    TSchedulerOccurrenceCalculator seeking(p, 0, kFarFutureDay);
    seeking.SeekTo(today);
    ASSERT_TRUE(seeking.GetNextOccurrence());
    EXPECT_EQ(seeking.OccurrenceIndex(), today - EncodeDate(2016, 1, 4));
    EXPECT_EQ(seeking.OccurrenceIndex(), walked.OccurrenceIndex());
    EXPECT_EQ(seeking.OccurrenceStart(), walked.OccurrenceStart());
    EXPECT_EQ(seeking.OccurrenceFinish(), walked.OccurrenceFinish());
}

}  // namespace
}  // namespace pb
