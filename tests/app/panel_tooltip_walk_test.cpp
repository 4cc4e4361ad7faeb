// The unit panel's lines after a hover text, as a player meets them: a battle
// started by the game's own road, each of the local player's buildings in
// view clicked, the pointer rested on each of the panel's controls until its
// hover text shows, then moved away until the text is gone. Every line then
// reads whole on the screen: the redraw after the hover text covers the
// line's whole slot, its text as well as its symbol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "battle/battle_loop.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/local_player.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/unit_panel.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/screen_composition.h"
#include "battle_look.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "engine/tooltip_lib.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "platform/script_input.h"
#include "skirmish_battle_walk.h"
#include "test_support.h"

// Named, so that the unity batch's other walks keep their own helpers.
namespace panel_tooltip_walk {
namespace {

constexpr int kSlotTextAt = 55;
constexpr int kWaitLimit = 300;
// Below: the edge strips, the minimap and the frame's tabs and buttons.
constexpr int kFirstPanelControl = 17;

struct tTipWalk {
    int phase = 0, wait = 0, passes = 0;
    std::vector<int> hovered;  // the panel's controls with a hover text
    size_t next = 0;
    std::vector<uint16_t> buildings;
    size_t building = 0;
    int tipsSeen = 0, linesRead = 0;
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

void restCursor() { plat::injectMousePosition(videoControl->viewX + 60, 60); }

// A point of the object's picture on the screen, false when none shows.
bool pointOn(uint16_t id, int& x, int& y) {
    const tObject& o = objectPool[id];
    const cVideoControl& v = *videoControl;
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const int mapColumns = v.cols - v.panelColumns();
    for (int dy = t.picHeight / 2; dy < t.picHeight; dy += 2)
        for (int dx = t.picWidth / 2; dx < t.picWidth; dx += 2) {
            const int px = o.xPix + dx, py = o.yPix + o.altitude + dy;
            const int sx = px - v.scrollCellX * kScreenCellWidth, sy = py - v.scrollCellY * kScreenCellHeight;
            if (sx < 0 || sy < 0 || sx >= mapColumns * kScreenCellWidth || sy >= v.viewHeight) continue;
            if (!typeClickHit(o.tipo, o.xPix, o.yPix + o.altitude, px, py)) continue;
            x = sx + v.viewX, y = sy;
            return true;
        }
    return false;
}

std::vector<uint16_t> ownBuildingsInView() {
    std::vector<uint16_t> out;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        int x = 0, y = 0;
        if (o.player == localPlayerIndex() && typeInfoOrEmpty(o.tipo).kind == TYPEKIND_BUILDING && pointOn(id, x, y))
            out.push_back(id);
    }
    return out;
}

int16_t lowOf(int32_t v) { return int16_t(uint32_t(v) & 0xFFFF); }
int16_t highOf(int32_t v) { return int16_t(uint32_t(v) >> 16); }

// Every line the panel shows reads whole where it stands.
void readTheLines(const char* when) {
    const cUnitPanel& p = *unitPanel;
    for (int k = 0; k < p.lineCount && k < kPanelLines; ++k) {
        if (!p.lineValue[k][0]) continue;
        const int32_t at = constants->value32(kSlotTextAt + k);
        ++walk.linesRead;
        if (!apptest::textShownAt(p.lineFont, lowOf(at), highOf(at), p.lineValue[k], p.whitePalette[0]))
            fault(std::string(when) + ": building type " + std::to_string(objectPool[walk.buildings[walk.building]].tipo) +
                  ", line " + std::to_string(k) + " \"" + p.lineValue[k] + "\" is not shown whole");
    }
}

// The controls in the side panel that show a hover text: the lines, the
// queue's slots, the command buttons.
std::vector<int> panelControls() {
    const cVideoControl& v = *videoControl;
    const int panelLeft = v.viewX + (v.cols - v.panelColumns()) * kScreenCellWidth;
    std::vector<int> out;
    for (int n = kFirstPanelControl; n < hotspotLib->count(); ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        if (!h.hidden && !h.disabled && h.text && h.text[0] && h.x >= panelLeft && h.w > 0 && h.h > 0) out.push_back(n);
    }
    return out;
}

void nextBuilding() {
    ++walk.building;
    walk.phase = walk.building < walk.buildings.size() ? 1 : 9;
    walk.wait = 0;
}

void handOnThePanel() {
    tTipWalk& w = walk;
    ++w.wait;
    switch (w.phase) {
    case 0:
        if (w.wait < 20) return;
        w.buildings = ownBuildingsInView();
        if (w.buildings.empty()) return fault("no building of the player's in view"), void(w.phase = 9);
        w.phase = 1, w.wait = 0;
        return;
    case 1: {  // a click on the building
        int x = 0, y = 0;
        if (!pointOn(w.buildings[w.building], x, y)) return nextBuilding();
        plat::injectMousePosition(x, y);
        plat::injectMouseButton(1, true);
        w.phase = 2, w.wait = 0;
        return;
    }
    case 2:
        plat::injectMouseButton(1, false);
        restCursor();
        w.phase = 3, w.wait = 0;
        return;
    case 3:  // the panel shows the building's lines
        if (interf->selectionKind != SELKIND_SINGLE || interf->selectionSingle != w.buildings[w.building] ||
            unitPanel->lineCount == 0) {
            if (w.wait > kWaitLimit) nextBuilding();  // a unit in front took the click
            return;
        }
        if (w.wait < 10) return;
        w.hovered = panelControls();
        w.next = 0;
        w.phase = 4, w.wait = 0;
        return;
    case 4: {  // the pointer on a control until its hover text shows
        if (w.next >= w.hovered.size()) return nextBuilding();
        const tHotspot& h = hotspotLib->hotspot(w.hovered[w.next]);
        plat::injectMousePosition(h.x + h.w / 2, h.y + h.h / 2);
        if (!tooltipLib->shown()) {
            if (w.wait > kWaitLimit) ++w.next, w.wait = 0;
            return;
        }
        ++w.tipsSeen;
        restCursor();
        w.phase = 5, w.wait = 0;
        return;
    }
    case 5:  // away until the text is gone, and a few frames drawn
        restCursor();
        if (tooltipLib->shown()) {
            if (w.wait > kWaitLimit) fault("a hover text stayed"), w.phase = 9;
            return;
        }
        if (w.wait < 4) return;
        readTheLines(("after the hover text of control " + std::to_string(w.hovered[w.next])).c_str());
        ++w.next;
        w.phase = 4, w.wait = 0;
        return;
    default:
        w.done = true;
        leaveTheGame();
        return;
    }
}

void frameInTheBattle() {
    if (++walk.passes > 60000) walk.done = true, leaveTheGame();  // stops a walk gone astray
    if (!walk.done) handOnThePanel();
    readMouseInput();
}

class PanelTooltipWalk : public apptest::SkirmishBattleWalk {
protected:
    PanelTooltipWalk() : SkirmishBattleWalk(frameInTheBattle) {}
    void SetUp() override {
        walk = tTipWalk{};
        SkirmishBattleWalk::SetUp();
    }
};

}  // namespace

TEST_F(PanelTooltipWalk, EveryLineReadsWholeOnceTheHoverTextIsGone) {
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    EXPECT_TRUE(walk.done) << "the battle ended in phase " << walk.phase;
    EXPECT_GE(walk.tipsSeen, 2) << walk.buildings.size() << " buildings, reached " << walk.building;
    EXPECT_GE(walk.linesRead, 2);
    std::string all;
    for (const std::string& f : walk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
    shutdownApplication();
    closeMainWindow();
}

}  // namespace panel_tooltip_walk
