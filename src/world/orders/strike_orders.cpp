// Strike orders (airstrike, sabotage, kamikaze, mines, freeze traps and the
// one-shot area and infection orders): airstrike and sabotage phase machines,
// and the orders that bring a unit into reach of its target or cell
// so that its state action (fire, infect, dominate, lay a mine) can run.
#include "world/orders/strike_orders.h"

#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/ability_handlers.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/movement/move_grid.h"
#include "world/life/object_creation.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"

namespace {

int chebyshev(int ax, int ay, int bx, int by) {
    const int dx = ax > bx ? ax - bx : bx - ax, dy = ay > by ? ay - by : by - ay;
    return dx > dy ? dx : dy;
}

// A mirrored cell stays on the map's interior (a peer's order cell may lie on
// the border).
int interiorClamp(int v, int size) { return v < 1 ? 1 : v > size - 2 ? size - 2 : v; }

bool standingOnOrderCell(const tObject& o) { return o.xCel == o.order.x && o.yCel == o.order.y; }

bool lost(const tObject& o, uint16_t target) { return target == 0 || isInvalidTarget(target, o.player) != 0; }

void stopUnit(uint16_t unit) {
    if (moveGrid) moveGrid->stopUnit(unit);
}

void setOrderCell(tObject& o, int x, int y) {
    o.order.x = uint8_t(x);
    o.order.y = uint8_t(y);
}

int playerMines(int32_t player) {
    const tPlayerState* s = players ? players->state(player) : nullptr;
    return s ? s->mines : 0;
}

bool inReach(uint16_t unit, uint16_t target) { return lista && lista->inWeaponRange(unit, target) != 0; }
bool inMinimumReach(uint16_t unit, uint16_t target) { return lista && lista->inMinimumRange(unit, target) != 0; }

// Result 0 in reach of the target, else a step toward its next cell.
int closeIn(uint16_t unit, uint16_t target) {
    if (inReach(unit, target)) return STEP_REACHED;
    goToward(unit, objectPool[target].xNext, objectPool[target].yNext);
    return STEP_MOVE;
}

// --- airstrike -----------------------------------------------------------------------------

void turnHome(uint16_t unit, tObject& o) {
    const int x = o.order.x, y = o.order.y;
    setOrderCell(o, o.get<uint8_t>(OFS_BASE_X), o.get<uint8_t>(OFS_BASE_Y));
    o.set<uint8_t>(OFS_BASE_X, uint8_t(x));
    o.set<uint8_t>(OFS_BASE_Y, uint8_t(y));
    o.set<uint8_t>(OFS_STRIKE_COUNT, 0);
    o.set<int32_t>(OFS_STRIKE_CHARGE, 0);
    o.state = ST_AIRSTRIKE_RETURN;
    stopUnit(unit);
}

// --- sabotage ------------------------------------------------------------------------------

void giveUp(uint16_t unit, tObject& o) {
    o.state = ST_SABOTAGE_RETURN;
    setOrderCell(o, o.get<uint8_t>(OFS_BASE_X), o.get<uint8_t>(OFS_BASE_Y));
    stopUnit(unit);
}

// The saboteur heads for the cell it lays its charge on; the way home starts
// from there. A home cell right beside it is mirrored away, so the saboteur
// steps clear of the blast.
int deploy(uint16_t unit, tObject& o) {
    o.state = ST_SABOTAGE_DEPLOY;
    int rx = o.get<uint8_t>(OFS_BASE_X), ry = o.get<uint8_t>(OFS_BASE_Y);
    if (chebyshev(rx, ry, o.xCel, o.yCel) <= 1) {
        rx = interiorClamp(2 * rx - o.xCel, battleMapSize.width);
        ry = interiorClamp(2 * ry - o.yCel, battleMapSize.height);
    }
    setOrderCell(o, rx, ry);
    o.set<uint8_t>(OFS_BASE_X, o.xCel);
    o.set<uint8_t>(OFS_BASE_Y, o.yCel);
    stopUnit(unit);
    return STEP_MOVE;
}

// Not beside the target yet: walk on, unless blocked right at the goal.
int approach(uint16_t unit, tObject& o) {
    if (o.stMoveGuard != ST_GUARD_BLOCKED) return STEP_MOVE;
    if (chebyshev(o.order.x, o.order.y, o.xCel, o.yCel) <= 1) {
        giveUp(unit, o);
        return STEP_GUARD;
    }
    return STEP_MOVE;
}

int sabotageApproach(uint16_t unit, tObject& o) {
    const uint16_t target = o.order.obj;
    if (target != 0) {
        if (lost(o, target)) {
            giveUp(unit, o);
            return STEP_GUARD;
        }
        if (!isNextTo(unit, target)) return approach(unit, o);
        setOrderCell(o, o.xNext, o.yNext);
        return o.stMoveGuard == ST_MOVE ? STEP_GUARD : deploy(unit, o);
    }
    if (!standingOnOrderCell(o)) return approach(unit, o);
    return o.stMoveGuard == ST_MOVE ? STEP_GUARD : deploy(unit, o);
}

// Lays the charge (a countdown building) on the deploy cell D, or goes back to
// the target when something else took D.
int sabotageDeploy(uint16_t unit, tObject& o) {
    const int dx = o.get<uint8_t>(OFS_BASE_X), dy = o.get<uint8_t>(OFS_BASE_Y);
    const uint16_t occupant = cellGrid ? cellGrid->objTer(dx, dy) : 0;
    if (occupant != 0) {
        if (occupant == unit) return STEP_MOVE;
        o.state = ST_SABOTAGE;
        o.set<uint8_t>(OFS_BASE_X, o.order.x);
        o.set<uint8_t>(OFS_BASE_Y, o.order.y);
        const tObject* t = o.order.obj != 0 && objectLists && objectLists->isLive(o.order.obj) ? &objectPool[o.order.obj] : nullptr;
        setOrderCell(o, t ? t->xCel : dx, t ? t->yCel : dy);
        stopUnit(unit);
        return STEP_MOVE;
    }
    if (cellGrid) cellGrid->clearBits(dx, dy, CELL_RESERV_TER);
    const uint16_t charge = createBuilding(63, o.player, dx, dy, false);
    if (charge != 0) {
        const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
        objectPool[charge].set<uint16_t>(OFS_COUNTDOWN_A, t.chargeCountdown());
        objectPool[charge].set<uint16_t>(OFS_COUNTDOWN_B, t.chargeDamage());
        o.set<int32_t>(OFS_SABOTAGE_CHARGE, o.get<int32_t>(OFS_SABOTAGE_CHARGE) - kFullCharge);
        if (creationHooks.playSoundAt) creationHooks.playSoundAt(278, dx, dy, charge);
    }
    o.state = ST_SABOTAGE_RETURN;
    return STEP_MOVE;
}

// --- mines -----------------------------------------------------------------------------------

// A candidate cell takes a mine: the layer itself stands there on a cell
// without a mine or placement block, or the cell is free ground.
bool mineCellFits(uint16_t unit, int x, int y) {
    if (!cellGrid || !battleMapSize.onMap(x, y)) return false;
    const uint32_t word = cellGrid->word(x, y);
    if (word & CELL_KEEP_CLEAR) return false;
    const uint16_t occupant = cellGrid->objTer(x, y);
    if (occupant == unit) return !(word & CELL_HAS_MINE);
    return occupant == 0 && cellGrid->terrainClass(x, y) == 0;
}

}  // namespace

