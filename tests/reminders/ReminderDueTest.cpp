// The due test and the candidates: which events get a reminder, when, and the texts shown.
#include <gtest/gtest.h>

#include "queries/SchedulerFilteredEventList.h"
#include "reminders/SchedulerReminderDueTime.h"
#include "tests/reminders/ReminderFixture.h"

namespace pb::test {
namespace {

// With DefaultReminder on, a bare CreateEvent gets the 15-minute lead, so the 9:00 start gives a
// reminder time of 8:45. The due test runs on the 1000 ms update timer, so the reminder appears
// only at the first tick at or after 8:45.
TEST_F(ReminderTest, NewEventWithTheDefaultsComesDueWithinOneUpdateInterval) {
    TSchedulerEvent* e = storage.CreateEvent();  // 15 minutes ahead, reminder on
    e->SetCaption("Standup");
    e->SetStart(At(11, 9));
    e->Post();
    Settle();
    EXPECT_EQ(engine.Count(), 0);
    EXPECT_EQ(engine.UpdateIntervalMs(), 1000) << "a reminder time is ahead";

    // One second before the reminder time, nothing is due and no window has been created yet.
    time.AdvanceTo(At(11, 8, 44, 59));
    EXPECT_EQ(engine.Count(), 0);
    EXPECT_EQ(engine.ReminderWindow(), nullptr);
    time.AdvanceTo(At(11, 8, 45, 1));  // one update interval after the reminder time
    ASSERT_EQ(engine.Count(), 1);
    ASSERT_TRUE(WindowShown());
    // The application counts as active by default, so the window opens with ShowWithoutActivation
    // and then flashes for the new reminder.
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"show-quiet", "flash"}));
    EXPECT_EQ(windows.rows, (std::vector<std::string>{"Standup|14 minutes"}))
        << "14 min 59.9 s ahead, truncated";
    EXPECT_EQ(engine.GetReminderWindowCaption(), "1 Reminder");
    // Once the only reminder is pending, no reminder time lies ahead, and the timer falls back to
    // the 30-second interval.
    EXPECT_EQ(engine.UpdateIntervalMs(), 30000) << "no reminder time ahead any more";
}

// Each case sets the reminder time relative to Now(), checks at once, and then moves the reminder
// time far ahead so the reminder is dropped before the next case.
TEST_F(ReminderTest, ReminderTimeIsDueFromExactlyNow) {
    struct Case {
        const char* name;
        double offsetMs;
        bool due;
    } cases[] = {{"a second ago", -1000, true},
                 {"exactly now", 0, true},
                 {"a millisecond ahead", 1, false},
                 {"a second ahead", 1000, false}};
    TSchedulerEvent* e = AddEvent("e", At(11, 10));
    for (const Case& c : cases) {
        // TDateTime counts days, so a millisecond offset is divided by the milliseconds in a day;
        // -1000 gives a reminder time one second in the past.
        e->SetReminderDate(engine.Now() + c.offsetMs / kMillisecondsPerDay);
        engine.Check();  // at this very moment, not 100 ms later
        EXPECT_EQ(engine.Count(), c.due ? 1 : 0) << c.name;
        // A pending reminder whose event gets a new reminder time that is not yet due is dropped,
        // so the count returns to zero.
        e->SetReminderDate(At(11, 23));  // not due: lets the next case start afresh
        engine.Check();
        ASSERT_EQ(engine.Count(), 0);
    }
}

// At 8:00 on day 11, Dentist's reminder time (8:45 on day 10) has long passed and is due at the
// first check; Later's 11:45 is not.
TEST_F(ReminderTest, ForgottenOneOffFromYesterdayIsRemindedAtOnceAsOverdue) {
    AddEvent("Dentist", At(10, 9));  // yesterday 9:00, reminder 8:45
    AddEvent("Later", At(11, 12));   // today, reminder 11:45
    Settle();
    ASSERT_EQ(Pending(), (std::vector<std::string>{"Dentist"}));
    // The due text is measured from the event's start, not its reminder time: 9:00 on day 10
    // against 8:00 on day 11 is 23 hours in the past.
    EXPECT_EQ(engine.GetDueTimeText(*engine.Items(0), engine.Now()), "23 hours overdue");
    EXPECT_EQ(windows.rows, (std::vector<std::string>{"Dentist|23 hours overdue"}));
}

