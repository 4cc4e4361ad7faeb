// The help mode's box as a player meets it in a battle started by the game's
// own road: the help button clicked, the pointer held over the minimap in
// each display mode; the box shows its whole frame over the minimap, and the
// pointer stays drawn there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "base/app_state.h"
#include "battle/commands/bat_info.h"
#include "battle/frame/game_menu.h"
#include "battle/panels/help_tips.h"
#include "battle/screen/minimap.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/battle_screen.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "platform/script_input.h"
#include "skirmish_battle_walk.h"

// Named: the unity build puts this file beside the other walks.
namespace help_box_walk {

constexpr int kHelpButton = 172, kMinimapArea = 12;
constexpr uint16_t kBoxFrame = 0xFFFF;

struct tHelpWalk {
    // Each a change from the one before: the battle opens in 640x480.
    std::vector<int> modes{1, 2, 0};
    size_t mode = 0;
    int step = 0, wait = 0, passes = 0, frameAtHover = 0;
    bool done = false;
    std::vector<std::string> faults;
} walk;

void fault(const std::string& what) {
    if (walk.faults.size() < 20) walk.faults.push_back("mode " + std::to_string(appState.displayMode) + ": " + what);
}

const cSurface& shown() { return graphicsLib->screen(); }

void pressAt(int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    inputLib->setCursorPos(h.x + h.w / 2, h.y + h.h / 2);
    plat::injectMouseButton(1, true);
}

bool underThePointer(int x, int y) {
    return x >= inputLib->cursorX() - 16 && x < inputLib->cursorX() + 32 && y >= inputLib->cursorY() - 16 &&
           y < inputLib->cursorY() + 32;
}

// The box's frame runs whole round it wherever the minimap lies under it,
// but where the pointer stands; the pointer itself is drawn: not every
// pixel under it is the minimap's or the box's.
void checkBoxOverTheMinimap() {
    const cHelpTips::tBox& b = helpTips->box();
    const cMinimap* mini = battleMinimap();
    if (!mini) return fault("no minimap");
    const auto onMinimap = [&](int x, int y) {
        return x >= mini->originX() && x < mini->originX() + mini->width() && y >= mini->originY() && y < mini->originY() + mini->height();
    };
    int frameOnMinimap = 0;
    for (int x = b.left; x <= b.right; ++x)
        for (int y : {int(b.top), int(b.bottom)}) {
            if (!onMinimap(x, y) || underThePointer(x, y)) continue;
            ++frameOnMinimap;
            if (shown().pixel(x, y) != kBoxFrame)
                return fault("the minimap covers the help box's frame at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
        }
    for (int y = b.top; y <= b.bottom; ++y)
        for (int x : {int(b.left), int(b.right)}) {
            if (!onMinimap(x, y) || underThePointer(x, y)) continue;
            ++frameOnMinimap;
            if (shown().pixel(x, y) != kBoxFrame)
                return fault("the minimap covers the help box's frame at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
        }
    if (frameOnMinimap == 0) fault("the help box does not reach over the minimap");
}

void leave() {
    walk.done = true;
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

// One step of the player's hand per pass: the display mode by the game
// menu's resolution page, then help, then the pointer over the minimap.
void hand() {
    ++walk.wait;
    const auto next = [] { ++walk.step, walk.wait = 0; };
    const int mode = walk.modes[walk.mode];
    const std::vector<int> road{kMenuButton, 178, 215, 226 + mode, 229};
    if (walk.step < 2 * int(road.size())) {
        const int click = walk.step / 2;
        if (walk.step % 2 == 1) return plat::injectMouseButton(1, false), next();
        if (click == 0 && (interf->menuState != MENU_CLOSED || walk.wait < 4)) return;
        if (click > 0 && (interf->menuState != MENU_OPEN || walk.wait < 4)) return;
        return pressAt(road[size_t(click)]), next();
    }
    switch (walk.step - 2 * int(road.size())) {
        case 0: if (interf->menuState == MENU_CLOSED && appState.displayMode == mode && walk.wait > 6) pressAt(kHelpButton), next(); return;
        case 1: plat::injectMouseButton(1, false); return next();
        case 2:
            if (helpTips->mode() == HELP_CHOOSING) return next();
            if (walk.wait > 600) fault("the help button does not start the help mode"), next();
            return;
        case 3: {
            const tHotspot& h = hotspotLib->hotspot(kMinimapArea);
            // Over the minimap's left part: the box opens left of the pointer and over the map.
            inputLib->setCursorPos(h.x + h.w / 4, h.y + h.h / 2);
            if (helpTips->mode() == HELP_CHOOSING && helpTips->box().right > helpTips->box().left) {
                walk.frameAtHover = batInfo->frameCount;
                next();
            } else if (walk.wait > 600) {
                fault("no help box over the minimap"), next();
            }
            return;
        }
        case 4:
            if (batInfo->frameCount < walk.frameAtHover + 6) return;
            checkBoxOverTheMinimap();
            // A press ends the help mode.
            plat::injectMouseButton(1, true);
            return next();
        case 5: plat::injectMouseButton(1, false); return next();
        default:
            if (walk.wait < 6) return;
            if (++walk.mode == walk.modes.size()) return leave();
            walk.step = 0, walk.wait = 0;
            return;
    }
}

void helpWalkInTheBattle() {
    if (++walk.passes > 40000) fault("the walk went astray at step " + std::to_string(walk.step)), leave();
    if (!walk.done) hand();
    readMouseInput();
}

class HelpBoxWalk : public apptest::SkirmishBattleWalk {
protected:
    HelpBoxWalk() : SkirmishBattleWalk(helpWalkInTheBattle) {}
    void SetUp() override {
        walk = tHelpWalk{};
        SkirmishBattleWalk::SetUp();
    }
};

}  // namespace help_box_walk

using help_box_walk::HelpBoxWalk;

TEST_F(HelpBoxWalk, TheHelpBoxStandsOverTheMinimapInEveryMode) {
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    runApplication();
    EXPECT_TRUE(help_box_walk::walk.done);
    std::string all;
    for (const std::string& f : help_box_walk::walk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
    shutdownApplication();
    closeMainWindow();
}