int isNextTo(uint16_t unit, uint16_t target) {
    if (!cellGrid || target == 0) return 0;
    const tObject& o = objectPool[unit];
    static constexpr int kSides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : kSides) {
        const int x = o.xNext + d[0], y = o.yNext + d[1];
        if (battleMapSize.onMap(x, y) && cellGrid->objTer(x, y) == target) return 1;
    }
    return 0;
}

int airstrikeHandler(uint16_t unit) {
    tObject& o = objectPool[unit];
    if (o.state == ST_AIRSTRIKE_RETURN) return standingOnOrderCell(o) ? STEP_DONE : STEP_MOVE;
    if (o.state != ST_AIRSTRIKE) return STEP_GUARD;
    const int d = chebyshev(o.order.x, o.order.y, o.xCel, o.yCel);
    const int dropped = o.get<uint8_t>(OFS_STRIKE_COUNT);
    if (dropped < kAirstrikeBombs && d < kAirstrikeBombs - dropped && (o.flags & OBJF_STEPPING)) dropBomb(unit, unit);
    o.flags &= ~OBJF_STEPPING;
    const bool there = standingOnOrderCell(o);
    if (there && o.stMoveGuard == ST_MOVE) return STEP_GUARD;
    if ((o.flags & OBJF_BLOCKED) && d < 6) o.flags &= ~OBJF_BLOCKED;
    else if (!there) return STEP_MOVE;
    turnHome(unit, o);
    return STEP_MOVE;
}

int sabotageHandler(uint16_t unit) {
    tObject& o = objectPool[unit];
    switch (o.state) {
    case ST_SABOTAGE_RETURN: return standingOnOrderCell(o) ? STEP_DONE : STEP_MOVE;
    case ST_SABOTAGE: return sabotageApproach(unit, o);
    case ST_SABOTAGE_DEPLOY: return sabotageDeploy(unit, o);
    default: return STEP_GUARD;
    }
}

