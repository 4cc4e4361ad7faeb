// Route following, the harass cycle, and flag and box pickup.
#include "world/orders/route_following.h"

#include <algorithm>

#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/life/map_presence.h"
#include "world/movement/move_grid.h"
#include "world/movement/route_table.h"
#include "world/life/object_creation.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/orders/order_start_parts.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/life/unit_behaviours.h"

// A unit's place on a route is held in two values, the path byte of its order and the index at
// OFS_WAYPOINT. startRoute sets the index, and nextRouteWaypoint moves both on together. Before a
// waypoint is read, the byte is compared with routeTable, so a route found to have changed ends
// the walk. Follow-up orders go to the front of the queue, so whatever must run first is pushed
// last. The harass cycle alternates between harassPhaseStart, which arms a timer, and
// harassTurnStep, which runs it down and turns the unit round. Pickups take an object off the map
// and leave a marker effect in its place.
tRouteHooks routeHooks;

namespace {

// Or'ed onto an order code when it is queued. The code itself stays in the low seven bits, which
// is why queueRouteFollowUp masks with 0x7F.
constexpr uint8_t kWait = 0x80;
// The low four bits give route 14, which no player has, so routeChanged also reports this value as
// changed.
constexpr uint8_t PATH_LOST = 254;

// (dx, dy) of the pickup test: north first, then clockwise, then the corners.
constexpr int kNeighbours[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};

// Turns the walking direction and keeps route and version: 0x23 becomes 0xA3. PATH_NONE must pass
// through untouched, or it would become 0x7F and look like a route reference.
uint8_t flip(uint8_t path) { return path == PATH_NONE ? path : uint8_t(path ^ 0x80); }

// The caller gives one end-of-route mode for each route kind; a kind other than 1 or 2 takes m0.
int modeFor(int32_t player, uint8_t path, int m0, int m1, int m2) {
    const int kind = routeTable.kind(player, pathRoute(path));
    return kind == 1 ? m1 : kind == 2 ? m2 : m0;
}

// Whether `path` still names the owner's route as given; a waypoint index at
// or past the route's end counts as a gone route too.
bool routeUsable(const tObject& o, uint8_t path, int index) {
    // The unit id is worked out from the object's place in objectPool, so `o` must refer to the
    // pool entry itself and not to a copy.
    return !routeChanged(uint16_t(&o - objectPool), path) && index < routeTable.length(o.player, pathRoute(path));
}

// The waypoint after `index` in the path's direction by mode; false when the
// route ends (mode 0). Mode 1 turns round at either end.
bool advanceWaypoint(uint8_t& path, int& index, int length, int mode) {
    // Read before the path is flipped below, so the new index is still chosen by the old
    // direction.
    const bool backward = pathReversed(path);
    if (mode == ROUTE_LOOP) {
        index = backward ? (index == 0 ? length - 1 : index - 1) : (index + 1 == length ? 0 : index + 1);
        return true;
    }
    if (!backward && index + 1 < length) return ++index, true;
    if (backward && index > 0) return --index, true;
    if (mode != ROUTE_THERE_AND_BACK) return false;
    path = flip(path);
    // The end just reached is not visited twice: with 4 waypoints, a forward walk at 3 goes on to
    // 2, and a backward walk at 0 goes on to 1. The min and max keep a one-point route at index 0.
    index = backward ? std::min(1, length - 1) : std::max(0, length - 2);
    return true;
}

// Each call lands ahead of the one before it. Without an order queue the order is dropped.
void pushFront(uint16_t unit, uint8_t code, int x, int y, uint16_t obj, uint8_t path) {
    if (orderQueue) orderQueue->queueOrderFront(unit, tOrder{code, uint8_t(x), uint8_t(y), obj, path});
}

// queueRouteRest on an explicit path byte.
void queueRest(uint16_t unit, uint8_t path, uint8_t w, uint8_t t, int m0, int m1, int m2) {
    const tObject& o = objectPool[unit];
    const int index = o.get<uint8_t>(OFS_WAYPOINT);
    if (path == PATH_NONE || !routeUsable(o, path, index)) return;
    const int route = pathRoute(path), n = routeTable.length(o.player, route);
    const int mode = modeFor(o.player, path, m0, m1, m2);
    const bool backward = pathReversed(path);
    // Pushed in reverse so that they run in route order.
    int from = backward ? 0 : n - 1;
    // The turn order is pushed first and so runs last. Its flipped path starts at the end
    // waypoint, so that waypoint is left out of the list. With 5 waypoints, walking forward from
    // index 1, the pushes are turn, 3, 2, and the unit runs 2, 3, then the turn at 4.
    if (mode == ROUTE_THERE_AND_BACK) {
        pushFront(unit, t, 0, 0, 0, flip(path));
        from = backward ? 1 : n - 2;
    } else if (mode == ROUTE_LOOP) {
        // A loop's turn order starts again at the first waypoint in the same direction, so here
        // the last waypoint stays in the list.
        pushFront(unit, t, 0, 0, 0, path);
    }
    tRoutePoint p{};
    if (backward) {
        // Rising indices give a falling walk: from index 3 the pushes 0, 1, 2 run as 2, 1, 0.
        for (int k = from; k <= index - 1; ++k)
            if (routeTable.point(o.player, route, k, p)) pushFront(unit, w, p.x, p.y, 0, PATH_NONE);
    } else {
        for (int k = from; k >= index + 1; --k)
            if (routeTable.point(o.player, route, k, p)) pushFront(unit, w, p.x, p.y, 0, PATH_NONE);
    }
}

// Puts the rally point back on the exit cell, held one cell inside the map's border: on a map 64
// wide, x stays within 1..62.
void resetRally(tObject& b) {
    const tTypeInfo& t = typeInfoOrEmpty(b.tipo);
    b.set<uint8_t>(OFS_RALLY_ROUTE, PATH_NONE);
    b.set<uint8_t>(OFS_RALLY_X, uint8_t(std::clamp(b.xCel + t.exitX, 1, battleMapSize.width - 2)));
    b.set<uint8_t>(OFS_RALLY_Y, uint8_t(std::clamp(b.yCel + t.exitY, 1, battleMapSize.height - 2)));
}

void patrolFollowUp(uint16_t unit, const tObject& o) {
    if (o.order.path == PATH_NONE) {
        pushFront(unit, ORDEM_PATROL | kWait, o.get<uint8_t>(OFS_FAR_X), o.get<uint8_t>(OFS_FAR_Y), 0, PATH_NONE);
        return;
    }
    // The rest of the route goes in before the current waypoint, so the current one runs first.
    // Kind 0 also gets mode 1 here: a patrol turns round at the end of an open route instead of
    // stopping.
    queueRest(unit, o.order.path, ORDEM_ATTACK | kWait, ORDEM_PATROL | kWait, 1, 1, 2);
    pushFront(unit, ORDEM_ATTACK | kWait, o.order.x, o.order.y, 0, PATH_NONE);
}

// While waiting, the order cell is the retreat end, so the next harass goes to the far cell with
// the path flipped. While attacking, the harass is repeated at the order cell and the way back is
// queued behind it.
void harassFollowUp(uint16_t unit, const tObject& o) {
    if (o.state == ST_HARASS_WAIT) {
        pushFront(unit, ORDEM_HARASS | kWait, o.get<uint8_t>(OFS_FAR_X), o.get<uint8_t>(OFS_FAR_Y), 1, flip(o.order.path));
        return;
    }
    if (o.state != ST_HARASS_ATTACKING) return;
    if (o.order.path == PATH_NONE)
        pushFront(unit, ORDEM_MOVE | kWait, o.get<uint8_t>(OFS_FAR_X), o.get<uint8_t>(OFS_FAR_Y), 0, PATH_NONE);
    else
        queueRest(unit, flip(o.order.path), ORDEM_MOVE | kWait, ORDEM_MOVE | kWait, 0, 0, 0);
    pushFront(unit, ORDEM_HARASS | kWait, o.order.x, o.order.y, 1, o.order.path);
}

// The harass cycle turned: toward the other end or along the route.
void harassTurned(uint16_t unit, tObject& o) {
    // Without a route the order cell and the far cell change places, so a second turn restores the
    // first state.
    if (o.order.path == PATH_NONE) {
        const uint8_t x = o.order.x, y = o.order.y;
        o.order.x = o.get<uint8_t>(OFS_FAR_X);
        o.order.y = o.get<uint8_t>(OFS_FAR_Y);
        o.set<uint8_t>(OFS_FAR_X, x);
        o.set<uint8_t>(OFS_FAR_Y, y);
        if (moveGrid) moveGrid->stopUnit(unit);
        return;
    }
    o.order.path = flip(o.order.path);
    if (!routeUsable(o, o.order.path, o.get<uint8_t>(OFS_WAYPOINT))) {
        // The route is gone, so the cycle ends in a guard on the cell the unit is entering. The
        // old order is left before the new one starts.
        tOrder guard{ORDEM_GUARD, o.xNext, o.yNext, 0, PATH_NONE};
        leaveOrder(unit, guard);
        startOrder(unit, guard);
        return;
    }
    // nextRouteWaypoint clears the path when the route ends, and mode 0 makes it end at the last
    // waypoint. The byte is put back so that the next turn of the cycle can flip it again.
    const uint8_t path = o.order.path;
    nextRouteWaypoint(unit, 0, 0, 0);
    o.order.path = path;
}

// The first transport next to (x, y) that may pick something up; `enemyOf`
// >= 0 asks for an owner at STATUS_ENEMY with that player.
uint16_t carrierNextTo(int x, int y, int32_t enemyOf) {
    if (!cellGrid) return 0;
    // When several transports qualify, the order of kNeighbours decides.
    for (const auto& d : kNeighbours) {
        const uint16_t c = cellGrid->objTer(x + d[0], y + d[1]);
        const tObject* t = findObject(c);
        if (!t || (t->tipo != 1 && t->tipo != 31) || typeInfoOrEmpty(t->tipo).kind != TYPEKIND_UNIT) continue;
        if (t->get<uint16_t>(OFS_FLAG_CARRIED) != 0 || t->fxAttached != 0 || (t->flags & OBJF_HOLOGRAM)) continue;
        if (t->get<uint8_t>(OFS_PICKUP_DELAY) != 0) continue;
        // Asks how the flag's owner stands to the carrier's owner. Without a player table nobody
        // counts as an enemy.
        if (enemyOf >= 0 && !(players && players->relation(enemyOf, t->player) == STATUS_ENEMY)) continue;
        return c;
    }
    return 0;
}

// The object leaves the map before its marker is made (the marker takes the
// carrier's cell for it). Without a marker nothing would ever bring it back,
// so it returns to the cell it lay on, as it was.
void carry(uint16_t object, uint16_t carrier, uint16_t marker, int32_t owner) {
    tObject& o = objectPool[object];
    const int x = o.xCel, y = o.yCel;
    // Read before the object is removed, so that a failed pickup can restore exactly these two
    // flags.
    const uint32_t kept = o.flags & (OBJF_COMMANDABLE | OBJF_READY);
    removeFromMap(object, false);
    tFxSpawn s;
    s.type = marker;
    s.src = object;
    s.target = carrier;
    s.player = uint8_t(owner);
    if (createFx(s) != 0) return;
    putOnMap(object, x, y);
    // Both bits are cleared first, so one that was off before does not stay on after putOnMap.
    o.flags = (o.flags & ~(OBJF_COMMANDABLE | OBJF_READY)) | kept;
}

}  // namespace

