#include "base/timer_lib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

uint32_t now = 0;
uint32_t testClock() { return now; }

// Sets a timer over the test clock to 120 ticks per second and starts it at
// tick 0 at `ms`.
void startAt(cTimerLib& timer, uint32_t ms) {
    now = ms;
    timer.init(120);
    timer.start();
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
        cTimerLib timer(testClock);
        startAt(timer, c.start);
        now = c.start + c.elapsed;
        EXPECT_EQ(timer.getTicks(), c.ticks) << c.start << " + " << c.elapsed;
    }
}

TEST(TimerLib, StoppedTimerHoldsItsValue) {
    cTimerLib timer(testClock);
    startAt(timer, 1000);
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
    cTimerLib timer(testClock);
    startAt(timer, 70);
    now += 12345;
    timer.setTicks(240);
    EXPECT_EQ(timer.getTicks(), 240);
    now += 1000;
    EXPECT_EQ(timer.getTicks(), 360);
}

TEST(TimerLib, InitRefusesRatesBelowOne) {
    for (int32_t rate : {0, -1, -120}) {
        cTimerLib timer(testClock);
        startAt(timer, 100);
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

std::atomic<uint32_t> sharedNow{0};
uint32_t sharedClock() { return sharedNow.load(); }

// Other threads read the clock while the main thread stops, sets and starts
// it. Every value they see is one the main thread set (the clock stands
// still, so a running timer reads what was set). Under ThreadSanitizer this
// also proves the fields are shared safely.
TEST(TimerLib, AnotherThreadReadsOnlyValuesTheMainThreadSet) {
    cTimerLib timer(sharedClock);
    sharedNow = 5000;
    timer.init(1000);  // one tick per millisecond: no truncation to reason about
    timer.start();
    constexpr int32_t kRounds = 20000;
    std::atomic<bool> done{false};
    std::atomic<int32_t> wrong{0};
    std::thread reader([&] {
        while (!done.load()) {
            const int32_t ticks = timer.getTicks();
            if (ticks < 0 || ticks > kRounds || ticks % 2 != 0) wrong.store(ticks);
        }
    });
    for (int32_t round = 0; round <= kRounds; round += 2) {
        timer.stop();
        timer.setTicks(round);
        timer.start();
        timer.setTicks(round);
    }
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(timer.getTicks(), kRounds);
}

}  // namespace
