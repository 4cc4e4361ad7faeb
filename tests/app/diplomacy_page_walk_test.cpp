// The diplomacy page as a player meets it: a battle started by the game's own
// road, the page's tab clicked, the side panel hidden and shown again by its
// buttons, and the game menu opened over the page. The page stands in the
// side panel, leaves no copy on the map while the panel slides, and never
// draws over the game menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "battle/battle_loop.h"
#include "battle/commands/bat_info.h"
#include "battle/frame/game_menu.h"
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
namespace diplomacy_page_walk {
namespace {

constexpr int kHideButton = 173, kShowButton = 174, kPanelHidden = 1, kPanelShown = 0;
constexpr int kFramePlace = 179, kFrameSize = 180, kStanceFirst = 335, kGiveButton = 340;
constexpr uint16_t kPageFrameColour = 0x6B2B;

struct tRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool meets(const tRect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    bool inside(const tRect& o) const { return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h; }
};

struct tPageWalk {
    int phase = 0, wait = 0, passes = 0, checkPass = 0;
    std::vector<uint16_t> left;
    bool done = false, pageSeen = false, menuSeen = false;
    int slideFrames = 0, checks = 0;
    std::vector<std::string> faults;
} walk;

void fault(const std::string& what) {
    if (walk.faults.size() < 20) walk.faults.push_back(what);
}

const cSurface& shown() { return graphicsLib->screen(); }

tRect hotspotRect(int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    return {h.x, h.y, h.w, h.h};
}

tRect pageFrame() {
    const uint32_t place = uint32_t(constants->value32(kFramePlace)), size = uint32_t(constants->value32(kFrameSize));
    return {int16_t(place & 0xFFFF), int16_t(place >> 16), int16_t(size & 0xFFFF), int16_t(size >> 16)};
}

// The side panel's column: the view's columns right of the map's.
tRect panelColumn() {
    const cVideoControl& v = *videoControl;
    int firstPanelColumn = v.cols;
    while (firstPanelColumn > 0 && v.panelTopRow[firstPanelColumn - 1] == 0) --firstPanelColumn;
    return {v.viewX + firstPanelColumn * 48, 0, (v.cols - firstPanelColumn) * 48, v.screenHeight};
}

void pressAt(int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    plat::injectMousePosition(h.x + h.w / 2, h.y + h.h / 2);
    plat::injectMouseButton(1, true);
}

void restCursor() { inputLib->setCursorPos(videoControl->viewX + 100, 100); }

void leaveTheGame() {
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

// Pixels of the page's frame colour on the map, left of the side panel.
int frameColourOnTheMap(const std::vector<uint16_t>& screen) {
    const tRect column = panelColumn();
    int n = 0;
    for (int y = 0; y < shown().height(); ++y)
        for (int x = 0; x < column.x; ++x) n += screen[size_t(y * shown().width() + x)] == kPageFrameColour ? 1 : 0;
    return n;
}

std::vector<uint16_t> screenCopy() {
    std::vector<uint16_t> out;
    for (int y = 0; y < shown().height(); ++y)
        for (int x = 0; x < shown().width(); ++x) out.push_back(shown().pixel(x, y));
    return out;
}

// The screen as the frames left it against a fresh drawing of the whole of
// it: the page's frame colour on the map that a fresh drawing does not show
// is a copy left behind. True once done.
bool checkScreen(const char* when) {
    if (++walk.checkPass == 1) {
        walk.left = screenCopy();
        graphicsLib->addDirtyRect(0, 0, graphicsLib->width(), graphicsLib->height());
        return false;
    }
    if (walk.checkPass < 3) return false;
    const int leftBehind = frameColourOnTheMap(walk.left), fresh = frameColourOnTheMap(screenCopy());
    if (leftBehind > fresh + 8)
        fault(std::string(when) + ": the map shows " + std::to_string(leftBehind - fresh) +
              " pixels of the page's frame that a fresh drawing does not");
    ++walk.checks;
    walk.checkPass = 0;
    return true;
}

void pageInThePanel() {
    walk.pageSeen = true;
    const tRect frame = pageFrame(), column = panelColumn();
    if (!frame.inside(column)) fault("the page's frame lies outside the side panel");
    for (int n = kStanceFirst; n <= kGiveButton; ++n)
        if (!hotspotRect(n).inside(column)) fault("button " + std::to_string(n) + " lies outside the side panel");
    // The frame is drawn where it stands: its top edge in its colour.
    int lit = 0;
    for (int x = frame.x; x < frame.x + frame.w; ++x) lit += shown().pixel(x, frame.y) == kPageFrameColour ? 1 : 0;
    if (lit < frame.w / 2) fault("the page's frame is not drawn in the side panel");
}

// The open menu's buttons show their own faces: no control of the page
// meets them, and none of the page's frame colour lies on them.
void menuClearOfThePage() {
    walk.menuSeen = true;
    for (int m = interf->menuFirstHotspot; m <= interf->menuLastHotspot; ++m) {
        const tRect button = hotspotRect(m);
        for (int n = kStanceFirst; n <= kGiveButton; ++n)
            if (!hotspotLib->hotspot(n).hidden && hotspotRect(n).meets(button))
                fault("the page's button " + std::to_string(n) + " lies over the menu's button " + std::to_string(m));
        int framed = 0;
        for (int y = button.y; y < button.y + button.h && y < shown().height(); ++y)
            for (int x = button.x; x < button.x + button.w; ++x) framed += shown().pixel(x, y) == kPageFrameColour ? 1 : 0;
        if (framed > 0) fault("the page's frame is drawn over the menu's button " + std::to_string(m));
    }
}

void handOnThePage() {
    tPageWalk& w = walk;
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
    case 2:
        if (interf->interfaceMode != IMODE_DIPLOMACY) {
            if (w.wait > 300) fault("the diplomacy page did not open"), w.done = true, leaveTheGame();
            return;
        }
        if (w.wait < 6) return;
        if (w.checkPass == 0) pageInThePanel();
        if (!checkScreen("with the page shown")) return;
        pressAt(kHideButton);
        w.phase = 3, w.wait = 0;
        return;
    case 3:
        plat::injectMouseButton(1, false);
        restCursor();
        w.phase = 4, w.wait = 0;
        return;
    case 4:  // the slide away, then a few frames
        if (interf->panelSlideState != kPanelHidden) {
            ++w.slideFrames;
            if (w.wait > 3000) fault("the panel did not hide"), w.done = true, leaveTheGame();
            return;
        }
        if (w.wait < 10 || !checkScreen("once hidden")) return;
        pressAt(kShowButton);
        w.phase = 5, w.wait = 0;
        return;
    case 5:
        plat::injectMouseButton(1, false);
        restCursor();
        w.phase = 6, w.wait = 0;
        return;
    case 6:  // the slide back
        if (interf->panelSlideState != kPanelShown) {
            if (w.wait > 3000) fault("the panel did not come back"), w.done = true, leaveTheGame();
            return;
        }
        if (w.wait < 10 || !checkScreen("once back")) return;
        if (interf->interfaceMode != IMODE_DIPLOMACY) fault("the page closed with the slide");
        else pageInThePanel();
        pressAt(kMenuButton);
        w.phase = 7, w.wait = 0;
        return;
    case 7:
        plat::injectMouseButton(1, false);
        restCursor();
        w.phase = 8, w.wait = 0;
        return;
    case 8:
        if (interf->menuState != MENU_OPEN) {
            if (w.wait > 3000) fault("the game menu did not open"), w.done = true, leaveTheGame();
            return;
        }
        if (w.wait < 6) return;
        menuClearOfThePage();
        w.done = true;
        leaveTheGame();
        return;
    default: return;
    }
}

void frameInTheBattle() {
    if (++walk.passes > 60000) walk.done = true, leaveTheGame();  // stops a walk gone astray
    if (!walk.done) handOnThePage();
    readMouseInput();
}

class DiplomacyPageWalk : public apptest::SkirmishBattleWalk {
protected:
    DiplomacyPageWalk() : SkirmishBattleWalk(frameInTheBattle) {}
    void SetUp() override {
        walk = tPageWalk{};
        SkirmishBattleWalk::SetUp();
    }
};

}  // namespace

TEST_F(DiplomacyPageWalk, ThePageStandsInTheSidePanelSlidesCleanAndStaysOffTheGameMenu) {
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    EXPECT_TRUE(walk.done) << "the battle ended in phase " << walk.phase;
    EXPECT_TRUE(walk.pageSeen);
    EXPECT_TRUE(walk.menuSeen);
    EXPECT_GT(walk.slideFrames, 2) << "the slide took no frames to watch";
    EXPECT_EQ(walk.checks, 3);
    std::string all;
    for (const std::string& f : walk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
    shutdownApplication();
    closeMainWindow();
}

}  // namespace diplomacy_page_walk