// A missing unit counts as changed. The isRoute test comes before the table is asked for a length,
// because four bits can also hold 12..15.
bool routeChanged(uint16_t unit, uint8_t path) {
    if (path == PATH_NONE) return false;
    const tObject* o = findObject(unit);
    const int route = pathRoute(path);
    if (!o || !cRouteTable::isRoute(o->player, route) || routeTable.length(o->player, route) == 0) return true;
    return routeTable.version(o->player, route) != pathVersion(path);
}

bool routeStillValid(uint16_t unit, uint8_t path) { return !routeChanged(unit, path); }

// Compares no version, unlike routeChanged: it asks only whether something is drawn there now.
bool routeExists(int32_t player, int route) {
    return cRouteTable::isRoute(player, route) && routeTable.length(player, route) > 0;
}

// Puts the route's first waypoint into the order and its index on the unit. On failure neither is
// touched; an order without a route passes unchanged.
bool startRoute(uint16_t unit, tOrder& order) {
    if (order.path == PATH_NONE) return true;
    tObject* o = findObject(unit);
    if (!o || routeChanged(unit, order.path)) return false;
    const int route = pathRoute(order.path);
    // A reversed walk over 5 waypoints starts at index 4.
    const int index = pathReversed(order.path) ? routeTable.length(o->player, route) - 1 : 0;
    tRoutePoint point{};
    if (!routeTable.point(o->player, route, index, point)) return false;
    o->set<uint8_t>(OFS_WAYPOINT, uint8_t(index));
    order.x = point.x;
    order.y = point.y;
    return true;
}

