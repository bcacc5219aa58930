/*
 * Tests TVirtualTime, a manual clock where Now is in days and timers and ElapsedMs are in
 * milliseconds. Advance fires due timers in due order, with ties in start order. Wall-clock jumps
 * move Now without firing timers or adding elapsed time, and Sleep adds elapsed time while holding
 * timers back until the next Advance.
 */
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pb {
namespace {

// 99 + 1 + 1000 = 1100 ms advanced, turned into days through kMillisecondsPerDay.
TEST(VirtualTime, TimersFireInDueOrderAsTimeAdvances) {
    TVirtualTime time(1000.0);
    std::string log;
    time.StartTimer(300, false, [&] { log += "c"; });
    time.StartTimer(100, false, [&] { log += "a"; });
    time.StartTimer(100, false, [&] { log += "b"; });
    time.Advance(99);
    EXPECT_EQ(log, "");
    time.Advance(1);
    EXPECT_EQ(log, "ab");
    time.Advance(1000);
    EXPECT_EQ(log, "abc");
    EXPECT_EQ(time.ActiveTimerCount(), 0u);
    EXPECT_NEAR(time.Now(), 1000.0 + 1100 / kMillisecondsPerDay, 1e-12);
}

// Ticks come at 1000, 2000 and 3000 ms, and the third stops its own timer from inside the
// callback. Each tick starts a one-shot due 10 ms later, so three of them fire within the 10000
// ms.
TEST(VirtualTime, RepeatingTimerCanStopItselfAndStartOthers) {
    TVirtualTime time;
    int ticks = 0, oneShots = 0;
    TTimerId id = 0;
    id = time.StartTimer(1000, true, [&] {
        if (++ticks == 3)
            time.StopTimer(id);
        time.StartTimer(10, false, [&] { ++oneShots; });
    });
    time.Advance(10000);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(oneShots, 3);
}

// Sleep puts the 60000 ms timer an hour overdue but fires nothing; Advance(0) then runs it.
// ElapsedMs counts the sleep but not the jump.
TEST(VirtualTime, WallClockJumpsWithoutFiringAndSleepDelaysTimers) {
    TVirtualTime time(500.0);
    int fired = 0;
    time.StartTimer(60000, false, [&] { ++fired; });
    time.JumpWallClock(1.0 / 24);
    EXPECT_EQ(fired, 0);
    EXPECT_NEAR(time.Now(), 500.0 + 1.0 / 24, 1e-12);
    time.Sleep(3600000);
    EXPECT_EQ(fired, 0);  // asleep: nothing runs
    time.Advance(0);
    EXPECT_EQ(fired, 1);  // fires late, on waking
    EXPECT_EQ(time.ElapsedMs(), 3600000);
}

// The timer due exactly at the jump runs after the wall clock has moved. Wall time after 2 h of
// elapsed time is 1:00 + 2 h + 1 h = 4:00.
TEST(VirtualTime, ScheduledWallClockJumpHappensWhenAdvanceReachesIt) {
    // 1:00 on some day; a daylight-saving change at 2:00 moves the wall clock to 3:00.
    const TDateTime day = 46110.0;
    TVirtualTime time(day + 1.0 / 24);
    std::vector<TDateTime> seen;
    time.StartTimer(3600000, false, [&] { seen.push_back(time.Now()); });  // at the jump
    time.StartTimer(7200000, false, [&] { seen.push_back(time.Now()); });
    time.ScheduleWallClockJump(day + 2.0 / 24, 1.0 / 24);
    time.Advance(3599999);
    EXPECT_NEAR(time.Now(), day + 2.0 / 24 - 1 / kMillisecondsPerDay, 1e-9);
    time.Advance(3600001);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0], day + 3.0 / 24, 1e-9) << "a timer due at the jump sees the new time";
    EXPECT_NEAR(seen[1], day + 4.0 / 24, 1e-9);
    EXPECT_EQ(time.ElapsedMs(), 7200000) << "elapsed time does not jump";
    // A jump back (the autumn change) repeats an hour of wall-clock time.
    time.ScheduleWallClockJump(day + 5.0 / 24, -1.0 / 24);
    time.Advance(2 * 3600000);
    EXPECT_NEAR(time.Now(), day + 5.0 / 24, 1e-9);
}

}  // namespace
}  // namespace pb