// The series starts on day 4, so day 11's occurrence has index 7 and day 10's has index 6. At
// 10:17, today's 8:45 reminder time has passed; at 8:30 it has not, so the latest due occurrence
// is yesterday's.
TEST_F(ReminderTest, DailySeriesNotDismissedForAWeekRemindsOnlyItsLastDueOccurrence) {
    struct Case {
        const char* name;
        int hour, minute;
        int reminded;  // RecurrenceIndex of the one reminder
    } cases[] = {
        {"after today's lead time: today's occurrence", 10, 17, 7},
        {"before today's lead time: yesterday's occurrence", 8, 30, 6},
    };
    for (const Case& c : cases) {
        // Each case needs its own clock and storage because the fixture's clock is fixed at 8:00.
        TVirtualTime clock(At(11, c.hour, c.minute));
        TEngineContext ctx{&clock, &clock, &format};
        TStorageWithReminders s(ctx);
        // This storage does not go through the fixture's SetUp, so the default reminder has to be
        // switched on here.
        s.Reminders().DefaultReminder = true;
        TSchedulerEvent* e = s.CreateEvent();
        e->SetCaption("Daily");
        e->SetStart(At(4, 9));  // a week ago
        e->Post();
        // As in AddEvent, the stored event is looked up again by ID after Post.
        e = s.GetEventByID(e->ID());
        e->SetEventType(etPattern);
        TRecurrenceData data = e->RecurrenceInfo().GetData();
        data.RecurrenceKind = rkDaily;
        data.DayKind = dkDay;
        data.OccurrenceCount = -1;
        e->RecurrenceInfo().SetData(data);
        // The 100 ms advance lets the start timer run the first check.
        clock.Advance(100);

        TSchedulerReminders& r = s.Reminders();
        // The candidates hold both occurrences whose reminder times fall near now, but only one of
        // them becomes a reminder.
        ASSERT_EQ(r.Candidates().Count(), 2) << c.name << ": yesterday's and today's";
        EXPECT_EQ(r.Candidates().Items(0)->RecurrenceIndex(), 6);
        EXPECT_EQ(r.Candidates().Items(1)->RecurrenceIndex(), 7);
        ASSERT_EQ(r.Count(), 1) << c.name;
        EXPECT_EQ(r.Items(0)->Event()->RecurrenceIndex(), c.reminded) << c.name;
        // The reminder refers to the occurrence itself, not to the pattern.
        EXPECT_EQ(r.Items(0)->Event()->EventType(), etOccurrence);
    }
}

TEST_F(ReminderTest, TodaysOccurrenceWaitsForItsOwnLeadTime) {
    // The pattern's reminder time lies days back; today's 9:00 occurrence is still not due
    // at 8:44:59 and is due at 8:45.
    TSchedulerEvent* pattern = AddDaily("Daily", At(8, 9));
    // RemindAfter at midnight of day 11 holds back every occurrence before it. Day 11's occurrence
    // is index 3 of a series that starts on day 8.
    pattern->RecurrenceInfo().SetRemindAfter(At(11, 0));  // yesterday's was dismissed
    time.AdvanceTo(At(11, 8, 44, 59));
    EXPECT_EQ(engine.Count(), 0);
    time.AdvanceTo(At(11, 8, 45, 1));
    ASSERT_EQ(engine.Count(), 1);
    EXPECT_EQ(engine.Items(0)->Event()->RecurrenceIndex(), 3);
}

