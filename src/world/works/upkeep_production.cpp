// Per-turn upkeep, the power refresh of buildings and unit production.
#include "world/works/upkeep_production.h"

#include <algorithm>

#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/economy/economy.h"
#include "world/economy/power_grid.h"
#include "world/map/cell_grid.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/orders/order_handlers.h"
#include "world/player_table.h"
#include "world/map/hero_records.h"
#include "world/map/max_hit_points.h"
#include "world/sight/targeting.h"
#include "world/life/unit_behaviours.h"

// Advances one object by one turn, mostly by reading and writing fields of its record in
// objectPool, with the object pass entering through the thin step functions at the end. Power work
// passes through powerAmount and powerDemandOf into powerGrid, where the refresh functions rewrite
// an entry when its value has changed. Production and self-building keep progress as hit points
// times 256, so fractions of a point carry over between turns. Hooks and most of the world
// pointers are tested before use, so a missing one skips its effect or gives a default.
tUpkeepHooks upkeepHooks;

namespace {

// Queue entries are two bytes wide, so the six slots fill the same 12 bytes that the panel's copy
// of the list takes in the checksum code.
constexpr int kQueueSlots = 6;
constexpr int32_t IAEVENT_BUILDING_DONE = 7;
constexpr int32_t IAEVENT_UNIT_PRODUCED = 10;


// Damage smoke, the demand refresh and the return to the grid after a freeze all depend on this
// test, so a state added here changes all three.
bool isWorking(const tObject& o) {
    return o.state != ST_DYING && o.state != ST_INCOMPLETE && o.state != ST_DEMOLISHED;
}

int32_t effectOf(const tObject& o, int research) { return researchDone(o, research) ? researchBonus(research) : 0; }

void aiEvent(int32_t player, int32_t event, uint16_t a, uint16_t b) {
    if (removalHooks.aiEvent) removalHooks.aiEvent(player, event, a, b);
}

const char* gameString(int32_t n) {
    // A missing hook and a missing text both become an empty string, so displayName can hand the
    // result on without a null test.
    const char* s = upkeepHooks.gameString ? upkeepHooks.gameString(n) : nullptr;
    return s ? s : "";
}

// Without a player table nobody counts as allied, and displayName then takes its outsider
// branches.
bool allied(int32_t a, int32_t b) { return players && players->relation(a, b) == STATUS_ALLY; }

}  // namespace

int32_t workTime(int32_t time, bool fast) {
    // The shift divides by 16: 800 becomes 50, while 10 becomes 0 and is raised to 1. The result
    // is a divisor in produce and selfWorkStep, so a zero would stop the game there.
    const int32_t t = fast ? time >> 4 : time;
    return t <= 0 ? 1 : t;
}

uint16_t powerAmount(uint16_t id) {
    const tObject& o = objectPool[id];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    int32_t amount = t.powerProduction;
    const bool high = cellGrid && cellGrid->highGround(o.xCel, o.yCel);
    switch (o.tipo) {
    case 22:
        // A wind value of 50 leaves the type's production unchanged; 70 adds 20 and 30 takes 20
        // away.
        if (creationHooks.windValue) amount += creationHooks.windValue() - 50;
        // The height bonus depends on the cell alone, whereas effectOf counts a bonus once
        // researchDone holds for this object.
        if (high) amount += researchBonus(12);
        amount += effectOf(o, 50);
        break;
    case 23: amount += effectOf(o, 51) + effectOf(o, 52); break;
    case 47:
        if (high) amount += researchBonus(92);
        amount += effectOf(o, 128);
        break;
    case 48: amount += effectOf(o, 129) + effectOf(o, 130); break;
    default: break;
    }
    // Weak wind can push the sum below zero. With production 30 and wind 10 it is -10, which the
    // cast alone would turn into 65526.
    return uint16_t(std::clamp(amount, 0, 0xFFFF));
}

int32_t powerDemandOf(uint16_t id) {
    const tObject& o = objectPool[id];
    // A power step costs the same on whatever building it sits, because its price is read from
    // type 27's record; the building's own type adds just the base demand.
    return o.get<uint8_t>(OFS_POWER_STEPS) * typeInfoOrEmpty(27).u16At(620) + typeInfoOrEmpty(o.tipo).powerDemand;
}

void joinPower(uint16_t id) {
    if (!powerGrid) return;
    if (typeInfoOrEmpty(objectPool[id].tipo).side == 0) powerGrid->connect(id, powerAmount(id), powerDemandOf(id));
    else powerGrid->addUnlinked(id, powerAmount(id), powerDemandOf(id));
}

