// The display-mode switch: its keep-alive thread and the switch to the mode
// already shown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/app_state.h"
#include "battle/frame/display_switch.h"
#include "test_support.h"

namespace {

std::atomic<int> pumped{0};

TEST(KeepAlive, PumpsAtOnceAndEveryPeriodUntilStopped) {
    pumped = 0;
    cKeepAlive k;
    ASSERT_TRUE(k.start([] { ++pumped; }, 5));
    while (pumped.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    k.stop();
    EXPECT_FALSE(k.running());
    const int after = pumped.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(pumped.load(), after) << "a stopped thread pumps no more";
    EXPECT_EQ(k.pumps(), after);
}

TEST(KeepAlive, StopWakesTheThreadWithoutWaitingForItsPeriod) {
    cKeepAlive k;
    ASSERT_TRUE(k.start(nullptr, 60000));
    const auto t0 = std::chrono::steady_clock::now();
    k.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

// The gap runs from the loop's last pump before the switch, through the
// thread's pumps, to the loop's first pump after it; later pumps do not count.
TEST(PumpGap, MeasuresFromTheLoopsLastPumpToItsFirstAfterTheSwitch) {
    cPumpGap gap;
    gap.pumped(100);  // the battle loop, before the switch
    gap.pumped(170);  // and again: no switch yet, nothing measured
    gap.begin(180);
    EXPECT_EQ(gap.maxGapMs(), 0);
    gap.pumped(185);  // the keep-alive thread's first pump
    gap.pumped(285);
    gap.closeAtNextPump();
    gap.pumped(445);  // the loop's first pass after the switch
    EXPECT_EQ(gap.maxGapMs(), 160);
    gap.pumped(2000);
    EXPECT_EQ(gap.maxGapMs(), 160) << "the loop's later passes are no part of the switch";
    // A switch with no pump at all in it: from the loop's pump before to the one after.
    gap.begin(2010);
    gap.closeAtNextPump();
    gap.pumped(2600);
    EXPECT_EQ(gap.maxGapMs(), 600);
    // The first switch of a session that never pumped counts from its start.
    cPumpGap fresh;
    fresh.begin(50);
    fresh.closeAtNextPump();
    fresh.pumped(80);
    EXPECT_EQ(fresh.maxGapMs(), 30);
}

TEST(DisplaySwitch, TheModeAlreadyShownChangesNothing) {
    const int32_t saved = appState.displayMode;
    appState.displayMode = 1;
    const auto reached = testsupport::emptyHooksReachedBy([] { switchDisplayMode(1); });
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(appState.displayMode, 1);
    EXPECT_EQ(lastKeepAlive().pumps(), 0) << "no thread was started";
    appState.displayMode = saved;
}

}  // namespace
