// The in-battle game menu as a player meets it: a battle started by the
// game's own road, the menu opened by clicks on its buttons through the
// platform's scripted input, every page twice in each display mode, with the
// frame's pixels read for each button's caption, for band edges left on the
// map, and for a frame of the chosen size after a resolution change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "base/string_table.h"
#include "base/byte_codec.h"
#include "battle/commands/bat_info.h"
#include "battle/battle_loop.h"
#include "battle/frame/display_switch.h"
#include "battle/frame/game_menu.h"
#include "battle/frame/menu_draw.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/screen_composition.h"
#include "demo_copy.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "platform/display.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "skirmish_battle_walk.h"
#include "test_support.h"

namespace {

// The pause, help, hide, show and menu buttons beside the side panel.
constexpr int kFirstFrameButton = 171;

// The clicks that open a page from the closed menu.
std::vector<int> roadTo(int page) {
    switch (page) {
        case 1: return {kMenuButton};
        case 2: return {kMenuButton, 176};
        case 3: return {kMenuButton, 177};
        case 4: return {kMenuButton, 178};
        case 5: return {kMenuButton, 180};
        case 6: case 7: case 8: return {kMenuButton, 180, 181 + (page - 6)};
        default: return {kMenuButton, 178, 215 + (page - 9)};
    }
}

struct tMenuWalk {
    // What the player does next: open `page` (or switch to `mode` when
    // mode >= 0), then close it with Escape.
    struct tVisit {
        int page, mode;
    };
    std::vector<tVisit> visits;
    size_t visit = 0, click = 0;
    int phase = 0, wait = 0, passes = 0, framesAtOpen = 0;
    bool done = false;
    std::vector<std::string> faults;
    std::set<int> modesSeen;
    int closedByEscape = 0;
} menuWalk;

void fault(const std::string& what) {
    tMenuWalk& w = menuWalk;
    if (w.faults.size() < 40) w.faults.push_back(what);
}

std::string where() {
    const tMenuWalk& w = menuWalk;
    return "mode " + std::to_string(appState.displayMode) + ", page " + std::to_string(interf->menuPage) +
           ", visit " + std::to_string(w.visit);
}

// The colours a caption's letters take (their brighter half), of every state.
std::set<uint16_t> captionColours() {
    std::set<uint16_t> out;
    for (const uint16_t* table : {interf->symbolColoursNormal, interf->symbolColoursPressed[0], interf->symbolColoursDisabled})
        for (int k = 128; k < 256; ++k) out.insert(table[k]);
    return out;
}

const cSurface& shown() { return graphicsLib->screen(); }

// Each captioned button of the open page shows letters of its caption
// inside its rectangle.
void checkCaptions() {
    const std::set<uint16_t> colours = captionColours();
    for (int n = interf->menuFirstHotspot; n <= interf->menuLastHotspot; ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        const int32_t text = hotspotCaptionString(n);
        if (h.disabled || h.hidden || text < 0 || !strings || !*(*strings)[text]) continue;
        int lettered = 0;
        for (int y = h.y; y < h.y + h.h; ++y)
            for (int x = h.x; x < h.x + h.w; ++x)
                if (x >= 0 && y >= 0 && x < graphicsLib->width() && y < graphicsLib->height())
                    lettered += colours.count(shown().pixel(x, y)) ? 1 : 0;
        if (lettered < 4) fault(where() + ": button " + std::to_string(n) + " shows no caption");
    }
}

// No row of the map above the band (or of the whole view once the band is
// gone) is mostly the band's rim colour.
void checkNoBandEdge(uint16_t rim, int above) {
    const int x0 = constants->value16(2 * 10), w = constants->value16(2 * 24);
    for (int y = 0; y < above; ++y) {
        int same = 0;
        for (int x = x0; x < x0 + w; ++x) same += shown().pixel(x, y) == rim ? 1 : 0;
        if (same > w / 2) {
            fault(where() + ": a band edge stays on the map at y " + std::to_string(y));
            return;
        }
    }
}

bool inside(const tHotspot& h, int x, int y) { return x >= h.x && x < h.x + h.w && y >= h.y && y < h.y + h.h; }

// Under the open page's lowest control, down to the screen's last row, the
// band shows only its own fill and rim: no copy of a button passed on the
// slide, no black left where the map was. The buttons beside the side panel
// and the mouse pointer stand on it.
void checkUnderThePage() {
    int below = interf->menuTop;
    for (int n = interf->menuFirstHotspot; n <= interf->menuLastHotspot; ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        if (!h.disabled && !h.hidden) below = std::max(below, h.y + h.h);
    }
    const int x0 = constants->value16(2 * 10), w = constants->value16(2 * 24);
    const uint16_t fill = shown().pixel(x0 + 4, interf->menuTop + 6), rim = shown().pixel(x0, interf->menuTop + 6);
    const int mouseX = inputLib->cursorX(), mouseY = inputLib->cursorY();
    for (int y = below; y < graphicsLib->height(); ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint16_t c = shown().pixel(x, y);
            if (c == fill || c == rim || (x >= mouseX && x < mouseX + 32 && y >= mouseY && y < mouseY + 32)) continue;
            bool onAButton = false;
            for (int n = kFirstFrameButton; n <= kMenuButton; ++n) onAButton = onAButton || inside(hotspotLib->hotspot(n), x, y);
            if (onAButton) continue;
            return fault(where() + ": the band keeps a leftover at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
        }
}

// A frame of the mode's size whose map is drawn: most of the view is not black.
void checkFrame(int mode) {
    static const int kSizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    const int w = kSizes[mode][0], h = kSizes[mode][1];
    if (appState.displayMode != mode || graphicsLib->width() != w || graphicsLib->height() != h ||
        plat::frameWidth() != w || plat::frameHeight() != h) {
        fault("the switch to mode " + std::to_string(mode) + " left a frame of " + std::to_string(graphicsLib->width()) +
              "x" + std::to_string(graphicsLib->height()) + " (shown " + std::to_string(plat::frameWidth()) + "x" +
              std::to_string(plat::frameHeight()) + ")");
        return;
    }
    const cVideoControl& v = *videoControl;
    int lit = 0, all = 0;
    for (int y = 0; y < v.rows * 24 - 48; y += 4)
        for (int x = v.viewX; x < v.viewX + v.viewWidth; x += 4, ++all) lit += shown().pixel(x, y) != 0;
    if (lit * 2 < all) fault("after the switch to mode " + std::to_string(mode) + " the map is not drawn");
}

bool menuOpenOn(int page) { return interf->menuState == MENU_OPEN && interf->menuPage == page; }

// A click on a hotspot: the cursor on its middle, the button down, and up on
// the next pass.
void pressAt(int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    inputLib->setCursorPos(h.x + h.w / 2, h.y + h.h / 2);
    plat::injectMouseButton(1, true);
}

// As the menu's "leave the program" does.
void leaveTheGame() {
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

void nextVisit() {
    tMenuWalk& w = menuWalk;
    ++w.visit, w.click = 0, w.phase = 0, w.wait = 0;
    if (w.visit >= w.visits.size()) w.done = true, leaveTheGame();
}

// One step of the player's hand per pass.
void handOnTheMenu() {
    tMenuWalk& w = menuWalk;
    if (w.done) return;
    const tMenuWalk::tVisit& v = w.visits[w.visit];
    const std::vector<int> road = v.mode >= 0 ? std::vector<int>{kMenuButton, 178, 215, 226 + v.mode, 229} : roadTo(v.page);
    ++w.wait;
    switch (w.phase) {
        case 0:  // the next click of the road, once the page that offers it is open
            if (w.click > 0 && interf->menuState != MENU_OPEN) return;
            if (w.click == 0 && interf->menuState != MENU_CLOSED) return;
            if (w.click > 0 && w.wait < 4) return;  // the resolution page's choice shows first
            pressAt(road[w.click]);
            w.phase = 1, w.wait = 0;
            return;
        case 1:
            plat::injectMouseButton(1, false);
            ++w.click;
            w.wait = 0;
            if (w.click < road.size()) return void(w.phase = 0);
            w.phase = 2;
            return;
        case 2:  // the page has slid open and a few frames have been drawn
            if (v.mode >= 0) {
                if (w.wait < 6) return;
                checkFrame(v.mode);
                w.modesSeen.insert(appState.displayMode);
                return nextVisit();
            }
            if (!menuOpenOn(v.page)) {
                if (w.wait > 2000) fault(where() + ": the page did not open"), nextVisit();
                return;
            }
            w.framesAtOpen = batInfo->frameCount;
            w.phase = 3;
            return;
        case 3: {
            if (batInfo->frameCount < w.framesAtOpen + 3) return;
            checkCaptions();
            const int x = constants->value16(2 * 10) + constants->value16(2 * 24) / 2;
            const uint16_t rim = shown().pixel(x, interf->menuTop);
            checkNoBandEdge(rim, interf->menuTop - 1);
            checkUnderThePage();
            w.framesAtOpen = rim;  // kept for the closed view's check
            plat::injectKey(plat::sdlScancodeFromDik(plat::DIK_ESCAPE));
            w.phase = 4, w.wait = 0;
            return;
        }
        case 4:
            if (interf->menuState != MENU_CLOSED) {
                if (w.wait > 2000) fault(where() + ": Escape did not close the page"), nextVisit();
                return;
            }
            ++w.closedByEscape;
            w.phase = 5, w.wait = 0;
            return;
        case 5:  // a few frames after the band went down
            if (w.wait < 8) return;
            checkNoBandEdge(uint16_t(w.framesAtOpen), graphicsLib->height());
            return nextVisit();
        default: return;
    }
}

void menuInTheBattle() {
    tMenuWalk& w = menuWalk;
    if (++w.passes > 60000) w.done = true, leaveTheGame();  // stops a walk gone astray
    handOnTheMenu();
    readMouseInput();
}

class GameMenuWalk : public apptest::SkirmishBattleWalk {
protected:
    GameMenuWalk() : SkirmishBattleWalk(menuInTheBattle) {}
    void SetUp() override {
        menuWalk = tMenuWalk{};
        SkirmishBattleWalk::SetUp();
    }
};

}  // namespace

TEST_F(GameMenuWalk, EveryPageShowsEveryCaptionTwiceInEveryModeAndEscapeClosesIt) {
    for (int mode : {1, 2, 0}) {
        menuWalk.visits.push_back({9, mode});
        for (int round = 0; round < 2; ++round)
            for (int page = 1; page <= kMenuPages; ++page) menuWalk.visits.push_back({page, -1});
    }
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    EXPECT_TRUE(menuWalk.done) << "the battle ended at visit " << menuWalk.visit;
    EXPECT_EQ(menuWalk.modesSeen, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(menuWalk.closedByEscape, 3 * 2 * kMenuPages);
    std::string all;
    for (const std::string& f : menuWalk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
    shutdownApplication();
    closeMainWindow();
}

namespace {

// The installation's data file loses every mode's interface cells (their
// tags renamed in its directory) while the battle runs.
void renameInterfaceCells() {
    std::string bytes = testsupport::readFile(dataFilePath);
    const std::string from = "[MAPA_CEL_";
    const int32_t count = bytes.size() >= 4 ? loadLe<int32_t>(reinterpret_cast<const uint8_t*>(bytes.data())) : 0;
    const size_t directoryEnd = std::min(bytes.size(), 4 + size_t(std::max(count, 0)) * 36);
    for (size_t at = bytes.find(from); at != std::string::npos && at < directoryEnd; at = bytes.find(from, at + 1))
        bytes[at + 5] = 'X';
    testsupport::writeFile(dataFilePath, bytes);
}

int breakPasses = 0;
void switchWithoutCells() {
    if (++breakPasses != 20) return readMouseInput();
    renameInterfaceCells();
    switchDisplayMode((appState.displayMode + 1) % 3);
    std::exit(3);  // the battle went on without its interface
}

}  // namespace

// When neither the new mode's interface nor the old one's can be read back,
// the game ends with the sections' text rather than play on without them.
TEST_F(GameMenuWalk, ASwitchThatCannotReadEitherModeEndsTheGameWithItsText) {
    EXPECT_EXIT(
        {
            breakPasses = 0;
            battleLoopHooks.readMouseInput = switchWithoutCells;
            veskarnMain();
            std::exit(4);
        },
        testing::ExitedWithCode(1), "Cannot read the interface cells");
}