const char* displayName(uint16_t id) {
    if (!isObjectIdInRange(id)) return "";
    const tObject& o = objectPool[id];
    const int32_t local = players ? players->localPlayer() : -1;
    // The order of these tests decides the name. A hologram is revealed to its owner's allies, and
    // other viewers fall through to the ordinary names. Types 50 and 51 share one name for
    // non-allies, and this comes before the hero lookup so that a hero's name cannot give the
    // difference away.
    if ((o.flags & OBJF_HOLOGRAM) && allied(local, o.player)) return gameString(90);
    if ((o.tipo == 50 || o.tipo == 51) && !allied(local, o.player)) return typeInfoOrEmpty(50).name;
    if (const tHeroInfo* hero = heroRecord(o.variant)) return hero->name;
    return typeInfoOrEmpty(o.tipo).name;
}

void freezeCountdown(uint16_t id) {
    tObject& o = objectPool[id];
    // An unfrozen object leaves here, so the rejoin below runs once, on the turn the count goes
    // from 1 to 0. With a count of 3 that is the third call.
    if (o.freeze == 0) return;
    o.freeze = uint16_t(o.freeze - 1);
    if (o.freeze != 0) return;
    // A building that was demolished, is dying or is still incomplete when the freeze ends stays
    // out of the grid.
    if (typeInfoOrEmpty(o.tipo).kind == TYPEKIND_BUILDING && isWorking(o)) joinPower(id);
    o.statusFlags |= STATUSF_LOOK_CHANGED;
    o.flags |= OBJF_REDRAW;
}

void regenerate(uint16_t id) {
    tObject& o = objectPool[id];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const int64_t maint = o.get<uint8_t>(OFS_MAINT);
    // The record's own tests first: the maximum (a hero's is its own) only
    // for a unit that could heal.
    if (!mayRegenerate(o)) return;
    const int64_t maxHp = maxHpOf(o);
    if (o.hp >= maxHp) return;
    // Health is handled as 16.16 fixed point: whole points in o.hp, the fraction in OFS_MAINT_ACC.
    // If the type's value is 65536 and upkeep is 50, a turn adds 32768, half a point. From 10
    // points the first turn stores 10 and a half, and the second reaches 11 with fraction 0.
    int64_t acc = maint * t.i32At(609) / 100 + (int64_t(o.hp) << 16) + o.get<uint16_t>(OFS_MAINT_ACC);
    // Clamping before the split drops the fraction at full health and keeps a negative sum from
    // wrapping in the unsigned fields.
    acc = std::clamp<int64_t>(acc, 0, maxHp << 16);
    o.set<uint16_t>(OFS_MAINT_ACC, uint16_t(acc & 0xFFFF));
    const uint16_t hp = uint16_t(acc >> 16);
    if (hp != o.hp) o.flags |= OBJF_STATUS_DIRTY;
    o.hp = hp;
}

void refreshDemand(uint16_t id) {
    const tObject& o = objectPool[id];
    // Group 0 means there is no grid entry to update, as refreshProduction also assumes.
    if (!isWorking(o) || !powerGrid || powerGrid->group(id) == 0) return;
    int32_t production = 0, demand = 0;
    powerGrid->query(id, &production, &demand, nullptr);
    const int32_t wanted = powerDemandOf(id);
    // The production just read is passed back unchanged, so this touches the demand half alone;
    // refreshProduction does the reverse.
    if (wanted != demand) powerGrid->replaceAmounts(id, production, wanted);
}

void refreshProduction(uint16_t id) {
    if (!powerGrid || powerGrid->group(id) == 0) return;
    int32_t production = 0, demand = 0;
    powerGrid->query(id, &production, &demand, nullptr);
    // joinPower enters the amount without the damage scaling, so the effect of damage on output
    // comes in through this refresh.
    const int32_t amount = scaleByDamage(id, powerAmount(id));
    if (amount != production) powerGrid->replaceAmounts(id, amount, demand);
}

