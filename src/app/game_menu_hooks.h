// The game menu, the frame buttons and the economy panel where the
// interface frame and the panel pass run them, with the player's settings,
// the brightness and the film recorder behind them.
#pragma once

void installGameMenuHooks();
