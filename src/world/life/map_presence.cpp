// Owner change, leaving and entering the map, and death effects.
#include "world/life/map_presence.h"

#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/combat/effects.h"
#include "world/economy/economy.h"
#include "world/economy/power_grid.h"
#include "world/works/upkeep_production.h"
#include "world/map/cell_grid.h"
#include "world/movement/cell_search.h"
#include "world/movement/move_grid.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/orders/order_handlers.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/looks/sprite_parts.h"
#include "world/life/unit_behaviours.h"

// Moves an object between owners and on or off the map, and makes the effects of its death. An
// owner change first runs the tests that can refuse it, then detaches the object from everything
// kept under the old player, writes the new owner and attaches it again. Leaving the map undoes
// the cell, sight, guard and movement entries that entering it makes, with OBJF_OFF_MAP telling
// the two states apart. Death effects only read the dying object and spawn from its position. The
// shared services and hooks may be null, and most steps are then skipped.
tPresenceHooks presenceHooks;

namespace {

constexpr int kQueueSlots = 6;
// The position in this table is the slot number in tPlayerState::keyBuildings, so type 21 uses
// slot 2. Reordering the table would change which slot each building occupies.
constexpr int kKeyTypes[kKeyBuildings] = {12, 19, 21, 36, 44, 46};
constexpr int32_t IAEVENT_UNIT_GIVEN = 19;

bool onMap(const tObject& o) { return (o.flags & OBJF_OFF_MAP) == 0; }

bool isWorking(const tObject& o) {
    return o.state != ST_DYING && o.state != ST_INCOMPLETE && o.state != ST_DEMOLISHED;
}

// Returns -1 for a type without a slot, which takeUniqueSlot treats as nothing to check.
int keySlotOf(int type) {
    for (int k = 0; k < kKeyBuildings; ++k)
        if (kKeyTypes[k] == type) return k;
    return -1;
}

void aiEvent(int32_t player, int32_t event, uint16_t a, uint16_t b) {
    if (removalHooks.aiEvent) removalHooks.aiEvent(player, event, a, b);
}


void addOwnSight(uint16_t id) {
    const tObject& o = objectPool[id];
    if (lista && o.player != kNeutralPlayer && lista->sightCounts(o.player))
        lista->addSight(o.xCel, o.yCel, cLista::sightRadiusOf(id), kFullDisc);
}

// The old order is left before the guard order starts, because the handlers close the old one
// knowing what follows. The final 255 stands where object_actions.cpp passes PATH_NONE.
void restartGuard(uint16_t id, uint8_t x, uint8_t y) {
    const tOrder guard{ORDEM_GUARD, x, y, 0, 255};
    if (passServices.leaveOrder) passServices.leaveOrder(id, guard);
    if (passServices.startOrder) passServices.startOrder(id, guard);
}

// Works in both directions: the object picks its own best target, then the guards covering its
// cell reconsider theirs with this object in mind.
void retarget(uint16_t id) {
    if (!lista) return;
    lista->pickBestTarget(id);
    const tObject& o = objectPool[id];
    lista->retargetGuardsAt(id, o.xCel, o.yCel);
}

void dropFromSelections(uint16_t id) {
    dropFromLocalSelection(id);
    if (removalHooks.removePartnerSelection) removalHooks.removePartnerSelection(id);
}

// --- changeOwner --------------------------------------------------------------------

// Step 3: the new owner is at the unit limit of the unit's side.
bool refusedByUnitLimit(const tTypeInfo& t, int32_t newPlayer) {
    return t.kind == TYPEKIND_UNIT && atUnitLimit(newPlayer, t.side);
}

// Step 4: a second unique building is refused; otherwise the slot moves.
bool takeUniqueSlot(uint16_t id, const tObject& o, int32_t newPlayer) {
    const int slot = keySlotOf(o.tipo);
    // With no player table there is nothing to record, so the change is allowed.
    if (slot < 0 || !players) return true;
    tPlayerState* to = players->state(newPlayer);
    // This test comes before either write, so a refusal leaves both players' slots as they were.
    // On success the old slot is emptied and the new one holds the id.
    if (to && to->keyBuildings[slot] != 0) return false;
    if (tPlayerState* from = players->state(o.player)) from->keyBuildings[slot] = 0;
    if (to) to->keyBuildings[slot] = id;
    return true;
}

void refundQueue(tObject& o) {
    const int count = o.get<uint8_t>(OFS_PROD_COUNT);
    // The count is capped at the six slots so that a larger stored value can't read past the
    // queue. Entries are two bytes each, so entry 3 lies at OFS_PROD_QUEUE + 6.
    for (int k = 0; k < count && k < kQueueSlots; ++k) {
        const uint16_t type = o.get<uint16_t>(OFS_PROD_QUEUE + 2 * k);
        // Credits o.player, so the refund must run while the object still belongs to the player
        // who is losing it.
        if (economy) economy->credit(o.player, typeInfoOrEmpty(type).price, CRED_UNIT);
    }
    o.set<uint8_t>(OFS_PROD_COUNT, 0);
    o.set<uint8_t>(OFS_PROD_SHOWN_COUNT, 0);
    o.set<int32_t>(OFS_PROD_PROGRESS, 0);
}

// Step 5 for a working building: its queue, research and espionage end.
void stopBuildingWork(uint16_t id, tObject& o) {
    if (o.tipo == 45) {
        // Each release shortens the list; bounded in case one does not.
        for (int k = 0; k < kQueueSlots && o.get<uint8_t>(OFS_PROD_COUNT) != 0; ++k) releaseHeldUnit(id, 0);
    } else {
        refundQueue(o);
    }
    if (o.tipo == 19 || o.tipo == 44) {
        o.set<uint8_t>(OFS_LAB_RESEARCHING, 0);
        o.set<uint8_t>(OFS_LAB_AUTO, 0);
        o.set<int32_t>(OFS_LAB_GOAL, 0);
        o.set<int32_t>(OFS_LAB_STEP, 0);
    }
    if (o.tipo == 46) cancelVirus(id, -1);
    if (o.tipo == 21 || o.tipo == 46) cancelSpyOperation(id);
}

void buildingLeavesOwner(uint16_t id, tObject& o, const tTypeInfo& t, int32_t techPlayer) {
    // A building that is dying, incomplete, demolished or off the map skips this part, but the
    // grid, ghost and base entries below are still dropped.
    if (isWorking(o) && onMap(o)) stopBuildingWork(id, o);
    o.statusFlags |= STATUSF_LOOK_CHANGED;
    o.flags &= ~OBJF_SELF_REPAIR;
    if (removalHooks.ghostRemove) removalHooks.ghostRemove(id);
    if (powerGrid) powerGrid->remove(id);
    // Uses techPlayer, the incoming value, because o.techOwner still holds the old one at this
    // point.
    if (t.side == 1 && o.get<uint16_t>(OFS_BUILDER_FX) == 0) o.set<uint8_t>(OFS_BUILD_OWNER, uint8_t(techPlayer));
    if (o.player != kNeutralPlayer && removalHooks.removeBaseBuilding)
        removalHooks.removeBaseBuilding(o.xCel, o.yCel, o.player);
}

// Step 6: a carried flag or box is put back; passengers are set down or lost.
void transportLeavesOwner(uint16_t id, tObject& o) {
    if (o.tipo == 1 || o.tipo == 31) {
        const uint16_t fx = o.get<uint16_t>(OFS_FLAG_CARRIED);
        // The stored id may be stale, so the carried object must be live, have a type from 178 to
        // 186 and name this transport as its source before it is dropped.
        if (isObjectIdInRange(fx) && objectLists && objectLists->isLive(fx) && objectPool[fx].tipo >= 178 &&
            objectPool[fx].tipo <= 186 && objectPool[fx].get<uint16_t>(OFS_FX_SOURCE) == id)
            dropCarriedObject(fx, true);
        return;
    }
    if (o.tipo == 8 && researchDone(o, 33)) ejectPassengers(id);
    else if (o.tipo == 8 || o.tipo == 32) killPassengers(o);
}

// Steps 9 and 11: the statistics and credit books of the owner the object
// leaves (made = false) or joins. Holograms count for nothing.
void book(uint16_t id, const tObject& o, int32_t player, bool made) {
    if ((o.flags & OBJF_HOLOGRAM) || !players) return;
    const int32_t price = typeInfoOrEmpty(o.tipo).price;
    players->countEvent(made ? STATEV_MAKE : STATEV_REMOVE, id, player);
    for (int32_t kind : {CRED_UNIT, CRED_TOTAL}) {
        if (made) players->addCreditStat(price, kind, player);
        else players->subCreditStat(price, kind, player);
    }
}

// Step 15: a working building rejoins the grid; defences guard again.
void buildingJoinsOwner(uint16_t id, tObject& o) {
    // Mirrors the test in buildingLeavesOwner: only a working building on the map rejoins the
    // grid, while the ghost and base entries are renewed in any case.
    if (onMap(o) && isWorking(o)) {
        joinPower(id);
        if (o.tipo == 18 || o.tipo == 42 || o.tipo == 43) {
            restartGuard(id, 0, 0);
            retarget(id);
        }
    }
    o.resetVisibility();
    if (creationHooks.ghostAdd) creationHooks.ghostAdd(id);
    if (o.player != kNeutralPlayer && creationHooks.addBaseBuilding)
        creationHooks.addBaseBuilding(id, o.tipo, o.xCel, o.yCel, o.player);
}

void unitJoinsOwner(uint16_t id, tObject& o) {
    if (!onMap(o)) return;
    if (o.flags & OBJF_COMMANDABLE) restartGuard(id, 0, 0);
    else if (orderQueue) orderQueue->queueOrder(id, tOrder{ORDEM_GUARD, 0, 0, 0, 255});
    retarget(id);
}

// The neutral player is the highest valid number and may own objects. Callers rely on this range
// when they narrow a player to uint8_t.
bool validPlayer(int32_t p) { return p >= 0 && p <= kNeutralPlayer; }

// Step 1: a domination marker holds the object; it hands the object to the
// new owner when it lets go (its end gives the object to techOwner).
bool deferredByDomination(tObject& o, int32_t newPlayer) {
    const uint16_t fx = o.fxAttached;
    if (!isObjectIdInRange(fx) || !objectLists || !objectLists->isLive(fx)) return false;
    const tObject& marker = objectPool[fx];
    if (marker.tipo != 89 && marker.tipo != 90) return false;
    // Only techOwner changes here. changeOwner still returns false, since the object keeps its
    // present owner for now.
    o.techOwner = uint8_t(newPlayer);
    return true;
}

}  // namespace

