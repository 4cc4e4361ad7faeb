// Strike states of units that spend their ability energy on one
// shot (domination, incubation, incendiary, radioactive fog, energy steal,
// incineration), and the automatic handlers that give those orders.
#pragma once
#include <cstdint>

#include "objects/order.h"

// The stealing unit's beam effect (type 27).
enum : uint16_t { OFS_STEAL_FX = 180 };

// The per-step state handlers are the entry points of unit_behaviours.h
// (dominationStep, incubationStep, incendiaryStep, radioactiveFogStep,
// arriveSteal, incinerateStep) and stealStep per turn.

// A stealing unit takes another order: the building loses one drain step and
// its demand is refreshed, and the unit's beam ends. The order's reference on
// the building is the caller's to give back.
void leaveSteal(uint16_t id);

// Per turn, units with automatic abilities on: the special orders they give
// themselves (types 3, 9, 29, 30).
void autoSpecialOrders(uint16_t id);
// The types that give themselves special orders; for the others
// autoSpecialOrders does nothing, and the turn pass leaves out the call.
inline bool hasAutoSpecialOrders(uint16_t type) { return type == 3 || type == 9 || type == 29 || type == 30; }
void autoDomination(uint16_t id);
void autoIncubation(uint16_t id);
void autoIncendiary(uint16_t id);
void autoRadioactiveFog(uint16_t id);
void autoIncinerate(uint16_t id);

// The best cell for a firebomb or a fog shell in weapon range: written to the
// order's x and y; answers the score (incendiary) or count (fog), 0 for none.
int32_t bestIncendiaryCell(uint16_t id, tOrder& order);
int32_t bestFogCell(uint16_t id, tOrder& order);

// The side-0 population limit is reached above 149 units, the side-1 limit
// above 99.
bool populationFull(int32_t player, int side);