// Positive minutesAhead values lie before the start and negative ones after it. Each text is
// truncated to its largest whole unit: 61 gives 1 hour, 10079 (6 days 23:59) gives 6 days, and
// anything under a minute either side gives Now.
TEST_F(ReminderTest, DueInTextsAndCaptions) {
    struct Case {
        double minutesAhead;
        const char* text;
    } cases[] = {
        {45, "45 minutes"},
        {61, "1 hour"},
        {-(2 * 1440 + 5 * 60), "2 days overdue"},
        {0.5, "Now"},
        {-0.99, "Now"},
        {1, "1 minute"},
        {-1, "1 minute overdue"},
        {59, "59 minutes"},
        {60, "1 hour"},
        {1439, "23 hours"},
        {1440, "1 day"},
        {10079, "6 days"},
        {10080, "1 week"},
        {20160, "2 weeks"},
        {-20160 * 3, "6 weeks overdue"},
    };
    // A 7:00 start has a 6:45 reminder time, which is already due at 8:00. That makes one pending
    // reminder to format against any chosen now.
    AddEvent("e", At(11, 7));
    Settle();
    ASSERT_EQ(engine.Count(), 1);
    TSchedulerReminder& r = *engine.Items(0);
    TDateTime start = At(11, 7);
    for (const Case& c : cases)
        EXPECT_EQ(engine.GetDueTimeText(r, start - c.minutesAhead * kMinute), c.text)
            << c.minutesAhead;

    // The info is built from start and now: 9:00 against 8:15 is 45 whole minutes ahead.
    TSchedulerReminderDueTimeInfo info = GetDueTimeInfo(At(11, 9), At(11, 8, 15));
    EXPECT_EQ(info.Direction, TSchedulerReminderDueDirection::Ahead);
    EXPECT_EQ(info.TimeUnit, TSchedulerReminderDueTimeUnit::Minute);
    EXPECT_EQ(info.Amount, 45) << "minute-exact times lose no minute to rounding";
    EXPECT_EQ(info.Minutes, 45);

    // The handler receives the text already built and may change it. Here it appends the raw
    // minute count (61), whereas the text itself shows only 1 hour.
    engine.OnGetEventDueTimeText = [](TSchedulerReminders&, TSchedulerReminder&,
                                      const TSchedulerReminderDueTimeInfo& i, std::string& text) {
        text += "/" + std::to_string(i.Minutes);
    };
    EXPECT_EQ(engine.GetDueTimeText(r, start - 61 * kMinute), "1 hour/61");

    EXPECT_EQ(engine.GetReminderWindowCaption(), "1 Reminder");
    AddEvent("f", At(11, 7, 30));
    Settle();
    EXPECT_EQ(engine.GetReminderWindowCaption(), "2 Reminders");
    // Switching the engine off clears its pending reminders, so the caption counts zero.
    engine.SetActive(false);
    EXPECT_EQ(engine.GetReminderWindowCaption(), "0 Reminders");
    engine.OnGetReminderWindowCaption = [](TSchedulerReminders&, std::string& caption) {
        caption = "[" + caption + "]";
    };
    EXPECT_EQ(engine.GetReminderWindowCaption(), "[0 Reminders]");
    // Items returns null for any index outside the list, including 0 on an empty list.
    EXPECT_EQ(engine.Items(0), nullptr);
    EXPECT_EQ(engine.Items(-1), nullptr);
}

TEST_F(ReminderTest, ReminderIdentityIncludesTheReminderTime) {
    TSchedulerEvent* e = AddEvent("e", At(11, 9));
    TSchedulerReminderEventID id(*e);
    EXPECT_TRUE(id.Matches(*e));
    // Shifts the reminder time by one millisecond expressed in days.
    e->SetReminderDate(e->ReminderDate() + 1 / kMillisecondsPerDay);
    EXPECT_FALSE(id.Matches(*e)) << "the reminder time must be equal exactly";
    EXPECT_TRUE(id.TSchedulerControlEventID::Matches(*e)) << "the window's test ignores it";
    // This event has the same reminder time but is a different event, so identity needs the event
    // as well as the time.
    TSchedulerEvent* other = AddEvent("other", At(11, 9));
    other->SetReminderDate(id.ReminderDate);
    EXPECT_FALSE(id.Matches(*other));
}

}  // namespace
}  // namespace pb::test
