// The battle around a state just loaded into it from the save dialog.
#pragma once
#include <cstdint>

// Rebuilds the view, the panels, the pause, the session, the sounds and the
// music after every block of a save was read into the running battle.
// `savedSide` is the loaded game's local side, `sideChanged` 1 when it is not
// the battle's. The session start's result (0: the battle cannot go on).
int resumeBattleAfterLoad(int32_t savedSide, int32_t sideChanged);
