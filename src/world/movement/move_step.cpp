// The movement state machine of a unit: heading decision, turning, claiming
// the next cell, sliding through cells by the move tables, changing cells.
#include "base/empty_hook.h"
#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/movement/move_grid.h"
#include "world/movement/move_unit.h"
#include "world/map/hero_records.h"

namespace {

bool orderWaits(uint16_t unit) {
    if (!moveGridHooks.orderWaits) {
        reportEmptyHook("moveGrid.orderWaits");
        return false;
    }
    return moveGridHooks.orderWaits(unit);
}

bool orderMoves(uint16_t unit) {
    if (!moveGridHooks.stepOrder) {
        reportEmptyHook("moveGrid.stepOrder");
        return false;
    }
    return moveGridHooks.stepOrder(unit) == 2;
}

int haltResult(uint16_t unit) { return orderWaits(unit) ? STEP_ORDER_WAITS : STEP_HALTED; }

// The record of the move table the unit runs through.
const tSpeedRecord& speedOf(const cMoveGrid& grid, const tObject& o) {
    return grid.tables().speed(moveunit::slot(o), moveunit::level(o));
}

// Applies sub-steps [from, to) of the unit's table to its pixel position and
// facing. Progress that overshoots the table's length applies nothing past
// its end: those words belong to the next table of the blob.
// The table's words are read with the slot taken once and the moves summed
// apart from the record: stores to the record could alias the blob's bytes.
[[gnu::always_inline]] inline void applySubSteps(const cMoveGrid& grid, tObject& o, const tSpeedRecord& speed,
                                                 int from, int to) {
    const tMoveTables& tables = grid.tables();
    const int slot = moveunit::slot(o);
    const int length = speed.length >> 8;
    if (to > length) to = length;
    int facing = moveunit::facing(o), dx = 0, dy = 0;
    for (int i = from; i < to; ++i) {
        const tSubStep s = decodeSubStep(tables.subStep(slot, i));
        dx += s.dx;
        dy += s.dy;
        facing += s.turn;
    }
    // Positions wrap as 16-bit words, so one sum lands where the steps would.
    o.xPix = int16_t(o.xPix + dx);
    o.yPix = int16_t(o.yPix + dy);
    moveunit::setFacing(o, facing & 15);
}

// Inline, with its sub-steps: nearly every step of a moving unit runs it.
// The unit's speed record is read once by the caller, as a copy: no store to
// the unit's record changes the table it names.
[[gnu::always_inline]] inline void advance(const cMoveGrid& grid, tObject& o, const tSpeedRecord& speed) {
    const uint16_t before = moveunit::progress(o);
    const uint16_t after = uint16_t(before + speed.increment);
    moveunit::setProgress(o, after);
    applySubSteps(grid, o, speed, before >> 8, after >> 8);
}

int heading(const tObject& o) { return moveunit::facing(o) / 2; }

void releaseMoveTarget(tObject& o) {
    if (o.moveTarget != 0 && isObjectIdInRange(o.moveTarget)) objectPool[o.moveTarget].releaseRef();
    o.moveTarget = 0;
}

}  // namespace

int cMoveGrid::chooseHeading(uint16_t unit) {
    tObject& o = objectPool[unit];
    int gx = 0, gy = 0;
    currentGoal(unit, gx, gy);
    if (gx == o.xNext && gy == o.yNext) popGoal(unit, gx, gy);
    const bool atOrderCell = gx == o.order.x && gy == o.order.y;
    adjustGoal(unit, gx, gy, false);
    if (gx == o.xNext && gy == o.yNext) {
        if (atOrderCell && orderCode(o.order.order) == ORDEM_GUARD) {
            o.order.x = uint8_t(gx);
            o.order.y = uint8_t(gy);
        }
        return -1;
    }
    const int h = probeLine(unit, gx, gy);
    if (h != -1) return h;
    if (expansions > kExpansionBudget && moveunit::state(o) == MOVE_IDLE) return -2;
    const int found = seek(unit, gx, gy);
    if (curCost == 0) return -1;
    if (!found) {
        gx = o.order.x;
        gy = o.order.y;
        nearestReachedCell(gx, gy, o.xNext, o.yNext);
        if (gx == o.xNext && gy == o.yNext) return -1;
        clearGoals(unit);
        pushGoal(unit, gx, gy);
    }
    o.flags |= OBJF_RESTART_LINE;
    return traceFirstStep(gx, gy, unit);
}

