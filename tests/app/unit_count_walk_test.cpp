// The unit panel's count row as a player meets it: a battle started by the
// game's own road, three of the player's units in view taken with a click
// and shift clicks, then one of them let go with a shift click, so the count falls by one. On every frame
// after the fall the row reads "Units" and the new count whole under the
// portrait, as it did before the fall, and still once the pointer has
// rested on the portrait and left it: the row is drawn whole whenever any
// cell under it is drawn anew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/battle_loop.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/local_player.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/unit_panel.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/screen_composition.h"
#include "battle_look.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "skirmish_battle_walk.h"
#include "test_support.h"

// Named, so that the unity batch's other walks keep their own helpers.
namespace unit_count_walk {
namespace {

constexpr int32_t kPortraitAt = 48, kStatusTextAt = 52, kHealthAt = 53, kCountLabel = 96;
constexpr int kWaitLimit = 600;
// Frames read after the fall: the portrait and the lines settle over a few.
constexpr int kFramesWatched = 12;
constexpr int kBoxMargin = 4;
// Units taken: one let go leaves several, so the panel keeps its count row.
constexpr size_t kUnitsTaken = 3;
// Passes per click: the press, the release, the shift key let go, a rest.
constexpr int kClickPasses = 6;
// Passes the pointer rests before it moves on: its picture is drawn there.
constexpr int kRestPasses = 4;

struct tCountWalk {
    int phase = 0, wait = 0, passes = 0;
    int32_t before = 0, after = 0;
    std::vector<uint16_t> units;
    bool readBefore = false;
    int framesRead = 0, rowsRead = 0;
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

int16_t lowOf(int32_t v) { return int16_t(uint32_t(v) & 0xFFFF); }
int16_t highOf(int32_t v) { return int16_t(uint32_t(v) >> 16); }

// The count row as the panel lays it out: the label right-aligned left of
// the status text's centre, the count right-aligned right of it.
bool countRowShown(int32_t count) {
    const cUnitPanel& p = *unitPanel;
    const int32_t centre = lowOf(constants->value32(kStatusTextAt)), y = highOf(constants->value32(kHealthAt));
    const int32_t half = p.labelHalfWidth[PLW_COUNT];
    const std::string label = (*strings)[kCountLabel], number = std::to_string(count);
    const int labelX = centre - half - fontLib->textWidth(p.lineFont, label.c_str());
    const int numberX = centre + half - fontLib->textWidth(p.lineFont, number.c_str());
    return apptest::textShownAt(p.lineFont, labelX, y, label, p.whitePalette[0]) &&
           apptest::textShownAt(p.lineFont, numberX, y, number, p.whitePalette[0]);
}

// A point of the unit's picture in the map view, false when none shows.
bool pointOn(uint16_t id, int& x, int& y) {
    const cVideoControl& v = *videoControl;
    const tObject& o = objectPool[id];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const int mapWidth = (v.cols - v.panelColumns()) * kScreenCellWidth;
    const int px = o.xPix + t.picWidth / 2, py = o.yPix + o.altitude + t.picHeight / 2;
    const int sx = px - v.scrollCellX * kScreenCellWidth, sy = py - v.scrollCellY * kScreenCellHeight;
    if (sx < 0 || sy < 0 || sx >= mapWidth || sy >= v.viewHeight) return false;
    if (!typeClickHit(o.tipo, o.xPix, o.yPix + o.altitude, px, py)) return false;
    x = sx + v.viewX, y = sy;
    return true;
}

// The player's own units (not buildings) whose pictures show in the view.
std::vector<uint16_t> ownUnitsInView() {
    std::vector<uint16_t> out;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        int x = 0, y = 0;
        if (o.player == localPlayerIndex() && typeInfoOrEmpty(o.tipo).kind != TYPEKIND_BUILDING && pointOn(id, x, y))
            out.push_back(id);
    }
    return out;
}

void shift(bool down) {
    const int key = plat::sdlScancodeFromDik(plat::DIK_LSHIFT);
    down ? plat::injectKeyDown(key) : plat::injectKeyUp(key);
}

void readTheRow(const std::string& when) {
    ++walk.rowsRead;
    if (!countRowShown(walk.after))
        fault(when + ": the row does not read \"" + std::string((*strings)[kCountLabel]) + " " + std::to_string(walk.after) +
              "\" whole");
}

void handOnTheMouse() {
    tCountWalk& w = walk;
    const cVideoControl& v = *videoControl;
    ++w.wait;
    switch (w.phase) {
    case 0:  // the units in view, the first clicked, the others added with shift clicks
        if (w.wait < 20) return;
        w.units = ownUnitsInView();
        if (w.units.size() < kUnitsTaken) return fault("fewer own units in view than the walk takes"), w.done = true, leaveTheGame();
        w.units.resize(kUnitsTaken);
        w.phase = 1, w.wait = 0;
        return;
    case 1: {  // a press on the next unit, released on the next pass
        const size_t k = size_t(w.wait - 1) / kClickPasses;
        const int pass = (w.wait - 1) % kClickPasses;
        if (k >= w.units.size()) return void(w.phase = 2), void(w.wait = 0);
        if (pass == 1) return plat::injectMouseButton(1, false);
        if (pass == 2) return shift(false);
        if (pass != 0) return;
        int x = 0, y = 0;
        if (!pointOn(w.units[k], x, y)) return fault("a unit left the view"), w.done = true, leaveTheGame();
        shift(k > 0);
        plat::injectMousePosition(x, y);
        plat::injectMouseButton(1, true);
        return;
    }
    case 2: {  // all of them selected, the row read; then a shift click lets one go
        plat::injectMousePosition(v.viewX + kBoxMargin, kBoxMargin);
        if (interf->selectionCount != int32_t(kUnitsTaken)) {
            if (w.wait > kWaitLimit) fault("the clicks took " + std::to_string(interf->selectionCount) + " units"), w.done = true, leaveTheGame();
            return;
        }
        if (w.wait < 10) return;
        w.before = interf->selectionCount;
        w.readBefore = countRowShown(w.before);
        int x = 0, y = 0;
        if (!pointOn(w.units.front(), x, y)) return fault("a unit left the view"), w.done = true, leaveTheGame();
        shift(true);
        plat::injectMousePosition(x, y);
        plat::injectMouseButton(1, true);
        w.phase = 3, w.wait = 0;
        return;
    }
    case 3:
        plat::injectMouseButton(1, false);
        w.phase = 4, w.wait = 0;
        return;
    case 4:  // the count falls; the pointer leaves the unit
        shift(false);
        plat::injectMousePosition(v.viewX + kBoxMargin, kBoxMargin);
        if (interf->selectionCount != w.before - 1) {
            if (w.wait > kWaitLimit) fault("the shift click let no unit go"), w.done = true, leaveTheGame();
            return;
        }
        w.after = interf->selectionCount;
        w.phase = 5, w.wait = 0;
        return;
    case 5:  // the row, frame after frame
        if (w.wait < 2) return;
        readTheRow("frame " + std::to_string(w.wait) + " after the fall");
        if (++w.framesRead < kFramesWatched) return;
        w.phase = 6, w.wait = 0;
        return;
    case 6: {  // the pointer rests on the portrait's corner beside the row, then leaves
        const int32_t at = constants->value32(kPortraitAt);
        plat::injectMousePosition(lowOf(at) + 1, highOf(at) + 1);
        if (w.wait < kRestPasses) return;
        plat::injectMousePosition(v.viewX + kBoxMargin, kBoxMargin);
        w.phase = 7, w.wait = 0;
        return;
    }
    case 7:
        if (w.wait < kRestPasses) return;
        readTheRow("once the pointer left the portrait");
        w.done = true;
        leaveTheGame();
        return;
    default: return;
    }
}

void frameInTheBattle() {
    if (++walk.passes > 60000) walk.done = true, leaveTheGame();  // stops a walk gone astray
    if (!walk.done) handOnTheMouse();
    readMouseInput();
}

class UnitCountWalk : public apptest::SkirmishBattleWalk {
protected:
    UnitCountWalk() : SkirmishBattleWalk(frameInTheBattle) {}
    void SetUp() override {
        walk = tCountWalk{};
        SkirmishBattleWalk::SetUp();
    }
};

}  // namespace

TEST_F(UnitCountWalk, TheCountRowReadsWholeOnEveryFrameAfterTheCountFalls) {
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    EXPECT_TRUE(walk.done) << "the battle ended in phase " << walk.phase;
    EXPECT_TRUE(walk.readBefore) << "the row before the fall, " << walk.before << " units";
    EXPECT_EQ(walk.after, walk.before - 1);
    EXPECT_EQ(walk.framesRead, kFramesWatched);
    EXPECT_EQ(walk.rowsRead, kFramesWatched + 1);
    std::string all;
    for (const std::string& f : walk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
    shutdownApplication();
    closeMainWindow();
}

}  // namespace unit_count_walk
