// When the window opens, flashes, rebuilds and closes, and what the notifications can veto.
#include <gtest/gtest.h>

#include "queries/SchedulerFilteredEventList.h"
#include "storage/SchedulerStorageListener.h"
#include "tests/reminders/ReminderFixture.h"

namespace pb::test {
namespace {

TEST_F(ReminderTest, HandledAlertDiscardsTheReminderAndItIsOfferedAgain) {
    int alerts = 0;
    bool veto = true;
    // Setting handled to true discards the reminder: it is not added to the list and no window is
    // made.
    engine.OnAlertReminder = [&](TSchedulerReminders&, TSchedulerReminder& r, bool& handled) {
        EXPECT_EQ(r.Event()->Caption(), "e");
        ++alerts;
        handled = veto;
    };
    AddEvent("e", At(11, 8, 5));
    Settle();
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(engine.Count(), 0);
    EXPECT_EQ(windows.created, 0);
    // No reminder time lies ahead, so the update timer runs every 30 s, and the discarded reminder
    // is offered again at each tick.
    time.Advance(30000);
    EXPECT_EQ(alerts, 2) << "offered again on the next update check";
    veto = false;
    time.Advance(30000);
    EXPECT_EQ(alerts, 3);
    EXPECT_EQ(engine.Count(), 1);
    EXPECT_TRUE(WindowShown());
    // Once a reminder is pending, later checks do not raise the alert again.
    time.Advance(30000);
    EXPECT_EQ(alerts, 3) << "a pending reminder is not alerted again";
}

TEST_F(ReminderTest, ClosedWindowStaysClosedUntilAFurtherReminderIsAdded) {
    int shown = 0, hidden = 0;
    engine.OnShowReminderWindow = [&](TSchedulerReminders&) { ++shown; };
    engine.OnHideReminderWindow = [&](TSchedulerReminders&) { ++hidden; };
    AddEvent("a", At(11, 8, 5));
    Settle();
    ASSERT_TRUE(WindowShown());
    // Close hides the window and reports it to the engine, which then releases it.
    Window()->Close();  // the user closes it
    EXPECT_EQ(engine.ReminderWindow(), nullptr);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(Pending(), (std::vector<std::string>{"a"})) << "still pending";

    // Ten minutes of update checks with only the same pending reminder create no window.
    time.Advance(10 * 60000);
    EXPECT_EQ(windows.created, 1) << "no new window without a new reminder";
    // Its reminder time, 8:05, is already past, so the reminder is new and due and opens a new
    // window.
    AddEvent("b", At(11, 8, 20));
    Settle();
    EXPECT_EQ(windows.created, 2);
    EXPECT_TRUE(WindowShown());
    EXPECT_EQ(shown, 2);
    // At about 8:10, a's 8:05 start is 5 whole minutes past, and b's 8:20 start is 9 min 59 s
    // ahead, truncated to 9.
    EXPECT_EQ(windows.rows, (std::vector<std::string>{"a|5 minutes overdue", "b|9 minutes"}))
        << "the new window lists every pending reminder";
}

TEST_F(ReminderTest, WithoutTheReminderWindowRemindersAreStillMadeAndAlerted) {
    // With the window switched off, reminders still become pending and still raise the alert; only
    // the window is not created.
    engine.UseReminderWindow = false;
    int alerts = 0;
    engine.OnAlertReminder = [&](TSchedulerReminders&, TSchedulerReminder&, bool&) { ++alerts; };
    AddEvent("a", At(11, 8, 5));
    AddEvent("b", At(11, 9));
    time.AdvanceTo(At(11, 9, 0, 1));
    EXPECT_EQ(Pending(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(alerts, 2);
    EXPECT_EQ(windows.created, 0);
    engine.ShowReminderWindow();  // the program may still show it on request
    EXPECT_TRUE(WindowShown());
}

TEST_F(ReminderTest, PendingRemindersFollowChangesOfTheirEvents) {
    TSchedulerEvent* a = AddEvent("a", At(11, 8, 10));
    TSchedulerEvent* b = AddEvent("b", At(11, 8, 12));
    Settle();
    ASSERT_EQ(engine.Count(), 2);
    // The rows show b listed first, so a's reminder is at index 1.
    TSchedulerReminder* reminderOfA = engine.Items(1);
    windows.calls.clear();

    // A change that leaves the reminder time unchanged keeps the same reminder object. The window
    // saves its selection and rebuilds its rows to show the new values.
    a->SetCaption("a2");  // any other change: the reminder stays and shows the new values
    Settle();
    EXPECT_EQ(engine.Items(1), reminderOfA);
    EXPECT_EQ(reminderOfA->Event()->Caption(), "a2");
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"save", "rebuild"}));
    EXPECT_EQ(windows.rows, (std::vector<std::string>{"b|11 minutes", "a2|9 minutes"}));

