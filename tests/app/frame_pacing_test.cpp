// How often the game draws: an idle menu and a battle draw no more frames a
// second than the display shows, and the battle's turns keep their times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "battle/commands/bat_info.h"
#include "battle/battle_loop.h"
#include "battle/commands/multi.h"
#include "demo_copy.h"
#include "frontend/menu.h"
#include "platform/clock.h"
#include "platform/frame_pacer.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "test_support.h"

// Named: the unity build puts this file beside others.
namespace frame_pacing {

// The headless display reports no refresh rate: the pacer's own rate holds.
constexpr int kRate = plat::FramePacer::kDefaultRate;
constexpr uint32_t kMeasureMs = 4000;
// The clock moves only when the game waits, so a loop that never waits would
// never see the end of the measure: it ends after this many passes.
constexpr int kPassLimit = 20000;

// Passes of the idle profile screen, each of which draws the menu's frame.
struct MenuCount {
    int screen = -1;
    int passes = 0;
    uint32_t start = 0, end = 0;
} menuCount;

void countIdleMenu(cMenu& m) {
    if (m.currentScreen != SCREEN_PROFILES) return;
    const uint32_t now = plat::tickCount();
    if (menuCount.passes++ == 0) menuCount.start = now;
    if (now - menuCount.start < kMeasureMs && menuCount.passes < kPassLimit) return;
    menuCount.end = now;
    m.changeScreen(SCREEN_LEAVE);
    appState.appMode = APP_MODE_EXIT;
}

// Frames and turns of a battle between two moments a few seconds apart.
struct BattleCount {
    int32_t turn = 0;
    int32_t startTurn = -1, startFrames = 0, endTurn = 0, endFrames = 0;
    uint32_t start = 0, end = 0;
    int32_t speed = 0;
    int passes = 0;
} battleCount;

void noteTurn(int32_t turn) { battleCount.turn = turn; }

void countBattle() {
    BattleCount& c = battleCount;
    const uint32_t now = plat::tickCount();
    if (++c.passes >= kPassLimit) {
        batInfo->quit = 1;
        appState.appMode = APP_MODE_EXIT;
        return;
    }
    // From the tenth turn on: the set-up's first passes are behind.
    if (c.startTurn < 0) {
        if (c.turn < 10) return;
        c.startTurn = c.turn, c.startFrames = batInfo->frameCount, c.start = now;
        return;
    }
    if (now - c.start < kMeasureMs) return;
    c.endTurn = c.turn, c.endFrames = batInfo->frameCount, c.end = now;
    c.speed = batInfo->effectiveSpeed;
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

class FramePacing : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        menuCount = MenuCount{};
        battleCount = BattleCount{};
    }
    void TearDown() override {
        menuPassHook = nullptr;
        battleLoopHooks.turnScript = nullptr;
        battleLoopHooks.readMouseInput = nullptr;
        shutdownApplication();
        closeMainWindow();
    }

    apptest::KeepCurrentDirectory keep_;
    // Time passes only in the game's waits: what a pass costs does not count.
    testsupport::VirtualClock clock_{0};
    testsupport::TempDir dir_;
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

TEST_F(FramePacing, AnIdleMenuDrawsAtMostTheDisplaysRate) {
    menuPassHook = countIdleMenu;
    ASSERT_EQ(initApplication(), INIT_READY);
    plat::injectKey(plat::sdlScancodeFromDik(plat::DIK_ESCAPE));  // skips the intro
    runApplication();
    ASSERT_GT(menuCount.passes, 0) << "the profile screen was not reached";
    const double perSecond = menuCount.passes * 1000.0 / std::max(1.0, double(menuCount.end - menuCount.start));
    EXPECT_LE(perSecond, kRate + 1) << "frames a second of the idle menu";
    EXPECT_GE(perSecond, kRate - 5) << "the menu fell behind its pace";
}

TEST_F(FramePacing, ABattleDrawsAtMostTheDisplaysRateAndKeepsItsTurns) {
    apptest::ScopedEnv battle("VESKARN_BATTLE", "Skirmish.MAP");
    battleLoopHooks.turnScript = noteTurn;
    battleLoopHooks.readMouseInput = countBattle;
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    const BattleCount& c = battleCount;
    ASSERT_GT(c.endTurn, 0) << "the battle ended before the measure";
    const double seconds = std::max(0.001, double(c.end - c.start) / 1000.0);
    const double frames = (c.endFrames - c.startFrames) / seconds;
    EXPECT_LE(frames, kRate + 1) << "frames a second of the battle";
    EXPECT_GE(frames, kRate / 2) << "the battle stopped drawing";
    // A turn holds three steps of the game speed's length, 120 ticks a second.
    const int32_t stepTicks = kStepLengthBySpeed[c.speed];
    const double expectedTurns = seconds * 120.0 / (3.0 * stepTicks);
    EXPECT_NEAR(c.endTurn - c.startTurn, expectedTurns, 2.0) << "turns in " << seconds << " s";
}

}  // namespace frame_pacing
