#include "common/VirtualTime.h"

#include <gtest/gtest.h>

#include <string>

namespace pb {
namespace {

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

}  // namespace
}  // namespace pb
