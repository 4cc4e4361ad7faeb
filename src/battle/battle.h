// The battle driver comes with the battle work; until then a battle ends at
// once and the game goes back to the menu.
#pragma once

// Runs one battle; sets appState.appMode to the mode that follows it.
void runBattle();
