// The interface frame's command step, and the pending order that the market
// and espionage pages write through their hooks.
#pragma once

void installCommandHooks();
