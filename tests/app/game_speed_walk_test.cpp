// The game speed a player sets in a single-player battle stays his: a battle
// started by the --battle road, the speed raised on the game menu's options
// page, then Restart, then a new battle started from the menu.
#include <gtest/gtest.h>

#include <vector>

#include "app/application.h"
#include "base/app_state.h"
#include "battle/commands/bat_info.h"
#include "battle/battle_loop.h"
#include "battle/frame/game_menu.h"
#include "battle/input/mouse_input.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "frontend/list_box.h"
#include "frontend/menu.h"
#include "frontend/menu_objects.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "skirmish_battle_walk.h"

namespace game_speed_walk {

constexpr int kSpeedUp = 236, kRestart = 246, kQuitToResults = 220;

struct tSpeedWalk {
    // The battles in the order met: 0 the first, 1 its restart, 2 the one
    // started from the menu; the speed each showed and ran at its second turn.
    int battle = 0, lastTurn = 0;
    int shownSpeed[3] = {-1, -1, -1}, runSpeed[3] = {-1, -1, -1};
    int raisedTo = -1;
    // The player's hand: the clicks still to make, and passes since the last.
    std::vector<int> clicks;
    bool released = true;
    int wait = 0, step = 0, passes = 0, menuPasses = 0, lastScreen = -1;
} w;

void press(int dik) { plat::injectKey(plat::sdlScancodeFromDik(dik)); }

void leaveTheGame() {
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

// Whether the open page of the game menu holds the hotspot.
bool onOpenPage(int n) {
    int first = 0, last = 0;
    return menuPageRange(interf->menuPage, first, last) && n >= first && n <= last;
}

// A click on the next hotspot of the road once it shows: the press on this
// pass, the release a few passes later.
void clickAlong() {
    if (!w.released) {
        if (++w.wait < 3) return;
        plat::injectMouseButton(1, false);
        w.released = true, w.wait = 0;
        return;
    }
    if (w.clicks.empty() || ++w.wait < 6) return;
    const int n = w.clicks.front();
    const tHotspot& h = hotspotLib->hotspot(n);
    if (h.disabled || h.hidden) return;
    if (n == kMenuButton && interf->menuState != MENU_CLOSED) return;
    if (n != kMenuButton && !(interf->menuState == MENU_OPEN && onOpenPage(n))) return;
    inputLib->setCursorPos(h.x + h.w / 2, h.y + h.h / 2);
    plat::injectMouseButton(1, true);
    w.released = false, w.wait = 0;
    w.clicks.erase(w.clicks.begin());
}

void countTurn(int32_t turn) {
    if (turn < w.lastTurn) ++w.battle;  // the turns start again: a new battle
    w.lastTurn = turn;
    if (turn == 2 && w.battle < 3) {
        w.shownSpeed[w.battle] = interf->gameSpeed;
        w.runSpeed[w.battle] = batInfo->effectiveSpeed;
    }
}

// The options page's speed raised twice, then Restart; after the restart the
// battle is left for the results; in the menu's battle the game ends.
void hand() {
    if (++w.passes > 60000) return leaveTheGame();  // stops a walk gone astray
    clickAlong();
    if (w.lastTurn < 3 || !w.clicks.empty() || !w.released) return;
    if (w.battle == 0 && w.step == 0) {
        w.clicks = {kMenuButton, 178, 217, kSpeedUp};
        w.step = 1;
    } else if (w.battle == 0 && w.step == 1 && interf->gameSpeed == w.shownSpeed[0] + 1) {
        w.clicks = {kSpeedUp};  // once the first step shows
        w.step = 11;
    } else if (w.battle == 0 && w.step == 11 && interf->gameSpeed == w.shownSpeed[0] + 2) {
        w.raisedTo = interf->gameSpeed;
        press(plat::DIK_ESCAPE);
        w.step = 2;
    } else if (w.battle == 0 && w.step == 2 && interf->menuState == MENU_CLOSED) {
        w.clicks = {kMenuButton, 180, 181, kRestart};
        w.step = 3;
    } else if (w.battle == 1 && w.step == 3) {
        w.clicks = {kMenuButton, 180, 182, kQuitToResults};
        w.step = 4;
    } else if (w.battle == 2) {
        leaveTheGame();
    }
}

void inTheBattle() {
    hand();
    readMouseInput();
}

// From the results a new skirmish on the Duel map, by the keys.
void inTheMenu(cMenu& m) {
    if (m.currentScreen != w.lastScreen) w.lastScreen = m.currentScreen, w.menuPasses = 0;
    if (++w.menuPasses != 4) return;
    switch (m.currentScreen) {
        case SCREEN_MAIN: press(plat::DIK_S); break;
        case SCREEN_SINGLE: press(plat::DIK_K); break;
        case SCREEN_MAP_SINGLE:
            mapBrowser->selectText("Duel");
            press(plat::DIK_RETURN);
            break;
        default: press(plat::DIK_RETURN); break;  // the results, the set-up, the briefing
    }
}

class GameSpeedWalk : public apptest::SkirmishBattleWalk {
protected:
    GameSpeedWalk() : SkirmishBattleWalk(inTheBattle) {}
    void SetUp() override {
        w = tSpeedWalk{};
        SkirmishBattleWalk::SetUp();
        battleLoopHooks.turnScript = countTurn;
        menuPassHook = inTheMenu;
    }
    void TearDown() override {
        battleLoopHooks.turnScript = nullptr;
        menuPassHook = nullptr;
        SkirmishBattleWalk::TearDown();
    }
};

TEST_F(GameSpeedWalk, ThePlayersSpeedStaysThroughARestartAndIntoTheNextBattle) {
    ASSERT_EQ(initApplication(), INIT_READY);
    runApplication();
    shutdownApplication();
    closeMainWindow();
    ASSERT_EQ(w.battle, 2) << "the restart and the menu's battle were reached (passes " << w.passes << ", step " << w.step << ")";
    EXPECT_EQ(w.shownSpeed[0], 2) << "the first battle starts in the middle";
    ASSERT_EQ(w.raisedTo, 4) << "the options page raised it twice";
    for (int b = 1; b < 3; ++b) {
        SCOPED_TRACE(b == 1 ? "after Restart" : "in the next battle");
        EXPECT_EQ(w.shownSpeed[b], 4) << "the slider shows the player's speed";
        EXPECT_EQ(w.runSpeed[b], 4) << "and the battle runs at it";
    }
}

}  // namespace game_speed_walk
