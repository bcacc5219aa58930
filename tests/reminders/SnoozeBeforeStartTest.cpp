/*
 * Tests snoozing a reminder to a time before its event starts, and the list of snooze choices
 * offered for it. The first two tests raise a reminder through the fixture's engine and virtual
 * time, call SnoozeBeforeStart on the engine's first item, and read back the stored reminder date.
 * The last test calls BuildSnoozeChoices with a selected index and the minutes left before start,
 * then checks the entries, how many come before the fixed durations, and which one is chosen.
 */
#include "reminders/ReminderSnoozeChoices.h"

#include <algorithm>

#include "ReminderFixture.h"

namespace pb::test {
namespace {

using SnoozeBeforeStartTest = ReminderTest;

TEST_F(SnoozeBeforeStartTest, OneOffGetsTheExactTimeWithoutTheSnoozeNotice) {
    // Counts calls of the snooze handler; a snooze to before the start must not raise it.
    int notices = 0;
    engine.OnSnoozeReminder = [&](TSchedulerReminders&, TSchedulerReminder&, TDateTime&, bool&) {
        ++notices;
    };
    // Starts at 8:20 with a reminder 20 minutes before; the advances and Settle let the engine
    // list it.
    TSchedulerEvent* e = AddEvent("Review", At(11, 8, 20), 20);
    time.Advance(17 * 1000);
    Settle();
    time.Advance(1000);
    ASSERT_EQ(engine.Count(), 1);
    SnoozeBeforeStart(*engine.Items(0), 5 * kMinute);
    // Five minutes before the 8:20 start is 8:15, stored on the event itself.
    EXPECT_EQ(storage.GetEventByID(e->ID())->ReminderDate(), At(11, 8, 15));
    EXPECT_EQ(notices, 0);
}

TEST_F(SnoozeBeforeStartTest, OccurrenceMovesThePatternAndItsRemindAfter) {
    // A daily series, so the engine's item is an occurrence and the snooze must be written to its
    // pattern.
    TSchedulerEvent* series = AddDaily("Standup", At(11, 8, 20), 20);
    Settle();
    time.Advance(1000);
    ASSERT_EQ(engine.Count(), 1);
    ASSERT_EQ(engine.Items(0)->Event()->EventType(), etOccurrence);
    SnoozeBeforeStart(*engine.Items(0), 10 * kMinute);
    // Ten minutes before 8:20 is 8:10, compared within a millisecond.
    EXPECT_NEAR(series->ReminderDate(), At(11, 8, 10), kSecond / 1000);
    // The day before the new reminder time's date.
    EXPECT_EQ(series->RecurrenceInfo().RemindAfter(), DateOf(At(11, 8, 10)) - 1);
    Settle();
    time.Advance(1000);
    // Once snoozed, nothing shows until the new reminder time; one second past 8:10 it is back.
    EXPECT_EQ(engine.Count(), 0);
    time.AdvanceTo(At(11, 8, 10, 1));
    EXPECT_EQ(engine.Count(), 1);
}

// Each row gives the selected index, the minutes left before start, the expected number of
// before-start entries and the text of the chosen entry; for example, 20 minutes left gives 4
// before-start entries and 6 gives 2.
TEST(SnoozeChoicesTest, BeforeStartEntriesAndTheDefaultChoice) {
    const struct {
        int selected, minutes, beforeStart;
        const char* chosen;
    } cases[] = {
        {1, 20, 4, "5 minutes before start"},
        {1, 16, 4, "5 minutes before start"},
        {1, 15, 3, "5 minutes before start"},
        {1, 6, 2, "5 minutes before start"},
        {1, 5, 1, "5 minutes"},
        {1, 3, 1, "5 minutes"},
        {1, 0, 0, "10 minutes"},
        {1, -7, 0, "10 minutes"},
        {2, 60, 0, "10 minutes"},
        {0, 60, 0, "10 minutes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.selected) + " " + std::to_string(c.minutes));
        TSnoozeChoices choices = BuildSnoozeChoices(c.selected, c.minutes);
        EXPECT_EQ(choices.BeforeStartCount, c.beforeStart);
        // The fifteen durations, then "Custom...".
        EXPECT_EQ(choices.Entries.size(), 16u + c.beforeStart);
        EXPECT_EQ(choices.Entries[choices.Chosen].Text, c.chosen);
        // The last fixed duration, just before Custom, is 20160 minutes, which is 14 days.
        EXPECT_EQ(choices.Entries[choices.Entries.size() - 2].Minutes, 20160);
        EXPECT_EQ(choices.Entries.back().Text, "Custom...");
        EXPECT_TRUE(choices.Entries.back().Custom);
        // Exactly one entry is the custom one.
        EXPECT_EQ(std::count_if(choices.Entries.begin(), choices.Entries.end(),
                                [](const TSnoozeChoice& e) { return e.Custom; }),
                  1);
    }
}

}  // namespace
}  // namespace pb::test
