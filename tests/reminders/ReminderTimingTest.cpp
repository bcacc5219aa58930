// The engine over hours and days of virtual time: its timers, the storage's update blocks,
// clock changes, a machine that sleeps, daylight-saving changes.
#include <gtest/gtest.h>

#include <functional>

#include "common/Errors.h"

#include "tests/reminders/ReminderFixture.h"

namespace pb::test {
namespace {

// Milliseconds in an hour, used to size Advance and Sleep calls.
constexpr std::int64_t kHourMs = 3600000;

// The series runs from day 4, so day d's occurrence has index d-4. Lunch's 12:45 reminder time on
// day 14 adds one extra reminder on that day.
TEST_F(ReminderTest, EngineRunsFromTheStartTimerThroughDays) {
    AddDaily("Daily", At(4, 9))->RecurrenceInfo().SetRemindAfter(At(11, 0));  // dismissed so far
    time.AdvanceTo(At(11, 8, 44, 0));
    for (int day = 11; day <= 17; ++day) {
        if (day == 14)
            AddEvent("Lunch", At(14, 13));
        time.AdvanceTo(At(day, 8, 44, 59));
        EXPECT_EQ(engine.Count(), 0) << "day " << day;
        time.AdvanceTo(At(day, 8, 45, 1));
        ASSERT_EQ(engine.Count(), 1) << "day " << day;
        EXPECT_EQ(engine.Items(0)->Event()->RecurrenceIndex(), day - 4);
        // Dismissing the only pending reminder empties the list, which closes that day's window.
        // The next reminder therefore creates a new one.
        engine.Items(0)->Dismiss();
        Settle();
        EXPECT_EQ(engine.Count(), 0);
        if (day == 14) {
            time.AdvanceTo(At(14, 12, 45, 1));
            EXPECT_EQ(Pending(), (std::vector<std::string>{"Lunch"}));
            engine.Items(0)->Dismiss();
            Settle();
        }
        // Both timers stay armed after each day's reminders are dismissed, so the engine keeps
        // running with no outside kick.
        EXPECT_TRUE(engine.PeriodTimerArmed());
        EXPECT_TRUE(engine.UpdateTimerArmed());
    }
    // Seven daily occurrences plus Lunch give eight windows.
    EXPECT_EQ(windows.created, 8) << "a window for each reminder, closed by each dismissal";
}

TEST_F(ReminderTest, ChecksWaitForAnOpenUpdateBlock) {
    // The second pass uses day 12 so that its events are fresh ones, not the first pass's
    // dismissed reminder.
    for (bool changeInside : {false, true}) {
        SCOPED_TRACE(changeInside ? "events changed inside" : "nothing changed inside");
        int day = changeInside ? 12 : 11;
        TSchedulerEvent* other = AddEvent("other", At(day, 23));
        AddEvent("e", At(day, 9));
        // At 8:44:30 the reminder time of 8:45 is still ahead; the block then stays open past it
        // until 8:50.
        time.AdvanceTo(At(day, 8, 44, 30));
        storage.BeginUpdate();
        if (changeInside)
            other->SetCaption("changed");
        time.AdvanceTo(At(day, 8, 50));
        EXPECT_EQ(engine.Count(), 0) << "no check inside the block";
        storage.EndUpdate();
        // A change inside the block schedules a check 100 ms after EndUpdate: nothing at 99 ms,
        // the reminder at 100 ms.
        if (changeInside) {
            time.Advance(99);
            EXPECT_EQ(engine.Count(), 0);
            time.Advance(1);
            EXPECT_EQ(Pending(), (std::vector<std::string>{"e"})) << "100 ms after the block";
        } else {
            // With no change inside the block, nothing is scheduled at EndUpdate, and the reminder
            // waits for the update timer's next 1000 ms tick.
            EXPECT_EQ(engine.Count(), 0);
            time.Advance(1000);
            EXPECT_EQ(Pending(), (std::vector<std::string>{"e"})) << "at the next retry";
        }
        // Clears this pass's reminder and events so the next pass starts with none pending.
        engine.DismissAll();
        other->Delete();
        Settle();
    }
}

TEST_F(ReminderTest, ClockSetForwardPastAReminderTimeChecksAtOnce) {
    AddEvent("e", At(11, 12, 15));
    Settle();
    // The wall clock jumps 4 hours while elapsed time stands still, so no timer fires even though
    // 12:00 lies past the 12:00 reminder time.
    time.JumpWallClock(4.0 / 24);  // 12:00:00.1
    EXPECT_EQ(engine.Count(), 0);
    // SystemTimeChanged runs a check immediately instead of waiting for a timer.
    engine.SystemTimeChanged();
    EXPECT_EQ(Pending(), (std::vector<std::string>{"e"}));
    EXPECT_TRUE(WindowShown());
}

// A machine suspended overnight: the refill for the new day and the due test happen at
// once on waking, for the right day, whether the elapsed-time clock stood still (Linux's
// monotonic clock) or ran on and fires the timers hours late.
TEST_F(ReminderTest, WakingFromSleepCatchesUpAtOnce) {
    // suspend moves the clock across the sleep in one of the two ways. wakeStepMs is how much
    // elapsed time the test allows after waking for the catch-up to happen.
    struct Case {
        const char* name;
        std::function<void(TVirtualTime&, std::int64_t)> suspend;
        std::int64_t wakeStepMs;  // what the test lets run after waking
    } cases[] = {
        {"elapsed clock stood still",
         [](TVirtualTime& t, std::int64_t ms) { t.JumpWallClock(ms / kMillisecondsPerDay); },
         30000},
        {"timers fire late", [](TVirtualTime& t, std::int64_t ms) { t.Sleep(ms); }, 0},
    };
    for (const Case& c : cases) {
        TVirtualTime clock(At(11, 8, 0));
        TEngineContext ctx{&clock, &clock, &format};
        TStorageWithReminders s(ctx);
        TSchedulerReminders& r = s.Reminders();
        r.DefaultReminder = true;
        TSchedulerEvent* p = s.CreateEvent();
        p->SetCaption("Daily");
        p->SetStart(At(4, 9));
        p->Post();
        p = s.GetEventByID(p->ID());
        TRecurrenceData data = p->RecurrenceInfo().GetData();
        data.RecurrenceKind = rkDaily;
        data.DayKind = dkDay;
        data.OccurrenceCount = -1;
        // The conversion to a series and the insertion of Early happen in one update block, so
        // they are applied together at EndUpdate.
        s.BeginUpdate();
        p->SetEventType(etPattern);
        p->RecurrenceInfo().SetData(data);
        // RemindAfter at midnight of day 12 holds back day 11's occurrence (index 7). Day 12's
        // occurrence (index 8, reminder time 8:45) is still to come.
        p->RecurrenceInfo().SetRemindAfter(At(12, 0));  // today's was dismissed
        TSchedulerEvent* early = s.CreateEvent();
        early->SetCaption("Early");
        early->SetStart(At(12, 7, 30));
        s.EndUpdate();

        clock.AdvanceTo(At(11, 22, 10));
        ASSERT_EQ(r.Count(), 0) << c.name;
        // 22:10 plus 11 h 20 min is 9:30 on day 12, past both Early's 7:15 reminder time and the
        // occurrence's 8:45.
        c.suspend(clock, 11 * kHourMs + 20 * 60000);  // wakes at 9:30 on the 12th
        EXPECT_EQ(r.Count(), 0) << c.name << ": nothing ran while asleep";
        clock.Advance(c.wakeStepMs);
        ASSERT_EQ(r.Count(), 2) << c.name;
        EXPECT_EQ(r.Items(0)->Event()->Caption(), "Early") << c.name;
        EXPECT_EQ(r.Items(1)->Event()->RecurrenceIndex(), 8) << c.name << ": today's occurrence";
        // PeriodFinish at midnight of day 13 shows the candidates were refilled for day 12, not
        // left covering day 11.
        EXPECT_EQ(r.Candidates().PeriodFinish(), At(13, 0)) << c.name;
    }
}

// Timers measure elapsed time, midnight is a wall-clock moment: across a daylight-saving
// change the candidates for the new day are still collected at local midnight.
TEST_F(ReminderTest, MidnightRefillKeepsToLocalMidnightAcrossDaylightSavingChanges) {
    struct Case {
        const char* name;
        TDateTime start, change, nextMidnight;
        double jump;
    } cases[] = {
        {"spring forward", EncodeDateTime(2027, 3, 27, 12), EncodeDateTime(2027, 3, 28, 2),
         EncodeDateTime(2027, 3, 29), 1.0 / 24},
        {"fall back", EncodeDateTime(2027, 10, 30, 12), EncodeDateTime(2027, 10, 31, 3),
         EncodeDateTime(2027, 11, 1), -1.0 / 24},
    };
    for (const Case& c : cases) {
        TVirtualTime clock(c.start);
        TEngineContext ctx{&clock, &clock, &format};
        TStorageWithReminders s(ctx);
        TSchedulerReminders& r = s.Reminders();
        r.DefaultReminder = true;
        // Its start lies a week in the past, so the marker takes part in every candidate fill and
        // makes each fill visible to the filter.
        TSchedulerEvent* marker = s.CreateEvent();  // long past, always a candidate
        marker->SetCaption("marker");
        marker->SetStart(c.start - 7);
        marker->Post();
        std::vector<TDateTime> fills;
        // Records the engine's wall-clock time whenever a fill looks at the marker.
        s.SetOnFilterEvent([&](TSchedulerStorage&, TSchedulerEvent& e, bool&) {
            if (e.Caption() == "marker")
                fills.push_back(r.Now());
        });
        clock.ScheduleWallClockJump(c.change, c.jump);
        // Until half an hour past the next midnight.
        double wallHours = (c.nextMidnight - c.start) * 24 + 0.5;
        // Elapsed time differs from wall time by the jump: 35.5 h for spring forward, where an
        // hour is skipped, and 37.5 h for fall back, where an hour repeats.
        clock.Advance(static_cast<std::int64_t>((wallHours - c.jump * 24) * kHourMs));
        ASSERT_NEAR(clock.Now(), c.nextMidnight + 0.5 / 24, 1e-6) << c.name;

        int atMidnight = 0, earlierThatEvening = 0;
        for (TDateTime t : fills) {
            // A fill timed by elapsed time alone would land an hour away from midnight. Counting
            // fills in the three hours before midnight catches that.
            double ms = (t - c.nextMidnight) * kMillisecondsPerDay;
            if (ms >= 0 && ms < 5)
                ++atMidnight;
            else if (ms < 0 && ms > -3 * kHourMs)
                ++earlierThatEvening;
        }
        EXPECT_EQ(atMidnight, 1) << c.name;
        EXPECT_EQ(earlierThatEvening, 0) << c.name;
        // After the midnight fill, the candidates run to the end of the new day.
        EXPECT_EQ(r.Candidates().PeriodFinish(), c.nextMidnight + 1) << c.name;
    }
}

// Between a rebuild of the storage's events and the refill 100 ms later, the candidates
// point at events that may be gone: the engine counts as locked, and a Dismiss or Snooze
// from the window in that moment writes to no freed event.
TEST_F(ReminderTest, ActionsBetweenARebuildAndTheRefillTouchNoFreedEvent) {
    // With 15-minute leads, a (7:50), b (7:51) and today's occurrence of p (7:55) are all due at
    // the first check.
    TSchedulerEvent* a = AddEvent("a", At(11, 8, 5));
    TSchedulerEvent* b = AddEvent("b", At(11, 8, 6));
    TSchedulerEvent* p = AddDaily("p", At(4, 8, 10));
    Settle();
    ASSERT_EQ(Pending(), (std::vector<std::string>{"p", "b", "a"}));
    EXPECT_FALSE(engine.IsLocked());

    // Deleting inside one block rebuilds the storage's events at EndUpdate, while the refill waits
    // 100 ms.
    storage.BeginUpdate();
    a->Delete();
    p->Delete();
    storage.EndUpdate();
    EXPECT_TRUE(engine.IsLocked()) << "the candidates are stale until the refill";
    // In list order p, b, a, index 2 is a's reminder and index 0 is p's.
    engine.Items(2)->Dismiss();        // a's reminder
    engine.Items(0)->Snooze(kMinute);  // p's reminder
    // The actions neither drop a's and p's reminders nor reach their deleted events; only b is
    // left in storage.
    EXPECT_EQ(engine.Count(), 3) << "dropped only by the refresh after the refill";
    EXPECT_TRUE(b->Reminder());
    ASSERT_EQ(storage.EventCount(), 1);

    Settle();
    EXPECT_FALSE(engine.IsLocked());
    EXPECT_EQ(Pending(), (std::vector<std::string>{"b"}));
    engine.Items(0)->Dismiss();
    // Once the refill has run, Dismiss writes through to the stored event and clears its Reminder
    // flag.
    EXPECT_FALSE(b->Reminder()) << "with fresh candidates the source is written";
}

TEST_F(ReminderTest, ARefillThatFailsLeavesNoReminderOnAFreedCopy) {
    TSchedulerEvent* e = AddEvent("e", At(11, 8, 5));
    Settle();
    ASSERT_EQ(engine.Count(), 1);
    bool fail = true;
    // Every fill now throws, including the one that SystemTimeChanged starts.
    storage.SetOnFilterEvent([&](TSchedulerStorage&, TSchedulerEvent&, bool&) {
        if (fail)
            throw EConvertError("bad value");
    });
    EXPECT_THROW(engine.SystemTimeChanged(), EConvertError);
    // The period timer is armed before the fill, so a failed fill still leaves the next one
    // scheduled.
    EXPECT_TRUE(engine.PeriodTimerArmed()) << "armed before the refill ran";
    EXPECT_TRUE(engine.IsLocked()) << "the half-filled candidates are not used";
    ASSERT_EQ(engine.Count(), 1);
    TSchedulerReminder& r = *engine.Items(0);
    EXPECT_EQ(r.Event(), nullptr) << "its copy was freed by the failed fill";
    // With no event behind the reminder, Dismiss and Snooze change nothing in storage, and the due
    // text is empty.
    r.Dismiss();
    r.Snooze(kMinute);
    EXPECT_TRUE(e->Reminder());
    EXPECT_EQ(engine.GetDueTimeText(r, engine.Now()), "");

    fail = false;
    engine.SystemTimeChanged();
    ASSERT_EQ(engine.Count(), 1);
    // The successful refill reattaches the existing reminder object to the new copy of its event
    // instead of making a new reminder.
    EXPECT_EQ(engine.Items(0), &r) << "the same reminder, on the new copy";
    ASSERT_NE(r.Event(), nullptr);
    EXPECT_EQ(r.Event()->Caption(), "e");
}

TEST_F(ReminderTest, FirstCheckFindsTheStorageBeingCreatedAndRepeatsASecondLater) {
    TVirtualTime clock(At(11, 8));
    TEngineContext ctx{&clock, &clock, &format};
    TStorageWithReminders s(ctx);
    TSchedulerReminders& r = s.Reminders();
    // The engine is active from construction, with both timers armed, even though the storage is
    // still being created.
    EXPECT_TRUE(r.Active());
    EXPECT_TRUE(r.PeriodTimerArmed());
    EXPECT_TRUE(r.UpdateTimerArmed());
    EXPECT_EQ(r.Candidates().PeriodFinish(), 0.0) << "nothing collected while locked";
    // The first check found the storage locked and collected nothing. Its retry comes 1000 ms
    // later, at which point the candidates cover the rest of day 11.
    clock.Advance(999);
    EXPECT_EQ(r.Candidates().PeriodFinish(), 0.0);
    clock.Advance(1);
    EXPECT_EQ(r.Candidates().PeriodFinish(), At(12, 0));
}

}  // namespace
}  // namespace pb::test