bool changeOwner(uint16_t id, int32_t newPlayer, int32_t techPlayer) {
    if (!isObjectIdInRange(id) || !validPlayer(newPlayer)) return false;
    if (techPlayer == -1) techPlayer = newPlayer;
    if (!validPlayer(techPlayer)) return false;
    tObject& o = objectPool[id];
    const tTypeInfo* tp = o.info();
    if (!tp || o.state == ST_DYING) return false;
    const tTypeInfo& t = *tp;
    if (deferredByDomination(o, newPlayer)) return false;
    if (o.player == newPlayer) return false;
    // The last test that can refuse, because takeUniqueSlot already moves the slot when it
    // succeeds. A refusal added after it would leave the slot with a player who doesn't own the
    // building.
    if (refusedByUnitLimit(t, newPlayer) || (t.kind == TYPEKIND_BUILDING && !takeUniqueSlot(id, o, newPlayer))) {
        o.techOwner = o.player;
        return false;
    }
    const int32_t oldPlayer = o.player;
    if (t.kind == TYPEKIND_BUILDING) buildingLeavesOwner(id, o, t, techPlayer);
    transportLeavesOwner(id, o);
    aiEvent(oldPlayer, IAEVENT_UNIT_REMOVED, id, 0);
    // Sight is withdrawn for the old player before o.player changes; addOwnSight below adds it for
    // the new one from that same field.
    if (onMap(o)) leaveSightBehind(id, oldPlayer);
    book(id, o, oldPlayer, false);
    o.player = uint8_t(newPlayer);
    o.techOwner = uint8_t(techPlayer);
    // Must follow the techOwner write, since what an object can hit may depend on that player's
    // research: hitsAir in object_actions.cpp asks it for type 9, for example.
    if (lista) lista->noteAttackClassChanged(id);
    // The owner-change marker shares its two bits with the cloak: for two turns
    // the object's allies pass over it while target choice catches up.
    o.flags |= OBJF_REDRAW | OBJF_CLOAKED_NOW | OBJF_CLOAKED_SET;
    book(id, o, newPlayer, true);
    // Home becomes the cell the object is entering, not the one it is leaving, and the old route
    // home is dropped.
    o.xHome = o.xNext;
    o.yHome = o.yNext;
    o.homeRoute = 255;
    if (onMap(o)) addOwnSight(id);
    dropFromSelections(id);
    // Orders are cleared before the object joins its owner, because unitJoinsOwner may queue a
    // guard order that a later clearing would remove.
    if (orderQueue) orderQueue->clearOrders(id);
    if (t.kind == TYPEKIND_BUILDING) buildingJoinsOwner(id, o);
    else if (t.kind == TYPEKIND_UNIT) unitJoinsOwner(id, o);
    aiEvent(newPlayer, IAEVENT_UNIT_GIVEN, id, 0);
    return true;
}

