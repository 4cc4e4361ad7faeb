// The battle screen's entry points that the battle driver calls: set-up after
// the world is loaded, one frame per frame pass, release at close.
#pragma once

// After the map is read (terrain art, fog, minimap, draw lists).
void openBattleScreen();
// Draws one frame of the battle screen from the world and the local view.
void drawBattleScreen();
// Before the world is released.
void closeBattleScreen();
