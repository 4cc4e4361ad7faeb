// Order dispatch, leave and combat reach: one step of a unit's current order,
// the clean-up of an order that ends, and a unit's weapon range and the layers
// it can fire at.
#pragma once
#include <cstdint>

#include "objects/order.h"

// Results of stepOrder and of every order handler.
constexpr int STEP_REACHED = 0;  // nothing to move: the state's action may run
constexpr int STEP_GUARD = 1;    // guard in place (the guard machine runs)
constexpr int STEP_MOVE = 2;     // move toward the order cell
constexpr int STEP_DONE = 3;     // the order is over

// One game step of the unit's current order.
int stepOrder(uint16_t unit);

// Ends the unit's current order and state before `next` starts: gives back the
// references the old state held, cancels what it reserved or paid for, restores
// an order that ORDEM_HELP interrupted. An instant `next` changes nothing. The
// id may carry bit 30 (an internal restart); only its low 16 bits are used.
void leaveOrder(uint32_t unit, const tOrder& next);

// The object's weapon range in cells: the hero record's or the type's, plus the
// research bonuses of its type, saturating at 255.
uint8_t weaponRange(uint16_t object);

// 1 when the object has a weapon for the layer now (0 ground, 1 air), else 0.
int canAttackLayer(uint16_t object, int layer);
