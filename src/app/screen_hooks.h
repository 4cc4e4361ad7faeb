// The battle screen's answers to the lower layers: whether the local player
// sees an object (positional sound, the dirty-cell marking, the power grid's
// icons).
#pragma once
#include <cstdint>

void installScreenHooks();
// The frame's marking of the placement overlay while a building is placed.
void markPlacementOverlay();
// The side panel of the interface mode shown: the unit panel in mode 13,
// the route editor in mode 14. The screen's and the route editor's hooks
// both install it, so neither hides the other's panel.
void drawModePanel(int32_t mode);
