// Installs the hooks that the reconnaissance, the base regions and the market
// answer: movement, creation, removal, impacts and the per-turn jobs.
#pragma once

void installReconMarketHooks();
