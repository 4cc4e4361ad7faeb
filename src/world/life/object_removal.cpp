// The death of an object: removal from the battlefield and what it leaves behind.
#include "world/life/object_removal.h"

#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/economy/economy.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/map/battle_map.h"
#include "world/map/cell_grid.h"
#include "world/movement/move_grid.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/life/unit_behaviours.h"

tRemovalHooks removalHooks;

namespace {

// What the steps of one removal share.
struct tDeath {
    uint16_t id;
    tObject& o;
    const tTypeInfo& t;
    int32_t p;
    int x, y;
    uint16_t cause;
    bool wasSelected = false;
    bool wasPartnerSelected = false;
};

constexpr int kHeldSlots = 6;      // a type-45 building's held-unit list
constexpr int kCarriedSlots = 6;   // a transport's carried list

bool researchDone(int32_t research, int32_t player) {
    return researchTree && researchTree->isCompleted(research, player) != 0;
}

tPlayerState* playerState(int32_t p) { return players ? players->state(p) : nullptr; }

void aiEvent(int32_t player, int32_t event, uint16_t a, uint16_t b) {
    if (removalHooks.aiEvent) removalHooks.aiEvent(player, event, a, b);
}

// Every footprint cell of a building (mask byte 1), columns outer, rows inner.
template <class F>
void forEachFootprintCell(const tDeath& d, F&& f) {
    for (int col = 0; col < kFootprintColumns; ++col)
        for (int row = 0; row < kFootprintRows; ++row)
            if (d.t.footprint[col][row] == 1) f(d.x - 3 + col, d.y - 4 + row);
}

void leaveCells(const tDeath& d) {
    if (!lista) return;
    if (d.t.kind == TYPEKIND_UNIT) {
        lista->objectLeavesCell(d.id, d.x, d.y);
        return;
    }
    forEachFootprintCell(d, [&](int cx, int cy) { lista->objectLeavesCell(d.id, cx, cy); });
    if (powerGrid) powerGrid->remove(d.id);
    if (d.p != kNeutralPlayer && removalHooks.removeBaseBuilding) removalHooks.removeBaseBuilding(d.x, d.y, d.p);
}

void clearCellWords(const tDeath& d) {
    if (!cellGrid) return;
    tObject& o = d.o;
    if (d.t.kind != TYPEKIND_UNIT) {
        forEachFootprintCell(d, [&](int cx, int cy) {
            cellGrid->setObjTer(cx, cy, 0);
            cellGrid->clearBits(cx, cy, CELL_GROUND_ANCHOR | CELL_RESERV_TER);
        });
        return;
    }
    const int layer = d.t.ground ? LAYER_GROUND : LAYER_AIR;
    cellGrid->setObject(layer, d.x, d.y, 0);
    cellGrid->clearBits(d.x, d.y, cCellGrid::anchorBit(layer));
    cellGrid->clearBits(o.xNext, o.yNext, cCellGrid::reservBit(layer));
}

// A guard whose best target or in-range list still names the object (its ring
// did not cover the cell the object left) forgets it here, so no guard keeps
// a target whose id may be freed.
void forgetInGuardLists(uint16_t id) {
    for (uint16_t g = 1; g < kGuardObjects; ++g) {
        // Removing an id a list does not hold leaves the list as it is; once
        // no list holds it, the lists need no walk.
        if (lista->mayBeListed(id)) lista->listRemove(lista->listaGuard[g], id);
        if (lista->guardBest[g] == id) lista->pickBestTarget(g);
    }
}

void leaveSight(const tDeath& d) { leaveSightBehind(d.id, d.p); }

void leaveSelection(tDeath& d) {
    if (d.o.flags & OBJF_SELECTED) {
        if (removalHooks.toggleSelection) removalHooks.toggleSelection(d.id);
        d.wasSelected = true;
    }
    d.wasPartnerSelected = (d.o.flags & OBJF_PARTNER_SELECTED) != 0;
    if (removalHooks.removePartnerSelection) removalHooks.removePartnerSelection(d.id);
    if (removalHooks.removeFromUnitGroups) removalHooks.removeFromUnitGroups(d.id);
}

void becomeDying(tObject& o) {
    o.flags |= OBJF_OFF_MAP;
    o.flags &= ~(OBJF_COMMANDABLE | OBJF_ASSIST | OBJF_REDRAW | OBJF_READY);
    o.state = ST_DYING;
    o.stMoveGuard = ST_GUARD_WAITING;
    o.order.order = ORDEM_DIE;
    o.stateTimer = kDyingTimer;
}

void refundProduction(const tDeath& d) {
    if (d.t.kind != TYPEKIND_BUILDING || d.o.tipo == 45 || !economy) return;
    const int count = d.o.get<uint8_t>(OFS_PROD_COUNT);
    // The entry in production (0) is not refunded; the list holds six at most.
    for (int k = 1; k < count && k < kHeldSlots; ++k) {
        const uint16_t type = d.o.get<uint16_t>(OFS_PROD_QUEUE + 2 * k);
        economy->credit(d.p, typeInfoOrEmpty(type).price, CRED_UNIT);
    }
}

}  // namespace

