// The view pushed to the map's right edge as a player does it: a battle
// started by the game's own road, the mouse held at the screen's right edge
// until the view stops. Beside the shown side panel the view reaches the
// map's last column, and the panel's column shows what a fresh drawing of
// the whole screen shows (no picture of the map left over its buttons).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "battle/battle_loop.h"
#include "battle/commands/bat_info.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/screen_composition.h"
#include "battle/screen/view_scroll.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "platform/script_input.h"
#include "skirmish_battle_walk.h"
#include "test_support.h"
#include "world/map/map_size.h"

// Named, so that the unity batch's other walks keep their own helpers.
namespace view_edge_walk {
namespace {

constexpr int kRightEdge = 3;
// Frames the view must stand still at the edge before it counts as stopped.
constexpr int kStillFrames = 60;

struct tEdgeWalk {
    int phase = 0, wait = 0, passes = 0, still = 0, lastX = -1, checkPass = 0;
    int lastColumnShown = -1, mapWidth = 0, panelColumns = 0;
    std::vector<uint16_t> left;
    bool done = false;
    std::vector<std::string> faults;
} walk;

void fault(const std::string& what) {
    if (walk.faults.size() < 20) walk.faults.push_back(what);
}

void leaveTheGame() {
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

void pointAt(int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    inputLib->setCursorPos(h.x + h.w / 2, h.y + h.h / 2);
}

template <class F>
void forPanelPixels(F&& f) {
    const cVideoControl& v = *videoControl;
    for (int c = v.cols - v.panelColumns(); c < v.cols; ++c)
        for (int y = 0; y < v.screenHeight; ++y)
            for (int x = v.viewX + c * 48; x < v.viewX + (c + 1) * 48; ++x) f(x, y);
}

std::vector<uint16_t> panelCopy() {
    std::vector<uint16_t> out;
    forPanelPixels([&](int x, int y) { out.push_back(graphicsLib->screen().pixel(x, y)); });
    return out;
}

void handOnTheMouse() {
    tEdgeWalk& w = walk;
    ++w.wait;
    const cVideoControl& v = *videoControl;
    switch (w.phase) {
    case 0:  // the mouse at the right edge until the view stands still
        if (w.wait < 10) return;
        pointAt(kRightEdge);
        w.still = v.scrollCellX == w.lastX ? w.still + 1 : 0;
        w.lastX = v.scrollCellX;
        if (w.still < kStillFrames) return;
        inputLib->setCursorPos(v.viewX + 100, 100);
        w.mapWidth = battleMapSize.width;
        w.panelColumns = v.panelColumns();
        w.lastColumnShown = v.scrollCellX + v.cols - v.panelColumns() - 1;
        w.phase = 1, w.wait = 0;
        return;
    case 1:  // units come and go at the view's edge for a while
        if (w.wait < 200) return;
        walk.left = panelCopy();
        graphicsLib->addDirtyRect(0, 0, graphicsLib->width(), graphicsLib->height());
        w.phase = 2, w.wait = 0;
        return;
    case 2: {
        if (w.wait < 2) return;
        const std::vector<uint16_t> fresh = panelCopy();
        size_t differ = 0;
        for (size_t i = 0; i < fresh.size() && i < w.left.size(); ++i) differ += fresh[i] != w.left[i] ? 1 : 0;
        // The minimap's dots and the clock may change between two frames.
        if (fresh.empty() || differ * 50 > fresh.size())
            fault("the panel shows " + std::to_string(differ) + " pixels that a fresh drawing does not");
        w.done = true;
        leaveTheGame();
        return;
    }
    default: return;
    }
}

void frameInTheBattle() {
    if (++walk.passes > 60000) walk.done = true, leaveTheGame();  // stops a walk gone astray
    if (!walk.done) handOnTheMouse();
    readMouseInput();
}

class ViewEdgeWalk : public apptest::SkirmishBattleWalk {
protected:
    ViewEdgeWalk() : SkirmishBattleWalk(frameInTheBattle) {}
    void SetUp() override {
        walk = tEdgeWalk{};
        SkirmishBattleWalk::SetUp();
    }
};

}  // namespace

TEST_F(ViewEdgeWalk, BesideTheShownPanelTheViewReachesTheMapsLastColumn) {
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    EXPECT_TRUE(walk.done) << "the battle ended in phase " << walk.phase;
    EXPECT_GT(walk.panelColumns, 0) << "the demo's side panel covers the view's right columns";
    // The map's border column stays unshown; the one before it is the last a
    // player can reach.
    EXPECT_EQ(walk.lastColumnShown, walk.mapWidth - 2);
    std::string all;
    for (const std::string& f : walk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
    shutdownApplication();
    closeMainWindow();
}

}  // namespace view_edge_walk