// --- leaving and entering the map ---------------------------------------------------

namespace {

template <class F>
void forFootprint(const tTypeInfo& t, int x, int y, F&& f) {
    for (int k = 0; k < kFootprintColumns; ++k)
        for (int i = 0; i < kFootprintRows; ++i)
            if (t.footprint[k][i]) f(x + k - 3, y + i - 4);
}

void clearCellMarks(uint16_t id, const tObject& o, const tTypeInfo& t) {
    if (!cellGrid) return;
    if (t.kind != TYPEKIND_UNIT) {
        forFootprint(t, o.xCel, o.yCel, [&](int cx, int cy) {
            // The cell is emptied only if it still names this object, so another object's entry
            // stays.
            if (cellGrid->objTer(cx, cy) == id) cellGrid->setObjTer(cx, cy, 0);
            cellGrid->clearBits(cx, cy, CELL_GROUND_ANCHOR | CELL_RESERV_TER);
        });
        return;
    }
    const int layer = t.ground ? LAYER_GROUND : LAYER_AIR;
    if (cellGrid->object(layer, o.xCel, o.yCel) == id) cellGrid->setObject(layer, o.xCel, o.yCel, 0);
    cellGrid->clearBits(o.xCel, o.yCel, cCellGrid::anchorBit(layer));
    // A moving unit is anchored in its present cell but reserves the next one, so a unit going
    // from (10, 10) to (11, 10) has marks in both.
    cellGrid->clearBits(o.xNext, o.yNext, cCellGrid::reservBit(layer));
}

void standStill(uint16_t id, tObject& o) {
    if (moveGrid) moveGrid->stopUnit(id);
    o.stMoveGuard = 0;
    o.set<uint8_t>(OFS_MOVE_PHASE, 0);
    o.flags &= ~OBJF_STOP_AT_CENTRE;
}

// The free cell nearest to (x, y) for the layer, or false.
bool nearestFreeCell(bool ground, int& x, int& y) {
    if (!cellGrid || !cCellGrid::inGrid(x, y)) return false;
    if (ground) {
        // The search moves x and y themselves, and the caller uses the changed values. The cell is
        // tested again afterwards, so a search that ends on a taken cell counts as a failure.
        findFreeGroundCell(x, y);
        return isFreeGroundCell(x, y);
    }
    findFreeAirCell(x, y);
    return cellGrid->objAer(x, y) == 0 && !cellGrid->reserved(LAYER_AIR, x, y);
}

// Uses cellGrid without a test: putOnMap gets here only after nearestFreeCell succeeded, which it
// can't do without a grid.
void enterCell(uint16_t id, tObject& o, const tTypeInfo& t) {
    const int layer = t.ground ? LAYER_GROUND : LAYER_AIR;
    cellGrid->setObject(layer, o.xCel, o.yCel, id);
    cellGrid->set(o.xCel, o.yCel, cCellGrid::anchorBit(layer) | cCellGrid::reservBit(layer));
    addOwnSight(id);
    if (lista) {
        const int range = cLista::guardRangeOf(id);
        // A guard range of 0 means the object watches no cells and gets no guard entry.
        if (range != 0) lista->addGuard(id, range, cLista::guardMinRangeOf(id));
        lista->objectEntersCell(id, o.xCel, o.yCel);
    }
    if (moveGrid) moveGrid->blockFootprint(id);
}

void resumeOrders(uint16_t id, tObject& o) {
    // Types 54 to 62 don't guard: they lie on the map with no order, 62 in the flag state and the
    // others in the box state.
    if (o.tipo < 54 || o.tipo > 62) {
        restartGuard(id, o.xCel, o.yCel);
        return;
    }
    o.order.order = ORDEM_NONE;
    o.state = o.tipo == 62 ? ST_FLAG : ST_BOX;
}

void startIdleLook(tObject& o, const tTypeInfo& t) {
    o.statusFlags |= STATUSF_LOOK_CHANGED;
    for (int n = 0; n < t.partCount && n < kTypeParts; ++n) {
        const int idle = t.idleAnim[n];
        // Parts already showing their idle animation are left alone.
        if (partAnim(o, n, PART_FRAME_CHANNEL) != idle) setPartAnim(o, n, idle);
    }
    o.resetVisibility();
}

}  // namespace

