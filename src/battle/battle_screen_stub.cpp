// Neutral battle-screen entry points until the screen composition fills them.
#include "battle/battle_screen.h"

void openBattleScreen() {}
void drawBattleScreen() {}
void closeBattleScreen() {}
