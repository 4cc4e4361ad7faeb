// The battle's frame hidden by its button, as a player meets it: a battle
// started by the game's own road, the hide button clicked through the
// platform's scripted input, the view scrolled along by the mouse at the
// map's edge, in each display mode. The side column the frame left must show
// the map as a fresh drawing of the whole screen shows it, not pieces of the
// frame or of the map from before.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "battle/commands/bat_info.h"
#include "battle/battle_loop.h"
#include "battle/screen/battle_screen.h"
#include "battle/frame/game_menu.h"
#include "battle/screen/minimap.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/screen_composition.h"
#include "battle/screen/view_scroll.h"
#include "demo_copy.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "platform/script_input.h"
#include "skirmish_battle_walk.h"
#include "test_support.h"

// Named, so that the unity batch's other walks keep their own helpers.
namespace hidden_panel_walk {
namespace {

constexpr int kHideButton = 173, kShowButton = 174, kLeftEdge = 9, kRightEdge = 3;
constexpr int kPanelHidden = 1, kPanelShown = 0;
// Cells the view moves while the frame is hidden.
constexpr int kScrollCells = 4;

struct tHiddenWalk {
    std::vector<int> modes;
    size_t mode = 0;
    int phase = 0, wait = 0, passes = 0, startX = 0, checkPass = 0;
    size_t click = 0;
    // The frame as the game left it, before the whole screen is drawn anew.
    std::vector<uint16_t> left;
    bool done = false;
    std::vector<std::string> faults;
    std::set<int> modesChecked;
} walk;

void fault(const std::string& what) {
    if (walk.faults.size() < 20) walk.faults.push_back("mode " + std::to_string(appState.displayMode) + ": " + what);
}

const cSurface& shown() { return graphicsLib->screen(); }

void pointAt(int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    inputLib->setCursorPos(h.x + h.w / 2, h.y + h.h / 2);
}

// A click on a hotspot: the cursor on its middle, the button down, and up on
// the next pass.
void pressAt(int n) {
    pointAt(n);
    plat::injectMouseButton(1, true);
}

void restCursor() { inputLib->setCursorPos(videoControl->viewX + 200, 200); }

void leaveTheGame() {
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

// The side column: the screen cells the frame covers while it is shown.
template <class F>
void forColumnPixels(F&& f) {
    const cVideoControl& v = *videoControl;
    for (int c = 0; c < v.cols; ++c)
        for (int y = v.panelTopRow[c] * 24; y < v.screenHeight; ++y)
            for (int x = v.viewX + c * 48; x < v.viewX + (c + 1) * 48; ++x) f(x, y);
}

std::vector<uint16_t> columnCopy() {
    std::vector<uint16_t> out;
    forColumnPixels([&](int x, int y) { out.push_back(shown().pixel(x, y)); });
    return out;
}

// The column as left by the frames since the slide, against the same column
// with the whole screen drawn anew: a few pixels may differ where units moved
// in between, no more.
void compareWithFreshDrawing(const char* when) {
    const std::vector<uint16_t> fresh = columnCopy();
    size_t differ = 0;
    for (size_t i = 0; i < fresh.size() && i < walk.left.size(); ++i) differ += fresh[i] != walk.left[i] ? 1 : 0;
    if (fresh.empty() || differ * 50 > fresh.size())
        fault(std::string(when) + ": the side column shows " + std::to_string(differ) + " of " +
              std::to_string(fresh.size()) + " pixels that a fresh drawing does not");
    // Nothing of the frame stays in the column: the minimap hides with it.
    const cMinimap* mini = battleMinimap();
    if (!mini) return fault("no minimap");
    int framed = 0;
    for (int y = mini->originY(); y < mini->originY() + mini->height() && y < graphicsLib->height(); ++y)
        for (int x = mini->originX(); x < mini->originX() + mini->width() && x < graphicsLib->width(); ++x)
            framed += shown().pixel(x, y) == interf->minimapFrameColour ? 1 : 0;
    if (framed > 24) fault(std::string(when) + ": the minimap shows while the frame is hidden");
}

// Takes the frame as it is, draws the whole screen anew and compares; true
// once done.
bool checkColumn(const char* when) {
    if (++walk.checkPass == 1) {
        walk.left = columnCopy();
        graphicsLib->addDirtyRect(0, 0, graphicsLib->width(), graphicsLib->height());
        return false;
    }
    if (walk.checkPass < 3) return false;
    compareWithFreshDrawing(when);
    walk.checkPass = 0;
    return true;
}

// One step of the player's hand per pass.
void handOnTheFrame() {
    tHiddenWalk& w = walk;
    if (w.done) return;
    const int mode = w.modes[w.mode];
    const std::vector<int> road{kMenuButton, 178, 215, 226 + mode, 229};
    ++w.wait;
    switch (w.phase) {
        case 0:  // the display mode, by the game menu's resolution page
            if (appState.displayMode == mode) return void(w.phase = 3);
            if (w.click > 0 && interf->menuState != MENU_OPEN) return;
            if (w.click == 0 && interf->menuState != MENU_CLOSED) return;
            if (w.click > 0 && w.wait < 4) return;
            pressAt(road[w.click]);
            w.phase = 1, w.wait = 0;
            return;
        case 1:
            plat::injectMouseButton(1, false);
            w.phase = ++w.click < road.size() ? 0 : 2;
            w.wait = 0;
            return;
        case 2:
            if (w.wait < 6) return;
            restCursor();
            if (appState.displayMode != mode) fault("the mode did not change");
            w.phase = 3, w.wait = 0;
            return;
        case 3:  // room to move left by more than the column's width
            if (videoControl->scrollCellX >= kScrollCells + 2 || videoControl->scrollCellX >= viewScroll().limitX()) {
                restCursor();
                w.phase = 4, w.wait = 0;
                return;
            }
            if (w.wait > 3000) return fault("the view did not move right"), void(w.phase = 4);
            return pointAt(kRightEdge);
        case 4:
            if (w.wait < 4) return;
            pressAt(kHideButton);
            w.phase = 5, w.wait = 0;
            return;
        case 5:
            plat::injectMouseButton(1, false);
            w.phase = 6, w.wait = 0;
            return;
        case 6:  // the frame slid away; a few frames drawn
            if (w.wait == 3) restCursor();
            if (interf->panelSlideState != kPanelHidden) {
                if (w.wait > 3000) fault("the frame did not hide"), w.phase = 10;
                return;
            }
            if (w.wait < 10) return;
            w.phase = 7, w.wait = 0;
            return;
        case 7:
            if (!checkColumn("once hidden")) return;
            w.startX = videoControl->scrollCellX;
            w.phase = 8, w.wait = 0;
            return;
        case 8:  // the mouse at the left edge until the view moved
            if (videoControl->scrollCellX <= w.startX - kScrollCells) {
                restCursor();
                w.phase = 9, w.wait = 0;
                return;
            }
            if (w.wait > 3000) return fault("the view did not move left"), void(w.phase = 10);
            return pointAt(kLeftEdge);
        case 9:
            if (w.wait < 6 || !checkColumn("after a scroll")) return;
            w.modesChecked.insert(appState.displayMode);
            w.phase = 10, w.wait = 0;
            return;
        case 10:  // the frame back before the next mode
            pressAt(kShowButton);
            w.phase = 11;
            return;
        case 11:
            plat::injectMouseButton(1, false);
            w.phase = 12, w.wait = 0;
            return;
        case 12:
            if (w.wait == 3) restCursor();
            if (interf->panelSlideState != kPanelShown && w.wait < 3000) return;
            if (++w.mode >= w.modes.size()) return void((w.done = true, leaveTheGame()));
            w.phase = 0, w.click = 0, w.wait = 0;
            return;
        default: return;
    }
}

void frameInTheBattle() {
    if (++walk.passes > 60000) walk.done = true, leaveTheGame();  // stops a walk gone astray
    handOnTheFrame();
    readMouseInput();
}

class HiddenPanelWalk : public apptest::SkirmishBattleWalk {
protected:
    HiddenPanelWalk() : SkirmishBattleWalk(frameInTheBattle) {}
    void SetUp() override {
        walk = tHiddenWalk{};
        SkirmishBattleWalk::SetUp();
    }
};

}  // namespace

TEST_F(HiddenPanelWalk, TheColumnLeftByTheHiddenFrameShowsTheMapAsItIsNowInEveryMode) {
    walk.modes = {0, 2, 1};
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    EXPECT_TRUE(walk.done) << "the battle ended in mode step " << walk.mode << ", phase " << walk.phase;
    EXPECT_EQ(walk.modesChecked, (std::set<int>{0, 1, 2}));
    std::string all;
    for (const std::string& f : walk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
    shutdownApplication();
    closeMainWindow();
}

}  // namespace hidden_panel_walk
