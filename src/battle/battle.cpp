// The battle driver's entry points; set-up, close and the loop fill them in.
#include "battle/battle.h"

#include "base/app_state.h"

namespace {
tBattleOutcome outcome = {};
}

int initBattle(const tGameSetup&, const tBattleEnvironment&) {
    return 0;
}

int initBattle() {
    return initBattle(appState.gameSetup, tBattleEnvironment{});
}

void closeBattle() {}

void runBattle() {
    if (initBattle()) {}
    closeBattle();
    appState.appMode = APP_MODE_MENU;
}

const tBattleOutcome& battleOutcome() {
    return outcome;
}
