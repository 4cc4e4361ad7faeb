// The handlers of the plain movement orders: guard, hold and scatter, escort,
// patrol, harass, retreat, scout and the critter order.
#include "world/orders/movement_orders.h"

#include "base/random.h"
#include "objects/object_lists.h"
#include "world/map/battle_map.h"
#include "world/map/map_size.h"
#include "world/movement/move_grid.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/sight/lista.h"
#include "world/life/unit_behaviours.h"

// Steps the plain movement orders one game turn at a time and answers with a STEP_ code that tells
// the caller to move, guard, act or end the order. The handlers keep no state of their own:
// progress lives in the pooled object, mainly its order cell, path byte, state and flags. A
// handler changes the destination by rewriting the order cell and stopping the unit on the move
// grid, then answers STEP_MOVE. Scouting also needs the grid's sector search to run before a
// sector is picked, because the pick reads the flags that search leaves.
tScoutHooks scoutHooks;

namespace {

// Stored in place of a route so that the next step ends the order before the byte is used as a
// path.
constexpr uint8_t kRouteWalked = 254;  // patrol path byte / home route: done
constexpr int kEscortReach = 4;
constexpr int kScoutCostLimit = -24;

// Compares the cell the unit is entering, not the one it occupies, so it turns true during the
// last step.
bool enteringOrderCell(const tObject& o) { return o.xNext == o.order.x && o.yNext == o.order.y; }

// Indexes the pool without a check, so the caller must have resolved the unit. Unlike goToward it
// stops the unit even when the cell is unchanged.
void setOrderCell(uint16_t unit, int x, int y) {
    tObject& o = objectPool[unit];
    o.order.x = uint8_t(x);
    o.order.y = uint8_t(y);
    if (moveGrid) moveGrid->stopUnit(unit);
}

// The patrol turns: the order cell and the stored far end change places.
int turnPatrol(uint16_t unit) {
    tObject& o = objectPool[unit];
    // Both far coordinates are read before they are overwritten. With order cell (10,4) and far
    // end (30,4), the unit next heads for (30,4) and stores (10,4).
    const uint8_t farX = o.get<uint8_t>(OFS_FAR_X), farY = o.get<uint8_t>(OFS_FAR_Y);
    o.set<uint8_t>(OFS_FAR_X, o.order.x);
    o.set<uint8_t>(OFS_FAR_Y, o.order.y);
    setOrderCell(unit, farX, farY);
    return STEP_MOVE;
}

// Walks the retreat route once. A blocked unit counts as having reached its place, and the flag is
// cleared so that the next step tests arrival again.
int harassRetreat(uint16_t unit, tObject& o) {
    if (o.flags & OBJF_BLOCKED) {
        o.flags &= ~OBJF_BLOCKED;
        return STEP_REACHED;
    }
    if (!hasArrived(unit)) return STEP_MOVE;
    if (!routeStillValid(unit, o.order.path)) return STEP_DONE;
    // The path is kept across the call and put back once the route runs out, so the order still
    // names its route for another round.
    const uint8_t path = o.order.path;
    if (nextRouteWaypoint(unit, ROUTE_ONE_WAY, ROUTE_ONE_WAY, ROUTE_ONE_WAY)) return STEP_MOVE;
    o.order.path = path;
    return STEP_REACHED;
}

// The best sector to scout among those the search reached, starting from a
// random pick that stands unless a sector scores above 0.
void pickScoutSector(uint16_t unit, int& sx, int& sy) {
    const tObject& o = objectPool[unit];
    // Sectors are 8 cells wide and only whole ones count: a map 100 cells wide has 12, and its
    // last 4 columns belong to none.
    const int across = battleMapSize.width / 8, down = battleMapSize.height / 8;
    sx = rnd->nextInt(across);
    sy = rnd->nextInt(down);
    int32_t best = 0;
    for (int x = 0; x < across; ++x)
        for (int y = 0; y < down; ++y) {
            if (!moveGrid->sectorFlag(x, y)) continue;
            const int32_t score = scoutHooks.scoutScore ? scoutHooks.scoutScore(unit, x, y, o.player) : 0;
            // Strictly greater, so among equal scores the first sector met stays.
            if (score > best) {
                best = score;
                sx = x;
                sy = y;
            }
        }
}

}  // namespace

int guardHandler(uint16_t unit) {
    tObject* o = findObject(unit);
    if (!o) return STEP_DONE;
    // A unit standing on its guard cell with no route, the common case of a
    // standing crowd, is answered here; the calls would find the same.
    if (!enteringOrderCell(*o) && !hasArrived(unit)) return STEP_MOVE;
    // Reached only on arrival, so the route moves on one waypoint at a time.
    if (o->order.path != PATH_NONE && nextRouteWaypoint(unit, ROUTE_ONE_WAY, ROUTE_THERE_AND_BACK, ROUTE_LOOP))
        return STEP_MOVE;
    if (o->order.path != PATH_NONE) return STEP_GUARD;
    // hasArrived also accepts a neighbour of a closed cell; the guard cell is moved to where the
    // unit really stands. Ordered to closed (12,7) and standing at (11,7), it guards (11,7).
    o->order.x = o->xNext;
    o->order.y = o->yNext;
    o->flags |= OBJF_READY;
    if (o->state == ST_SCATTER) {
        o->state = ST_GUARD;
        o->order.order = ORDEM_GUARD;
    }
    return STEP_GUARD;
}

