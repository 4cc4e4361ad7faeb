#include "base/timer_lib.h"

#include <gtest/gtest.h>

namespace {

uint32_t now = 0;
uint32_t testClock() { return now; }

// A timer at 120 ticks per second over the test clock, started at tick 0.
cTimerLib startedAt(uint32_t ms) {
    now = ms;
    cTimerLib timer(testClock);
    timer.init(120);
    timer.start();
    return timer;
}

TEST(TimerLib, CountsTicksFromTheClockTruncating) {
    struct Case {
        uint32_t start, elapsed;
        int32_t ticks;
    } cases[] = {
        {5000, 0, 0},        {5000, 8, 0},     {5000, 9, 1},
        {5000, 1000, 120},   {5000, 60000, 7200},
        {0xFFFFFF00u, 1000, 120},  // the clock wraps past 2^32 - 1 meanwhile
    };
    for (const Case& c : cases) {
        cTimerLib timer = startedAt(c.start);
        now = c.start + c.elapsed;
        EXPECT_EQ(timer.getTicks(), c.ticks) << c.start << " + " << c.elapsed;
    }
}

TEST(TimerLib, StoppedTimerHoldsItsValue) {
    cTimerLib timer = startedAt(1000);
    now += 1000;
    timer.stop();
    EXPECT_FALSE(timer.running());
    now += 50000;
    EXPECT_EQ(timer.getTicks(), 120);

    timer.setTicks(600);  // while stopped: only the held value changes
    EXPECT_EQ(timer.getTicks(), 600);
    now += 50000;
    timer.start();
    EXPECT_EQ(timer.getTicks(), 600);
    now += 500;
    EXPECT_EQ(timer.getTicks(), 660);
    timer.start();  // already running: no effect
    EXPECT_EQ(timer.getTicks(), 660);
}

TEST(TimerLib, SetTicksWhileRunningMovesTheBase) {
    cTimerLib timer = startedAt(70);
    now += 12345;
    timer.setTicks(240);
    EXPECT_EQ(timer.getTicks(), 240);
    now += 1000;
    EXPECT_EQ(timer.getTicks(), 360);
}

TEST(TimerLib, InitRefusesRatesBelowOne) {
    for (int32_t rate : {0, -1, -120}) {
        cTimerLib timer = startedAt(100);
        timer.setTicks(50);
        EXPECT_EQ(timer.init(rate), 0) << rate;
        EXPECT_EQ(timer.rate(), 1000);
        EXPECT_FALSE(timer.running());
        EXPECT_EQ(timer.getTicks(), 0);
    }
    cTimerLib timer(testClock);
    EXPECT_EQ(timer.init(120), 1);
    EXPECT_EQ(timer.rate(), 120);
    EXPECT_FALSE(timer.running());
}

}  // namespace
