// A unit walking past the map's right edge beside the shown side panel, as
// a player sends it there: a battle started by the game's own road, the
// player's rightmost unit in view clicked and sent right with a right click
// on the minimap, across the column beside the panel to the row of the
// command buttons, then the view pushed by its edge strips until the unit
// stands under the panel's first column, among its buttons; then sent back
// with a right click at the very edge of the map beside the panel, so that
// the order's marker and the unit's pictures reach past that edge.
// The panel's pixels (all but the minimap, whose dots move) read as they did
// before the unit set out, and so on every frame of the walk back once the
// pointer has left: no piece of a picture of the map, walking, at rest or
// marking the order, is drawn over the panel or left over its buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "battle/battle_loop.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/local_player.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/minimap.h"
#include "battle/screen/screen_composition.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "platform/script_input.h"
#include "skirmish_battle_walk.h"
#include "test_support.h"

// Named, so that the unity batch's other walks keep their own helpers.
namespace panel_sprite_walk {
namespace {

constexpr int kRightEdge = 3, kLeftEdge = 9, kMinimap = 12, kFirstCommand = 17;
constexpr int kWaitLimit = 3000;
// Frames the view or the unit must stand still before it counts as stopped.
constexpr int kStillFrames = 60;
// How far along the column the unit is sent.
constexpr int kColumnsWalked = 6;
constexpr int kRestFrames = 10;
// How far left of the panel's edge the click that sends the unit back lies.
constexpr int kEdgeClickInset = 2;
// Where the pointer rests, in the view, away from the panel.
constexpr int kRestX = 100, kRestY = 100;

struct tSpriteWalk {
    int phase = 0, wait = 0, passes = 0, still = 0, lastX = -1, lastY = -1;
    uint16_t unit = 0;
    int target = 0, column = -1, lastColumn = -1, walkedFrom = -1;
    bool underPanel = false, walked = false, done = false;
    std::vector<uint16_t> before;
    size_t panelPixels = 0, differ = 0, framesBack = 0, worstFrame = 0;
    int worstFrameAt = -1, restedFrames = 0;
    std::vector<std::string> faults;
} walk;

void fault(const std::string& what) {
    if (walk.faults.size() < 20) walk.faults.push_back(what);
}

void leaveTheGame() {
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

void stop(const std::string& why) {
    fault(why);
    walk.done = true;
    leaveTheGame();
}

void pointAt(int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    inputLib->setCursorPos(h.x + h.w / 2, h.y + h.h / 2);
}

void restCursor() { inputLib->setCursorPos(videoControl->viewX + kRestX, kRestY); }
bool cursorAtRest() { return inputLib->cursorX() == videoControl->viewX + kRestX && inputLib->cursorY() == kRestY; }

int lastMapColumn() { return videoControl->cols - videoControl->panelColumns() - 1; }

// The panel's pixels, less the minimap's.
template <class F>
void forPanelPixels(F&& f) {
    const cVideoControl& v = *videoControl;
    const tHotspot& m = hotspotLib->hotspot(kMinimap);
    for (int c = v.cols - v.panelColumns(); c < v.cols; ++c)
        for (int y = 0; y < v.screenHeight; ++y)
            for (int x = v.viewX + c * kScreenCellWidth; x < v.viewX + (c + 1) * kScreenCellWidth; ++x)
                if (x < m.x || x >= m.x + m.w || y < m.y || y >= m.y + m.h) f(x, y);
}

std::vector<uint16_t> panelCopy() {
    std::vector<uint16_t> out;
    forPanelPixels([&](int x, int y) { out.push_back(graphicsLib->screen().pixel(x, y)); });
    return out;
}

size_t changedSince(const std::vector<uint16_t>& then) {
    const std::vector<uint16_t> now = panelCopy();
    size_t n = 0;
    for (size_t i = 0; i < now.size() && i < then.size(); ++i) n += now[i] != then[i] ? 1 : 0;
    return n;
}

void pressAt(int button, int x, int y) {
    plat::injectMousePosition(x, y);
    plat::injectMouseButton(button, true);
}

bool stoodStill(int x, int y) {
    walk.still = x == walk.lastX && y == walk.lastY ? walk.still + 1 : 0;
    walk.lastX = x, walk.lastY = y;
    return walk.still >= kStillFrames;
}

// A point of the unit's picture in the map view, false when none shows.
bool pointOn(uint16_t id, int& x, int& y) {
    const cVideoControl& v = *videoControl;
    const tObject& o = objectPool[id];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const int px = o.xPix + t.picWidth / 2, py = o.yPix + o.altitude + t.picHeight / 2;
    const int sx = px - v.scrollCellX * kScreenCellWidth, sy = py - v.scrollCellY * kScreenCellHeight;
    if (sx < 0 || sy < 0 || sx > lastMapColumn() * kScreenCellWidth || sy >= v.viewHeight) return false;
    if (!typeClickHit(o.tipo, o.xPix, o.yPix + o.altitude, px, py)) return false;
    x = sx + v.viewX, y = sy;
    return true;
}

// The player's unit (not a building) in the view that stands farthest right.
uint16_t rightmostUnitInView() {
    uint16_t best = 0;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        int x = 0, y = 0;
        if (o.player != localPlayerIndex() || typeInfoOrEmpty(o.tipo).kind == TYPEKIND_BUILDING || !pointOn(id, x, y)) continue;
        if (!best || o.xCel > objectPool[best].xCel) best = id;
    }
    return best;
}

void handOnTheMouse() {
    tSpriteWalk& w = walk;
    const cVideoControl& v = *videoControl;
    ++w.wait;
    if (w.wait > kWaitLimit) return stop("phase " + std::to_string(w.phase) + " waited too long");
    switch (w.phase) {
    case 0: {  // the rightmost unit in view, clicked
        if (w.wait < 20) return;
        w.unit = rightmostUnitInView();
        int x = 0, y = 0;
        if (!w.unit || !pointOn(w.unit, x, y)) return stop("no unit of the player's in view");
        pressAt(1, x, y);
        w.phase = 1, w.wait = 0;
        return;
    }
    case 1:
        plat::injectMouseButton(1, false);
        w.phase = 2, w.wait = 0;
        return;
    case 2: {  // the panel read with the unit standing left of it; the unit sent right with a right click on the minimap
        if (interf->selectionSingle != w.unit || w.wait < kRestFrames) return;
        w.before = panelCopy();
        const cMinimap* m = battleMinimap();
        const tObject& o = objectPool[w.unit];
        w.walkedFrom = o.xCel;
        // The row of the command buttons' grid, which stands in the panel's first column.
        const int gridRow = v.scrollCellY + hotspotLib->hotspot(kFirstCommand).y / kScreenCellHeight;
        pressAt(3, m->originX() + m->cellToPixelX(o.xCel + kColumnsWalked), m->originY() + m->cellToPixelY(gridRow));
        w.phase = 3, w.wait = 0;
        return;
    }
    case 3:
        plat::injectMouseButton(3, false);
        restCursor();
        w.still = 0;
        w.phase = 4, w.wait = 0;
        return;
    case 4:  // until it has walked and stands still
        if (!objectLists->isLive(w.unit)) return stop("the unit is gone");
        if (objectPool[w.unit].xCel != w.walkedFrom) w.walked = true;
        if (!stoodStill(objectPool[w.unit].xPix, objectPool[w.unit].yPix) || !w.walked) return;
        w.target = objectPool[w.unit].xCel - lastMapColumn() - 1;
        w.still = 0;
        w.phase = 5, w.wait = 0;
        return;
    case 5:  // the edge strips push the view until the unit stands under the panel's first column
        if (v.scrollCellX < w.target) pointAt(kRightEdge);
        else if (v.scrollCellX > w.target) pointAt(kLeftEdge);
        else restCursor();
        if (!stoodStill(v.scrollCellX, v.scrollCellY)) return;
        restCursor();
        w.column = objectPool[w.unit].xCel - v.scrollCellX;
        w.lastColumn = lastMapColumn();
        w.underPanel = w.column == w.lastColumn + 1;
        if (!w.underPanel) return stop("the view cannot bring the unit under the panel");
        w.phase = 6, w.wait = 0;
        return;
    case 6:  // the panel once more, against what it showed before; the unit sent back to the panel's edge
        if (w.wait < kStillFrames) return;
        w.panelPixels = panelCopy().size();
        w.differ = changedSince(w.before);
        w.walkedFrom = objectPool[w.unit].xCel;
        pressAt(3, v.viewX + (lastMapColumn() + 1) * kScreenCellWidth - kEdgeClickInset, hotspotLib->hotspot(kFirstCommand).y);
        w.walked = false, w.still = 0;
        w.phase = 7, w.wait = 0;
        return;
    case 7:
        plat::injectMouseButton(3, false);
        plat::injectMousePosition(v.viewX + kRestX, kRestY);
        restCursor();
        w.phase = 8, w.wait = 0;
        return;
    case 8: {  // every frame of the walk back, once the pointer has left the panel
        if (!objectLists->isLive(w.unit)) return stop("the unit is gone");
        // The screen read here was drawn on the frame before: the pointer's
        // picture has left the panel once it stood at rest for that frame too.
        w.restedFrames = cursorAtRest() ? w.restedFrames + 1 : 0;
        if (w.restedFrames < 2) return;
        const size_t changed = changedSince(w.before);
        ++w.framesBack;
        if (changed > w.worstFrame) w.worstFrame = changed, w.worstFrameAt = w.wait;
        if (objectPool[w.unit].xCel != w.walkedFrom) w.walked = true;
        if (!stoodStill(objectPool[w.unit].xPix, objectPool[w.unit].yPix) || !w.walked) return;
        if (objectPool[w.unit].xCel - v.scrollCellX != lastMapColumn()) return stop("the unit did not walk back beside the panel");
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

class PanelSpriteWalk : public apptest::SkirmishBattleWalk {
protected:
    PanelSpriteWalk() : SkirmishBattleWalk(frameInTheBattle) {}
    void SetUp() override {
        walk = tSpriteWalk{};
        SkirmishBattleWalk::SetUp();
    }
};

}  // namespace

TEST_F(PanelSpriteWalk, AUnitWalkingPastTheViewsEdgeAndBackShowsNothingInThePanel) {
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    EXPECT_TRUE(walk.done) << "the battle ended in phase " << walk.phase;
    EXPECT_TRUE(walk.underPanel) << "the unit's column " << walk.column << ", the last beside the panel " << walk.lastColumn;
    EXPECT_TRUE(walk.walked);
    EXPECT_GT(walk.panelPixels, 0u);
    EXPECT_EQ(walk.differ, 0u) << "pixels of the panel that changed with the unit under it";
    EXPECT_GT(walk.framesBack, 0u);
    EXPECT_EQ(walk.worstFrame, 0u) << "pixels of the panel changed on frame " << walk.worstFrameAt << " of the walk back";
    std::string all;
    for (const std::string& f : walk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
    shutdownApplication();
    closeMainWindow();
}

}  // namespace panel_sprite_walk
