// Order validation: whether a unit may take a queued order now. Orders come
// from other machines, so every operand is checked here before anything is
// indexed with it; a refused order is dropped alike on every machine.
#pragma once
#include <cstdint>

#include "objects/order.h"

// 1 when the order may start, 0 when it is refused. The order may be rewritten
// in place (an escort of oneself becomes a guard). Only the low 16 bits of the
// unit id are used.
int isOrderValid(uint32_t unit, tOrder& order);
