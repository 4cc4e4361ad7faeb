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
// The checks an espionage order must pass on every machine before it starts,
// repeating the interface's refusals that would change an outcome: a target
// player who is the centre's own, out of the game or hidden, and a RESEARCH
// against a player of the other side.
bool spyOrderAllowed(uint16_t centre, int code, const tOrder& order);
// Whether a building of type `factory` may make units of `type`: the
// production table a make order is checked against.
bool factoryMakesType(int factory, int type);