int escortHandler(uint16_t unit) {
    tObject* o = findObject(unit);
    // The check must precede the pool access below; it also ends the escort when the charge dies
    // or leaves the map.
    if (!o || isInvalidTarget(o->order.obj, o->player)) return STEP_DONE;
    const tObject& charge = objectPool[o->order.obj];
    if (lista && lista->inCircle(o->xNext, o->yNext, charge.xNext, charge.yNext, kEscortReach)) {
        o->flags |= OBJF_ASSIST;
        return STEP_GUARD;
    }
    o->flags &= ~OBJF_ASSIST;
    goToward(unit, charge.xNext, charge.yNext);
    return STEP_MOVE;
}

int patrolHandler(uint16_t unit) {
    tObject* o = findObject(unit);
    if (!o || o->order.path == kRouteWalked) return STEP_DONE;
    if (o->order.path != PATH_NONE) {
        // The waypoint advances only after arrival; when none is left, the path byte is marked so
        // later steps end at once.
        if (hasArrived(unit) && !nextRouteWaypoint(unit, ROUTE_THERE_AND_BACK, ROUTE_THERE_AND_BACK, ROUTE_LOOP)) {
            o->order.path = kRouteWalked;
            return STEP_DONE;
        }
        return STEP_MOVE;
    }
    const bool atEnd = enteringOrderCell(*o);
    // At an end while still in the move state, the unit guards first; it turns on a later step,
    // when that state has passed.
    if (atEnd && o->stMoveGuard == ST_MOVE) return STEP_GUARD;
    if (o->flags & OBJF_BLOCKED) {
        o->flags &= ~OBJF_BLOCKED;
        return turnPatrol(unit);
    }
    return atEnd ? turnPatrol(unit) : STEP_MOVE;
}

int harassHandler(uint16_t unit) {
    tObject* o = findObject(unit);
    if (!o) return STEP_DONE;
    switch (o->state) {
    // With a target in hand the attack goes on; without one the unit starts back along its route.
    case ST_HARASS_ATTACK:
        if (o->moveTarget != 0) return STEP_REACHED;
        return harassRetreat(unit, *o);
    case ST_HARASS_RETREAT: return harassRetreat(unit, *o);
    default: return STEP_GUARD;
    }
}

int retreatHandler(uint16_t unit) {
    const tObject* o = findObject(unit);
    if (!o || o->homeRoute == kRouteWalked) return STEP_DONE;
    if (!hasArrived(unit)) return STEP_MOVE;
    return nextRouteWaypoint(unit, ROUTE_ONE_WAY, ROUTE_ONE_WAY, ROUTE_ONE_WAY) ? STEP_MOVE : STEP_DONE;
}

int scoutHandler(uint16_t unit) {
    tObject* o = findObject(unit);
    if (!o) return STEP_DONE;
    // A blocked scout does not wait to reach its cell but looks for a new one at once.
    const bool blocked = o->stMoveGuard == ST_GUARD_BLOCKED;
    if (!enteringOrderCell(*o) && !blocked) return STEP_MOVE;
    if (!moveGrid || !rnd) return STEP_GUARD;
    const tPathQuery query{unit, SEARCH_SECTORS, 0, 0, kScoutCostLimit, 0, 0};
    // Refused (no search budget left this step): ask again on the next one.
    if (moveGrid->search(query) == 0) return blocked ? STEP_MOVE : STEP_GUARD;
    int sx = 0, sy = 0;
    pickScoutSector(unit, sx, sy);
    int x = sx, y = sy;
    // A ground unit needs a cell the search reached, so x and y go in as a sector and come back as
    // a cell. Others take any cell of it: sector 3 gives 24 to 31.
    if (isGroundUnit(*o)) {
        moveGrid->randomReachedCell(x, y);
    } else {
        x = sx * 8 + rnd->nextInt(8);
        y = sy * 8 + rnd->nextInt(8);
    }
    setOrderCell(unit, x, y);
    return STEP_MOVE;
}

int critterHandler(uint16_t unit) {
    tObject* o = findObject(unit);
    if (!o) return STEP_DONE;
    // revoltAbo is a chance in a million per step: 500 means 0.05 percent. Without a generator r
    // is 0, so any positive value triggers the change.
    const int32_t r = rnd ? rnd->nextInt(1000000) : 0;
    if (battleMap && r < battleMap->revoltAbo && (o->parts[0].pose & POSE_VISIBLE)) {
        o->state = ST_ABOMINABLE;
        setCritterHostile(unit, 1);
        o->flags |= OBJF_GUARD | OBJF_ASSIST;
    }
    if (o->state != ST_ABOMINABLE) return enteringOrderCell(*o) ? STEP_REACHED : STEP_MOVE;
    if (!enteringOrderCell(*o)) return STEP_MOVE;
    const uint16_t best = lista ? lista->guardBest[unit] : 0;
    // A hostile critter on its cell is done only when it is not moving and the guard search holds
    // no target for it.
    return o->stMoveGuard != ST_MOVE && best == 0 ? STEP_REACHED : STEP_GUARD;
}
