// runBattle: set-up, the loop of passes until the battle quits, close.
#include "battle/battle.h"

#include "base/app_state.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/bat_info.h"

namespace {
tBattleOutcome outcome = {};
}

void storeBattleOutcome(const tBattleOutcome& result) { outcome = result; }

const tBattleOutcome& battleOutcome() { return outcome; }

void runBattle(const tBattleEnvironment& env) {
    if (initBattle(appState.gameSetup, env)) {
        beginBattleLoop();
        // The quit flag is looked at only after a frame pass.
        while (!batInfo->quit) runBattlePass();
    }
    closeBattle();
    if (appState.appMode == APP_MODE_BATTLE) appState.appMode = APP_MODE_MENU;
}