namespace {

bool isResourceKind(const tObject& o) {
    const int type = o.tipo;
    const bool resource = type == 16 || type == 17 || type == 40 || type == 41 || type == 255;
    return resource && o.get<uint8_t>(OFS_SITE_KIND) != 0;
}

// The stored smoke id names a live smoke effect of this building (ids are
// reused once an effect ends): its source is the building, or, for a smoke
// type that keeps no source, it stands on the building's cell.
bool ownSmoke(uint16_t id, uint16_t fx, uint16_t smokeType) {
    // The range test must come first, since fx then indexes the pool.
    if (!isObjectIdInRange(fx) || !objectLists || !objectLists->isFx(fx)) return false;
    const tObject& s = objectPool[fx];
    const tObject& b = objectPool[id];
    if (s.tipo != smokeType || s.state < 128 || s.state > 159) return false;
    const uint16_t source = s.get<uint16_t>(OFS_FX_SOURCE);
    return source == id || (source == 0 && s.xCel == b.xCel && s.yCel == b.yCel);
}

}  // namespace

void damageSmoke(uint16_t id) {
    tObject& o = objectPool[id];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    if (t.smokeFx == 0 || isResourceKind(o)) return;
    // A building exactly at the threshold still smokes. Above it the stored id is forgotten, but
    // the effect itself is not removed here; its timer is merely no longer renewed.
    if (o.hp > t.smokeThreshold || !isWorking(o)) {
        o.set<uint16_t>(OFS_SMOKE_FX, 0);
        return;
    }
    const uint16_t fx = o.get<uint16_t>(OFS_SMOKE_FX);
    if (ownSmoke(id, fx, t.smokeFx)) {
        // Resetting the timer keeps one smoke effect going, where spawning each turn would pile up
        // new ones.
        objectPool[fx].set<int32_t>(OFS_FX_TIMER, t.smokeTimer);
        return;
    }
    tFxSpawn s;
    s.src = id;
    s.kind = s.type = t.smokeFx;
    s.damage = t.smokeDamage;
    s.timer = t.smokeTimer;
    s.area = t.smokeArea;
    s.paramA = 9;
    s.player = o.player;
    s.x = o.xCel;
    s.y = o.yCel;
    // Pixel centre of a 48 by 24 cell: cell (2, 3) gives (120, 84).
    s.dxPix = int16_t(o.xCel * 48 + 24);
    s.dyPix = int16_t(o.yCel * 24 + 12);
    // The id is kept so that the next call finds this effect through ownSmoke and renews it.
    o.set<uint16_t>(OFS_SMOKE_FX, createFx(s));
}

// --- production ---------------------------------------------------------------------

uint16_t spawnAtExit(const tObject& building, int32_t type) {
    const tTypeInfo& bt = typeInfoOrEmpty(building.tipo);
    tUnitSpawn spawn;
    spawn.type = type;
    spawn.player = building.player;
    spawn.x = building.xCel + bt.exitX;
    spawn.y = building.yCel + bt.exitY;
    return createUnit(spawn);
}

void equipAsProduced(const tObject& building, uint16_t id) {
    tObject& u = objectPool[id];
    u.xHome = building.xHome;
    u.yHome = building.yHome;
    u.homeRoute = building.homeRoute;
    // Only the automatic-ability bits are taken from the building; the unit's other flags stay as
    // createUnit left them.
    u.flags = (u.flags & ~OBJF_AUTO_ABILITIES) | (building.flags & OBJF_AUTO_ABILITIES);
    u.chasePercent = building.chasePercent;
    u.retreatPercent = building.retreatPercent;
    const bool noChase = u.tipo == 0 || u.tipo == 1 || u.tipo == 25 || u.tipo == 31;
    // Must precede the range below, which is derived from this percentage: 60 gives a range of 3,
    // and 0 gives 0.
    if (noChase) u.chasePercent = 0;
    u.chaseRange = uint8_t(u.chasePercent / 20);
    u.retreatHp = uint16_t(u.hp * u.retreatPercent / 100);
    const tOrder rally{uint8_t(ORDEM_ATTACK | 0x80), building.get<uint8_t>(OFS_RALLY_X),
                       building.get<uint8_t>(OFS_RALLY_Y), 0, building.get<uint8_t>(OFS_RALLY_ROUTE)};
    if (orderQueue) orderQueue->queueOrder(id, rally);
}