void cMoveGrid::claimNextCell(uint16_t unit, int h) {
    tObject& o = objectPool[unit];
    const int nx = o.xNext + kDirX[h & 7], ny = o.yNext + kDirY[h & 7];
    const int layer = objectLayer(o);
    if (layer == LAYER_AIR || o.state != ST_SABOTAGE_DEPLOY)
        cellGrid->clearBits(o.xNext, o.yNext, cCellGrid::reservBit(layer));
    cellGrid->set(nx, ny, cCellGrid::reservBit(layer));
    o.xCel = o.xNext;
    o.yCel = o.yNext;
    o.xNext = uint8_t(nx);
    o.yNext = uint8_t(ny);
}

void cMoveGrid::enterCell(uint16_t unit) {
    tObject& o = objectPool[unit];
    const int ox = o.xCel, oy = o.yCel, nx = o.xNext, ny = o.yNext;
    if (o.player != kNeutralPlayer) {
        if (!moveGridHooks.visionShareCount || !moveGridHooks.removeSight || !moveGridHooks.addSight) {
            reportEmptyHook("moveGrid.sight");
        } else if (moveGridHooks.visionShareCount(o.player) != 0) {
            int radius = typeInfoOrEmpty(o.tipo).sight;
            if (o.variant != kNoHero) radius = heroSight(o.variant);
            moveGridHooks.removeSight(ox, oy, radius, heading(o), o.player);
            moveGridHooks.addSight(nx, ny, radius, heading(o), o.player);
        }
    }
    if (moveGridHooks.onCellCross) {
        moveGridHooks.onCellCross(unit, ox, oy, nx, ny);
    } else if (!moveGridHooks.onCellLeave || !moveGridHooks.onCellEnter) {
        reportEmptyHook("moveGrid.guardLists");
    } else {
        moveGridHooks.onCellLeave(unit, ox, oy);
        moveGridHooks.onCellEnter(unit, nx, ny);
    }
    const int layer = objectLayer(o);
    cellGrid->setObject(layer, ox, oy, 0);
    cellGrid->clearBits(ox, oy, cCellGrid::anchorBit(layer));
    cellGrid->setObject(layer, nx, ny, unit);
    cellGrid->set(nx, ny, cCellGrid::anchorBit(layer));
    if (((ox >> 3) != (nx >> 3) || (oy >> 3) != (ny >> 3)) && o.player != kNeutralPlayer) {
        if (!moveGridHooks.updateSector) reportEmptyHook("moveGrid.updateSector");
        else moveGridHooks.updateSector(nx >> 3, ny >> 3, o.player);
    }
}

void cMoveGrid::detachUnit(uint16_t unit) {
    tObject& o = objectPool[unit];
    const tTypeInfo& type = typeInfoOrEmpty(o.tipo);
    moveunit::setState(o, MOVE_IDLE);
    o.moveFails = 0;
    o.flags |= OBJF_RESTART_LINE;
    releaseMoveTarget(o);
    const bool critter = o.tipo == 50 || o.tipo == 51;
    for (int p = 0; p < type.partCount && p < kTypeParts; ++p) {
        const int wanted = o.tipo == 2 && o.get<uint8_t>(OFS_ABILITY_ON) ? 2 : type.idleAnim[p];
        const int current = o.parts[p].anim & ANIM_INDEX;
        if (current == wanted || (current != ANIM_NONE && !critter)) continue;
        o.parts[p].anim = uint16_t((o.parts[p].anim & ~(ANIM_INDEX | ANIM_STEP)) | (wanted & ANIM_INDEX));
        o.parts[p].pose = uint16_t((o.parts[p].pose | POSE_CHANGED) & ~POSE_FROZEN);
    }
    unblockFootprint(unit);
}

void cMoveGrid::stopUnit(uint16_t unit) {
    tObject& o = objectPool[unit];
    if (typeInfoOrEmpty(o.tipo).kind == TYPEKIND_BUILDING) return;
    clearGoals(unit);
    o.flags |= OBJF_RESTART_LINE;
}

// Starts a table [class][entry][exit] at the unit's current speed.
static void startTable(cMoveGrid& grid, uint16_t unit, int entry, int exit) { grid.setMoveTable(unit, entry, exit); }

