// Order validation: the operand checks that make an order from another machine
// safe to run, the per-code rules, the repeat rule and the rewrites. Every
// machine reaches the same answer from the same synchronised state.
#include "world/orders/order_validation.h"

#include <algorithm>
#include <cstdlib>

#include "base/empty_hook.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/orders/spy_operations.h"
#include "world/map/map_size.h"
#include "world/movement/route_table.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start_parts.h"
#include "world/works/market.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"
#include "world/map/hero_records.h"

namespace {

// Upper bound for the y operand of a sell order, which operandOk tests: 7 passes, 8 is refused.
constexpr int kMarketSlots = 8;
// Bounds the list index that the cancel orders carry in obj. Two cancel rules also cap the stored
// count with it, so a larger count still admits no index above 5.
constexpr int kListSlots = 6;

bool isType(const tObject& o, std::initializer_list<int> types) {
    return std::find(types.begin(), types.end(), int(o.tipo)) != types.end();
}

// A type number alone does not tell a hologram from the real thing, so a rule that needs a real
// unit asks this beside its type test.
bool isReal(const tObject& o) { return !(o.flags & OBJF_HOLOGRAM); }

// The record obj names, for the rules that read it; for an obj that is an
// operand or out of the pool, the empty record 0 (no kind, no type).
const tObject& targetOf(const tOrder& order) { return objectPool[isObjectIdInRange(order.obj) ? order.obj : 0]; }

// ofs selects a 32-bit charge counter inside the object record. A counter exactly at kFullCharge
// already passes.
bool fullCharge(const tObject& o, uint16_t ofs) { return o.get<int32_t>(ofs) >= kFullCharge; }

// Only the owner's machine shows the text. Callers must return the same answer whether or not it
// was shown, because the check runs on every machine.
void refuseWith(uint16_t id, const tObject& u, int text) {
    if (isLocalPlayer(u.player)) showOrderMessage(id, text);
}

// --- operands ------------------------------------------------------------------------------

// The codes whose cell is a place to go or act on.
bool usesCell(int code) {
    // Codes outside this list may keep something else in x and y, such as the slot in y of
    // ORDEM_SELL_UNIT or the switch in x of ORDEM_REPAIR_RB, so operandsOk must not hold those
    // against the map.
    switch (code) {
    case ORDEM_MOVE: case ORDEM_ATTACK: case ORDEM_BUILD: case ORDEM_EXIT_POINT: case ORDEM_PATROL:
    case ORDEM_UNLOAD: case ORDEM_HARASS: case ORDEM_ADV_SETTINGS: case ORDEM_AIRSTRIKE: case ORDEM_SABOTAGE:
    case ORDEM_INSTALL_MINE: case ORDEM_ICBM: case ORDEM_MORPH: case ORDEM_UNLOAD_RB: case ORDEM_TELEPORT:
    case ORDEM_RADIOACTIVE_FOG: case ORDEM_RADIOACTIVE_FOG_AUTO: case ORDEM_INSTALL_FREEZE:
    case ORDEM_INCENDIARY: case ORDEM_INCENDIARY_AUTO:
        return true;
    default: return false;
    }
}

// The codes whose cell is the centre of a blast or device: it stays off the
// border, so every cell the effect covers lies in the grid.
bool usesBlastCell(int code) {
    // The codes here are a subset of usesCell, so their cell passes onMap first and is then
    // narrowed to the interior. The incendiary codes are absent and may aim at a border cell.
    switch (code) {
    case ORDEM_AIRSTRIKE: case ORDEM_INSTALL_MINE: case ORDEM_ICBM: case ORDEM_TELEPORT:
    case ORDEM_RADIOACTIVE_FOG: case ORDEM_RADIOACTIVE_FOG_AUTO: case ORDEM_INSTALL_FREEZE:
        return true;
    default: return false;
    }
}

// Only for these codes is the path byte checked against the player's routes.
bool usesRoute(int code) {
    return code == ORDEM_MOVE || code == ORDEM_ATTACK || code == ORDEM_EXIT_POINT || code == ORDEM_PATROL ||
           code == ORDEM_HARASS || code == ORDEM_ADV_SETTINGS;
}

// The codes whose obj may be 0 (no target: a cell, "all", "the nearest").
bool targetOptional(int code) {
    // Asked only when obj is 0 and the reference is checked at all. Passing here is not the last
    // word: a defence attacking with obj 0 gets through and is then refused in unitOrderRule.
    switch (code) {
    case ORDEM_GUARD: case ORDEM_MOVE: case ORDEM_ATTACK: case ORDEM_HOLD_POS: case ORDEM_GATHER: case ORDEM_RETURN:
    case ORDEM_RETREAT: case ORDEM_PATROL: case ORDEM_UNLOAD: case ORDEM_SCOUT: case ORDEM_SCATTER:
    case ORDEM_AIRSTRIKE: case ORDEM_NITRO: case ORDEM_SABOTAGE: case ORDEM_INSTALL_MINE: case ORDEM_FAST_REPEAT:
    case ORDEM_INVULNERABILITY: case ORDEM_STOP_RESEARCH: case ORDEM_STEALTH: case ORDEM_CANCEL_ESPIONAGE:
    case ORDEM_MAKE_VIRUS: case ORDEM_INCENDIARY: case ORDEM_KAMIKAZE: case ORDEM_ICBM: case ORDEM_NAPALM:
    case ORDEM_MORPH: case ORDEM_DEMOLISH_RB: case ORDEM_REPAIR_RB: case ORDEM_UNLOAD_RB: case ORDEM_CAMOUFLAGE:
    case ORDEM_TELEPORT: case ORDEM_SHIELD: case ORDEM_QUAD_DAMAGE: case ORDEM_RADIOACTIVE_FOG: case ORDEM_NOVA:
    case ORDEM_AMPLIFY: case ORDEM_SCATTER_AUTO: case ORDEM_INCENDIARY_AUTO: case ORDEM_RADIOACTIVE_FOG_AUTO:
    case ORDEM_RELEASE_FLAG: case ORDEM_INSTALL_FREEZE: case ORDEM_CANCEL_VIRUS:
        return true;
    default: return false;
    }
}

// Codes whose obj is an object but whose start ignores it: it is not checked.
bool targetIgnored(int code) {
    // A code listed here skips the isUnit test in operandsOk, so an obj that no longer lives does
    // not refuse the order.
    switch (code) {
    case ORDEM_EXIT_POINT: case ORDEM_GUARD: case ORDEM_MOVE: case ORDEM_HOLD_POS: case ORDEM_RETREAT: case ORDEM_PATROL:
    case ORDEM_SCOUT: case ORDEM_SCATTER: case ORDEM_NITRO: case ORDEM_INSTALL_MINE: case ORDEM_FAST_REPEAT:
    case ORDEM_INVULNERABILITY: case ORDEM_STOP_RESEARCH: case ORDEM_STEALTH: case ORDEM_CANCEL_ESPIONAGE:
    case ORDEM_MAKE_VIRUS: case ORDEM_ICBM: case ORDEM_NAPALM: case ORDEM_DEMOLISH_RB: case ORDEM_REPAIR_RB:
    case ORDEM_CAMOUFLAGE: case ORDEM_TELEPORT: case ORDEM_SHIELD: case ORDEM_QUAD_DAMAGE:
    case ORDEM_RADIOACTIVE_FOG: case ORDEM_NOVA: case ORDEM_AMPLIFY: case ORDEM_SCATTER_AUTO:
    case ORDEM_RADIOACTIVE_FOG_AUTO: case ORDEM_RELEASE_FLAG: case ORDEM_INSTALL_FREEZE:
    // These hold a reference like the others, but their obj is a type or an index.
    case ORDEM_BUILD: case ORDEM_MORPH: case ORDEM_CANCEL_VIRUS:
        return true;
    default: return false;
    }
}

// The building's footprint laid over (x, y) keeps every occupied or access
// cell on the map.
bool footprintOnMap(int type, int x, int y) {
    // Indexes the table without a bound of its own. operandsOk therefore calls this only after
    // operandOk has held the type below kTypeCount.
    const tTypeInfo& t = typeInfoTable[type];
    // The order's cell sits at column 3, row 4 of the footprint. For an order at (10, 20), entry
    // [0][0] lies on (7, 16). Entries that are 0 may hang over the map edge.
    for (int k = 0; k < kFootprintColumns; ++k)
        for (int i = 0; i < kFootprintRows; ++i)
            if (t.footprint[k][i] != 0 && !battleMapSize.onMap(x + k - 3, y + i - 4)) return false;
    return true;
}

bool researchIdOk(int research) {
    // Without a research tree the count is 0 and no id passes. Otherwise the smaller of the tree's
    // count and kMaxResearch is the first refused id.
    const int count = researchTree ? researchTree->researchCount() : 0;
    return research >= 0 && research < std::min(count, int(kMaxResearch));
}

// Here obj is a player index. The range and hasRow come before kind, so that the row is known to
// exist when it is read. The unit's own player is refused.
bool spyTargetOk(const tObject& u, uint16_t obj) {
    return obj < kMaxPlayers && obj != u.player && players && players->hasRow(obj) && players->kind(obj) != PLKIND_NONE;
}

// The operand of obj when it is not an object.
bool operandOk(const tObject& u, int code, const tOrder& order) {
    // These bounds protect the table and list accesses that the per-code rules make later without
    // testing again.
    switch (code) {
    case ORDEM_MAKE: case ORDEM_BUILD: case ORDEM_MORPH:
        return typeInfoTable && order.obj < kTypeCount;
    case ORDEM_RESEARCH: case ORDEM_SPY_RESEARCH_STEAL: return researchIdOk(order.obj);
    // The research id counts only when x is 1, the switch-on form. With another x, obj is left
    // unchecked, because no rule reads it.
    case ORDEM_AUTO_RESEARCH: return order.x != 1 || researchIdOk(order.obj);
    case ORDEM_SELL_UNIT: return order.y < kMarketSlots;
    case ORDEM_CANCEL_MAKE: case ORDEM_CANCEL_VIRUS: case ORDEM_CANCEL_REPAIR_RB: return order.obj < kListSlots;
    default:
        // The spy codes form a contiguous range, so they are tested by bounds.
        // ORDEM_SPY_RESEARCH_STEAL has its own case above because its obj is a research id, not a
        // player.
        if (code >= ORDEM_SPY_INFO && code <= ORDEM_SPY_ICBM_RB) return spyTargetOk(u, order.obj);
        return true;
    }
}

// Must pass before codeRule runs: the rules index the type table with obj and take the cell as
// lying on the map.
bool operandsOk(const tObject& u, int code, const tOrder& order) {
    if (usesCell(code) && !battleMapSize.onMap(order.x, order.y)) return false;
    if (usesBlastCell(code) && !battleMapSize.interior(order.x, order.y)) return false;
    // PATH_NONE needs no route. Any other path byte must name a route that exists for the unit's
    // own player, not just for some player.
    if (usesRoute(code) && order.path != PATH_NONE && !routeExists(u.player, pathRoute(order.path))) return false;
    // Two cases: obj 0 passes only for a code in targetOptional, and another id must be in the
    // unit lists. While objectLists is null, a nonzero id is refused.
    if (orderHoldsReference(code) && !targetIgnored(code)) {
        // An effect is no target: nothing may hold its id (see holdOrderRef).
        if (order.obj == 0 ? !targetOptional(code) : !(objectLists && objectLists->isUnit(order.obj))) return false;
    }
    if (!operandOk(u, code, order)) return false;
    // Comes after operandOk, since obj is used here as an index into the type table.
    if ((code == ORDEM_BUILD || code == ORDEM_MORPH) && !footprintOnMap(order.obj, order.x, order.y)) return false;
    return true;
}

}  // namespace