namespace {

// False when the unit could not be placed.
bool deliver(uint16_t factoryId, uint16_t type) {
    tObject& f = objectPool[factoryId];
    const uint16_t u = spawnAtExit(f, type);
    // Leaves before anything is counted or announced, so produce can retry on later turns without
    // repeating those effects.
    if (u == 0) return false;
    if (players) players->countEvent(STATEV_MAKE, u, PLAYER_LOCAL);
    equipAsProduced(f, u);
    aiEvent(f.player, IAEVENT_UNIT_PRODUCED, u, factoryId);
    if (isLocalPlayer(f.player)) {
        if (upkeepHooks.unitProduced) upkeepHooks.unitProduced(factoryId, u);
        if (atUnitLimit(f.player, typeInfoOrEmpty(type).side) && upkeepHooks.showNotice) upkeepHooks.showNotice(441);
    } else if (type == 50 && upkeepHooks.critterAppears) {
        upkeepHooks.critterAppears(u);
    }
    return true;
}

void advanceQueue(uint16_t id, tObject& f) {
    // The stored count is capped at the slot number so the shift stays inside the queue. Entries
    // A, B, C become B, C, 0 and the count goes from 3 to 2.
    const int count = std::min<int>(f.get<uint8_t>(OFS_PROD_COUNT), kQueueSlots);
    for (int k = 1; k < count; ++k) f.set<uint16_t>(OFS_PROD_QUEUE + 2 * (k - 1), f.get<uint16_t>(OFS_PROD_QUEUE + 2 * k));
    if (count > 0) f.set<uint16_t>(OFS_PROD_QUEUE + 2 * (count - 1), 0);
    f.set<uint8_t>(OFS_PROD_COUNT, uint8_t(count > 0 ? count - 1 : 0));
    // The panel's copy is refreshed for the local owner, and only with no commands outstanding;
    // otherwise it keeps what it shows now.
    if (!isLocalPlayer(f.player) || f.get<uint8_t>(OFS_PROD_PENDING) != 0 || f.contOrders != 0) return;
    for (int k = 0; k < kQueueSlots; ++k)
        f.set<uint16_t>(OFS_PROD_SHOWN + 2 * k, f.get<uint16_t>(OFS_PROD_QUEUE + 2 * k));
    f.set<uint8_t>(OFS_PROD_SHOWN_COUNT, f.get<uint8_t>(OFS_PROD_COUNT));
    (void)id;
}

}  // namespace

int produce(uint16_t id) {
    tObject& f = objectPool[id];
    const tTypeInfo& ft = typeInfoOrEmpty(f.tipo);
    // At the unit limit the progress field is left alone, so work resumes from the same point
    // later. The return value tells the caller whether there was work: 0 here, 1 below even while
    // a finished unit waits.
    if (f.get<uint8_t>(OFS_PROD_COUNT) == 0 || atUnitLimit(f.player, ft.side)) return 0;
    int32_t efficiency = powerGrid ? powerGrid->workRate(id) : 256;
    clampRateByDamage(id, efficiency);
    const uint16_t type = f.get<uint16_t>(OFS_PROD_QUEUE);
    const tTypeInfo& t = typeInfoOrEmpty(type);
    const int64_t time = workTime(t.buildTime, fastWorkFor(f.player));
    const int64_t full = int64_t(t.maxHp) << 8;
    // A rate of 256 is full speed. For 100 hit points and a time of 50 it adds 512 per turn
    // towards 25600, which takes 50 turns; a rate of 128 takes 100. The cap holds a waiting unit
    // at exactly full.
    const int64_t progress = std::min<int64_t>(f.get<int32_t>(OFS_PROD_PROGRESS) + int64_t(t.maxHp) * efficiency / time, full);
    f.set<int32_t>(OFS_PROD_PROGRESS, int32_t(progress));
    f.statusFlags |= STATUSF_LOOK_CHANGED;
    f.flags |= OBJF_STATUS_DIRTY;
    if (progress < full) return 1;
    // A finished unit with no cell to stand on (the map around is full, the
    // pool has no room) waits in the queue, paid for, and leaves on the first
    // turn a cell frees (the queue's cancel still refunds it).
    if (!deliver(id, type)) return 1;
    // Reset after delivery succeeds, so the next entry in the queue starts from nothing.
    f.set<int32_t>(OFS_PROD_PROGRESS, 0);
    advanceQueue(id, f);
    return 1;
}

// --- robot-side buildings -----------------------------------------------------------

