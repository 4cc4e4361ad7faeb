// The routines the order handlers share and the object operations of the
// order start that touch the local machine's interface.
#include "world/orders/order_handlers.h"
#include "world/life/object_removal.h"

#include "world/combat/ability_energy.h"

#include <cstdlib>

#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/economy/research_tree.h"
#include "world/map/map_size.h"
#include "world/movement/move_grid.h"
#include "world/movement/route_table.h"
#include "world/orders/order_dispatch.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"

// --- shared routines ---------------------------------------------------------------

bool isUnitKind(const tObject& o) {
    const tTypeInfo* t = o.info();
    return t && t->kind == TYPEKIND_UNIT;
}

bool isBuildingKind(const tObject& o) {
    const tTypeInfo* t = o.info();
    return t && t->kind == TYPEKIND_BUILDING;
}

bool isGroundUnit(const tObject& o) {
    const tTypeInfo* t = o.info();
    return t && t->kind == TYPEKIND_UNIT && t->ground == 1;
}

int typeSide(const tObject& o) {
    const tTypeInfo* t = o.info();
    return t ? t->side : 0;
}

// For callers that have a type number but no object; numbers outside the table are answered with
// 0.
int typeSideOf(int type) {
    return typeInfoTable && type >= 0 && type < kTypeCount ? typeInfoTable[type].side : 0;
}

// Without a research tree nothing counts as done, so effects that depend on research stay off.
bool researchDone(const tObject& o, int research) {
    return researchTree && researchTree->isCompleted(research, o.techOwner) != 0;
}

int32_t researchBonus(int research) { return researchTree ? researchTree->effectValue(research) : 0; }

// The whole part of a 16.16 fixed-point value; 0x0002FFFF still reads as 2.
int32_t energyOf(const tObject& o) { return o.sp >> 16; }

int isInvalidTarget(uint16_t object, int32_t player) {
    const tObject* t = findObject(object);
    // These reasons hold for every player, so they are settled before the alliance is looked up.
    if (!t || t->state == ST_DYING || (t->flags & OBJF_OFF_MAP) || (t->flags & OBJF_UNTARGETABLE)) return 1;
    const bool friendly = isAlliedToPlayer(player, object) != 0;
    if ((t->flags & OBJF_CLOAKED) && friendly) return 1;
    // Type 10 with its ability on is out of reach for players not allied to it, while its allies
    // may still target it.
    if (t->tipo == 10 && t->get<uint8_t>(OFS_ABILITY_ON) != 0 && !friendly) return 1;
    return 0;
}

int32_t abilityCost(uint16_t unit) {
    const tObject* o = findObject(unit);
    const tTypeInfo* t = o ? o->info() : nullptr;
    if (!t) return 65535;
    return abilityResearched(*o) ? t->abilityCost : 65535;
}

void goToward(uint16_t unit, int x, int y) {
    tObject* o = findObject(unit);
    // Keeps a running walk undisturbed when the goal is the same; x and y must fit in a byte, or
    // this comparison never matches.
    if (!o || (o->order.x == x && o->order.y == y)) return;
    o->order.x = uint8_t(x);
    o->order.y = uint8_t(y);
    if (moveGrid) moveGrid->stopUnit(unit);
}

// --- range tests -------------------------------------------------------------------

namespace {

// Indexes the pool directly; both callers have tested the unit with findObject.
int minRangeOf(uint16_t unit) {
    const tTypeInfo* t = objectPool[unit].info();
    return t ? t->minRange : 0;
}

}  // namespace

int cLista::inWeaponRange(uint16_t unit, uint16_t target) const {
    if (!findObject(unit) || !findObject(target)) return 0;
    const tObject& o = objectPool[unit];
    // Measured from the cell the unit is entering, with the minimum range as the inner edge and
    // the weapon range as the outer one.
    return inRangeRing(target, o.xNext, o.yNext, weaponRange(unit), minRangeOf(unit));
}

int cLista::inMinimumRange(uint16_t unit, uint16_t target) const {
    if (!findObject(unit) || !findObject(target)) return 0;
    const tObject& o = objectPool[unit];
    const tObject& t = objectPool[target];
    return inCircle(t.xNext, t.yNext, o.xNext, o.yNext, minRangeOf(unit));
}

// --- arrival -----------------------------------------------------------------------

namespace {

// The cell cannot be entered on the unit's layer.
bool cellClosedFor(const tObject& o, int x, int y) {
    // Without a grid no cell is closed, so only the exact order cell counts as arrival.
    if (!cellGrid) return false;
    // Ground units need terrain class 0 and no ground reservation; the others are stopped only by
    // class 3 or an air reservation.
    if (isGroundUnit(o)) return cellGrid->terrainClass(x, y) != 0 || cellGrid->has(x, y, CELL_RESERV_TER);
    return cellGrid->terrainClass(x, y) == 3 || cellGrid->has(x, y, CELL_RESERV_AER);
}

}  // namespace

