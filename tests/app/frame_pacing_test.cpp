// How often the game draws: an idle menu and a battle draw no more frames a
// second than the display shows, the battle's turns keep their times, and a
// frame reaches the window only when the screen's picture changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "battle/commands/bat_info.h"
#include "battle/battle_loop.h"
#include "battle/commands/multi.h"
#include "demo_copy.h"
#include "engine/graphics_lib.h"
#include "engine/surface.h"
#include "frontend/menu.h"
#include "platform/clock.h"
#include "platform/display.h"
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

// Counts the frames whose picture differs from the one before, read off the
// screen the game presents, and the frames the platform presented meanwhile.
struct PictureChanges {
    std::vector<uint16_t> last;
    int changes = 0;
    uint64_t presentsAtStart = 0;

    void start() {
        last.clear();
        changes = 0;
        presentsAtStart = plat::presentedFrames();
        look();
        changes = 0;
        left = top = 1 << 30, right = bottom = -1;
    }
    void look() {
        if (!graphicsLib) return;
        const cSurface& s = graphicsLib->screen();
        if (!s.exists()) return;
        std::vector<uint16_t> now;
        now.reserve(size_t(s.width()) * size_t(s.height()));
        for (int y = 0; y < s.height(); ++y) now.insert(now.end(), s.row(y), s.row(y) + s.width());
        if (now != last) ++changes;
        if (now.size() == last.size()) noteChangedArea(now, s.width());
        last.swap(now);
    }
    int presents() const { return int(plat::presentedFrames() - presentsAtStart); }
    // The box around every changed pixel since start(); empty while none changed.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    void noteChangedArea(const std::vector<uint16_t>& now, int width) {
        for (size_t i = 0; i < now.size(); ++i) {
            if (now[i] == last[i]) continue;
            const int x = int(i % size_t(width)), y = int(i / size_t(width));
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        }
    }
};

// Passes of an idle menu screen, each of which draws the menu's frame.
struct MenuCount {
    int32_t screen = SCREEN_PROFILES;
    int passes = 0;
    uint32_t start = 0, end = 0;
    PictureChanges pictures;
    int presents = 0;
} menuCount;

// The first passes draw the screen and settle its buttons.
constexpr int kMenuSettlePasses = 30;

void countIdleMenu(cMenu& m) {
    if (m.currentScreen != menuCount.screen) return;
    const uint32_t now = plat::tickCount();
    if (menuCount.passes++ == 0) menuCount.start = now;
    if (menuCount.passes == kMenuSettlePasses) menuCount.pictures.start();
    if (menuCount.passes > kMenuSettlePasses) menuCount.pictures.look();
    if (now - menuCount.start < kMeasureMs && menuCount.passes < kPassLimit) return;
    menuCount.end = now;
    menuCount.presents = menuCount.pictures.presents();
    m.changeScreen(SCREEN_LEAVE);
    appState.appMode = APP_MODE_EXIT;
}

// The map choice shows a still picture: no film plays behind its buttons.
void openTheMapChoice(cMenu& m) {
    if (m.currentScreen == SCREEN_PROFILES) m.changeScreen(SCREEN_MAP_SINGLE);
    countIdleMenu(m);
}

// Frames and turns of a battle between two moments a few seconds apart.
struct BattleCount {
    int32_t turn = 0;
    int32_t startTurn = -1, startFrames = 0, endTurn = 0, endFrames = 0;
    uint32_t start = 0, end = 0;
    int32_t speed = 0;
    int passes = 0;
    PictureChanges pictures;
    int presents = 0;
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
        c.pictures.start();
        return;
    }
    c.pictures.look();
    if (now - c.start < kMeasureMs) return;
    c.endTurn = c.turn, c.endFrames = batInfo->frameCount, c.end = now;
    c.presents = c.pictures.presents();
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
    // The film behind the profiles changes the picture at its own rate: each
    // of its frames reaches the window, the passes between them do not.
    EXPECT_EQ(menuCount.presents, menuCount.pictures.changes) << "presents against changed pictures";
    EXPECT_GT(menuCount.pictures.changes, 0) << "the menu's film stood still";
    EXPECT_LT(menuCount.pictures.changes, menuCount.passes / 2) << "the film changed most passes";
}

TEST_F(FramePacing, AStillMenuScreenPresentsOnlyItsCursorsAnimation) {
    menuCount.screen = SCREEN_MAP_SINGLE;
    menuPassHook = openTheMapChoice;
    ASSERT_EQ(initApplication(), INIT_READY);
    plat::injectKey(plat::sdlScancodeFromDik(plat::DIK_ESCAPE));  // skips the intro
    runApplication();
    ASSERT_GT(menuCount.passes, kMenuSettlePasses) << "the map choice was not reached";
    // Its frames are still drawn and paced; only those in which the resting
    // cursor's animation moved on reach the window.
    const PictureChanges& p = menuCount.pictures;
    EXPECT_EQ(menuCount.presents, p.changes) << "presents against changed pictures";
    EXPECT_LT(p.changes, menuCount.passes / 4) << "the still screen changed most passes";
    if (p.changes > 0) {
        EXPECT_LE(p.right - p.left, 32) << "a change outside the cursor, from x " << p.left;
        EXPECT_LE(p.bottom - p.top, 32) << "a change outside the cursor, from y " << p.top;
    }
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
    // Every frame whose picture changed reaches the window, and only those:
    // the battle clock and what moves, not the idle view drawn again.
    EXPECT_EQ(c.presents, c.pictures.changes) << "presents against changed pictures";
    EXPECT_GT(c.pictures.changes, 0) << "the battle clock changes the picture";
    EXPECT_LT(c.pictures.changes, (c.endFrames - c.startFrames) / 2) << "an idle battle changed most frames";
}

}  // namespace frame_pacing