namespace {

uint8_t stateAfterSelfConstruction(int type) {
    switch (type) {
    case 36: case 39: return ST_REFINING;
    case 40: return ST_EXTRACTING;
    case 41: return ST_PROCESSING;
    case 42: case 43: return ST_GUARD;
    case 44: return ST_RESEARCH;
    case 45: return ST_RECYCLE;
    case 46: return ST_INTELLIGENCE;
    case 47: case 48: return ST_GENERATING_ENERGY;
    default: return ST_MAKING;
    }
}

void selfConstructionDone(uint16_t id, tObject& o) {
    o.state = stateAfterSelfConstruction(o.tipo);
    if (powerGrid) powerGrid->addUnlinked(id, powerAmount(id), powerDemandOf(id));
    // selfDismantle keeps its fraction in this same field. Left at the full value, it would make
    // the first dismantling step remove all the hit points at once.
    o.set<int32_t>(OFS_BUILD_PROGRESS, 0);
    o.flags |= OBJF_COMMANDABLE;
    o.flags &= ~OBJF_PREPAID;
    aiEvent(o.player, IAEVENT_BUILDING_DONE, id, 0);
    if (isLocalPlayer(o.player) && upkeepHooks.buildingCompleted) upkeepHooks.buildingCompleted(id, 396, true);
}

// Hit points x 256 a robot-side building builds or takes down in a turn.
int64_t selfWorkStep(const tObject& o, int64_t maxHp) {
    // With 500 hit points and a work time of 100 the step is 1280, or 5 points a turn.
    return maxHp * 256 / workTime(typeInfoOrEmpty(o.tipo).buildTime, fastWorkFor(o.player));
}

void markWorked(tObject& o) {
    o.flags |= OBJF_STATUS_DIRTY;
    o.statusFlags |= STATUSF_LOOK_CHANGED;
}

}  // namespace

void selfConstruct(uint16_t id) {
    tObject& o = objectPool[id];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const int64_t maxHp = maxHpOf(o);
    if (maxHp == 0) return;
    const int64_t step = selfWorkStep(o, maxHp);
    const int64_t old = o.get<int32_t>(OFS_BUILD_PROGRESS);
    const int64_t progress = std::min(old + step, maxHp << 8);
    o.set<int32_t>(OFS_BUILD_PROGRESS, int32_t(progress));
    // Adds just the whole points gained this turn, so damage taken during construction is not
    // undone. Progress going from 1000 to 2280 moves from 3 to 8 whole points and adds 5.
    o.hp = uint16_t(o.hp + (progress >> 8) - (old >> 8));
    // Worked out afresh from total progress, so rounding does not build up: at 250 of 500 points,
    // a price of 1000 gives 500.
    o.set<int32_t>(OFS_BUILD_PAID, int32_t(int64_t(t.price) * (progress >> 8) / maxHp));
    o.set<uint8_t>(OFS_PERCENT_SHOWN, uint8_t(std::max<int64_t>(1, (progress >> 8) * 100 / maxHp)));
    markWorked(o);
    // Equality is enough because the sum was capped at this value.
    if (progress == maxHp << 8) selfConstructionDone(id, o);
}

void selfDismantle(uint16_t id) {
    tObject& o = objectPool[id];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const int64_t maxHp = maxHpOf(o);
    if (maxHp == 0) return;
    const int64_t total = o.get<int32_t>(OFS_BUILD_PROGRESS) + selfWorkStep(o, maxHp);
    const int64_t oldHp = o.hp;
    const int64_t newHp = std::max<int64_t>(0, oldHp - (total >> 8));
    // Whole points come off the hit points and the remainder, 0 to 255, waits for the next turn.
    o.set<int32_t>(OFS_BUILD_PROGRESS, int32_t(total & 255));
    o.hp = uint16_t(newHp);
    // The refund is the difference of two rounded shares, so the turns add up without drift. With
    // price 100 and 300 maximum points, going from 300 to 299 pays 100 - 99 = 1, and the next
    // point pays 99 - 99 = 0. Points lost to damage between turns are not refunded.
    const int64_t refund = oldHp * t.price / maxHp - int64_t(t.price) * newHp / maxHp;
    if (economy && refund != 0) economy->credit(o.player, int32_t(refund), CRED_BUILD);
    o.set<uint8_t>(OFS_PERCENT_SHOWN, uint8_t(std::max<int64_t>(1, newHp * 100 / maxHp)));
    markWorked(o);
    // Continues past here once the step covers all the points that were left. The removal is
    // counted before killObject, while the id still stands for this building.
    if ((total >> 8) < oldHp) return;
    if (players) players->countEvent(STATEV_REMOVE, id, PLAYER_LOCAL);
    if (passServices.killObject) passServices.killObject(id);
}

// The entry points the object pass calls.
void powerNeed(uint16_t id) { refreshDemand(id); }
void damageEffects(uint16_t id) { damageSmoke(id); }
// Hands produce's 0 or 1 back to the object pass.
int productionStep(uint16_t id) { return produce(id); }
void energyStep(uint16_t id) { refreshProduction(id); }
void selfBuildStep(uint16_t id) { selfConstruct(id); }
void takeDownStep(uint16_t id) { selfDismantle(id); }
