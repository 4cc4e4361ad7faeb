// The handlers of the building-work orders: the footprint checks of the build
// and morph sites, and the walks to the access cells of buildings and sites.
#include "world/orders/work_orders.h"

#include <algorithm>
#include <cstdlib>

#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/works/gathering_bays.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/movement/cell_search.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/sight/lista.h"

tWorkOrderHooks workOrderHooks;

namespace {

void giveOrder(uint16_t unit, tOrder order) {
    leaveOrder(unit, order);
    startOrder(unit, order);
}

void aiEvent(int32_t player, int32_t event, int32_t type, int x, int y) {
    if (workOrderHooks.aiEvent) workOrderHooks.aiEvent(player, event, type, x, y);
}

// Lost for the unit's owner, or gone altogether.
bool lost(uint16_t building, const tObject& unit) { return isInvalidTarget(building, unit.player) != 0; }

// Not lost, neither under construction nor being demolished.
bool usable(uint16_t building, const tObject& unit) {
    if (lost(building, unit)) return false;
    const uint8_t state = objectPool[building].state;
    return state != ST_DEMOLISHED && state != ST_INCOMPLETE;
}

bool atFullHp(const tObject& b) { return b.hp >= typeInfoOrEmpty(b.tipo).maxHp; }

// What lies under the occupied entries of a footprint laid over a site.
struct tSiteCheck {
    bool blocked = false;   // terrain or a kept-clear cell: the building cannot stand there
    bool occupied = false;  // something stands or is reserved there now
    bool onSite = false;    // the unit itself stands on the site
};

// Cells outside the map count as blocked: a building never reaches past it.
bool outsideMap(int x, int y) { return !battleMapSize.onMap(x, y); }

// A building of an ordinary type: open terrain without a kept-clear mark,
// free of objects and reservations (the unit's own cell counts as its own).
tSiteCheck checkPlainSite(uint16_t unit, int type, int sx, int sy, bool ownCellFree) {
    tSiteCheck c;
    const tObject& u = objectPool[unit];
    for (int k = 0; k < kFootprintColumns; ++k)
        for (int i = 0; i < kFootprintRows; ++i) {
            if (footprintEntry(type, k, i) != 1) continue;
            const int x = sx + k - 3, y = sy + i - 4;
            if (outsideMap(x, y) || cellGrid->terrainClass(x, y) != 0 || cellGrid->has(x, y, CELL_KEEP_CLEAR)) {
                c.blocked = true;
                return c;
            }
            const uint16_t g = cellGrid->objTer(x, y);
            const bool own = x == u.xNext && y == u.yNext;
            if (g == unit) c.onSite = true;
            if ((g != 0 && g != unit) || (cellGrid->has(x, y, CELL_RESERV_TER) && !(ownCellFree && own)) ||
                (!ownCellFree && g == unit))
                c.occupied = true;
        }
    return c;
}

// A building on a resource site: every occupied entry lies on a site object
// (type 255); with `emptyTaken` an empty cell counts as occupied too.
tSiteCheck checkResourceSite(int type, int sx, int sy, bool emptyTaken) {
    tSiteCheck c;
    for (int k = 0; k < kFootprintColumns; ++k)
        for (int i = 0; i < kFootprintRows; ++i) {
            if (footprintEntry(type, k, i) != 1) continue;
            const int x = sx + k - 3, y = sy + i - 4;
            if (outsideMap(x, y)) {
                c.occupied = true;
                continue;
            }
            const tObject* g = findObject(cellGrid->objTer(x, y));
            if (g ? g->tipo != 255 : emptyTaken) c.occupied = true;
        }
    return c;
}

int walkTo(uint16_t unit, int x, int y) {
    goToward(unit, x, y);
    return STEP_MOVE;
}

// In place on an access cell of the building's footprint at (x, y), else
// toward the nearest free one, else the nearest taken one, else nowhere.
int approach(uint16_t unit, int type, int x, int y, int onlyEntry = 0) {
    return walkToAccessCell(unit, findAccessCells(unit, type, x, y, onlyEntry));
}

}  // namespace

// --- build, repair, demolish, energy steal --------------------------------------------