// Steps 1 to 14: the object leaves the battlefield and becomes ST_DYING.
static void takeOffBattlefield(tDeath& d) {
    aiEvent(d.p, IAEVENT_UNIT_REMOVED, d.id, 0);
    if (removalHooks.dropOrderEffects) removalHooks.dropOrderEffects(d.id);
    if (d.p != kNeutralPlayer && removalHooks.seeCell) removalHooks.seeCell(d.x, d.y, d.p);
    leaveCells(d);
    if (d.o.moveTarget != 0) {
        objectPool[d.o.moveTarget].releaseRef();
        d.o.moveTarget = 0;
    }
    if ((d.o.state == ST_TREE_BURNING || d.o.state == ST_DEAD_TREE_BURNING) && moveGrid)
        moveGrid->lowerCost(d.x, d.y, 1, LAYER_GROUND, 10);
    if (removalHooks.markObjectCells) removalHooks.markObjectCells(d.id);
    if (lista && lista->isGuard(d.id)) lista->removeGuard(d.id);
    clearCellWords(d);
    if (lista) forgetInGuardLists(d.id);
    leaveSight(d);
    if (moveGrid) moveGrid->unblockFootprint(d.id);
    leaveSelection(d);
    becomeDying(d.o);
    d.o.order.x = 0;
    d.o.order.y = 0;
    if (d.o.fxAttached != 0 && passServices.setEffectStrength) passServices.setEffectStrength(d.o.fxAttached, 0);
}

namespace {

// The wreck animation at the object's sprite.
void createWreck(const tDeath& d) {
    tFxSpawn s;
    s.type = 135;
    s.player = uint8_t(d.p);
    s.dxPix = int16_t(d.o.xPix - d.t.originX + 24);
    s.dyPix = int16_t(d.o.yPix - d.t.originY + 12);
    createFx(s);
}

// A scrap heap worth at most the dying type's price. The amount is unsigned
// and halves until it fits; a price of 0 stops at 0 rather than halving an
// amount that never gets below the ratio's worth for ever.
void tryScrap(const tDeath& d) {
    const tTypeInfo& scrap = typeInfoOrEmpty(256);
    const uint32_t base = scrap.u32At(881);
    const uint32_t half = base / 2;
    uint32_t amount = uint32_t(rnd->nextInt(int32_t(half & 0x7FFFFFFF))) + half;  // draw: scrap amount
    while (amount / kScrapRatio > d.t.price && amount != 0) amount >>= 1;
    if (amount <= scrap.u32At(885)) return;
    if (cellGrid && cellGrid->has(d.x, d.y, CELL_OBJ_TER_MASK | CELL_RESERV_TER)) return;
    const int32_t kindB = rnd->nextInt(4);  // draw: scrap look
    createSite(256, kNeutralPlayer, d.x, d.y, int32_t(amount), 2, uint8_t(kindB), false);
}

// chanceDraw: 3 = one in three, 4 = three in four; 0 = counts as not drawn.
void wreckOrScrap(const tDeath& d, int chanceDraw) {
    if (d.cause == DEATH_NO_CAUSE || (d.o.flags & OBJF_HOLOGRAM) || !rnd) return;
    bool drawn = false;
    if (chanceDraw == 3) drawn = rnd->nextInt(3) == 0;  // draw: wreck or scrap
    if (chanceDraw == 4) drawn = rnd->nextInt(4) < 3;   // draw: wreck or scrap
    const tPlayerState* s = playerState(d.p);
    const bool noScrap = s && s->noScrap != 0;
    if (drawn && !noScrap && d.cause == DEATH_DESTROYED) tryScrap(d);
    else createWreck(d);
}

}  // namespace

