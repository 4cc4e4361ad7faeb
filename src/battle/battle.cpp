// runBattle: set-up, the loop of passes until the battle quits, close.
#include "battle/battle.h"

#include "base/app_state.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/commands/bat_info.h"
#include "battle/frame/game_menu.h"

namespace {
tBattleOutcome outcome = {};
bool savedBattleRequested = false;
}

void storeBattleOutcome(const tBattleOutcome& result) { outcome = result; }

const tBattleOutcome& battleOutcome() { return outcome; }

namespace {

// The battle built anew from its map. Done between passes: a restart inside
// the pass would leave its later steps on the released battle.
bool restartBattle(const tBattleEnvironment& env) {
    // Alone, the player keeps the speed he set, as he keeps the display mode.
    tBattleEnvironment again = env;
    if (appState.gameSetup.singlePlayer && interf) again.gameSpeed = interf->gameSpeed;
    closeBattle();
    appState.gameSetup.fromSave = 0;
    if (!initBattle(appState.gameSetup, again)) return false;
    beginBattleLoop();
    return true;
}

// The battle of the save the set-up names, in place of the running one.
bool startSavedBattle(const tBattleEnvironment& env) {
    closeBattle();
    if (!initBattle(appState.gameSetup, env)) return false;
    beginBattleLoop();
    return true;
}

bool takeSavedBattleRequest() {
    const bool r = savedBattleRequested;
    savedBattleRequested = false;
    return r;
}

}  // namespace

void requestSavedBattle() { savedBattleRequested = true; }

void runBattle(const tBattleEnvironment& env) {
    takeRestartRequest();
    takeSavedBattleRequest();
    if (initBattle(appState.gameSetup, env)) {
        beginBattleLoop();
        // The quit flag is looked at only after a frame pass.
        while (!batInfo->quit) {
            runBattlePass();
            if (takeRestartRequest() && !batInfo->quit && !restartBattle(env)) break;
            if (takeSavedBattleRequest() && !batInfo->quit && !startSavedBattle(env)) break;
        }
    }
    closeBattle();
    if (appState.appMode == APP_MODE_BATTLE) appState.appMode = APP_MODE_MENU;
}
