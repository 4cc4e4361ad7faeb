// The front end comes with the menu work; until then the menu is a black
// screen that the player leaves with Escape.
#pragma once

// Runs the front end until it chooses the next mode in appState.appMode:
// APP_MODE_EXIT when the player presses Escape or the message loop ends.
void runMenu();
