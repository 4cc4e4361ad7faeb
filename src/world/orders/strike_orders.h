// The per-step handlers of the strike orders (declared
// with the other handlers in order_handlers.h) and what they share.
#pragma once
#include <cstdint>

#include "world/orders/order_handlers.h"

// 1 when the target's ground object stands right of, left of, below or above
// the unit's next cell (tested in that order).
int isNextTo(uint16_t unit, uint16_t target);

// The mine layer's candidate cell index (0..3), in the work fields it shares
// with the installation.
constexpr uint16_t OFS_MINE_CANDIDATE = OFS_WORK_COMPANION;
// Bombs an airstrike drops on its way in.
constexpr int kAirstrikeBombs = 3;
// Mines and freeze traps a player may have on the map.
constexpr int kMineLimit = 100;