bool atWaypoint(uint16_t unit) { return hasArrived(unit); }

// True means a new move was started. False has two meanings: the route ended or is gone, and the
// path is cleared; or the next waypoint is the current order cell, and the path is kept.
bool nextRouteWaypoint(uint16_t unit, int modeKind0, int modeKind1, int modeKind2) {
    tObject* o = findObject(unit);
    if (!o || o->order.path == PATH_NONE) return false;
    uint8_t path = o->order.path;
    int index = o->get<uint8_t>(OFS_WAYPOINT);
    if (!routeUsable(*o, path, index)) {
        o->order.path = PATH_NONE;
        return false;
    }
    const int route = pathRoute(path), length = routeTable.length(o->player, route);
    tRoutePoint point{};
    // Works on local copies, so the unit gets the new path and index only when both steps succeed.
    if (!advanceWaypoint(path, index, length, modeFor(o->player, path, modeKind0, modeKind1, modeKind2)) ||
        !routeTable.point(o->player, route, index, point)) {
        o->order.path = PATH_NONE;
        return false;
    }
    o->order.path = path;
    o->set<uint8_t>(OFS_WAYPOINT, uint8_t(index));
    // The index is already stored, so the next call goes on from this waypoint.
    if (o->order.x == point.x && o->order.y == point.y) return false;
    goToward(unit, point.x, point.y);
    return true;
}

