// The battle screen's answers to the lower layers: whether the local player
// sees an object (positional sound, the dirty-cell marking, the power grid's
// icons).
#pragma once

void installScreenHooks();
// The frame's marking of the placement overlay while a building is placed.
void markPlacementOverlay();