void removeFromMap(uint16_t id, bool canReturn) {
    if (!isObjectIdInRange(id)) return;
    tObject& o = objectPool[id];
    const tTypeInfo* tp = o.info();
    // A second call for an object already off the map ends here, so its marks and sight aren't
    // taken away twice.
    if (!tp || !onMap(o)) return;
    const tOrder none{ORDEM_NONE, 0, 0, 0, 255};
    if (passServices.leaveOrder) passServices.leaveOrder(id, none);
    if (passServices.startOrder) passServices.startOrder(id, none);
    if (lista) lista->objectLeavesCell(id, o.xCel, o.yCel);
    if (removalHooks.markObjectCells) removalHooks.markObjectCells(id);
    if (lista && lista->isGuard(id)) lista->removeGuard(id);
    // Must run before xNext and yNext are reset below, or the reservation of a unit caught between
    // two cells would stay behind.
    clearCellMarks(id, o, *tp);
    leaveSightBehind(id, o.player);
    if (moveGrid) moveGrid->unblockFootprint(id);
    dropFromSelections(id);
    // The bit is rewritten on every removal, so permission from an earlier one doesn't carry over.
    o.statusFlags = uint8_t((o.statusFlags & ~STATUSF_MAY_PUT_BACK) | (canReturn ? STATUSF_MAY_PUT_BACK : 0));
    o.xNext = o.xMem = o.xCel;
    o.yNext = o.yMem = o.yCel;
    o.flags |= OBJF_OFF_MAP;
    o.flags &= ~(OBJF_COMMANDABLE | OBJF_READY);
    standStill(id, o);
}

