// A battle started at once (scripts/play --battle) met through the mouse and
// the window: a control's hover text shows on the screen after the cursor
// rests on it, and closing the window asks before the game ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "battle/commands/bat_info.h"
#include "battle/battle.h"
#include "battle/battle_loop.h"
#include "battle/frame/game_menu.h"
#include "battle/panels/help_tips.h"
#include "battle/input/interface_modes.h"
#include "battle/panels/message_boxes.h"
#include "battle/panels/message_panel.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/screen_composition.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "platform/key_codes.h"
#include "world/player_table.h"
#include "demo_copy.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "engine/sprite_records.h"
#include "engine/surface.h"
#include "engine/tooltip_lib.h"
#include "platform/script_input.h"
#include "platform/window.h"
#include "sim/battle_runner.h"
#include "sim/order_stream.h"
#include "test_support.h"

// Named: the unity build puts this file beside others.
namespace battle_window_walk {

constexpr int kPassLimit = 20000;

int32_t turnNow = 0;
void noteTurn(int32_t turn) { turnNow = turn; }

void endTheGame() {
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

uint16_t screenPixel(int x, int y) { return graphicsLib->screen().pixel(x, y); }

// The control the mouse finds at (x, y): the first shown one there.
int firstControlAt(int x, int y) {
    for (int n = 0; n < hotspotLib->count(); ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        if (!h.disabled && !h.hidden && x >= h.x && x < h.x + h.w && y >= h.y && y < h.y + h.h) return n;
    }
    return NO_HOTSPOT;
}

// A control of the battle's frame that carries a hover text, shown and
// enabled, with its centre inside the screen.
int controlWithText() {
    for (int n = 0; n < hotspotLib->count(); ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        if (h.disabled || h.hidden || !h.text || !h.text[0] || h.w < 8 || h.h < 8) continue;
        if (h.x + h.w > graphicsLib->width() || h.y + h.h > graphicsLib->height()) continue;
        if (firstControlAt(h.x + h.w / 2, h.y + h.h / 2) != n) continue;
        return n;
    }
    return NO_HOTSPOT;
}

struct HoverWalk {
    int passes = 0, control = NO_HOTSPOT, restedPasses = 0;
    bool shown = false, framed = false;
    std::string line;
} hover;

void hoverOnAControl() {
    HoverWalk& w = hover;
    if (++w.passes > kPassLimit || turnNow > 400) return endTheGame();
    if (w.control == NO_HOTSPOT && turnNow >= 5) {
        w.control = controlWithText();
        if (w.control == NO_HOTSPOT) return endTheGame();
        const tHotspot& h = hotspotLib->hotspot(w.control);
        plat::injectMousePosition(h.x + h.w / 2, h.y + h.h / 2);
    }
    readMouseInput();
    if (w.control == NO_HOTSPOT) return;
    if (!w.shown && tooltipLib->shown()) {
        w.shown = true;
        w.line = tooltipLib->line(0);
        return;  // the frame of this pass draws it
    }
    if (w.shown) {
        // A pass that catches up on turns may leave its drawing to a later
        // pass: wait for the frame that shows the box.
        const cTooltipLib::tRect4 box = tooltipLib->box();
        w.framed = screenPixel(box.left, box.top) == 0xFFFF && screenPixel(box.right, box.bottom) == 0xFFFF;
        if (w.framed) endTheGame();
    }
}

// An information line of a selected unit's panel (its label on hover, its
// value drawn): the cursor resting on it shows the label, in normal play and
// in help mode.
constexpr int kFirstInfoLine = 312;

struct LineWalk {
    int passes = 0, phase = 0, waited = 0;
    uint16_t unit = 0;
    std::string label, shown, shownInHelp;
} lineWalk;

// A unit of the player's own in the map view and the screen point that
// picks it.
uint16_t ownUnitInView(int& x, int& y) {
    const cVideoControl& v = *battleScreen();
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
        if (o.player != players->localPlayer() || t.kind != TYPEKIND_UNIT) continue;
        const int px = o.xPix + t.picWidth / 2, py = o.yPix + o.altitude + t.picHeight / 2;
        const int sx = px - v.scrollCellX * kScreenCellWidth, sy = py - v.scrollCellY * kScreenCellHeight;
        if (sx < 0 || sy < 0 || sx >= v.viewWidth || sy >= v.viewHeight / 2) continue;
        if (!typeClickHit(o.tipo, o.xPix, o.yPix + o.altitude, px, py)) continue;
        x = sx + v.viewX, y = sy;
        return id;
    }
    return 0;
}

void hoverOnAnInformationLine() {
    LineWalk& w = lineWalk;
    if (++w.passes > kPassLimit || turnNow > 600) return endTheGame();
    ++w.waited;
    switch (w.phase) {
    case 0: {
        if (turnNow < 5) break;
        int x = 0, y = 0;
        w.unit = ownUnitInView(x, y);
        if (!w.unit) return endTheGame();
        // The player clicks the unit.
        plat::injectMousePosition(x, y);
        plat::injectMouseButton(1, true);
        plat::injectMouseButton(1, false);
        w.phase = 1, w.waited = 0;
        break;
    }
    case 1: {
        const tHotspot& line = hotspotLib->hotspot(kFirstInfoLine);
        if (line.disabled || line.hidden || !line.text || !line.text[0]) {
            if (w.waited > 300) endTheGame();
            break;
        }
        w.label = line.text;
        plat::injectMousePosition(line.x + line.w / 2, line.y + line.h / 2);
        w.phase = 2, w.waited = 0;
        break;
    }
    case 2:
        if (tooltipLib->shown()) {
            w.shown = tooltipLib->line(0);
            // Help mode (its button): the line has no help subject of its
            // own, so its label shows as in normal play.
            const tHotspot& help = hotspotLib->hotspot(kHelpButtonHotspot);
            plat::injectMousePosition(help.x + help.w / 2, help.y + help.h / 2);
            plat::injectMouseButton(1, true);
            plat::injectMouseButton(1, false);
            w.phase = 3, w.waited = 0;
        } else if (w.waited > 600) {
            endTheGame();
        }
        break;
    case 3:
        if (w.waited < 10) break;
        if (!helpModeChoosing()) return endTheGame();
        {
            const tHotspot& line = hotspotLib->hotspot(kFirstInfoLine);
            plat::injectMousePosition(line.x + line.w / 2, line.y + line.h / 2);
        }
        w.phase = 4, w.waited = 0;
        break;
    case 4:
        if (tooltipLib->shown()) {
            w.shownInHelp = tooltipLib->line(0);
            endTheGame();
        } else if (w.waited > 600) {
            endTheGame();
        }
        break;
    default: break;
    }
    readMouseInput();
}

// Closing the window mid-battle: the game menu asks; No goes back to the
// battle, a second close and Yes end the game.
struct CloseWalk {
    int passes = 0, phase = 0, waited = 0;
    bool asked = false, battleWentOn = false, askedAgain = false;
    int32_t turnAtNo = 0;
} closing;

bool leaveQuestionOpen() { return interf && interf->menuState == MENU_OPEN && interf->menuPage == 8; }

void click(int hotspot) {
    const tHotspot& h = hotspotLib->hotspot(hotspot);
    plat::injectMousePosition(h.x + h.w / 2, h.y + h.h / 2);
    plat::injectMouseButton(1, true);
    plat::injectMouseButton(1, false);
}

void closeTheWindow() {
    CloseWalk& w = closing;
    if (++w.passes > kPassLimit) return endTheGame();
    readMouseInput();
    ++w.waited;
    switch (w.phase) {
    case 0:
        if (turnNow < 5) return;
        plat::injectCloseRequest();
        w.phase = 1, w.waited = 0;
        return;
    case 1:
        if (!leaveQuestionOpen()) {
            if (w.waited > 600) endTheGame();
            return;
        }
        w.asked = batInfo->quit == 0 && appState.appMode == APP_MODE_BATTLE;
        click(224);  // No
        w.phase = 2, w.waited = 0, w.turnAtNo = turnNow;
        return;
    case 2:
        // The battle goes on: the menu goes away and turns pass.
        if (interf->menuState != MENU_CLOSED || turnNow < w.turnAtNo + 10) {
            if (w.waited > 3000) endTheGame();
            return;
        }
        w.battleWentOn = batInfo->quit == 0;
        plat::injectCloseRequest();
        w.phase = 3, w.waited = 0;
        return;
    case 3:
        if (!leaveQuestionOpen()) {
            if (w.waited > 600) endTheGame();
            return;
        }
        w.askedAgain = true;
        click(223);  // Yes
        w.phase = 4, w.waited = 0;
        return;
    default:
        if (w.waited > 600) endTheGame();  // Yes did nothing
        return;
    }
}

// Outpost won by walking the column to its beacon, with the message page
// opened while the map's first box is shown: every box stands over the page,
// and the tab row keeps its diplomacy tab (out of use on a map with nobody
// to treat with) while the victory box is shown.
struct VictoryWalk {
    int passes = 0, phase = 0, waited = 0;
    std::vector<tScriptedOrder> orders;
    size_t nextOrder = 0;
    bool pageShown = false, boxShown = false;
    // Pixels of the page's frame colour inside the map's opening box and
    // inside the result box.
    int pageInFirstBox = -1, pageInBox = -1;
    bool tabBefore = false, tabWithBox = false;
} victory;

void noteTurnAndOrder(int32_t turn) {
    turnNow = turn;
    giveScriptedOrders(victory.orders, victory.nextOrder, turn);
}

// The open box's screen rectangle: the view's left edge, the box's size and
// its open lower edge, from the battle's constants.
void boxRect(int& left, int& top, int& right, int& bottom) {
    left = battleScreen()->viewX;
    right = left + int16_t(constants->value32(127) & 0xFFFF);
    bottom = int16_t(uint32_t(constants->value32(126)) >> 16);
    top = bottom - int16_t(uint32_t(constants->value32(127)) >> 16);
}

int pageColourPixelsInBox() {
    int left = 0, top = 0, right = 0, bottom = 0, n = 0;
    boxRect(left, top, right, bottom);
    for (int y = std::max(top, 0); y < bottom; ++y)
        for (int x = left; x < right; ++x) n += screenPixel(x, y) == kMessageFrameColour;
    return n;
}

// The diplomacy tab stands on the screen as the artwork of one of its
// states (normal, lit, pressed, greyed).
bool tabDrawn() {
    const tHotspot& h = hotspotLib->hotspot(IMODE_DIPLOMACY);
    for (int32_t n : h.cell) {
        if (n < 0 || n >= graphicsLib->cellCount()) continue;
        const tSpriteCell& art = graphicsLib->cell(n);
        bool same = art.rect.width() == h.w && art.rect.height() == h.h;
        for (int y = 0; same && y < h.h; ++y)
            for (int x = 0; same && x < h.w; ++x)
                same = screenPixel(h.x + x, h.y + y) == art.page->pixel(art.rect.left + x, art.rect.top + y);
        if (same) return true;
    }
    return false;
}

void winWithTheMessagePageOpen() {
    VictoryWalk& w = victory;
    if (++w.passes > kPassLimit * 5 || turnNow > 1500) return endTheGame();
    readMouseInput();
    ++w.waited;
    switch (w.phase) {
    case 0:
        if (turnNow < 3) return;
        click(IMODE_MESSAGES);  // the message page's tab
        w.phase = 1, w.waited = 0;
        return;
    case 1:
        // A few frames after the page opened under the map's opening box.
        if (interf->interfaceMode != IMODE_MESSAGES || messageBoxes->state() != BOXST_OPEN || w.waited < 10) return;
        w.pageShown = true;
        w.pageInFirstBox = pageColourPixelsInBox();
        w.tabBefore = tabDrawn();
        w.phase = 2, w.waited = 0;
        return;
    case 2:
        if (messageBoxes->state() != BOXST_OPEN || messageBoxes->box(0).kind != BOX_RESULT) return;
        w.phase = 3, w.waited = 0;
        return;
    case 3:
        // Frames drawn with the box open.
        if (w.waited < 10) return;
        w.boxShown = true;
        w.pageInBox = pageColourPixelsInBox();
        w.tabWithBox = tabDrawn();
        endTheGame();
        return;
    default: return;
    }
}

class BattleWindowWalk : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        turnNow = 0;
        hover = HoverWalk{};
        closing = CloseWalk{};
        battleLoopHooks.turnScript = noteTurn;
    }
    void TearDown() override {
        battleLoopHooks.turnScript = nullptr;
        battleLoopHooks.readMouseInput = nullptr;
        shutdownApplication();
        closeMainWindow();
    }

    apptest::KeepCurrentDirectory keep_;
    testsupport::VirtualClock clock_;
    testsupport::TempDir dir_;
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
    apptest::ScopedEnv battle_{"VESKARN_BATTLE", "Skirmish.MAP"};
};

