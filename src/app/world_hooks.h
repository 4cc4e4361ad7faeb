// The hooks through which the records and the movement grid reach the other
// battle-world services, installed once at start-up.
#pragma once

// Installs the research tree's, the player table's and the movement grid's
// hooks that the economy, the power grid, the guard map and sight answer.
void installWorldHooks();