namespace {

int stepIdle(cMoveGrid& grid, uint16_t unit, tObject& o) {
    if (orderWaits(unit)) return STEP_ORDER_WAITS;
    o.flags |= OBJF_RESTART_LINE;
    const int h = grid.chooseHeading(unit);
    if (h == -2) return STEP_POSTPONED;
    if (h < 0) return STEP_NO_HEADING;
    moveunit::setWantedFacing(o, 2 * h);
    moveunit::setState(o, MOVE_TURN);
    return STEP_ON_WAY;
}

int stepTurn(cMoveGrid& grid, uint16_t unit, tObject& o) {
    if (orderWaits(unit)) return STEP_ORDER_WAITS;
    if (moveunit::facing(o) != moveunit::wantedFacing(o)) return STEP_ON_WAY;
    if (!orderMoves(unit)) return haltResult(unit);
    o.flags |= OBJF_RESTART_LINE;
    const int h = grid.chooseHeading(unit);
    if (h < 0) {
        moveunit::setState(o, MOVE_IDLE);
        return h == -2 ? STEP_POSTPONED : STEP_NO_HEADING;
    }
    if (h != heading(o)) {
        moveunit::setWantedFacing(o, 2 * h);
        return STEP_ON_WAY;
    }
    o.xNext = o.xCel;
    o.yNext = o.yCel;
    grid.claimNextCell(unit, h);
    startTable(grid, unit, h, h);
    moveunit::setProgress(o, uint16_t(speedOf(grid, o).length / 2));
    o.flags |= OBJF_STEPPING;
    moveunit::setState(o, MOVE_WAIT_CELL);
    return STEP_ON_WAY;
}

}  // namespace

namespace {

// A claimed cell whose occupant will not leave: it stands, or it waits for
// the cell this unit stands in (two units claiming each other's cells; the
// higher id gives way so that exactly one of them does).
bool occupantStays(uint16_t unit, const tObject& o, uint16_t occupant) {
    const tObject& other = objectPool[occupant];
    if (other.xNext == other.xCel && other.yNext == other.yCel) return true;
    return moveunit::state(other) == MOVE_WAIT_CELL && other.xNext == o.xCel && other.yNext == o.yCel &&
           unit > occupant;
}

// Gives up the claimed cell and stands in the own one, so the blocked-unit
// logic of the caller takes over instead of an endless wait.
[[gnu::noinline]] int giveWay(uint16_t unit, tObject& o, uint16_t occupant) {
    const tObject& other = objectPool[occupant];
    const int layer = objectLayer(o);
    const bool occupantHoldsIt = other.xNext == other.xCel && other.yNext == other.yCel;
    if (!occupantHoldsIt) cellGrid->clearBits(o.xNext, o.yNext, cCellGrid::reservBit(layer));
    cellGrid->set(o.xCel, o.yCel, cCellGrid::reservBit(layer));
    o.xNext = o.xCel;
    o.yNext = o.yCel;
    o.parts[0].pose &= uint16_t(~POSE_FROZEN);
    o.flags |= OBJF_RESTART_LINE;
    moveunit::setState(o, MOVE_IDLE);
    (void)unit;
    return STEP_NO_HEADING;
}

[[gnu::noinline]] int stepWaitCell(const cMoveGrid& grid, uint16_t unit, tObject& o) {
    if (o.flags & OBJF_STOP_AT_CENTRE) {
        o.flags &= ~OBJF_STOP_AT_CENTRE;
        if (!orderMoves(unit)) return haltResult(unit);
        moveunit::setState(o, MOVE_IDLE);
        return STEP_ON_WAY;
    }
    const uint16_t occupant = cellGrid->object(objectLayer(o), o.xNext, o.yNext);
    if (occupant != 0 && occupant != unit) {
        if (occupantStays(unit, o, occupant)) return giveWay(unit, o, occupant);
        o.parts[0].pose |= POSE_FROZEN;
        return STEP_ON_WAY;
    }
    o.parts[0].pose &= uint16_t(~POSE_FROZEN);
    moveunit::setState(o, MOVE_LEAVE);
    advance(grid, o, tSpeedRecord(speedOf(grid, o)));
    return STEP_ON_WAY;
}

// A step within a cell (leaving it, or arriving in the next) has passed its
// mark: the leave crosses into the next cell, an arrival stops at the centre
// or waits for the cell it claims next. Out of line: few steps pass it.
[[gnu::noinline]] void passStepMark(tObject& o, int state) {
    if (state == MOVE_LEAVE) {
        moveunit::setState(o, MOVE_CROSS);
        return;
    }
    o.flags |= OBJF_STEPPING;
    moveunit::setState(o, state == MOVE_ARRIVE ? MOVE_WAIT_CELL : MOVE_IDLE);
}

bool firesWhileMoving(const tObject& o) {
    if (o.tipo == 10 && o.get<uint8_t>(OFS_ABILITY_ON) != 0) return false;
    if (o.tipo == 35 && o.state == ST_ATTACK) return false;
    if (o.state == ST_SCOUT || o.state == ST_DOMINATION || o.state == ST_AIRSTRIKE) return false;
    return o.tipo != 50 && o.tipo != 51;
}

void chooseMoveTarget(uint16_t unit, tObject& o) {
    releaseMoveTarget(o);
    if (!firesWhileMoving(o)) return;
    if (!moveGridHooks.weaponRange || !moveGridHooks.searchTargetAround || !moveGridHooks.inRangeRing) {
        reportEmptyHook("moveGrid.moveTarget");
        return;
    }
    const int range = moveGridHooks.weaponRange(unit);
    const int minRange = typeInfoOrEmpty(o.tipo).minRange;
    uint16_t target = moveGridHooks.searchTargetAround(unit, range, minRange);
    if (!isObjectIdInRange(target)) target = 0;
    if (o.state == ST_INCINERATE && target != 0 && objectPool[target].tipo == 7 && target == o.order.obj) target = 0;
    if (o.state == ST_ATTACK && o.order.obj != 0 &&
        moveGridHooks.inRangeRing(o.order.obj, o.xNext, o.yNext, range, minRange))
        target = o.order.obj;
    if (!isObjectIdInRange(target)) return;
    objectPool[target].addRef();
    o.moveTarget = target;
}

int stepCross(cMoveGrid& grid, uint16_t unit, tObject& o) {
    grid.enterCell(unit);
    chooseMoveTarget(unit, o);
    const int current = heading(o);
    const int speedClass = typeInfoOrEmpty(o.tipo).speedClass;
    if (orderMoves(unit)) {
        const int h = grid.chooseHeading(unit);
        if (h >= 0 && grid.tables().hasTable(moveSlot(speedClass, current, h)) &&
            !cellGrid->has(o.xNext, o.yNext, CELL_HAS_MINE)) {
            grid.claimNextCell(unit, h);
            startTable(grid, unit, current, h);
            moveunit::setState(o, MOVE_ARRIVE);
        } else {
            o.xCel = o.xNext;
            o.yCel = o.yNext;
            startTable(grid, unit, current, current);
            moveunit::setState(o, MOVE_ARRIVE_STOP);
        }
    } else {
        o.xCel = o.xNext;
        o.yCel = o.yNext;
        o.flags |= OBJF_STOP_AT_CENTRE;
        startTable(grid, unit, current, current);
        moveunit::setState(o, MOVE_ARRIVE);
    }
    const tSpeedRecord speed = speedOf(grid, o);
    moveunit::setProgress(o, speed.increment);
    applySubSteps(grid, o, speed, 0, speed.increment >> 8);
    return STEP_ENTERED;
}

}  // namespace

