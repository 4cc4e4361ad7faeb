// Wires the movement grid's hooks that modules of the battle world already
// answer: research, the statistics of the player table and its sector records.
#pragma once

// Start-up calls this once; the guard lists, sight, survey, order and hero
// hooks are installed by the modules that answer them.
void installMoveGridWorldServices();
