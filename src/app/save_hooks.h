// The hooks through which the battle and the menu reach saved games: the
// save command every machine runs, the load of a battle that starts from a
// save, and the menu's question whether a battle can resume one.
#pragma once

// Installs multiHooks.saveGame, savedBattleHooks (the load at start and the
// save dialog's life), the game menu's save dialog and quick keys, and
// menuHooks.battleResumesSaves.
void installSaveHooks();
// The save control of the process, or one of this module's own when the
// process made none (the headless tools).
class cSaveControl;
cSaveControl& currentSaveControl();