namespace {

// --- per-code rules ------------------------------------------------------------------------

bool isFactory(const tObject& u) { return isType(u, {12, 13, 14, 36, 37, 38}); }
// These types may guard and attack although unitOrderRule otherwise reserves such orders for
// units.
bool isDefence(const tObject& u) { return isType(u, {18, 42, 43}); }

bool typeUnlocked(const tObject& u, int type) {
    const int32_t needed = requiredResearchForType(type);
    return researchDone(u, needed);
}

// Refuses unless the factory builds the type, its list has room, the money covers the price and
// the research is done. Money equal to the price is enough.
bool makeOk(tObject& u, const tOrder& order) {
    const int count = u.get<uint8_t>(OFS_PROD_COUNT);
    // A count of 5 still passes and the new entry becomes the sixth; a count of 6 is refused. The
    // price lookup relies on operandOk having bounded obj.
    const bool ok = factoryMakesType(u.tipo, order.obj) && count <= 5 && economy &&
                    economy->available(u.player) >= typeInfoTable[order.obj].price && typeUnlocked(u, order.obj);
    // Affects the owner's machine alone; the returned answer does not depend on it.
    if (!ok && isLocalPlayer(u.player)) showProduction(u);
    return ok;
}

// Capacity: the transport takes the passenger's weight within its capacity
// (with the capacity research) and its passenger limit.
bool capacityOk(uint16_t id, const tObject& u, const tObject& transport, const tObject& passenger) {
    // u is whichever object received the order: the transport when loading, the passenger when
    // boarding. It serves only to choose who sees the refusal.
    const tTypeInfo* tt = transport.info();
    const tTypeInfo* pt = passenger.info();
    if (!tt || !pt) return false;
    int32_t capacity = tt->carryCapacity();
    // transportRule admits only types 8 and 32 as transports, so 109 is the research for type 32.
    const int research = transport.tipo == 8 ? 32 : 109;
    if (researchDone(transport, research)) capacity += researchBonus(research);
    const int32_t load = transport.get<uint16_t>(OFS_CARRIED_WEIGHT);
    // An exact fit passes. With capacity 10 and load 8, a weight of 2 gives 10 < 10 and boards,
    // while 3 gives 10 < 11 and is refused. A transport already at its passenger limit is refused
    // whatever the weight.
    if (capacity < load + pt->carriedWeight() || transport.get<uint8_t>(OFS_CARRIED_COUNT) >= tt->passengerLimit()) {
        refuseWith(id, u, 421);
        return false;
    }
    return true;
}

bool isPassenger(const tObject& transport, uint16_t unit) {
    // The passenger ids are 16-bit values in a row, from offset 0 to 10 past OFS_UNIT_KIND. The
    // cap of six keeps a larger stored count from reading beyond them.
    const int count = std::min<int>(transport.get<uint8_t>(OFS_CARRIED_COUNT), 6);
    for (int i = 0; i < count; ++i)
        if (transport.get<uint16_t>(OFS_UNIT_KIND + 2 * i) == unit) return true;
    return false;
}

// Judges loading, boarding and unloading for both transport types. It is the default of
// unitOrderRule, so a code without a case there and here is judged as an unload.
bool transportRule(uint16_t id, const tObject& u, int code, const tOrder& order) {
    const bool robot = code == ORDEM_LOAD_RB || code == ORDEM_TRANSPORT_RB || code == ORDEM_UNLOAD_RB;
    const int transportType = robot ? 32 : 8;
    const tObject* t = findObject(order.obj);
    switch (code) {
    case ORDEM_LOAD: case ORDEM_LOAD_RB:
        // A transport picks up only its own player's units.
        return isReal(u) && u.tipo == transportType && t && isGroundUnit(*t) && t->player == u.player &&
               capacityOk(id, u, u, *t);
    case ORDEM_TRANSPORT: case ORDEM_TRANSPORT_RB:
        // A unit boards only its own player's transport.
        return t && isReal(*t) && t->tipo == transportType && t->player == u.player && isGroundUnit(u) &&
               capacityOk(id, u, *t, u);
    default:
        if (!isReal(u) || u.tipo != transportType) return false;
        // A nonzero obj must be aboard. With obj 0 a single passenger is enough, and an empty
        // transport is refused with a message.
        if (order.obj != 0) return isPassenger(u, order.obj);
        if (u.get<uint8_t>(OFS_CARRIED_COUNT) != 0) return true;
        refuseWith(id, u, 423);
        return false;
    }
}

// Neutral buildings, types from 257 up and buildings of another side than 0 cannot be repaired.
// Ownership is not tested, so another player's building may pass.
bool repairOk(uint16_t id, const tObject& u, const tOrder& order) {
    const tObject* t = findObject(order.obj);
    if (!isReal(u) || u.tipo != 0 || !t || !isBuildingKind(*t) || t->player == kNeutralPlayer || t->tipo >= 257 ||
        typeSide(*t) != 0)
        return false;
    // A nonzero hero maximum replaces the one of the type. With a type maximum of 500 and a hero
    // maximum of 800, a building at 600 can still be repaired.
    uint16_t maxHp = t->info()->maxHp;
    if (t->variant != kNoHero && heroMaxHp(t->variant)) maxHp = heroMaxHp(t->variant);
    if (t->hp >= maxHp) return false;
    const int demolishers = t->get<uint8_t>(OFS_DEMOLISHERS);
    // A unit may turn from demolishing to repairing the same building if it is the only one at
    // work there. With one other demolisher, or with two or more in total, the repair is refused.
    const bool selfOnly = demolishers == 1 && u.state == ST_DEMOLISH && u.get<uint16_t>(OFS_WORK_TARGET) == order.obj;
    if (demolishers >= 2 || (demolishers == 1 && !selfOnly)) {
        refuseWith(id, u, 402);
        return false;
    }
    return true;
}

// Measures from the unit's next cell to the target's next cell, or to the order's cell when obj
// names no live object.
bool outsideMinimumRange(const tObject& u, const tOrder& order) {
    const tTypeInfo* t = u.info();
    int x = order.x, y = order.y;
    if (const tObject* target = findObject(order.obj)) {
        x = target->xNext;
        y = target->yNext;
    }
    // Without lista the answer is true, so the minimum range then refuses nothing. Missing type
    // data counts as a minimum range of 0.
    return !lista || !lista->inCircle(u.xNext, u.yNext, x, y, t ? t->minRange : 0);
}

// The divisor sets what share of the cost must be there at the start. At a cost of 500, divisor 1
// asks for 500, 10 for 50 and 100 for 5.
bool energyFor(const tObject& u, uint16_t id, int32_t divisor) { return energyOf(u) >= abilityCost(id) / divisor; }

}  // namespace

