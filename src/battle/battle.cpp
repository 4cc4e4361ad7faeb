#include "battle/battle.h"

#include "base/app_state.h"

void runBattle() {
    appState.appMode = APP_MODE_MENU;
}
