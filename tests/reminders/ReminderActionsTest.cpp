// Dismiss, Snooze and Dismiss All: what they write into the stored events, and how the
// pending reminders and the window follow 100 ms later.
#include <gtest/gtest.h>

#include "storage/SchedulerStorageListener.h"
#include "tests/reminders/ReminderFixture.h"

namespace pb::test {
namespace {

// Counts storage change notifications, so DismissAll can be shown to write in a single update.
struct CountingListener : ISchedulerStorageListener {
    int changed = 0;
    void StorageChanged(TSchedulerStorage&) override { ++changed; }
    void StorageRemoved(TSchedulerStorage&) override {}
};

TEST_F(ReminderTest, SnoozeMovesTheReminderTimeToTheMinuteAndBringsItBack) {
    struct Case {
        const char* name;
        TDateTime snooze;
        // Snoozing from 10:00:40 drops the seconds. Five minutes gives 10:05, and zero, thirty
        // seconds or a negative value all give at least one minute, 10:01.
        int expectedMinute;  // of 10:xx
    } cases[] = {
        {"5 minutes at 10:00:40", 5 * kMinute, 5},
        {"zero counts as one minute", 0, 1},
        {"30 seconds count as one minute", 30 * kSecond, 1},
        {"negative counts as one minute", -5 * kMinute, 1},
    };
    // Each case uses its own day, and the event at 10:15 reminds at 10:00.
    int day = 11;
    for (const Case& c : cases) {
        TSchedulerEvent* e = AddEvent(c.name, At(day, 10, 15));  // reminder 10:00
        time.AdvanceTo(At(day, 10, 0, 40));
        ASSERT_EQ(Pending(), (std::vector<std::string>{c.name}));
        engine.Items(0)->Snooze(c.snooze);
        EXPECT_EQ(e->ReminderDate(), At(day, 10, c.expectedMinute)) << c.name;
        EXPECT_EQ(engine.Items(0)->Event()->ReminderDate(), At(day, 10, c.expectedMinute));
        // Settle lets the delayed re-check run. The re-check drops the snoozed reminder until its
        // new time.
        Settle();
        EXPECT_EQ(engine.Count(), 0) << c.name << ": dropped on the re-check";
        EXPECT_FALSE(WindowShown()) << "the last reminder gone closes the window";
        // One second on either side of the snooze time shows exactly when the reminder returns.
        time.AdvanceTo(At(day, 10, c.expectedMinute) - kSecond);
        EXPECT_EQ(engine.Count(), 0) << c.name;
        time.AdvanceTo(At(day, 10, c.expectedMinute) + kSecond);
        EXPECT_EQ(Pending(), (std::vector<std::string>{c.name})) << c.name << ": back in time";
        // Deleting the event keeps it out of the next day's case.
        e->Delete();
        Settle();
        ++day;
    }
}

TEST_F(ReminderTest, SnoozingAnOccurrenceMovesThePatternsReminder) {
    // A daily series starting on the 4th at 9:00 reminds at 8:45, so the 11th is occurrence index
    // 7.
    TSchedulerEvent* pattern = AddDaily("Daily", At(4, 9));
    time.AdvanceTo(At(11, 8, 50, 20));
    ASSERT_EQ(engine.Count(), 1);
    engine.Items(0)->Snooze(10 * kMinute);
    EXPECT_EQ(pattern->ReminderDate(), At(11, 9, 0));
    // RemindAfter moves to midnight before the snoozed day, so that day's occurrence can remind
    // again at 9:00.
    EXPECT_EQ(pattern->RecurrenceInfo().RemindAfter(), At(10, 0)) << "the day before";
    Settle();
    EXPECT_EQ(engine.Count(), 0);
    time.AdvanceTo(At(11, 9, 0, 1));
    ASSERT_EQ(engine.Count(), 1);
    EXPECT_EQ(engine.Items(0)->Event()->RecurrenceIndex(), 7) << "today's occurrence again";
}

TEST_F(ReminderTest, DismissingAnOccurrenceQuietsTheRestOfItsDay) {
    TSchedulerEvent* pattern = AddDaily("Daily", At(4, 9));
    time.AdvanceTo(At(11, 8, 45, 1));
    ASSERT_EQ(engine.Count(), 1);
    ASSERT_EQ(engine.Items(0)->Event()->RecurrenceIndex(), 7);
    engine.Items(0)->Dismiss();
    // RemindAfter moves to the midnight that ends the dismissed occurrence's day. This quiets the
    // rest of the 11th but not the 12th, index 8.
    EXPECT_EQ(pattern->RecurrenceInfo().RemindAfter(), At(12, 0));
    EXPECT_TRUE(pattern->Reminder()) << "the pattern keeps its reminder";
    Settle();
    EXPECT_EQ(engine.Count(), 0);
    EXPECT_FALSE(WindowShown());
    time.AdvanceTo(At(12, 8, 44, 59));  // across midnight: the refill brings tomorrow in
    EXPECT_EQ(engine.Count(), 0);
    time.AdvanceTo(At(12, 8, 45, 1));
    ASSERT_EQ(engine.Count(), 1);
    EXPECT_EQ(engine.Items(0)->Event()->RecurrenceIndex(), 8);
}

TEST_F(ReminderTest, DismissingAOneOffClearsItsReminderAndTheReCheckDropsIt) {
    TSchedulerEvent* a = AddEvent("a", At(11, 8));
    TSchedulerEvent* b = AddEvent("b", At(11, 8, 5));
    Settle();
    // Items(1) is "a". Dismissing it clears a's reminder at once, but the engine keeps the entry
    // until the re-check.
    ASSERT_EQ(Pending(), (std::vector<std::string>{"b", "a"})) << "candidates visited last first";
    engine.Items(1)->Dismiss();
    EXPECT_FALSE(a->Reminder());
    EXPECT_TRUE(b->Reminder());
    EXPECT_EQ(engine.Count(), 2) << "the reminder stays until the re-check";
    Settle();
    EXPECT_EQ(Pending(), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(WindowShown());
    EXPECT_EQ(windows.rows, (std::vector<std::string>{"b|4 minutes"})) << "the list was rebuilt";
}

TEST_F(ReminderTest, HandlersMayTakeOverDismissAndSnooze) {
    TSchedulerEvent* e = AddEvent("e", At(11, 8, 10));
    time.AdvanceTo(At(11, 8, 0, 40));
    ASSERT_EQ(engine.Count(), 1);
    TSchedulerReminder& r = *engine.Items(0);
    const TDateTime before = e->ReminderDate();
    std::vector<std::string> log;
    // Setting handled stops the default dismissal.
    engine.OnDismissReminder = [&](TSchedulerReminders&, TSchedulerReminder& x, bool& handled) {
        log.push_back("dismiss:" + x.Event()->Caption());
        handled = true;
    };
    r.Dismiss();
    EXPECT_TRUE(e->Reminder()) << "handled: no default dismissal";
    engine.OnSnoozeReminder = [&](TSchedulerReminders&, TSchedulerReminder&, TDateTime& t,
                                  bool& handled) {
        log.push_back("snooze");
        handled = t > 1.0;  // a day or more is refused
        t = 60 * kMinute;
    };
    r.Snooze(2.0);
    EXPECT_EQ(e->ReminderDate(), before) << "handled: unchanged";
    r.Snooze(5 * kMinute);
    EXPECT_EQ(e->ReminderDate(), At(11, 9, 0)) << "the handler's time is used";
    EXPECT_EQ(log, (std::vector<std::string>{"dismiss:e", "snooze", "snooze"}));
}

TEST_F(ReminderTest, DismissAllWritesInOneUpdateAndTheWindowCloses) {
    TSchedulerEvent* a = AddEvent("a", At(11, 8));
    TSchedulerEvent* b = AddEvent("b", At(11, 8, 5));
    TSchedulerEvent* p = AddDaily("p", At(4, 8, 10));
    CountingListener listener;
    storage.AddListener(&listener);
    Settle();
    ASSERT_EQ(engine.Count(), 3);
    ASSERT_TRUE(WindowShown());
    // Both one-offs lose their reminders and the daily pattern's RemindAfter moves to midnight on
    // the 12th, all in one storage change. The next re-check closes the window once.
    engine.DismissAll();
    EXPECT_EQ(listener.changed, 1) << "one rebuild for all";
    EXPECT_FALSE(a->Reminder());
    EXPECT_FALSE(b->Reminder());
    EXPECT_EQ(p->RecurrenceInfo().RemindAfter(), At(12, 0));
    Settle();
    EXPECT_EQ(engine.Count(), 0);
    EXPECT_EQ(engine.ReminderWindow(), nullptr);
    EXPECT_EQ(Calls("close"), 1);
    storage.RemoveListener(&listener);
}

}  // namespace
}  // namespace pb::test