namespace {

// Codes 1..27.
bool unitOrderRule(uint16_t id, tObject& u, int code, tOrder& order) {
    const bool unit = isUnitKind(u);
    switch (code) {
    case ORDEM_GUARD: return (unit || isDefence(u)) && u.tipo != 62;
    case ORDEM_MOVE: case ORDEM_HOLD_POS: case ORDEM_RETREAT: case ORDEM_SCOUT: case ORDEM_SCATTER:
    case ORDEM_HARASS: case ORDEM_SCATTER_AUTO:
        return unit;
    // Nothing may attack itself. A unit may attack a bare cell with obj 0, but a defence needs a
    // target object.
    case ORDEM_ATTACK: return (unit || isDefence(u)) && order.obj != id && (unit || order.obj != 0);
    case ORDEM_MAKE: return makeOk(u, order);
    // With three entries in production the indices 0 to 2 pass; with none, no index does.
    case ORDEM_CANCEL_MAKE: return isFactory(u) && order.obj < std::min<int>(u.get<uint8_t>(OFS_PROD_COUNT), kListSlots);
    case ORDEM_BUILD:
        // Type 0 builds only buildings of side 0. ORDEM_MORPH is the counterpart for side 1.
        return isReal(u) && u.tipo == 0 && typeInfoTable[order.obj].kind == TYPEKIND_BUILDING &&
               typeSideOf(order.obj) == 0 && typeUnlocked(u, order.obj);
    case ORDEM_REPAIR: return repairOk(id, u, order);
    case ORDEM_DEMOLISH: {
        // For an id outside the pool, targetOf yields the empty record, which has no kind, so the
        // building test fails without a separate check.
        const tObject& t = targetOf(order);
        return isReal(u) && u.tipo == 0 && isBuildingKind(t) && typeSide(t) == 0 && t.player == u.player;
    }
    case ORDEM_EXIT_POINT: return isType(u, {12, 13, 14, 20, 36, 37, 38, 45});
    case ORDEM_GATHER: return isReal(u) && isType(u, {1, 31}) && (order.obj == 0 || isType(targetOf(order), {16, 17, 40, 41, 255, 256}));
    case ORDEM_RETURN:
        // The three 32-bit fields are joined by OR, so one nonzero load is enough to return. They
        // cover the same twelve bytes that isPassenger reads as six ids in a transport.
        return isReal(u) && isType(u, {1, 31}) &&
               (u.get<int32_t>(OFS_UNIT_KIND) | u.get<int32_t>(OFS_UNIT_KIND + 4) | u.get<int32_t>(OFS_UNIT_KIND + 8)) != 0 &&
               (order.obj == 0 || isType(targetOf(order), {12, 15, 36, 39}));
    case ORDEM_ESCORT:
        if (!unit || !isUnitKind(targetOf(order))) return false;
        // Escorting oneself has no one to follow, so the order is rewritten as a guard order at
        // the unit's next cell and accepted.
        if (order.obj == id) order = tOrder{ORDEM_GUARD, u.xNext, u.yNext, 0, PATH_NONE};
        return true;
    case ORDEM_PATROL:
        if (!unit) return false;
        // A patrol to the cell the unit already holds, without a route, has no way to cover and
        // becomes a guard order. Only the code changes; the cell stays.
        if (order.x == u.xNext && order.y == u.yNext && order.path == PATH_NONE) order.order = ORDEM_GUARD;
        return true;
    case ORDEM_ADV_SETTINGS: return unit || isType(u, {12, 13, 14, 20, 36, 37, 38});
    case ORDEM_AIRSTRIKE:
        // The last test takes the larger of the two axis distances. From (10, 10) a strike on (12,
        // 12) gives 2 and is refused, while (13, 10) gives 3 and passes.
        return isReal(u) && u.tipo == 8 && researchDone(u, 34) && fullCharge(u, OFS_STRIKE_CHARGE) &&
               u.get<uint8_t>(OFS_STRIKE_COUNT) == 0 &&
               std::max(std::abs(order.x - u.xCel), std::abs(order.y - u.yCel)) >= 3;
    default: return transportRule(id, u, code, order);
    }
}

// Selling and buying are given to the market, type 20, while going to the market is given to the
// unit. The roles of u and t in sellable swap accordingly.
bool marketRule(const tObject& u, int code, const tOrder& order) {
    const tObject& t = targetOf(order);
    // The market's player must be both holder and techOwner of the unit, so holding it is not
    // enough. A unit already on its way to a market is refused.
    auto sellable = [](const tObject& unit, const tObject& market) {
        return isUnitKind(unit) && typeSide(unit) == 0 && !isType(unit, {11, 49, 50}) && unit.player == market.player &&
               unit.techOwner == market.player && unit.state != ST_GOTO_MARKET;
    };
    if (code == ORDEM_SELL_UNIT) return u.tipo == 20;
    if (code == ORDEM_BUY_UNIT)
        return u.tipo == 20 && isReal(t) && !(t.flags & OBJF_OFF_MAP) && (t.flags & OBJF_COMMANDABLE) && sellable(t, u);
    return isReal(u) && t.tipo == 20 && sellable(u, t);
}

// Codes up to ORDEM_SPY_ICBM belong to type 21, the later ones to type 46. An operation starts
// only from phase 0, and the missile operations also need a hostile missile that is not yet
// marked.
bool spyRule(const tObject& u, int code) {
    const uint8_t phase = u.get<uint8_t>(OFS_SPY_PHASE);
    const bool human = code <= ORDEM_SPY_ICBM;
    if (u.tipo != (human ? 21 : 46) || phase != 0) return false;
    if (code == ORDEM_SPY_ICBM || code == ORDEM_SPY_ICBM_RB) return hasUnmarkedHostileMissile(u.player) != 0;
    return true;
}

// Codes 28..57.
bool abilityRuleA(uint16_t id, tObject& u, int code, const tOrder& order) {
    switch (code) {
    case ORDEM_NITRO: return isReal(u) && u.tipo == 2 && researchDone(u, 30) && energyFor(u, id, 100);
    case ORDEM_SABOTAGE: return isReal(u) && u.tipo == 2 && researchDone(u, 31) && fullCharge(u, OFS_SABOTAGE_CHARGE);
    case ORDEM_INSTALL_MINE:
        // The player's state is tested for null before it is read. At 99 mines one more may be
        // laid; at 100 the order is refused.
        return isReal(u) && u.tipo == 0 && researchDone(u, 28) && players && players->state(u.player) &&
               players->state(u.player)->mines <= 99;
    case ORDEM_FAST_REPEAT:
        return isReal(u) && u.tipo == 4 && researchDone(u, 39) && u.get<uint8_t>(OFS_ONE_SHOT) == 0 && energyFor(u, id, 1);
    case ORDEM_INVULNERABILITY:
        return isReal(u) && u.tipo == 7 && researchDone(u, 45) && u.get<uint8_t>(OFS_ONE_SHOT) == 0 && energyFor(u, id, 1);
    case ORDEM_RESEARCH: return isType(u, {19, 44}) && u.state == ST_RESEARCH;
    // Beyond the state that ORDEM_RESEARCH asks for, stopping needs research actually running in
    // the lab.
    case ORDEM_STOP_RESEARCH: return isType(u, {19, 44}) && u.state == ST_RESEARCH && u.get<uint8_t>(OFS_LAB_RESEARCHING);
    case ORDEM_STEALTH: return isReal(u) && u.tipo == 10 && researchDone(u, 44) && energyFor(u, id, 100);
    case ORDEM_SELL_UNIT: case ORDEM_BUY_UNIT: case ORDEM_GOTO_MARKET: return marketRule(u, code, order);
    case ORDEM_DOMINATION:
        // A unit with a hero record cannot be dominated; the incubation rule below has no such
        // limit. Both take their cost from the type data, not from abilityCost.
        return isReal(u) && u.tipo == 3 && researchDone(u, 37) && energyOf(u) >= u.info()->dominationCost() &&
               isUnitKind(targetOf(order)) && targetOf(order).variant == kNoHero;
    case ORDEM_INCUBATION:
        return isReal(u) && u.tipo == 3 && researchDone(u, 35) && energyOf(u) >= u.info()->incubationCost() &&
               isUnitKind(targetOf(order));
    case ORDEM_SPY_RESEARCH_STEAL: return isType(u, {21, 46}) && u.get<uint8_t>(OFS_SPY_PHASE) == 3;
    case ORDEM_CANCEL_ESPIONAGE: return u.tipo == 21 && u.get<uint8_t>(OFS_SPY_PHASE) == 1;
    case ORDEM_MAKE_VIRUS:
        // Ready and queued viruses share one limit. With a limit of 5, three ready and two queued
        // refuse another.
        return u.tipo == 46 && u.get<uint8_t>(OFS_VIRUS_READY) + u.get<uint8_t>(OFS_VIRUS_QUEUED) < u.info()->virusLimit();
    case ORDEM_CANCEL_VIRUS: return u.tipo == 46 && order.obj < u.get<uint8_t>(OFS_VIRUS_QUEUED);
    default:
        // spyRule looks at the centre and spyOrderAllowed at the chosen player; both must agree.
        if (code >= ORDEM_SPY_INFO && code <= ORDEM_SPY_ICBM_RB)
            return spyRule(u, code) && spyOrderAllowed(id, code, order);
        return false;
    }
}

}  // namespace

