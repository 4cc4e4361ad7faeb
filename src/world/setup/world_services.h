// Wires the hooks of the movement grid and the power grid that other modules
// of the battle world answer: research, statistics, the guard map, sight and
// the cell searches.
#pragma once

// Start-up calls this once; the guard lists, sight, survey and order hooks
// are installed by the modules that answer them.
void installBattleWorldServices();