// A passenger dies inside its transport. It gives back the reference the
// transport held on it and the references its own current order holds, as
// leaving the order would (its target and its move target), so that nothing
// it named stays pinned in the pool for ever.
void killCarriedUnit(uint16_t qid) {
    if (!isObjectIdInRange(qid)) return;
    tObject& q = objectPool[qid];
    q.releaseRef();
    if (!(q.flags & OBJF_HOLOGRAM) && players) players->countEvent(STATEV_DEATH, qid, PLAYER_LOCAL);
    if (removalHooks.removeFromUnitGroups) removalHooks.removeFromUnitGroups(qid);
    if (passServices.leaveOrder) passServices.leaveOrder(qid, tOrder{ORDEM_DIE, 0, 0, DEATH_DESTROYED, PATH_NONE});
    if (q.moveTarget != 0) {
        objectPool[q.moveTarget].releaseRef();
        q.moveTarget = 0;
    }
    q.flags &= ~(OBJF_COMMANDABLE | OBJF_ASSIST | OBJF_REDRAW | OBJF_READY);
    q.state = ST_DYING;
    q.stMoveGuard = ST_GUARD_WAITING;
    q.order.order = ORDEM_DIE;
    q.order.obj = DEATH_DESTROYED;
    q.stateTimer = kDyingTimer;
    aiEvent(q.player, IAEVENT_UNIT_REMOVED, qid, 0);
}

// Passengers die with their transport.
void killPassengers(tObject& transport) {
    const int count = transport.get<uint8_t>(OFS_CARRIED_COUNT);
    for (int k = 0; k < count && k < kCarriedSlots; ++k) killCarriedUnit(transport.get<uint16_t>(OFS_UNIT_KIND + 2 * k));
    transport.set<uint8_t>(OFS_CARRIED_COUNT, 0);
    transport.set<uint16_t>(OFS_CARRIED_WEIGHT, 0);
}