namespace {

// techToo also demands that the unit's techOwner is the building's player. Recycling asks for it,
// repair does not.
bool robotUnitOf(const tObject& unit, const tObject& building, bool techToo) {
    return isUnitKind(unit) && typeSide(unit) == 1 && unit.player == building.player &&
           (!techToo || unit.techOwner == building.player);
}

// Here the building, type 45, gets the order and t is the unit it calls. A unit already on its way
// for the same purpose is refused, so the call is not started twice.
bool callInOk(const tObject& u, int code, const tObject& t) {
    const bool recycle = code == ORDEM_RECYCLE_UNIT;
    if (!isReal(t) || (t.flags & OBJF_OFF_MAP) || !(t.flags & OBJF_COMMANDABLE) || u.tipo != 45) return false;
    if (t.state == (recycle ? ST_GOTO_RECYCLE : ST_GOTO_REPAIR)) return false;
    if (recycle) return robotUnitOf(t, u, true);
    return robotUnitOf(t, u, false) && u.get<uint8_t>(OFS_PROD_COUNT) <= 5;
}

// The mirror of callInOk: the unit gets the order and t is the building. Repair needs a free place
// in the building's list and a unit below its full hit points.
bool goInOk(const tObject& u, int code, const tObject& t) {
    if (!isReal(u) || t.tipo != 45) return false;
    if (code == ORDEM_GOTO_RECYCLE) return u.state != ST_GOTO_RECYCLE && robotUnitOf(u, t, true);
    const tTypeInfo* ut = u.info();
    return t.get<uint8_t>(OFS_PROD_COUNT) <= 5 && u.state != ST_GOTO_REPAIR && robotUnitOf(u, t, false) &&
           ut && u.hp < ut->maxHp;
}

// Codes 58..92.
bool abilityRuleB(uint16_t id, tObject& u, int code, const tOrder& order) {
    // Fetched for every code, even where obj is a type or an index. Only the cases whose obj is an
    // object may read t.
    const tObject& t = targetOf(order);
    const uint16_t oneShot = u.get<uint8_t>(OFS_ONE_SHOT);
    switch (code) {
    case ORDEM_INCENDIARY: case ORDEM_INCENDIARY_AUTO:
        if (!isReal(u) || u.tipo != 9 || !researchDone(u, 40) || !energyFor(u, id, 1)) return false;
        // The other conditions are tested first, so the message about distance appears only when
        // distance is the sole obstacle.
        if (outsideMinimumRange(u, order)) return true;
        refuseWith(id, u, 367);
        return false;
    case ORDEM_KAMIKAZE: return isReal(u) && u.tipo == 11 && researchDone(u, 36);
    case ORDEM_ICBM: return u.tipo == 12 && researchDone(u, 26) && fullCharge(u, OFS_MISSILE_CHARGE);
    case ORDEM_NAPALM: return isReal(u) && u.tipo == 5 && researchDone(u, 38) && energyFor(u, id, 10);
    case ORDEM_MORPH:
        return isReal(u) && u.tipo == 25 && typeInfoTable[order.obj].kind == TYPEKIND_BUILDING &&
               typeSideOf(order.obj) == 1 && typeUnlocked(u, order.obj);
    case ORDEM_DEMOLISH_RB: return isBuildingKind(u) && typeSide(u) == 1;
    // A switch that would change nothing is refused: x = 1 with self-repair already on, or x = 0
    // with it off.
    case ORDEM_REPAIR_RB:
        // The switch travels in x, as the start reads it.
        if (!isBuildingKind(u) || typeSide(u) != 1 || (order.x & 1) == ((u.flags & OBJF_SELF_REPAIR) ? 1 : 0)) return false;
        // Only switching on is refused at full hit points; switching off works at any value.
        if (order.x == 1 && u.hp >= u.info()->maxHp) {
            refuseWith(id, u, 387);
            return false;
        }
        return true;
    case ORDEM_RECYCLE_UNIT: case ORDEM_REPAIR_UNIT: return callInOk(u, code, t);
    case ORDEM_GOTO_RECYCLE: case ORDEM_GOTO_REPAIR: return goInOk(u, code, t);
    case ORDEM_CANCEL_REPAIR_RB: return u.tipo == 45 && order.obj < std::min<int>(u.get<uint8_t>(OFS_PROD_COUNT), kListSlots);
    case ORDEM_CLONE: return u.tipo == 36 && researchDone(u, 106) && fullCharge(u, OFS_CLONE_CHARGE) && isUnitKind(t);
    case ORDEM_HOLOGRAM: return u.tipo == 36 && researchDone(u, 105) && fullCharge(u, OFS_HOLOGRAM_CHARGE) && isUnitKind(t);
    case ORDEM_CAMOUFLAGE: return isReal(u) && isType(u, {26, 51}) && researchDone(u, 108) && energyFor(u, id, 100);
    case ORDEM_TELEPORT: return u.freeze == 0 && isReal(u) && u.tipo == 32 && researchDone(u, 111);
    case ORDEM_SHIELD: {
        // The shield effect itself, not the panel's copy of the switch: the
        // owner's machine holds that copy back while its toggle is in flight.
        const bool raised = u.holdFx != 0;
        // Only asking for the present state is refused: x = 1 while raised, x = 0 while lowered. A
        // value other than 0 and 1 passes in both states.
        return isReal(u) && isType(u, {33, 34, 35}) && researchDone(u, 136) && energyFor(u, id, 100) &&
               (raised ? order.x != 1 : order.x != 0);
    }
    case ORDEM_QUAD_DAMAGE: return isReal(u) && u.tipo == 28 && researchDone(u, 115) && oneShot == 0 && energyFor(u, id, 1);
    case ORDEM_RADIOACTIVE_FOG: case ORDEM_RADIOACTIVE_FOG_AUTO:
        if (!isReal(u) || u.tipo != 29 || !researchDone(u, 117) || !energyFor(u, id, 1)) return false;
        if (outsideMinimumRange(u, order)) return true;
        refuseWith(id, u, 367);
        return false;
    case ORDEM_NOVA:
        return u.freeze == 0 && isReal(u) && u.tipo == 27 && researchDone(u, 113) && energyOf(u) >= u.info()->novaCost();
    case ORDEM_ENERGY_STEAL:
        return isReal(u) && u.tipo == 27 && isBuildingKind(t) && t.tipo != 63 && t.tipo < 257 && researchDone(u, 112);
    case ORDEM_INCINERATE: case ORDEM_INCINERATE_AUTO:
        return isReal(u) && u.tipo == 30 && researchDone(u, 119) && energyFor(u, id, 1) && isUnitKind(t);
    case ORDEM_AMPLIFY: return isReal(u) && u.tipo == 34 && researchDone(u, 118) && oneShot == 0 && fullCharge(u, OFS_AMPLIFY_CHARGE);
    case ORDEM_RELEASE_FLAG: return isReal(u) && isType(u, {1, 31}) && u.get<uint16_t>(OFS_FLAG_CARRIED) != 0;
    case ORDEM_AUTO_RESEARCH:
        // x = 1 means on and any other value off. The order passes only if that differs from the
        // lab's present setting.
        return isType(u, {19, 44}) && u.state == ST_RESEARCH && (order.x == 1 ? 1 : 0) != u.get<uint8_t>(OFS_LAB_AUTO);
    case ORDEM_INSTALL_FREEZE:
        // Counts against the same limit of mines as ORDEM_INSTALL_MINE.
        return isReal(u) && u.tipo == 25 && researchDone(u, 107) && players && players->state(u.player) &&
               players->state(u.player)->mines <= 99;
    // The automatic forms reuse the manual rule by passing the manual code, so a change to that
    // rule reaches both.
    case ORDEM_DOMINATION_AUTO: return abilityRuleA(id, u, ORDEM_DOMINATION, order);
    case ORDEM_INCUBATION_AUTO: return abilityRuleA(id, u, ORDEM_INCUBATION, order);
    default: return false;
    }
}

// Dispatches by numeric ranges, so a new code lands in a group by its value. The order is writable
// because unitOrderRule may rewrite it.
bool codeRule(uint16_t id, tObject& u, int code, tOrder& order) {
    // The automatic scatter sits among the ability codes but is a unit order.
    if (code <= ORDEM_AIRSTRIKE || code == ORDEM_SCATTER_AUTO) return unitOrderRule(id, u, code, order);
    if (code <= ORDEM_CANCEL_VIRUS) return abilityRuleA(id, u, code, order);
    return abilityRuleB(id, u, code, order);
}

// --- the repeat rule -------------------------------------------------------------------------

bool sameTarget(const tObject& u, int code, int wanted, const tOrder& order) {
    return code == wanted && order.obj == u.order.obj;
}

// Accepting an order for work already under way would start it afresh, so such an order is
// refused. States not listed accept repeats.
bool repeatsCurrentWork(const tObject& u, int code, const tOrder& order) {
    switch (u.state) {
    case ST_GUARD:
        // A guarding unit sent to the cell it stands on has nothing to do, unless it is still
        // moving, is off the map or the order names a route.
        return code == ORDEM_MOVE && order.path == PATH_NONE && order.x == u.xCel && order.y == u.yCel &&
               u.stMoveGuard != ST_MOVE && !(u.flags & OBJF_OFF_MAP);
    case ST_ATTACK: return sameTarget(u, code, ORDEM_ATTACK, order);
    // A unit still constructing a building counts as repairing it, so a repair order for that same
    // building is a repeat.
    case ST_BUILD: case ST_INIT_REPAIR: case ST_REPAIR:
        return code == ORDEM_REPAIR && order.obj == u.get<uint16_t>(OFS_WORK_TARGET);
    case ST_INIT_DEMOLISH: case ST_DEMOLISH:
        return code == ORDEM_DEMOLISH && order.obj == u.get<uint16_t>(OFS_WORK_TARGET);
    // In this state any order counts as a repeat, so the unit accepts none.
    case ST_DEMOLISHED: return true;
    case ST_CALC_RETURN: case ST_INIT_RETURN: case ST_RETURN: return sameTarget(u, code, ORDEM_RETURN, order);
    case ST_LOAD: case ST_LOAD_DOWN: case ST_LOAD_UP: return sameTarget(u, code, ORDEM_LOAD, order);
    case ST_WAIT_TRANSPORT: return sameTarget(u, code, ORDEM_TRANSPORT, order);
    case ST_LOAD_RB: case ST_LOADING_RB: return sameTarget(u, code, ORDEM_LOAD_RB, order);
    case ST_WAIT_TRANSPORT_RB: return sameTarget(u, code, ORDEM_TRANSPORT_RB, order);
    case ST_INIT_STEAL: case ST_STEAL: return sameTarget(u, code, ORDEM_ENERGY_STEAL, order);
    default: return false;
    }
}

}  // namespace