int buildHandler(uint16_t unit) {
    tObject& u = objectPool[unit];
    if (u.state != ST_INIT_BUILD) {
        const uint16_t b = u.get<uint16_t>(OFS_WORK_TARGET);
        if (lost(b, u)) return STEP_DONE;
        return objectPool[b].state == ST_INCOMPLETE ? STEP_REACHED : STEP_DONE;
    }
    const int type = u.order.obj;
    const int sx = u.get<uint8_t>(OFS_WORK_X), sy = u.get<uint8_t>(OFS_WORK_Y);
    // Someone placed the building already: finish it.
    if (const tObject* g = findObject(cellGrid->objTer(sx, sy));
        g && g->tipo == type && g->player == u.player && g->xCel == sx && g->yCel == sy) {
        giveOrder(unit, tOrder{ORDEM_REPAIR, uint8_t(sx), uint8_t(sy), cellGrid->objTer(sx, sy), PATH_NONE});
        return STEP_GUARD;
    }
    const bool resource = type == 16 || type == 17;
    const tSiteCheck site = resource ? checkResourceSite(type, sx, sy, true) : checkPlainSite(unit, type, sx, sy, false);
    if (site.blocked) return STEP_DONE;
    const tAccessCells a = findAccessCells(unit, type, sx, sy, 0, ACCESS_OPEN_GROUND);
    if (a.inPlace()) {
        if (!site.occupied) return STEP_REACHED;
        aiEvent(u.player, AIEV_BUILD_SITE_TAKEN, type, sx, sy);
        return STEP_GUARD;
    }
    if (a.hasFree()) return walkTo(unit, a.freeX, a.freeY);
    if (!a.hasTaken()) return STEP_DONE;
    if (site.onSite) {
        giveOrder(unit, tOrder{ORDEM_SCATTER_AUTO, 0, 0, 0, PATH_NONE});
        return STEP_GUARD;
    }
    return walkTo(unit, a.takenX, a.takenY);
}

int repairHandler(uint16_t unit) {
    const tObject& u = objectPool[unit];
    const uint16_t b = u.get<uint16_t>(OFS_WORK_TARGET);
    const bool done = lost(b, u) || atFullHp(objectPool[b]) || objectPool[b].state == ST_DEMOLISHED;
    if (u.state != ST_INIT_REPAIR) return done ? STEP_DONE : STEP_REACHED;
    if (done) return STEP_DONE;
    return approach(unit, objectPool[b].tipo, u.get<uint8_t>(OFS_WORK_X), u.get<uint8_t>(OFS_WORK_Y));
}

int demolishHandler(uint16_t unit) {
    const tObject& u = objectPool[unit];
    const uint16_t b = u.get<uint16_t>(OFS_WORK_TARGET);
    if (lost(b, u)) return STEP_DONE;
    if (u.state != ST_INIT_DEMOLISH) return STEP_REACHED;
    return approach(unit, objectPool[b].tipo, u.get<uint8_t>(OFS_WORK_X), u.get<uint8_t>(OFS_WORK_Y));
}

int energyStealHandler(uint16_t unit) {
    const tObject& u = objectPool[unit];
    const uint16_t b = u.order.obj;
    if (!usable(b, u)) return STEP_DONE;
    if (u.state != ST_INIT_STEAL) return STEP_REACHED;
    const tObject& target = objectPool[b];
    return approach(unit, target.tipo, target.xCel, target.yCel);
}

// --- gather and return ---------------------------------------------------------------------

namespace {

// A gatherer without a site looks for one around its order cell, once it is
// near enough to see it.
int seekGatherSite(uint16_t unit) {
    const tObject& u = objectPool[unit];
    if (!lista || !lista->inCircle(u.xNext, u.yNext, u.order.x, u.order.y, cLista::sightRadiusOf(unit)))
        return STEP_MOVE;
    const uint16_t site = findGatherSite(unit, u.order.x, u.order.y);
    if (site != 0) {
        giveOrder(unit, tOrder{ORDEM_GATHER, objectPool[site].xCel, objectPool[site].yCel, site, PATH_NONE});
    } else if (gatherLoad(u) != 0) {
        giveOrder(unit, tOrder{ORDEM_RETURN, 0, 0, 0, PATH_NONE});
    } else {
        giveOrder(unit, tOrder{ORDEM_GUARD, u.xNext, u.yNext, 0, PATH_NONE});
    }
    return STEP_GUARD;
}

}  // namespace

int gatherHandler(uint16_t unit) {
    const tObject& u = objectPool[unit];
    const uint16_t site = u.order.obj;
    if (site != 0 && gatherLoad(u) == int64_t(typeInfoOrEmpty(u.tipo).gatherCapacity())) {
        giveOrder(unit, tOrder{ORDEM_RETURN, 0, 0, 0, PATH_NONE});
        return STEP_GUARD;
    }
    if (u.state == ST_INIT_GATHER && site == 0) return seekGatherSite(unit);
    if (site != 0 && usable(site, u)) {
        if (u.state != ST_INIT_GATHER) return STEP_REACHED;
        const tObject& s = objectPool[site];
        return approach(unit, s.tipo, s.xCel, s.yCel, 3);
    }
    // The site is gone: look for another around the same cell.
    giveOrder(unit, tOrder{ORDEM_GATHER, u.order.x, u.order.y, 0, PATH_NONE});
    return STEP_GUARD;
}