// Incendiary shots and radioactive fog: paid per use; at a cell, or (the
// incendiary only) at a target object.
namespace {
int energyShot(uint16_t unit, bool targets) {
    tObject& o = objectPool[unit];
    if (energyOf(o) < abilityCost(unit)) return STEP_DONE;
    const uint16_t target = o.order.obj;
    if (targets && target != 0) {
        if (lost(o, target) || inMinimumReach(unit, target)) return STEP_DONE;
        return closeIn(unit, target);
    }
    if (!lista) return STEP_MOVE;
    if (lista->inCircle(o.xNext, o.yNext, o.order.x, o.order.y, cLista::guardMinRangeOf(unit))) return STEP_DONE;
    if (lista->inCircle(o.xNext, o.yNext, o.order.x, o.order.y, weaponRange(unit))) return STEP_REACHED;
    return STEP_MOVE;
}
}  // namespace

int incendiaryHandler(uint16_t unit) { return energyShot(unit, true); }
int radioactiveFogHandler(uint16_t unit) { return energyShot(unit, false); }

int incinerateHandler(uint16_t unit) {
    const tObject& o = objectPool[unit];
    if (lost(o, o.order.obj)) return STEP_DONE;
    return closeIn(unit, o.order.obj);
}

int dominationHandler(uint16_t unit) {
    const tObject& o = objectPool[unit];
    const uint16_t target = o.order.obj;
    if (lost(o, target)) return STEP_DONE;
    const tObject& t = objectPool[target];
    // A disguised critter that is not ours may carry an effect and still be taken.
    if (t.fxAttached != 0 && !(t.tipo == 51 && isAllied(unit, target) == 0)) return STEP_DONE;
    return closeIn(unit, target);
}

int incubationHandler(uint16_t unit) {
    const tObject& o = objectPool[unit];
    const uint16_t target = o.order.obj;
    if (lost(o, target)) return STEP_DONE;
    const tObject& t = objectPool[target];
    if (t.flags & OBJF_INCUBATED) return STEP_DONE;
    if (t.tipo == 50 && t.get<uint8_t>(OFS_INCUBATOR) != kNeutralPlayer) return STEP_DONE;
    if (t.tipo == 51 && t.get<uint8_t>(OFS_CRITTER_MARK) != kNeutralPlayer) return STEP_DONE;
    return closeIn(unit, target);
}

int kamikazeHandler(uint16_t unit) {
    const tObject& o = objectPool[unit];
    const uint16_t target = o.order.obj;
    if (target == 0) return standingOnOrderCell(o) ? STEP_REACHED : STEP_MOVE;
    if (lost(o, target)) return STEP_DONE;
    if (o.stMoveGuard == ST_GUARD_BLOCKED && inReach(unit, target)) return STEP_REACHED;
    if (standingOnOrderCell(o)) return STEP_REACHED;
    goToward(unit, objectPool[target].xNext, objectPool[target].yNext);
    return STEP_MOVE;
}

int installMineHandler(uint16_t unit) {
    tObject& o = objectPool[unit];
    if (playerMines(o.player) >= kMineLimit) return STEP_DONE;
    const int sx = o.get<uint8_t>(OFS_WORK_X), sy = o.get<uint8_t>(OFS_WORK_Y);
    static constexpr int kCandidates[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    int i = o.get<uint16_t>(OFS_MINE_CANDIDATE);
    while (i < 4 && !mineCellFits(unit, sx + kCandidates[i][0], sy + kCandidates[i][1])) ++i;
    if (i >= 4) return STEP_DONE;
    o.set<uint16_t>(OFS_MINE_CANDIDATE, uint16_t(i));
    const int x = sx + kCandidates[i][0], y = sy + kCandidates[i][1];
    goToward(unit, x, y);
    return o.xNext == x && o.yNext == y ? STEP_REACHED : STEP_MOVE;
}

int installFreezeHandler(uint16_t unit) {
    const tObject& o = objectPool[unit];
    if (playerMines(o.player) > kMineLimit - 1) return STEP_DONE;
    return standingOnOrderCell(o) ? STEP_REACHED : STEP_MOVE;
}

int morphVampireHandler(uint16_t unit) {
    const tObject& o = objectPool[unit];
    if (o.state != ST_MORPH_ABOMINABLE) return STEP_GUARD;
    return standingOnOrderCell(o) ? STEP_REACHED : STEP_MOVE;
}
