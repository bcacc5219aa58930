// The day Find shows for a found event: for a series, its first occurrence still there.
#include "find/FoundEventDay.h"

#include <gtest/gtest.h>

#include "tests/queries/QueryFixture.h"

namespace pb::test {
namespace {

class FoundEventDayTest : public QueryFixture, public ::testing::Test {};

TEST_F(FoundEventDayTest, ASeriesShowsItsFirstOccurrenceThatIsStillThere) {
    TSchedulerEvent* single = Single("single", At(14, 9), At(14, 10));
    // Saturday the 12th is the start, but the series falls on Mondays and Wednesdays.
    TSchedulerEvent* weekly = Series("weekly", At(12, 9), 1.0 / 24, [](TRecurrenceData& d) {
        d.RecurrenceKind = rkWeekly;
        d.WeekDays = (1 << 1) | (1 << 3);
    });
    TSchedulerEvent* firstDeleted = Series("first deleted", At(12, 9), 1.0 / 24);
    Exception(firstDeleted->ID(), 0, etDeletedOccurrence);
    Exception(firstDeleted->ID(), 1, etDeletedOccurrence);
    TSchedulerEvent* firstMoved = Series("first moved", At(12, 9), 1.0 / 24);
    Exception(firstMoved->ID(), 0, etChangedOccurrence, At(20, 8), At(20, 9));
    TSchedulerEvent* allDeleted = Series("all deleted", At(12, 9), 1.0 / 24,
                                         [](TRecurrenceData& d) { d.OccurrenceCount = 2; });
    Exception(allDeleted->ID(), 0, etDeletedOccurrence);
    Exception(allDeleted->ID(), 1, etDeletedOccurrence);

    struct Case {
        const TSchedulerEvent* event;
        TDateTime day;
    } cases[] = {
        {single, At(14)},     {weekly, At(14)},     {firstDeleted, At(14)},
        {firstMoved, At(20)}, {allDeleted, At(12)},  // nothing left to show: its own start day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event->Caption());
        EXPECT_EQ(FoundEventDay(*c.event), c.day);
    }
}

}  // namespace
}  // namespace pb::test