namespace {

int cellDistance(int ax, int ay, int bx, int by) { return std::max(std::abs(ax - bx), std::abs(ay - by)); }

// The unit standing on the taken entry cell (ex, ey) of the drop-off is shut
// in there: one of the player's units that is not docking, stopped on its way
// out, with no open cell around it.
bool entryOccupantShutIn(const tObject& u, uint16_t dropOff, int ex, int ey) {
    const tObject* o = findObject(cellGrid->objTer(ex, ey));
    if (!o || o->player != u.player || typeInfoOrEmpty(o->tipo).kind == TYPEKIND_BUILDING) return false;
    const bool docking = orderCode(o->order.order) == ORDEM_RETURN && uint16_t(o->order.obj) == dropOff;
    if (docking || o->stMoveGuard != ST_GUARD_BLOCKED) return false;
    return !hasFreeGroundCellAround(ex, ey);
}

// Gatherers waiting on every side of a drop-off's only entry can shut in the
// one standing on it, which wants to leave and cannot, for good: none of them
// ever moves. A waiting gatherer beside the entry then gives way to an open
// cell farther off, so the one shut in can step out. -1 when the usual walk
// toward the taken entry applies.
int giveWayAtTakenEntry(uint16_t unit, uint16_t dropOff, int ex, int ey) {
    const tObject& u = objectPool[unit];
    if (!cellGrid || cellDistance(u.xNext, u.yNext, ex, ey) != 1 || !entryOccupantShutIn(u, dropOff, ex, ey)) return -1;
    int ax = 0, ay = 0;
    if (!findFreeGroundCellAside(u.xNext, u.yNext, ex, ey, ax, ay)) return -1;
    return walkTo(unit, ax, ay);
}

}  // namespace

int returnHandler(uint16_t unit) {
    const tObject& u = objectPool[unit];
    if (gatherLoad(u) == 0) {
        const uint16_t last = u.get<uint16_t>(OFS_GATHER_SITE);
        const tObject* s = findObject(last);
        if (!s) return STEP_DONE;
        giveOrder(unit, tOrder{ORDEM_GATHER, s->xCel, s->yCel, last, PATH_NONE});
        return STEP_GUARD;
    }
    if (u.state == ST_CALC_RETURN) return STEP_GUARD;
    const uint16_t d = u.order.obj;
    if (usable(d, u) && objectPool[d].freeze == 0) {
        if (u.state != ST_INIT_RETURN) return STEP_REACHED;
        const tObject& b = objectPool[d];
        const tAccessCells entry = findAccessCells(unit, b.tipo, b.xCel, b.yCel, 3);
        if (!entry.inPlace() && !entry.hasFree() && entry.hasTaken()) {
            const int r = giveWayAtTakenEntry(unit, d, entry.takenX, entry.takenY);
            if (r >= 0) return r;
        }
        return walkToAccessCell(unit, entry);
    }
    giveOrder(unit, tOrder{ORDEM_RETURN, 0, 0, 0, PATH_NONE});
    return STEP_GUARD;
}

// --- the market and the recycler ----------------------------------------------------------

namespace {

// The trip to a building laid out as another type (the market as type 20,
// the recycler as type 45); a unit standing at an access cell waits there
// while it is frozen.
int tripTo(uint16_t unit, int layoutType) {
    const tObject& u = objectPool[unit];
    const uint16_t d = u.order.obj;
    if (!usable(d, u)) return STEP_DONE;
    const tObject& b = objectPool[d];
    const tAccessCells a = findAccessCells(unit, layoutType, b.xCel, b.yCel, 0, isGroundUnit(u) ? ACCESS_GROUND : ACCESS_AIR);
    if (a.inPlace()) return u.freeze != 0 ? STEP_GUARD : STEP_REACHED;
    return walkToAccessCell(unit, a);
}

}  // namespace

int gotoMarketHandler(uint16_t unit) { return tripTo(unit, 20); }

int gotoRecycleRepairHandler(uint16_t unit) { return tripTo(unit, 45); }

// --- morph ------------------------------------------------------------------------------------

int morphHandler(uint16_t unit) {
    const tObject& u = objectPool[unit];
    const int type = u.order.obj;
    const int sx = u.get<uint8_t>(OFS_WORK_X), sy = u.get<uint8_t>(OFS_WORK_Y);
    const bool resource = type == 40 || type == 41;
    const tSiteCheck site = resource ? checkResourceSite(type, sx, sy, false) : checkPlainSite(unit, type, sx, sy, true);
    if (site.blocked) return STEP_DONE;
    if (resource) {
        const tAccessCells a = findAccessCells(unit, type, sx, sy);
        if (!a.inPlace()) return walkToAccessCell(unit, a);
    } else if (u.xNext != sx || u.yNext != sy) {
        return STEP_MOVE;
    }
    if (!site.occupied) return STEP_REACHED;
    aiEvent(u.player, AIEV_MORPH_SITE_TAKEN, type, sx, sy);
    return STEP_GUARD;
}