bool putOnMap(uint16_t id, int x, int y, bool onlyIfReturnable) {
    if (!isObjectIdInRange(id)) return false;
    tObject& o = objectPool[id];
    const tTypeInfo* tp = o.info();
    if (!tp || onMap(o) || o.state == ST_DYING) return false;
    if (onlyIfReturnable && !(o.statusFlags & STATUSF_MAY_PUT_BACK)) return false;
    // All refusals come before the first write, so a false result leaves the object's record
    // unchanged.
    if (!nearestFreeCell(tp->ground != 0, x, y)) return false;
    o.xCel = o.xNext = o.xMem = uint8_t(x);
    o.yCel = o.yNext = o.yMem = uint8_t(y);
    // Cells are 48 by 24 pixels. Cell (10, 20) starts at pixel (480, 480), and the type's origin
    // is added to that.
    o.xPix = o.xPixOld = int16_t(x * 48 + tp->originX);
    o.yPix = o.yPixOld = int16_t(y * 24 + tp->originY);
    o.altitude = 0;
    o.flags &= ~OBJF_OFF_MAP;
    o.flags |= OBJF_REDRAW | OBJF_COMMANDABLE;
    enterCell(id, o, *tp);
    resumeOrders(id, o);
    startIdleLook(o, *tp);
    // Comes after the orders have started, so the object begins at rest whatever movement state
    // they set.
    standStill(id, o);
    return true;
}

// --- death effects ------------------------------------------------------------------

