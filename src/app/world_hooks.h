// The hooks through which the lower battle-world modules reach the economy
// and the power grid, installed once at start-up.
#pragma once

// Installs the research tree's economy and lab power hooks.
void installWorldHooks();