// Returns 1 when the order may start and 0 when it is refused. The order can be changed along the
// way, even when the answer is 0, so callers must use the altered order and not a copy taken
// before.
int isOrderValid(uint32_t unit, tOrder& order) {
    const uint16_t id = uint16_t(unit & 0xFFFF);
    tObject* u = findObject(id);
    const int code = orderCode(order.order);
    // Internal codes are refused here even though they are known. The type data is tested once at
    // this point because later rules read u.info() without a test.
    if (!u || !u->info() || isInternalOrder(code) || !isKnownOrder(code)) return 0;
    // What passes becomes a current order, which never carries the queue-behind flag.
    order.order = uint8_t(code);
    if (!operandsOk(*u, code, order)) return 0;
    // Runs after the slot in y has been bounded and before the market rule, so codeRule judges the
    // order as repricing left it.
    if (code == ORDEM_SELL_UNIT || code == ORDEM_BUY_UNIT || code == ORDEM_GOTO_MARKET) {
        if (!repriceMarketOrder(id, order)) return 0;
    }
    if (!codeRule(id, *u, code, order)) return 0;
    // Reads the code from the order again, because codeRule may have turned an escort or patrol
    // into a guard order.
    if (repeatsCurrentWork(*u, orderCode(order.order), order)) return 0;
    // Frozen buildings take no order at all. Frozen units are not stopped here; the teleport and
    // nova rules test freeze themselves.
    if (isBuildingKind(*u) && u->freeze != 0) return 0;
    return 1;
}

