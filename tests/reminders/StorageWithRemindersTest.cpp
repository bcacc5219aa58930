/*
 * Tests the storage composed with its reminder engine, all on one virtual clock. The first test
 * checks that reminder defaults on new events come from the engine. The second checks that changes
 * to the events schedule a single reminder check after a rebuild, and none while the engine is
 * inactive or an update is open.
 */
#include <gtest/gtest.h>

#include "reminders/StorageWithReminders.h"
#include "tests/storage/StorageFixture.h"

using namespace pb;
using namespace pb::test;

namespace {

// The storage fixture's events on a storage that runs its reminder engine, as the program
// composes them.
struct StorageWithRemindersTest : ::testing::Test {
    TVirtualTime time{EncodeDateTime(2026, 12, 12, 10, 17, 45)};
    TFormatSettings format;
    // The same virtual clock fills both of the context's first slots, so advancing it drives every
    // timer the engine arms.
    TEngineContext context{&time, &time, &format};
    TStorageWithReminders storage{context};

    // Posts the new event and returns the copy held by the storage, looked up by its ID.
    TSchedulerEvent* Add(const std::string& caption) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption(caption);
        e->Post();
        return storage.GetEventByID(e->ID());
    }
};

TEST_F(StorageWithRemindersTest, ReminderDefaultsComeFromTheReminders) {
    // A negative default is stored as zero, and new events take that zero.
    storage.Reminders().SetDefaultMinutesBeforeStart(-30);
    EXPECT_EQ(storage.Reminders().DefaultMinutesBeforeStart(), 0);
    TSchedulerEvent* e = Add("x");
    EXPECT_EQ(e->ReminderMinutesBeforeStart(), 0);
    EXPECT_FALSE(e->Reminder()) << "DefaultReminder is off unless the program turns it on";
}

TEST_F(StorageWithRemindersTest, ReminderCheckIsScheduledOnceAfterARebuild) {
    // Timers other than the engine's period and update timers: its check after a rebuild.
    TSchedulerReminders& reminders = storage.Reminders();
    // Counts active timers minus the engine's period and update timers; the armed flags count as 0
    // or 1.
    auto startTimers = [&] {
        return time.ActiveTimerCount() - reminders.PeriodTimerArmed() -
               reminders.UpdateTimerArmed();
    };
    EXPECT_EQ(startTimers(), 0u);
    Add("a");
    EXPECT_EQ(startTimers(), 1u);
    Add("b");
    Add("c");
    // Three posts at the same instant leave one pending check.
    EXPECT_EQ(startTimers(), 1u) << "a burst of changes yields one check";
    // The check is due 100 time units after it was scheduled: pending at 99, run and gone at 100.
    time.Advance(99);
    EXPECT_EQ(startTimers(), 1u);
    time.Advance(1);
    EXPECT_EQ(startTimers(), 0u);
    // An inactive engine schedules no check for a new event.
    reminders.SetActive(false);
    Add("d");
    EXPECT_EQ(startTimers(), 0u);
    reminders.SetActive(true);
    // Inside an open update no check is scheduled; EndUpdate schedules the single one.
    storage.BeginUpdate();
    Add("e");
    EXPECT_EQ(startTimers(), 0u) << "no rebuild inside an update";
    storage.EndUpdate();
    EXPECT_EQ(startTimers(), 1u);
}

}  // namespace
