// Order start: the per-turn start of queued orders and the start of one order,
// the only two ways (with leaveOrder) that a unit's current order changes.
#pragma once
#include <cstdint>

#include "objects/order.h"

// Once per executed turn, also while paused or past the turn limit: every unit
// that takes orders starts at most one order from the front of its queue.
void startQueuedOrders();

// Makes the order the unit's current order (always right after leaveOrder with
// the same order). The order may be rewritten in place. Only the low 16 bits of
// the id are used.
void startOrder(uint32_t unit, tOrder& order);
