// The side panel's slide as a player meets it: a battle on the duel map
// started by the game's own road, the diplomacy page opened by its tab, the
// panel hidden by its button and shown again. The buttons beside the panel
// (the pause button, whose caption is the battle clock, the hide button and
// the menu opener) slide with it: on every frame the screen shows at most
// one clock box, none once the panel is hidden, and exactly one, at its
// place, once the panel is back. A copy left on the map where the box stood
// a frame before is what this walk reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "battle/battle_loop.h"
#include "battle/commands/bat_info.h"
#include "battle/input/interface_modes.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/screen_composition.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "platform/script_input.h"
#include "skirmish_battle_walk.h"
#include "test_support.h"

// Named, so that the unity batch's other walks keep their own helpers.
namespace panel_slide_walk {
namespace {

constexpr int kPauseButton = 171, kHideButton = 173, kShowButton = 174;
constexpr int kPanelHidden = 1, kPanelShown = 0;
constexpr int kWaitLimit = 3000;
// Frames drawn at rest before the screen is read.
constexpr int kRestFrames = 10;
// Pixels of a row that make a box's top edge: more than the clock's digits
// could light in the rim's colour.
constexpr int kEdgeRun = 8;

struct tSlideWalk {
    int phase = 0, wait = 0, passes = 0;
    uint16_t rim = 0;  // the clock box's top edge, in the colour its face shows at rest
    int boxWidth = 0, restY = 0;
    int framesRead = 0, mostBoxes = 0, boxesHidden = -1, boxesBack = -1;
    bool backInPlace = false, done = false;
    std::vector<std::string> faults;
} walk;

void fault(const std::string& what) {
    if (walk.faults.size() < 20) walk.faults.push_back(what);
}

void leaveTheGame() {
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

void pressAt(int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    plat::injectMousePosition(h.x + h.w / 2, h.y + h.h / 2);
    plat::injectMouseButton(1, true);
}

void restCursor() { inputLib->setCursorPos(videoControl->viewX + 100, 100); }

const cSurface& shown() { return graphicsLib->screen(); }

bool rimAt(int x, int y) { return x >= 0 && y >= 0 && x < shown().width() && y < shown().height() && shown().pixel(x, y) == walk.rim; }

// The clock boxes on the screen, whole or cut: the top edges of the box's
// rim (two rows deep) in the pause button's columns, at its place at rest or
// below it, where the slide takes it. A row holds an edge where at least
// kEdgeRun of its pixels there are of the rim with none of it just above.
// The rows of the edges go to `tops`.
int clockBoxes(std::vector<int>* tops = nullptr) {
    const tHotspot& pause = hotspotLib->hotspot(kPauseButton);
    int boxes = 0;
    for (int y = walk.restY; y < shown().height(); ++y) {
        int run = 0;
        for (int x = pause.x; x < pause.x + walk.boxWidth; ++x) run += rimAt(x, y) && !rimAt(x, y - 1) ? 1 : 0;
        if (run < kEdgeRun) continue;
        ++boxes;
        if (tops) tops->push_back(y);
    }
    return boxes;
}

void readTheSlide() {
    const int boxes = clockBoxes();
    ++walk.framesRead;
    if (boxes > walk.mostBoxes) walk.mostBoxes = boxes;
    if (boxes > 1) fault("frame " + std::to_string(walk.framesRead) + " of the slide shows " + std::to_string(boxes) + " clock boxes");
}

void handOnThePanel() {
    tSlideWalk& w = walk;
    ++w.wait;
    switch (w.phase) {
    case 0:  // the diplomacy tab
        if (w.wait < 20) return;
        pressAt(IMODE_DIPLOMACY);
        w.phase = 1, w.wait = 0;
        return;
    case 1:
        plat::injectMouseButton(1, false);
        restCursor();
        w.phase = 2, w.wait = 0;
        return;
    case 2: {  // the page open, the clock box read where it stands
        if (interf->interfaceMode != IMODE_DIPLOMACY) {
            if (w.wait > kWaitLimit) fault("the diplomacy page did not open"), w.done = true, leaveTheGame();
            return;
        }
        if (w.wait < kRestFrames) return;
        const tHotspot& pause = hotspotLib->hotspot(kPauseButton);
        w.rim = shown().pixel(pause.x + pause.w / 2, pause.y);
        w.boxWidth = pause.w, w.restY = pause.y;
        if (clockBoxes() != 1) fault("before the slide the screen shows " + std::to_string(clockBoxes()) + " clock boxes");
        pressAt(kHideButton);
        w.phase = 3, w.wait = 0;
        return;
    }
    case 3:
        plat::injectMouseButton(1, false);
        restCursor();
        w.phase = 4, w.wait = 0;
        return;
    case 4:  // the slide away, frame by frame, then the hidden panel at rest
        if (interf->panelSlideState != kPanelHidden) {
            readTheSlide();
            if (w.wait > kWaitLimit) fault("the panel did not hide"), w.done = true, leaveTheGame();
            return;
        }
        if (w.wait < kRestFrames) return;
        w.boxesHidden = clockBoxes();
        pressAt(kShowButton);
        w.phase = 5, w.wait = 0;
        return;
    case 5:
        plat::injectMouseButton(1, false);
        restCursor();
        w.phase = 6, w.wait = 0;
        return;
    case 6: {  // the slide back, frame by frame, then the panel at rest
        if (interf->panelSlideState != kPanelShown) {
            readTheSlide();
            if (w.wait > kWaitLimit) fault("the panel did not come back"), w.done = true, leaveTheGame();
            return;
        }
        if (w.wait < kRestFrames) return;
        std::vector<int> tops;
        w.boxesBack = clockBoxes(&tops);
        const tHotspot& pause = hotspotLib->hotspot(kPauseButton);
        w.backInPlace = tops.size() == 1 && tops[0] == pause.y && pause.y == w.restY;
        w.done = true;
        leaveTheGame();
        return;
    }
    default: return;
    }
}

void frameInTheBattle() {
    if (++walk.passes > 60000) walk.done = true, leaveTheGame();  // stops a walk gone astray
    if (!walk.done) handOnThePanel();
    readMouseInput();
}

class PanelSlideWalk : public apptest::SkirmishBattleWalk {
protected:
    PanelSlideWalk() : SkirmishBattleWalk(frameInTheBattle) {}
    void SetUp() override {
        walk = tSlideWalk{};
        SkirmishBattleWalk::SetUp();
    }
    apptest::ScopedEnv duel_{"VESKARN_BATTLE", "Duel.MAP"};
};

}  // namespace

TEST_F(PanelSlideWalk, TheClockBoxSlidesWithThePanelAndLeavesNoCopy) {
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    EXPECT_TRUE(walk.done) << "the battle ended in phase " << walk.phase;
    EXPECT_GT(walk.framesRead, 4) << "the slide took no frames to watch";
    EXPECT_EQ(walk.mostBoxes, 1) << "the clock box on the slide's frames";
    EXPECT_EQ(walk.boxesHidden, 0) << "clock boxes left on the map once the panel is hidden";
    EXPECT_EQ(walk.boxesBack, 1) << "clock boxes once the panel is back";
    EXPECT_TRUE(walk.backInPlace) << "the clock box stands at the pause button";
    std::string all;
    for (const std::string& f : walk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
    shutdownApplication();
    closeMainWindow();
}

}  // namespace panel_slide_walk
