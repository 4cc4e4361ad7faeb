// The unit's movement step (the movement machine's result turned into the
// guard/move sub-state), the guard-cell reset, the automatic target search
// and the call for help to idle friends.
#pragma once
#include <cstdint>

#include "objects/object.h"
#include "objects/order.h"

// One movement step of a moving (or blocked) unit; `stepPhase` 0..31.
void stepMovement(uint16_t id, int32_t stepPhase);
// A blocked unit tries again only on its own step of the 32: on the others
// stepMovement does nothing. Inline: the step pass asks it before the call.
inline bool blockedWaits(uint16_t id, const tObject& u, int32_t stepPhase) {
    return u.stMoveGuard == ST_GUARD_BLOCKED && stepPhase != 2 * (id % 16);
}
// A unit that stands keeps the target it picked up while moving until it moves
// again, and a guard may never move again: once that target is dying the
// reference is given back, or the dead object could never be freed. Inline:
// the step pass asks it of every unit.
void giveBackDyingMoveTarget(tObject& u);
inline void checkStandingMoveTarget(tObject& u) {
    if (u.moveTarget != 0 && u.stMoveGuard != ST_MOVE) giveBackDyingMoveTarget(u);
}
// Forgets the cell a pursuing unit returns to, when it is back or has strayed.
void resetGuardPosition(uint16_t id);
// resetGuardPosition has nothing to forget: no cell kept, or the unit is
// helping. Inline: the step pass asks it of every unit.
inline bool noGuardPositionToReset(const tObject& u) {
    return (u.xMem == 0 && u.yMem == 0) || u.order.order == ORDEM_HELP;
}
// Sends the idle friends in the unit's sight against `enemy` with ORDEM_HELP.
void callForHelp(uint16_t id, uint16_t enemy);
// The per-turn automatic target choice of a combat object: its best target in
// the guard map, and a call for help against it. Returns the target, 0 none.
uint16_t searchTarget(uint16_t id);

// The layer class of an object for attack masks: 1 ground unit, 2 air unit,
// 4 building.
int layerClass(uint16_t id);
// Object `a` can hit object `b` with one of its weapons now.
bool canHit(uint16_t a, uint16_t b);
// Combat types take part in automatic target choice.
bool isCombatObject(uint16_t id);

// Counters of the help calls (benchmarks): calls made, calls that skipped
// their scan (no friend could answer) and cells scanned.
struct tHelpStats {
    int64_t calls = 0;
    int64_t skipped = 0;
    int64_t cells = 0;
};
extern tHelpStats helpStats;
