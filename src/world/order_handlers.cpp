// The routines the order handlers share and the object operations that the
// order start calls; the operations whose subsystem is not built yet do the
// neutral thing (nothing, or "not done") until that subsystem fills them.
#include "world/order_handlers.h"

#include "world/ability_energy.h"

#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/move_grid.h"
#include "world/player_table.h"
#include "world/research_tree.h"
#include "world/route_table.h"
#include "world/targeting.h"

// --- shared routines ---------------------------------------------------------------

bool isUnitKind(const tObject& o) {
    const tTypeInfo* t = o.info();
    return t && t->kind == TYPEKIND_UNIT;
}

// An object without type info is neither a unit nor a building, so a false answer here does not
// make it a unit.
bool isBuildingKind(const tObject& o) {
    const tTypeInfo* t = o.info();
    return t && t->kind == TYPEKIND_BUILDING;
}

bool isGroundUnit(const tObject& o) {
    const tTypeInfo* t = o.info();
    return t && t->kind == TYPEKIND_UNIT && t->ground == 1;
}

// Without type info the answer is 0, the same value a side 0 type gives, so callers cannot tell
// the two apart.
int typeSide(const tObject& o) {
    const tTypeInfo* t = o.info();
    return t ? t->side : 0;
}

// The bounds test comes before the index, so any int may be passed; a type outside 0 to kTypeCount
// - 1 gives side 0.
int typeSideOf(int type) {
    return typeInfoTable && type >= 0 && type < kTypeCount ? typeInfoTable[type].side : 0;
}

// Looks under techOwner, not player, so an object is judged by the research recorded for its tech
// owner.
bool researchDone(const tObject& o, int research) {
    return researchTree && researchTree->isCompleted(research, o.techOwner) != 0;
}

int32_t researchBonus(int research) { return researchTree ? researchTree->effectValue(research) : 0; }

bool ownerLost(const tObject& o) { return players && players->battleStatus(o.player) == PLSTATUS_LOST; }

// sp keeps 16 fraction bits below the whole points; the shift drops them, so 0x00058000 (5.5)
// reads as 5.
int32_t energyOf(const tObject& o) { return o.sp >> 16; }

// Adds up the STAT_TOTAL figures of the counted types. A player without a row is never at the
// limit.
bool atUnitLimit(int32_t player, int side) {
    if (!players || !players->hasRow(player)) return false;
    auto alive = [&](int from, int to) {
        int32_t sum = 0;
        for (int type = from; type <= to; ++type) sum += players->statistic(STAT_TOTAL, type, player);
        return sum;
    };
    // Side 0 counts types 0-11 and 49-50 against 150; any other side counts 25-31 and 33-35
    // against 100. With 140 and 10 the sum is 150, which already answers true.
    if (side == 0) return alive(0, 11) + alive(49, 50) >= 150;
    return alive(25, 31) + alive(33, 35) >= 100;
}

int isInvalidTarget(uint16_t object, int32_t player) {
    const tObject* t = findObject(object);
    if (!t || t->state == ST_DYING || (t->flags & OBJF_OFF_MAP) || (t->flags & OBJF_UNTARGETABLE)) return 1;
    const bool friendly = isAlliedToPlayer(player, object) != 0;
    if ((t->flags & OBJF_CLOAKED) && friendly) return 1;
    if (t->tipo == 10 && t->get<uint8_t>(OFS_ABILITY_ON) != 0 && !friendly) return 1;
    return 0;
}

namespace {


}  // namespace

// 65535 stands for "cannot be used": it is returned for a missing object, missing type info or an
// ability not researched.
int32_t abilityCost(uint16_t unit) {
    const tObject* o = findObject(unit);
    const tTypeInfo* t = o ? o->info() : nullptr;
    if (!t) return 65535;
    return abilityResearched(*o) ? t->abilityCost : 65535;
}

void goToward(uint16_t unit, int x, int y) {
    tObject* o = findObject(unit);
    // Handlers may call this every step; an unchanged destination returns here, so the unit is
    // stopped only when its goal moves.
    if (!o || (o->order.x == x && o->order.y == y)) return;
    o->order.x = uint8_t(x);
    o->order.y = uint8_t(y);
    if (moveGrid) moveGrid->stopUnit(unit);
}

// --- routes --------------------------------------------------------------------------------

bool routeExists(int32_t player, int route) {
    return cRouteTable::isRoute(player, route) && routeTable.length(player, route) > 0;
}

// Turns the order's path byte into a first waypoint. No route counts as success and leaves the
// order alone; on failure nothing has been written yet.
bool startRoute(uint16_t unit, tOrder& order) {
    if (order.path == PATH_NONE) return true;
    tObject* o = findObject(unit);
    const int route = pathRoute(order.path);
    if (!o || !routeExists(o->player, route)) return false;
    // An edited route no longer matches the order given for it.
    if (routeTable.version(o->player, route) != pathVersion(order.path)) return false;
    const int length = routeTable.length(o->player, route);
    // A reversed route starts at its last point: with 5 points the index is 4, otherwise 0.
    const int index = pathReversed(order.path) ? length - 1 : 0;
    tRoutePoint point{};
    if (!routeTable.point(o->player, route, index, point)) return false;
    o->set<uint8_t>(OFS_WAYPOINT, uint8_t(index));
    order.x = point.x;
    order.y = point.y;
    return true;
}

// --- object operations of later work: neutral until filled ----------------------------

void requeueCurrentOrder(uint16_t) {}
void queueRepairRetreat(uint16_t) {}
void cloneUnit(uint16_t, uint16_t) {}
void makeHologram(uint16_t, uint16_t) {}
void releaseCarriedFlag(uint16_t) {}
void marketSellOffer(uint16_t, int, int, uint16_t) {}
void marketCountSale(uint16_t, int, int) {}
bool repriceMarketOrder(uint16_t, tOrder&) { return true; }
void startSpyOperation(uint16_t, int, int32_t, int, int) {}
void stealSpyResearch(uint16_t, int) {}
void cancelSpyOperation(uint16_t) {}
void queueVirus(uint16_t) {}
void cancelVirus(uint16_t, int) {}
int hasUnmarkedHostileMissile(int32_t) { return 0; }
void dropFromLocalSelection(uint16_t) {}
void withdrawLabMessages(uint16_t) {}
void showOrderMessage(uint16_t, int) {}