bool hasArrived(uint16_t unit) {
    const tObject* o = findObject(unit);
    if (!o) return false;
    const int dx = int(o->xNext) - o->order.x, dy = int(o->yNext) - o->order.y;
    if (dx == 0 && dy == 0) return true;
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return false;
    // Next to a cell that cannot be entered is close enough, diagonals included: at (19,10) with a
    // closed order cell (20,11) the unit has arrived. If that cell opens, the answer turns false
    // again and the walk goes on.
    return cellClosedFor(*o, o->order.x, o->order.y);
}

// --- access cells --------------------------------------------------------------------

uint8_t footprintEntry(int type, int column, int row) {
    // Any type number may be passed; outside the table every entry reads 0, which findAccessCells
    // does not accept.
    if (!typeInfoTable || type < 0 || type >= kTypeCount) return 0;
    return typeInfoTable[type].footprint[column][row];
}

void tAccessCells::consider(int x, int y, int dist, bool taken) {
    int& best = taken ? takenDist : freeDist;
    // A negative distance means no cell yet. On a tie the first cell stays, so the scan order
    // decides.
    if (best >= 0 && dist >= best) return;
    best = dist;
    (taken ? takenX : freeX) = x;
    (taken ? takenY : freeY) = y;
}

namespace {

// -1: not a candidate; 1 taken; 0 free.
int accessCellKind(const tObject& u, int x, int y, tAccessRule rule) {
    if (!battleMapSize.interior(x, y)) return -1;
    // The unit's own reservation would close this cell anyway; it is reported as taken, at
    // distance 0, before the terrain is looked at.
    if (x == u.xNext && y == u.yNext) return 1;
    if (!cellGrid) return 0;
    const int cls = cellGrid->terrainClass(x, y);
    switch (rule) {
    case ACCESS_AIR: return cellGrid->has(x, y, CELL_RESERV_AER) || cls == 3 ? 1 : 0;
    case ACCESS_OPEN_GROUND:
        // Unsuitable terrain is dropped altogether here, while the default rule keeps it as a
        // taken cell the unit may still walk toward.
        if (cls != 0) return -1;
        return cellGrid->has(x, y, CELL_RESERV_TER) ? 1 : 0;
    default: return cellGrid->has(x, y, CELL_RESERV_TER) || cls != 0 ? 1 : 0;
    }
}

}  // namespace

int64_t accessSearches = 0;

tAccessCells findAccessCells(uint16_t unit, int type, int x, int y, int onlyEntry, tAccessRule rule) {
    ++accessSearches;
    tAccessCells cells;
    const tObject* u = findObject(unit);
    if (!u) return cells;
    for (int j = 0; j < kFootprintRows; ++j) {
        for (int n = 0; n < kFootprintColumns; ++n) {
            const uint8_t e = footprintEntry(type, n, j);
            // A nonzero onlyEntry accepts just that footprint value; 0 accepts the values 2 to 4.
            if (onlyEntry ? e != onlyEntry : (e < 2 || e > 4)) continue;
            // Column 3, row 4 of the footprint lies on (x, y). For a building at (20,30), column 5
            // and row 2 give the cell (22,28).
            const int cx = x - 3 + n, cy = y - 4 + j;
            const int kind = accessCellKind(*u, cx, cy, rule);
            if (kind < 0) continue;
            // Distance in steps along the axes, from the cell the unit is entering.
            const int dist = std::abs(cy - u->yNext) + std::abs(cx - u->xNext);
            cells.consider(cx, cy, dist, kind == 1);
        }
    }
    return cells;
}

int walkToAccessCell(uint16_t unit, const tAccessCells& cells) {
    // Asked first, so a unit already in place is not sent to another free cell.
    if (cells.inPlace()) return STEP_REACHED;
    if (cells.hasFree()) {
        goToward(unit, cells.freeX, cells.freeY);
        return STEP_MOVE;
    }
    // With every cell occupied the unit still walks to the nearest, which may be free by the time
    // it arrives. Only a search without any candidate ends the order.
    if (cells.hasTaken()) {
        goToward(unit, cells.takenX, cells.takenY);
        return STEP_MOVE;
    }
    return STEP_DONE;
}

// --- the local machine's interface --------------------------------------------------

// The selection is the local machine's; the world only reports the object.
void dropFromLocalSelection(uint16_t unit) {
    // The hook toggles, so the flag is tested first; calling it for an unselected unit would
    // select it. The range test protects the pool access.
    if (isObjectIdInRange(unit) && (objectPool[unit].flags & OBJF_SELECTED) && removalHooks.toggleSelection)
        removalHooks.toggleSelection(unit);
}
// The world raises no message box: a lab's messages and a refused order's
// text are left alone here (both do nothing).
void withdrawLabMessages(uint16_t) {}
void showOrderMessage(uint16_t, int) {}