namespace {

struct tDeathFx {
    uint16_t main = 0;
    uint16_t debris = 0;
};

tDeathFx unitDeathFx(const tObject& o, const tTypeInfo& t) {
    // The hologram test comes first, so a hologram ends with effect 122 whatever unit type it
    // shows.
    if (o.flags & OBJF_HOLOGRAM) return {122, 0};
    if (t.ground) {
        if (o.tipo == 49) return {196, 0};
        if (o.tipo == 50) return {113, 0};
        return {uint16_t(t.side == 0 ? 85 : 123), 0};
    }
    if (o.tipo == 11) return {116, 0};
    return {uint16_t(t.side == 0 ? 86 : 124), 0};
}

tDeathFx deathFxOf(const tObject& o, const tTypeInfo& t) {
    // The order of these tests matters, as later ranges include earlier types. Type 42 of side 1
    // gives 143 with debris 135, while type 12 of side 0 reaches the general building line and
    // gives 87 with debris 134.
    if (t.kind == TYPEKIND_UNIT && o.tipo < 224) return unitDeathFx(o, t);
    const int type = o.tipo;
    if (type >= 224 && type <= 254) return {88, 0};
    if (type == 18 || type == 24 || type == 42 || type == 43) return {uint16_t(t.side == 0 ? 142 : 143), 135};
    if (type == 256) return {85, 0};
    if (type < 257) return {uint16_t(t.side == 0 ? 87 : 125), 134};
    return {t.decoDeathFx(), t.decoDebrisFx()};
}

// Fragments around the debris point: the pass bound is drawn again before
// every pass, each offset is drawn until it lies inside the circle.
void scatterFragments(uint16_t debris, int32_t player, int x, int y) {
    const bool big = debris == 134;
    const int32_t extra = big ? 6 : 3, base = big ? 4 : 1, span = big ? 120 : 40, limit = big ? 3600 : 400;
    // Moving the draw out of the condition would change how many numbers are taken and shift every
    // later draw. The base guarantees at least four fragments for debris 134 and one for 135.
    for (int i = 0; i < rnd->nextInt(extra) + base; ++i) {  // draw: fragment count
        int g = 0, f = 0;
        do {
            g = rnd->nextInt(span) - span / 2;  // draw: fragment x
            f = rnd->nextInt(span) - span / 2;  // draw: fragment y
        } while (g * g + f * f > limit);
        tFxSpawn s;
        s.type = uint16_t(197 + rnd->nextInt(4));  // draw: fragment look
        s.player = uint8_t(player);
        s.dxPix = int16_t(x + g);
        s.dyPix = int16_t(y + (f >> 1));
        createFx(s);
    }
}

void setDecorationSwitch(const tObject& o) {
    // Needs both the trigger mark and one of the two death states, so a decoration removed in
    // another way leaves its switch alone.
    if (o.get<uint8_t>(OFS_DD_TRIGGERED) == 0) return;
    if (o.state != ST_DD_EXPLO && o.state != ST_DD_SMOKE) return;
    const int index = o.get<uint8_t>(OFS_DD_SWITCH);
    if (index < kTriggerSwitches && presenceHooks.setTriggerSwitch) presenceHooks.setTriggerSwitch(index, 1);
}

}  // namespace

void deathEffects(uint16_t id) {
    if (!isObjectIdInRange(id)) return;
    const tObject& o = objectPool[id];
    const tTypeInfo* tp = o.info();
    if (!tp || (o.tipo >= 54 && o.tipo <= 63)) return;
    const tTypeInfo& t = *tp;
    const tDeathFx fx = deathFxOf(o, t);
    const bool decoration = o.tipo >= 257 && o.tipo <= 383;
    // Taking off the type's origin gives the cell's corner, and 24 and 12 lead to its centre: cell
    // (10, 20) gives (504, 492). Decorations replace this with their aim point.
    int x = o.xPix - t.originX + 24, y = o.yPix - t.originY + 12;
    tFxSpawn s;
    s.player = o.player;
    if (decoration) {
        setDecorationSwitch(o);
        x = o.xPix + int16_t(t.aimPointX);
        y = o.yPix + int16_t(t.aimPointY);
        s.damage = t.decoDeathDamage();
        s.area = t.decoDeathArea();
        s.kind = fx.main;
    }
    s.dxPix = int16_t(x);
    s.dyPix = int16_t(y);
    if (fx.main != 0) {
        s.type = fx.main;
        const uint16_t made = createFx(s);
        // The remembered look is dropped only if an effect was really created, since the hook
        // needs its id.
        if (made != 0 && t.kind == TYPEKIND_BUILDING && presenceHooks.ghostRemoveIfSeen)
            presenceHooks.ghostRemoveIfSeen(id, made);
    }
    if (fx.debris == 0) return;
    tFxSpawn d;
    d.type = fx.debris;
    d.player = o.player;
    d.dxPix = int16_t(x);
    d.dyPix = int16_t(y);
    createFx(d);
    // scatterFragments draws from rnd without testing it, so the test here is required.
    // Decorations whose debris is 134 or 135 scatter fragments too.
    if ((fx.debris == 134 || fx.debris == 135) && rnd) scatterFragments(fx.debris, o.player, x, y);
}

void spawnDeathEffect(uint16_t id) { deathEffects(id); }