TEST_F(BattleWindowWalk, AControlsHoverTextShowsWhenTheCursorRestsOnIt) {
    battleLoopHooks.readMouseInput = hoverOnAControl;
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    ASSERT_NE(hover.control, NO_HOTSPOT) << "no control with a hover text in the battle";
    EXPECT_TRUE(hover.shown) << "the hover text of control " << hover.control << " never showed";
    EXPECT_FALSE(hover.line.empty());
    EXPECT_TRUE(hover.framed) << "the hover box is not on the screen";
}

TEST_F(BattleWindowWalk, AnInformationLinesLabelShowsOnHoverInPlayAndInHelp) {
    lineWalk = LineWalk{};
    battleLoopHooks.readMouseInput = hoverOnAnInformationLine;
    ASSERT_EQ(initApplication(), INIT_READY);
    runApplication();
    ASSERT_NE(lineWalk.unit, 0);
    ASSERT_FALSE(lineWalk.label.empty()) << "the selected unit's panel shows no information line";
    EXPECT_EQ(lineWalk.shown, lineWalk.label.substr(0, lineWalk.label.find('\2')));
    EXPECT_EQ(lineWalk.shownInHelp, lineWalk.shown);
}

TEST_F(BattleWindowWalk, ClosingTheWindowAsksBeforeTheGameEnds) {
    battleLoopHooks.readMouseInput = closeTheWindow;
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    EXPECT_TRUE(closing.asked) << "the close was not asked about, or ended the battle unasked";
    EXPECT_TRUE(closing.battleWentOn) << "No did not go back to the battle";
    EXPECT_TRUE(closing.askedAgain);
    EXPECT_EQ(closing.phase, 4);
    EXPECT_LT(closing.waited, 600) << "Yes did not end the game";
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
}