namespace {

// The states that decide, start or change cells, out of line: the common
// steps within a cell then take no frame for them.
[[gnu::noinline]] int stepDeciding(cMoveGrid& grid, uint16_t unit, tObject& o) {
    switch (moveunit::state(o)) {
    case MOVE_IDLE: return stepIdle(grid, unit, o);
    case MOVE_TURN: return stepTurn(grid, unit, o);
    case MOVE_CROSS: return stepCross(grid, unit, o);
    default: return STEP_ON_WAY;
    }
}

}  // namespace

int cMoveGrid::step(uint16_t unit) {
    if (!isObjectIdInRange(unit)) return STEP_ON_WAY;
    tObject& o = objectPool[unit];
    o.flags |= OBJF_REDRAW;
    const int state = moveunit::state(o);
    // Leaving a cell and arriving in one share their code, with the mark the
    // step passes picked without a branch: which of the two a unit of the
    // walk is in follows no pattern.
    constexpr unsigned kWithinCell = (1u << MOVE_LEAVE) | (1u << MOVE_ARRIVE) | (1u << MOVE_ARRIVE_STOP);
    if (state < 8 && ((kWithinCell >> state) & 1) != 0) {
        const tSpeedRecord speed = speedOf(*this, o);
        advance(*this, o, speed);
        const int mark = state == MOVE_LEAVE ? speed.length : speed.length / 2;
        if (moveunit::progress(o) >= mark) passStepMark(o, state);
        return STEP_ON_WAY;
    }
    // Waiting for the claimed cell, common in a crowd, goes straight to its
    // own small step without the deciding states' frame.
    if (state == MOVE_WAIT_CELL) return stepWaitCell(*this, unit, o);
    return stepDeciding(*this, unit, o);
}