void checkRoutes(uint16_t id) {
    tObject* o = findObject(id);
    if (!o) return;
    // Marked as lost instead of none, because goHome falls back to the home cell for none but
    // refuses a lost route.
    if (o->homeRoute != PATH_NONE && o->homeRoute != PATH_LOST && routeChanged(id, o->homeRoute)) o->homeRoute = PATH_LOST;
    if (typeInfoOrEmpty(o->tipo).kind != TYPEKIND_BUILDING) return;
    const uint8_t rally = o->get<uint8_t>(OFS_RALLY_ROUTE);
    if (rally != PATH_NONE && routeChanged(id, rally)) resetRally(*o);
}

void queueRouteRest(uint16_t unit, uint8_t w, uint8_t t, int m0, int m1, int m2) {
    if (const tObject* o = findObject(unit)) queueRest(unit, o->order.path, w, t, m0, m1, m2);
}

void queueRouteFollowUp(uint16_t unit) {
    const tObject* o = findObject(unit);
    if (!o) return;
    switch (o->order.order & 0x7F) {
    case ORDEM_GUARD:
        if (o->order.path == PATH_NONE) return;
        // The rest goes in first and the guard at the current cell on top of it. That guard
        // carries no path; the route lives on in the turn order, which modes 1 and 2 add. Units
        // with OBJF_GUARD set attack their way along, others just move.
        queueRest(unit, o->order.path, (o->flags & OBJF_GUARD) ? ORDEM_ATTACK | kWait : ORDEM_MOVE | kWait,
                  ORDEM_GUARD | kWait, 0, 1, 2);
        pushFront(unit, ORDEM_GUARD | kWait, o->order.x, o->order.y, o->order.obj, PATH_NONE);
        return;
    case ORDEM_ATTACK: pushFront(unit, ORDEM_ATTACK | kWait, o->order.x, o->order.y, o->order.obj, o->order.path); return;
    case ORDEM_BUILD:
        // Queued with the work cell, not with the cell in the order.
        pushFront(unit, ORDEM_BUILD | kWait, o->get<uint8_t>(OFS_WORK_X), o->get<uint8_t>(OFS_WORK_Y), o->order.obj,
                  PATH_NONE);
        return;
    case ORDEM_PATROL: patrolFollowUp(unit, *o); return;
    case ORDEM_HARASS: harassFollowUp(unit, *o); return;
    default: return;
    }
}

// True means that a home place was found, even when no recycler stands there and nothing was
// queued.
bool goHome(uint16_t unit) {
    const tObject* o = findObject(unit);
    if (!o) return false;
    int x = o->xHome, y = o->yHome;
    if (o->homeRoute != PATH_NONE) {
        if (routeChanged(unit, o->homeRoute)) return false;
        const int route = pathRoute(o->homeRoute);
        tRoutePoint p{};
        // The end of the walk, not its start: index 0 for a reversed route.
        const int end = pathReversed(o->homeRoute) ? 0 : routeTable.length(o->player, route) - 1;
        if (!routeTable.point(o->player, route, end, p)) return false;
        x = p.x;
        y = p.y;
    }
    const uint16_t r = cellGrid ? cellGrid->objTer(x, y) : 0;
    const tObject* rec = findObject(r);
    // The building on the home cell must be of type 45, belong to the same player and be neither
    // incomplete nor demolished.
    if (rec && rec->tipo == 45 && rec->player == o->player && rec->state != ST_INCOMPLETE &&
        rec->state != ST_DEMOLISHED)
        pushFront(unit, ORDEM_GOTO_REPAIR | kWait, rec->xCel, rec->yCel, r, PATH_NONE);
    return true;
}