TEST_F(BattleWindowWalk, TheVictoryBoxStandsOverTheMessagePageAndTheTabsStayDrawn) {
    apptest::ScopedEnv outpost{"VESKARN_BATTLE", "Beacon.MAP"};
    victory = VictoryWalk{};
    std::string error;
    ASSERT_TRUE(parseOrderStream(testsupport::readFile(dir_.file("Maps/Beacon.win.orders")), victory.orders, error)) << error;
    battleLoopHooks.turnScript = noteTurnAndOrder;
    battleLoopHooks.readMouseInput = winWithTheMessagePageOpen;
    ASSERT_EQ(initApplication(), INIT_READY);
    runApplication();
    ASSERT_TRUE(victory.pageShown) << "the message page was not open under the first box";
    EXPECT_EQ(victory.pageInFirstBox, 0) << "pixels of the message page over the first box";
    ASSERT_TRUE(victory.boxShown) << "no result box by turn " << turnNow;
    EXPECT_EQ(victory.pageInBox, 0) << "pixels of the message page over the victory box";
    EXPECT_TRUE(victory.tabBefore) << "the diplomacy tab is drawn in play";
    EXPECT_TRUE(victory.tabWithBox) << "the diplomacy tab is drawn while the box is shown";
}

}  // namespace battle_window_walk