namespace {

void clearKeyBuilding(const tDeath& d, int slot) {
    if (tPlayerState* s = playerState(d.p)) s->keyBuildings[slot] = 0;
}

// Every hologram of the player dies with the building that projects them.
void killHolograms(const tDeath& d) {
    if (!objectLists || !objectLists->beginNestedUnitWalk()) return;
    for (uint16_t h = objectLists->nextUnit(); h != 0; h = objectLists->nextUnit()) {
        const tObject& o = objectPool[h];
        if (!(o.flags & OBJF_HOLOGRAM) || o.player != d.p || o.state == ST_DYING) continue;
        spawnDeathEffect(h);
        if (passServices.killObject) passServices.killObject(h);
    }
    objectLists->endNestedUnitWalk();
}

void typeEleven(const tDeath& d) {
    if (!researchDone(36, d.o.techOwner) || (d.o.flags & OBJF_HOLOGRAM)) return;
    tFxSpawn s;
    s.type = 93;
    s.player = uint8_t(d.p);
    s.x = uint8_t(d.x);
    s.y = uint8_t(d.y);
    s.kind = 93;
    s.paramB = 9;
    s.damage = d.t.u16At(613);
    s.paramA = 1;
    s.area = d.t.u16At(615);
    createFx(s);
}

void siteComesBack(const tDeath& d) {
    createSite(255, kNeutralPlayer, d.x, d.y, d.o.get<int32_t>(OFS_SITE_AMOUNT), d.o.get<uint8_t>(OFS_SITE_KIND),
               d.o.get<uint8_t>(OFS_SITE_RICHNESS), false);
}

void keyBuildingDies(const tDeath& d) {
    switch (d.o.tipo) {
    case 12: clearKeyBuilding(d, 0); break;
    case 19: clearKeyBuilding(d, 1); break;
    case 21:
        clearKeyBuilding(d, 2);
        if (removalHooks.endMission) removalHooks.endMission(d.id);
        break;
    case 36:
        clearKeyBuilding(d, 3);
        killHolograms(d);
        break;
    case 44: clearKeyBuilding(d, 4); break;
    case 46:
        clearKeyBuilding(d, 5);
        if (removalHooks.resetVirusBuild) removalHooks.resetVirusBuild(d.id);
        if (removalHooks.endMission) removalHooks.endMission(d.id);
        break;
    default: break;
    }
}

void byType(const tDeath& d) {
    switch (d.o.tipo) {
    case 0: case 2: case 3: case 4: case 5: case 25: case 26: case 27: case 28: wreckOrScrap(d, 3); break;
    case 1: case 31: wreckOrScrap(d, d.o.get<uint16_t>(OFS_CARRIED_COUNT) != 0 ? 0 : 4); break;
    case 6: case 7: case 29: case 30: wreckOrScrap(d, 4); break;
    case 8:
        if (researchDone(33, d.o.techOwner)) ejectPassengers(d.id);
        else killPassengers(d.o);
        break;
    case 32: killPassengers(d.o); break;
    case 11: typeEleven(d); break;
    case 12: case 19: case 21: case 36: case 44: case 46: keyBuildingDies(d); break;
    case 62:
        if (battleMap && battleMap->gameType == 4) {
            if (tPlayerState* s = playerState(d.p)) s->flagObject = 0;
        }
        break;
    case 16: case 17: case 40: case 41: siteComesBack(d); break;
    case 50:
        // The count never drops below zero: a critter that changed hands
        // before it died may not have been counted in.
        if (d.o.techOwner == kNeutralPlayer && battleMap && battleMap->numAbo > 0) --battleMap->numAbo;
        break;
    default: break;
    }
}

// The units of types 25..31 and 33..35 the player has (type 32 not counted).
int32_t robotUnitCount(int32_t p) {
    static const int32_t kTypes[] = {35, 34, 33, 31, 30, 29, 28, 27, 26, 25};
    int32_t n = 0;
    if (players)
        for (int32_t type : kTypes) n += players->statistic(STAT_TOTAL, type, p);
    return n;
}

void dominate(const tDeath& d, uint16_t u, uint16_t strength) {
    tFxSpawn s;
    s.type = 89;
    s.player = uint8_t(d.p);
    s.target = u;
    const uint16_t fx = createFx(s);
    if (fx == 0) return;
    if (passServices.setEffectStrength) passServices.setEffectStrength(fx, strength);
    objectPool[u].flags &= ~OBJF_CLOAKED;
    if (lista) lista->retargetGuardsAt(u, d.x, d.y);
}

// A robot-side building gives back the type-25 unit it was made from.
void giveBackUnit(const tDeath& d) {
    if (robotUnitCount(d.p) >= 100) {
        if (isLocalPlayer(d.p) && removalHooks.showMessage) removalHooks.showMessage(441, 232);
        return;
    }
    tUnitSpawn spawn;
    spawn.type = 25;
    spawn.player = d.o.get<uint8_t>(OFS_BUILD_OWNER);
    spawn.x = d.x;
    spawn.y = d.y;
    const uint16_t u = createUnit(spawn);
    if (u == 0) return;
    tObject& unit = objectPool[u];
    if (players) players->countEvent(STATEV_MAKE, u, PLAYER_LOCAL);
    unit.hp = d.o.get<uint16_t>(OFS_BUILDER_HP);
    const uint16_t strength = d.o.get<uint16_t>(OFS_BUILDER_FX);
    if (strength != 0) dominate(d, u, strength);
    unit.flags &= ~OBJF_COMMANDABLE;
    unit.state = ST_FREEZE;
    unit.stateTimer = typeInfoOrEmpty(25).u8At(619);
    aiEvent(unit.player, IAEVENT_UNIT_REPLACES, u, d.id);
    if (d.wasSelected) {
        if (removalHooks.toggleSelection) removalHooks.toggleSelection(u);
        if (removalHooks.chooseForSelection) removalHooks.chooseForSelection();
    }
    if (d.wasPartnerSelected && removalHooks.addPartnerSelection) removalHooks.addPartnerSelection(u);
}

// A type-45 building sets its held units free whatever the cause (an
// eliminated player's too): a unit left inside would stay off the map and
// pinned for ever. Each release shortens the list; the loop is bounded by the
// list's size in case a release does not.
void releaseHeldUnits(const tDeath& d) {
    for (int k = 0; k < kHeldSlots && d.o.get<uint8_t>(OFS_PROD_COUNT) != 0; ++k) releaseHeldUnit(d.id, 0);
}

void buildingDies(const tDeath& d) {
    if (removalHooks.ghostRemove) removalHooks.ghostRemove(d.id);
    if (d.t.side == 1 && d.cause != DEATH_PLAYER_ELIMINATED) giveBackUnit(d);
    if (d.o.tipo == 45) releaseHeldUnits(d);
}

}  // namespace

void removeObject(uint16_t id) {
    if (!isObjectIdInRange(id)) return;
    tObject& o = objectPool[id];
    tDeath d{id, o, typeInfoOrEmpty(o.tipo), o.player, o.xCel, o.yCel, o.order.obj};
    takeOffBattlefield(d);
    refundProduction(d);
    byType(d);
    if (d.t.kind == TYPEKIND_BUILDING) buildingDies(d);
}

void leaveSightBehind(uint16_t id, int32_t player) {
    const tObject& o = objectPool[id];
    // The neutral owner's marker is made too: it is an object on every
    // machine, though its sight counts for nobody.
    const int radius = cLista::sightRadiusOf(id);
    if (lista && lista->sightCounts(player)) lista->removeSight(o.xCel, o.yCel, radius, kFullDisc);
    tFxSpawn s;
    s.type = 84;
    s.player = uint8_t(player);
    s.paramC = o.xCel;
    s.paramD = o.yCel;
    s.area = uint16_t(radius);
    createFx(s);
}