// Tells only what a factory can build at all; makeOk adds research, money and room in the list.
// Some types, such as 8, 25, 31 and 32, appear under more than one factory.
bool factoryMakesType(int factory, int type) {
    switch (factory) {
    case 12: return type == 0 || type == 1 || type == 8 || type == 50;
    case 13: return type >= 0 && type <= 7;
    case 14: return type == 8 || type == 9 || type == 10;
    case 36: return type == 25 || type == 31 || type == 32;
    case 37: return type == 25 || (type >= 26 && type <= 28) || type == 31 || type == 32 || type == 33;
    case 38: return type == 29 || type == 30 || type == 34 || type == 35;
    default: return false;
    }
}

// True means only that nothing here speaks against the order: codes outside the spy operations
// pass untouched. centre indexes the pool directly, so it must be a valid id.
bool spyOrderAllowed(uint16_t centre, int code, const tOrder& order) {
    const int op = code - 42;
    if (op < 0 || op >= kSpyOps) return true;
    // The kinds repeat every six operations, so operation 7 is of the same kind as operation 1 and
    // one rule serves both.
    const int kind = op % 6;
    if (kind != SPYOP_INFO && kind != SPYOP_RESEARCH && kind != SPYOP_SIGHT) return true;
    const int32_t target = int32_t(order.obj & 0xFF);
    const int32_t owner = objectPool[centre].player;
    // The player count is tested before info and battleStatus are asked about the target. A hidden
    // player, or one no longer playing, is refused below.
    if (!players || target == owner || target >= players->count()) return false;
    const tPlayerInfo* info = players->info(target);
    if (!info || info->hidden || players->battleStatus(target) != PLSTATUS_PLAYING) return false;
    const tTypeInfo* t = objectPool[centre].info();
    // Spying on research works only between players of the same side; the other two kinds pass
    // once the target is accepted.
    return kind != SPYOP_RESEARCH || (t && info->side == t->side);
}