// Moves each of the two starting states on to its timed state: 10 turns for the attack, 50 for the
// wait. Guarding is switched off for the attack and on for the wait.
void harassPhaseStart(uint16_t unit) {
    tObject* o = findObject(unit);
    if (!o) return;
    if (o->state == ST_HARASS_ATTACK) {
        o->flags &= ~(OBJF_GUARD | OBJF_ASSIST | (1u << 18));
        o->stateTimer = 10;
        o->state = ST_HARASS_ATTACKING;
    } else if (o->state == ST_HARASS_RETREAT) {
        o->flags &= ~(OBJF_ASSIST | (1u << 16) | (1u << 18));
        o->flags |= OBJF_GUARD;
        o->stateTimer = 50;
        o->state = ST_HARASS_WAIT;
    } else {
        return;
    }
    // In either phase a type 10 unit with its ability on drops it, zeroes both reload counters and
    // looks for a target at once.
    if (o->tipo != 10 || o->get<uint8_t>(OFS_ABILITY_ON) == 0) return;
    o->set<uint8_t>(OFS_ABILITY_ON, 0);
    o->statusFlags |= STATUSF_LOOK_CHANGED;
    o->reload[0] = o->reload[1] = 0;
    if (lista) lista->pickBestTarget(unit);
    // The stealth-off sound, at the unit's own cell as every other one.
    playAt(*o, 285);
}

void harassTurnStep(uint16_t unit) {
    tObject* o = findObject(unit);
    if (!o) return;
    // Counted down before the tests, so a timer of 10 runs out on the tenth call.
    if (o->stateTimer != 0) --o->stateTimer;
    if (o->state == ST_HARASS_ATTACKING) {
        // The attack ends at the first shot or when the timer runs out, whichever comes first.
        if (!(o->statusFlags & STATUSF_FIRED) && o->stateTimer != 0) return;
        o->state = ST_HARASS_RETREAT;
        o->flags &= ~(OBJF_GUARD | OBJF_ASSIST);
    } else if (o->state == ST_HARASS_WAIT) {
        // The wait lasts past its timer for as long as the unit still has a guard target.
        if (o->stateTimer != 0 || (lista && lista->guardBest[unit] != 0)) return;
        o->flags &= ~(OBJF_GUARD | OBJF_ASSIST);
        // A shot fired during the wait would otherwise end the next attack on its first turn.
        o->statusFlags &= uint8_t(~STATUSF_FIRED);
        // The held reference may name an id freed and reused since: only a
        // live object gives its reference back.
        if (tObject* held = findObject(o->moveTarget)) held->releaseRef();
        o->moveTarget = 0;
        o->state = ST_HARASS_ATTACK;
    } else {
        return;
    }
    // Comes after the state is set, since it may replace the whole order with a guard.
    harassTurned(unit, *o);
}

void flagPickup(uint16_t flag) {
    const tObject* f = findObject(flag);
    if (!f || (f->flags & OBJF_OFF_MAP)) return;
    const uint16_t carrier = carrierNextTo(f->xCel, f->yCel, f->player);
    if (carrier == 0) return;
    carry(flag, carrier, 186, f->player);
    if (routeHooks.flagTaken) routeHooks.flagTaken(flag, carrier);
}

void boxPickup(uint16_t box) {
    const tObject* b = findObject(box);
    // Types 54..61 are the boxes; adding 124 gives their markers 178..185, just below the flag's
    // 186.
    if (!b || (b->flags & OBJF_OFF_MAP) || b->tipo < 54 || b->tipo > 61) return;
    const uint16_t carrier = carrierNextTo(b->xCel, b->yCel, -1);
    // With -1 a transport of any owner will do.
    if (carrier != 0) carry(box, carrier, uint16_t(b->tipo + 124), kNeutralPlayer);
}

// The names the object passes call.
void checkRoute(uint16_t id) { checkRoutes(id); }
void requeueCurrentOrder(uint16_t unit) { queueRouteFollowUp(unit); }
// The result is dropped: a unit without a usable home gets no order.
void queueRepairRetreat(uint16_t unit) { goHome(unit); }
void harassStep(uint16_t id) { harassPhaseStart(id); }
void harassTurn(uint16_t id) { harassTurnStep(id); }
void flagStep(uint16_t id) { flagPickup(id); }
void boxStep(uint16_t id) { boxPickup(id); }