    // The new start moves the reminder time to 11:45, which is not yet due, so the reminder is
    // dropped and the window does not flash.
    b->SetStart(At(11, 12));  // a new reminder time, not due: dropped without a flash
    Settle();
    EXPECT_EQ(Pending(), (std::vector<std::string>{"a2"}));
    EXPECT_EQ(Calls("flash"), 0);

    // A 20-minute lead moves a's reminder time to 7:50, which is still due. A new reminder
    // replaces the old one and flashes the window.
    a->SetReminderMinutesBeforeStart(20);  // a new reminder time, still due: made anew
    Settle();
    ASSERT_EQ(Pending(), (std::vector<std::string>{"a2"}));
    EXPECT_EQ(Calls("flash"), 1) << "a new reminder flashes the shown window";

    // When the last pending reminder is removed, the engine closes and releases the window.
    a->Delete();
    Settle();
    EXPECT_EQ(engine.Count(), 0);
    EXPECT_EQ(engine.ReminderWindow(), nullptr) << "the last reminder gone closes the window";
}

TEST_F(ReminderTest, WindowOpensQuietlyWhileTheUserWorksInTheProgram) {
    // The value is handed to each window the engine creates through ApplyLookAndFeel.
    engine.ReminderWindowLookAndFeel = std::string("office");
    // With another program active, the window is shown with ShowNormal; while this program is
    // active, it is shown without activation.
    windows.applicationActive = false;
    AddEvent("a", At(11, 8, 5));
    Settle();
    ASSERT_TRUE(WindowShown());
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"show", "flash"}))
        << "another program is active: shown normally";
    EXPECT_EQ(std::any_cast<std::string>(Window()->lookAndFeel), "office");
    windows.applicationActive = true;
    Window()->Close();
    AddEvent("b", At(11, 8, 6));
    Settle();
    EXPECT_EQ(windows.calls.back(), "flash");
    EXPECT_EQ(windows.calls[windows.calls.size() - 2], "show-quiet");
}

TEST_F(ReminderTest, SwitchingOffForgetsEverythingAndSwitchingOnChecksAtOnce) {
    struct Listener : ISchedulerStorageListener {
        int changed = 0;
        // Counts storage change notifications, to show that switching the engine on or off raises
        // one.
        void StorageChanged(TSchedulerStorage&) override { ++changed; }
        void StorageRemoved(TSchedulerStorage&) override {}
    } listener;
    storage.AddListener(&listener);
    AddEvent("a", At(11, 8, 5));
    Settle();
    ASSERT_TRUE(WindowShown());
    listener.changed = 0;

    // Switching off clears the pending reminders and the candidates, releases the window, disarms
    // both timers and raises one storage change.
    engine.SetActive(false);
    EXPECT_EQ(engine.Count(), 0);
    EXPECT_EQ(engine.Candidates().Count(), 0);
    EXPECT_EQ(engine.ReminderWindow(), nullptr);
    EXPECT_FALSE(engine.PeriodTimerArmed());
    EXPECT_FALSE(engine.UpdateTimerArmed());
    EXPECT_EQ(listener.changed, 1);
    AddEvent("b", At(11, 8, 6));
    time.Advance(60000);
    EXPECT_EQ(engine.Count(), 0) << "nothing runs while off";

    // Switching on runs a check straight away, so both reminders that became due while off are
    // made at once.
    engine.SetActive(true);
    EXPECT_EQ(Pending(), (std::vector<std::string>{"b", "a"})) << "checked at once";
    EXPECT_TRUE(WindowShown());
    EXPECT_EQ(listener.changed, 3);  // b's insertion, then the switch
    storage.RemoveListener(&listener);

    TVirtualTime otherTime(time.Now());
    TEngineContext otherContext{&otherTime, &otherTime, &format};
    TStorageWithReminders other(otherContext);
    other.Reminders().SetDefaultMinutesBeforeStart(30);
    other.Reminders().UseReminderWindow = false;
    other.Reminders().SetActive(false);
    // AssignSettings copies Active, UseReminderWindow, the default lead time and DefaultReminder.
    // DefaultReminder comes across as false because this second storage never switched it on.
    engine.AssignSettings(other.Reminders());
    EXPECT_FALSE(engine.Active());
    EXPECT_FALSE(engine.UseReminderWindow);
    EXPECT_EQ(engine.DefaultMinutesBeforeStart(), 30);
    EXPECT_FALSE(engine.DefaultReminder);
}

TEST_F(ReminderTest, ShowHandlerMayCloseTheWindowAtOnce) {
    // The window closes from inside its own show notification, before the engine flashes it.
    engine.OnShowReminderWindow = [](TSchedulerReminders& sender) {
        sender.ReminderWindow()->Close();
    };
    AddEvent("a", At(11, 8, 5));
    Settle();
    EXPECT_EQ(engine.ReminderWindow(), nullptr);
    // After the close, the engine finds no window and skips the flash; the reminder itself stays
    // pending.
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"show-quiet", "close"}))
        << "no flash of a window that is gone";
    EXPECT_EQ(Pending(), (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace pb::test
