// The in-battle resolution page as a player meets it: opened through the
// game menu's buttons by scripted clicks, with the frame's pixels read for the
// mode that shows pressed after the pointer has passed over the buttons and
// left them, and the message line read after applying the mode already shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/frame/game_menu.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/message_lines.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "platform/script_input.h"
#include "skirmish_battle_walk.h"

namespace resolution_walk {

constexpr int kOptionsButton = 178, kResolutionButton = 215, kFirstMode = 226, kApplyButton = 229, kBand = 259;
constexpr int kSameResolutionText = 605;

// One step of the player's hand: click a hotspot, rest the pointer on one,
// or move it off the buttons; then read the screen.
enum class eStep { click, hover, leave, checkPressed, checkMessage };
struct tStep {
    eStep kind;
    int hotspot;  // checkPressed: the mode button that must show pressed
};

struct tWalk {
    std::vector<tStep> steps;
    size_t step = 0;
    int wait = 0, passes = 0;
    bool released = true, done = false;
    std::vector<std::string> faults;
} walk;

const cSurface& shown() { return graphicsLib->screen(); }

void leaveTheGame() {
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

void pointAt(int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    inputLib->setCursorPos(h.x + h.w / 2, h.y + h.h / 2);
}

// The band's free corner, clear of every control of the page.
void pointOffTheButtons() {
    const tHotspot& band = hotspotLib->hotspot(kBand);
    inputLib->setCursorPos(band.x + 4, interf->menuTop + 4);
}

// A pressed face is dark where a raised one is lit: its top-left corner.
uint16_t cornerOf(int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    return shown().pixel(h.x, h.y);
}

void checkPressed(int pressed) {
    const uint16_t raised = cornerOf(kApplyButton);
    for (int n = kFirstMode; n < kFirstMode + 3; ++n) {
        if (hotspotLib->hotspot(n).state == HOT_UNAVAILABLE) continue;
        const bool looksPressed = cornerOf(n) != raised;
        if (looksPressed != (n == pressed))
            walk.faults.push_back("step " + std::to_string(walk.step) + ": mode button " + std::to_string(n) +
                                  (looksPressed ? " shows pressed" : " does not show pressed"));
    }
}

void checkMessage() {
    const std::string wanted = (*strings)[kSameResolutionText];
    for (int n = 0; n < kMessageSlots; ++n)
        if (const char* text = messageLines->slotText(n); text && wanted == text) return;
    walk.faults.push_back("no message line says \"" + wanted + "\"");
}

// The band at rest: a page open, or the menu closed with no page on its way.
bool pageReady() {
    return interf->menuState == MENU_OPEN || (interf->menuState == MENU_CLOSED && interf->nextMenuPage == 0);
}

void hand() {
    tWalk& w = walk;
    if (w.done) return;
    if (!w.released) {
        plat::injectMouseButton(1, false);
        w.released = true, w.wait = 0;
        return;
    }
    if (++w.wait < 4 || !pageReady()) return;  // a few frames drawn since the last move
    const tStep s = w.steps[w.step];
    switch (s.kind) {
        case eStep::click:
            pointAt(s.hotspot);
            plat::injectMouseButton(1, true);
            w.released = false;
            break;
        case eStep::hover: pointAt(s.hotspot); break;
        case eStep::leave: pointOffTheButtons(); break;
        case eStep::checkPressed: checkPressed(s.hotspot); break;
        case eStep::checkMessage: checkMessage(); break;
    }
    w.wait = 0;
    if (++w.step == w.steps.size()) w.done = true, leaveTheGame();
}

void readTheHand() {
    if (++walk.passes > 20000) walk.done = true, leaveTheGame();  // stops a walk gone astray
    hand();
    readMouseInput();
}

class ResolutionPageWalk : public apptest::SkirmishBattleWalk {
protected:
    ResolutionPageWalk() : SkirmishBattleWalk(readTheHand) {}
    void SetUp() override {
        walk = tWalk{};
        SkirmishBattleWalk::SetUp();
    }
};

// The mode the screen shows stays pressed when the pointer has rested on it
// and left; another choice takes the pressed look from it and keeps it; and
// applying the mode already shown says so on the message line.
TEST_F(ResolutionPageWalk, TheShownModeStaysPressedAndApplyingItAgainSaysSo) {
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.appMode, APP_MODE_BATTLE);
    const int shownMode = kFirstMode + appState.displayMode;
    const int otherMode = kFirstMode + (appState.displayMode == 0 ? 1 : 0);
    walk.steps = {{eStep::click, kMenuButton},      {eStep::click, kOptionsButton}, {eStep::click, kResolutionButton},
                  {eStep::leave, 0},                {eStep::checkPressed, shownMode}, {eStep::hover, shownMode},
                  {eStep::leave, 0},                {eStep::checkPressed, shownMode}, {eStep::click, otherMode},
                  {eStep::leave, 0},                {eStep::checkPressed, otherMode}, {eStep::click, shownMode},
                  {eStep::leave, 0},                {eStep::checkPressed, shownMode}, {eStep::click, kApplyButton},
                  {eStep::checkMessage, 0}};
    runApplication();
    EXPECT_TRUE(walk.done) << "the battle ended at step " << walk.step;
    std::string all;
    for (const std::string& f : walk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
    shutdownApplication();
    closeMainWindow();
}

}  // namespace resolution_walk
