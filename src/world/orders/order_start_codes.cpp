// The start effect of every order code: state, flags, order fields, kind
// fields and references. Lists that a start appends to are bounded here,
// whoever the caller is.
#include <algorithm>

#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/life/critters.h"
#include "world/economy/economy.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_advice.h"
#include "world/economy/research_tree.h"
#include "world/movement/cell_search.h"
#include "world/movement/move_grid.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/orders/order_start_parts.h"
#include "world/combat/ability_handlers.h"
#include "world/works/building_work.h"
#include "world/works/market.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"
#include "world/life/unit_behaviours.h"

namespace {

// Bounds the 16-bit entries at OFS_PROD_QUEUE. Append, cancel and take-down each hold the count
// byte against it before they index the list, because that count comes from the object's record.
constexpr int kProductionSlots = 6;

// Sorts the target into one class: building, air (a type with ground 0) or ground, which is also
// the answer for a target without a type. Either weapon mask may then match: mask 0 counts only if
// the unit can attack the ground layer, mask 1 only for the air layer. The target must be a valid
// pool index, so startAttack looks it up first.
bool canHit(uint16_t u, uint16_t t) {
    const tTypeInfo* ut = objectPool[u].info();
    const tObject& to = objectPool[t];
    if (!ut) return false;
    const uint8_t cls = isBuildingKind(to) ? TARGET_BUILDING : (to.info() && to.info()->ground == 0 ? TARGET_AIR : TARGET_GROUND);
    return (canAttackLayer(u, WEAPON_LAYER_GROUND) && (ut->weaponMask[0] & cls)) || (canAttackLayer(u, WEAPON_LAYER_AIR) && (ut->weaponMask[1] & cls));
}

// Guards on the spot: the cell that came with the order is replaced by the unit's next cell, so a
// unit between two cells finishes its step instead of turning back. Critters branch off to their
// own state and order code.
void startGuard(uint16_t id, tOrder& order) {
    tObject& o = objectPool[id];
    setCell(order, o.xNext, o.yNext);
    if (isCritter(o)) {
        critterGuard(o, order);
    } else {
        o.flags |= OBJF_GUARD | OBJF_READY;
        // Only units come to the help of others; a building on guard has the flag cleared in case
        // an earlier order left it set.
        if (isUnitKind(o)) o.flags |= OBJF_ASSIST;
        else o.flags &= ~OBJF_ASSIST;
        o.state = ST_GUARD;
        // A ground unit left standing on an allied building's entrance would
        // keep everyone else from using it.
        if (isGroundUnit(o)) findBuildingEntranceCell(order, id);
    }
    storeOrder(o, order);
}

// Ends in one of two orders. With a live target that a weapon can hit, and an owner still in the
// battle, it is a real attack that holds a reference on the target. Otherwise the order is
// rewritten to ORDEM_GUARD, and guardHandler walks the unit to the cell.
void startAttack(uint16_t id, tOrder& order) {
    tObject& o = objectPool[id];
    const tObject* t = findObject(order.obj);
    if (t && canHit(id, order.obj) && !ownerLost(o)) {
        pursuitOff(o);
        o.state = ST_ATTACK;
        // The order keeps the target's id while it runs, so the reference is taken together with
        // it; takeRef notes in the holder what has to be given back.
        takeRef(o, order.obj);
        setCell(order, t->xNext, t->yNext);
        storeOrder(o, order);
        return;
    }
    // Nothing to hit there: an attack-move to the target's cell.
    if (t) setCell(order, t->xCel, t->yCel);
    // No reference is taken on this path, so the order must not go on naming the object.
    order.obj = 0;
    o.flags |= OBJF_GUARD | OBJF_ASSIST;
    o.state = ST_GUARD;
    order.order = ORDEM_GUARD;
    routeOrStay(id, order);
    // Ready means standing on the order cell. That can be true at once, for instance when
    // routeOrStay could not start the route and put the order cell back on the unit's next cell.
    if (order.x == o.xNext && order.y == o.yNext) o.flags |= OBJF_READY;
    else o.flags &= ~OBJF_READY;
    storeOrder(o, order);
}

// Appends one type to the factory's list and takes its full price at once. order.obj is a type
// number here, not an object id, so no reference is taken.
void startMake(uint16_t id, tOrder& order) {
    tObject& o = objectPool[id];
    // A building that is refining keeps that state; the new entry just joins the list.
    if (o.state != ST_MAKING && o.state != ST_REFINING) o.state = ST_MAKING;
    const uint8_t count = o.get<uint8_t>(OFS_PROD_COUNT);
    // The list has six places; an append beyond them is refused here too.
    if (count >= kProductionSlots || !typeInfoTable || order.obj >= kTypeCount) return;
    // Entries are two bytes wide: with two already listed, the new one goes to OFS_PROD_QUEUE + 4
    // and the count becomes 3. The entry is written before the count that makes it visible.
    o.set<uint16_t>(OFS_PROD_QUEUE + 2 * count, order.obj);
    o.set<uint8_t>(OFS_PROD_COUNT, uint8_t(count + 1));
    o.flags |= OBJF_READY | OBJF_STATUS_DIRTY;
    lookChanged(o);
    setCell(order, 0, 0);
    storeOrder(o, order);
    if (economy) economy->debit(o.player, typeInfoTable[order.obj].price, CRED_UNIT);
    showProduction(o);
    // Reaching the unit limit does not refuse the entry, which is already listed and paid for; the
    // local player is merely told.
    if (atUnitLimit(o.player, typeSide(o)) && isLocalPlayer(o.player)) showOrderMessage(id, 441);
}

// Gives back the price that startMake debited, in the same credit category. The entry itself stays
// in the list, so the caller must remove it or reset the count, or it could be refunded twice.
void refundEntry(tObject& o, int index) {
    const uint16_t type = o.get<uint16_t>(OFS_PROD_QUEUE + 2 * index);
    if (economy && typeInfoTable && type < kTypeCount) economy->credit(o.player, typeInfoTable[type].price, CRED_UNIT);
}

// order.obj is a position in the list. With three entries and position 1, entry 2 moves down to
// place 1, place 2 is zeroed and the count becomes 2. An empty list is refused by the first test,
// since no position is below 0.
void startCancelMake(tObject& o, const tOrder& order) {
    const uint8_t count = o.get<uint8_t>(OFS_PROD_COUNT);
    if (order.obj >= count || count > kProductionSlots) return;
    refundEntry(o, order.obj);
    // Progress belongs to the entry at the front, so cancelling a later one leaves it alone.
    if (order.obj == 0) o.set<int32_t>(OFS_PROD_PROGRESS, 0);
    for (int i = order.obj; i + 1 < count; ++i)
        o.set<uint16_t>(OFS_PROD_QUEUE + 2 * i, o.get<uint16_t>(OFS_PROD_QUEUE + 2 * (i + 1)));
    o.set<uint16_t>(OFS_PROD_QUEUE + 2 * (count - 1), 0);
    o.set<uint8_t>(OFS_PROD_COUNT, uint8_t(count - 1));
    o.flags |= OBJF_READY | OBJF_STATUS_DIRTY;
    lookChanged(o);
    showProduction(o);
}

// Work at a cell or on a building: builders, repair, demolition.
void startWork(tObject& o, tOrder& order, uint8_t state, bool takesTarget) {
    pursuitOff(o);
    o.state = state;
    // The work cell gets fields of its own because the order cell is also the walking goal, which
    // goToward may change on the way.
    o.set<uint8_t>(OFS_WORK_X, order.x);
    o.set<uint8_t>(OFS_WORK_Y, order.y);
    // Repair and demolition work on an existing object and hold a reference on it. Building and
    // morphing pass false: their order.obj is stored with the order but not treated as an object
    // to hold.
    if (takesTarget) {
        o.set<uint16_t>(OFS_WORK_TARGET, order.obj);
        takeRef(o, order.obj);
    }
    storeOrder(o, order);
}

void startGather(tObject& o, tOrder& order) {
    pursuitOff(o);
    o.state = ST_INIT_GATHER;
    // The site is remembered outside the order, because startReturn reads it back when the current
    // order is no longer the gather order.
    o.set<uint16_t>(OFS_GATHER_SITE, order.obj);
    if (order.obj) takeRef(o, order.obj);
    storeOrder(o, order);
}

// A return can hold two references: one on the remembered gathering site and one on the object to
// return to. Without such an object the unit starts in ST_CALC_RETURN, with its parts in their
// idle frames.
void startReturn(tObject& o, tOrder& order) {
    pursuitOff(o);
    o.stateTimer = 0;
    const uint16_t site = o.get<uint16_t>(OFS_GATHER_SITE);
    if (site) takeRef(o, site);
    if (order.obj == 0) {
        o.state = ST_CALC_RETURN;
        idleFrames(o);
    } else {
        o.state = ST_INIT_RETURN;
        takeRef(o, order.obj);
    }
    setCell(order, 0, 0);
    storeOrder(o, order);
}

// Expects routeOrStay to have failed just before, which already set the order cell to the unit's
// next cell and dropped the route. Only state, assist flag and code remain to be changed.
void fallBackToGuard(tObject& o, tOrder& order) {
    o.state = ST_GUARD;
    o.flags |= OBJF_ASSIST;
    order.order = ORDEM_GUARD;
}

void startRetreat(uint16_t id, tOrder& order) {
    tObject& o = objectPool[id];
    if (typeSide(o) == 1) queueRepairRetreat(id);
    pursuitOff(o);
    o.state = ST_RETREAT;
    setCell(order, o.xHome, o.yHome);
    // homeRoute can hold a marker value instead of a route; the marker must become PATH_NONE, or
    // startRoute would be asked for a route of that number.
    order.path = o.homeRoute == kHomeRouteRetreatOver ? PATH_NONE : o.homeRoute;
    // Without a route this succeeds and the unit heads straight for its home cell. It fails only
    // when a named route cannot be started, and the unit then guards where it is.
    if (!routeOrStay(id, order)) fallBackToGuard(o, order);
    storeOrder(o, order);
}

// Follows the target from its present cell. If the target no longer exists, no reference is taken
// and the order keeps the cell it came with.
void startFollow(tObject& o, tOrder& order, uint8_t state) {
    o.flags = (o.flags | OBJF_GUARD | OBJF_ASSIST) & ~OBJF_READY;
    o.state = state;
    if (const tObject* t = findObject(order.obj)) {
        takeRef(o, order.obj);
        setCell(order, t->xCel, t->yCel);
    }
    storeOrder(o, order);
}

void startPatrol(uint16_t id, tOrder& order) {
    tObject& o = objectPool[id];
    o.flags = (o.flags | OBJF_GUARD | OBJF_ASSIST) & ~OBJF_READY;
    o.state = ST_PATROL;
    // The cell where the order finds the unit becomes one end of the patrol; the order cell, or
    // the route, gives the other.
    o.set<uint8_t>(OFS_FAR_X, o.xCel);
    o.set<uint8_t>(OFS_FAR_Y, o.yCel);
    if (!routeOrStay(id, order)) {
        o.state = ST_GUARD;
        order.order = ORDEM_GUARD;
    }
    storeOrder(o, order);
}

// Transport and passenger meet two rows apart: the transport above.
void startPickUp(tObject& o, tOrder& order, uint8_t state, int rows) {
    pursuitOff(o);
    o.state = state;
    if (const tObject* t = findObject(order.obj)) {
        takeRef(o, order.obj);
        // A transport fetching a passenger at row 10 gets row 8 (rows is -2), while a passenger
        // going to a transport at row 8 gets row 10 (rows is +2), so both orders agree on the
        // meeting place. At the edge the clamp wins: row 2 minus 2 becomes row 1.
        setCell(order, t->xNext, clampRow(t->yNext + rows));
    }
    storeOrder(o, order);
}

void startUnload(tObject& o, tOrder& order, uint8_t state) {
    pursuitOff(o);
    o.state = state;
    // Without an object the order names the ground cell, and the transport stops two rows above
    // it: row 10 gives 8, row 2 gives 1. The subtraction is done in int, so row 1 does not wrap
    // round before the maximum is taken. With an object named, the transport unloads from its own
    // next cell.
    if (order.obj == 0) order.y = uint8_t(std::max(1, order.y - 2));
    else setCell(order, o.xNext, o.yNext);
    o.set<uint8_t>(OFS_UNLOAD_X, order.x);
    o.set<uint8_t>(OFS_UNLOAD_Y, order.y);
    storeOrder(o, order);
}

}  // namespace

namespace {

// Shared by the ordered and the automatic scatter. The order's own cell is ignored; moveGrid looks
// for a safe one, starting from the unit's next cell.
void startScatter(uint16_t id, tOrder& order) {
    tObject& o = objectPool[id];
    if (isCritter(o)) {
        critterGuard(o, order);
    } else {
        o.flags = (o.flags | OBJF_ASSIST) & ~(OBJF_GUARD | OBJF_READY);
        o.state = ST_SCATTER;
        order.order = ORDEM_SCATTER;
    }
    int x = o.xNext, y = o.yNext;
    if (!moveGrid || !moveGrid->findSafeCell(id, x, y)) {
        // The search works on x and y directly, so both are reset after a failure. The unit is
        // then already on its order cell, hence the ready flag.
        x = o.xNext;
        y = o.yNext;
        o.flags |= OBJF_READY;
    }
    setCell(order, x, y);
    storeOrder(o, order);
}

// An automatic scatter backs off from a target too close and resumes the
// interrupted order afterwards; it does nothing more while already scattering.
bool startScatterAuto(uint16_t id, tOrder& order) {
    tObject& o = objectPool[id];
    // Answering true still lets orderTail run, so the unit is stopped and plans its movement
    // again.
    if (o.order.order == ORDEM_SCATTER) return true;
    // Must come before startScatter, which overwrites the current order. A ready unit is standing
    // where it should be and has nothing to resume.
    if (!(o.flags & OBJF_READY)) requeueCurrentOrder(id);
    order.order = ORDEM_SCATTER;
    startScatter(id, order);
    return true;
}

void startHarass(uint16_t id, tOrder& order) {
    tObject& o = objectPool[id];
    pursuitOff(o);
    o.statusFlags &= ~STATUSF_FIRED;
    // moveTarget holds a counted reference: release it first, then clear the field, so that it is
    // not released a second time.
    if (o.moveTarget) objectPool[o.moveTarget].releaseRef();
    o.moveTarget = 0;
    o.state = ST_HARASS_ATTACK;
    o.set<uint8_t>(OFS_FAR_X, o.xCel);
    o.set<uint8_t>(OFS_FAR_Y, o.yCel);
    if (!routeOrStay(id, order)) {
        o.state = ST_GUARD;
        o.flags |= OBJF_GUARD | OBJF_ASSIST;
        order.order = ORDEM_GUARD;
        // For a harass order obj is a mode number, not an id; it is cleared so that the guard
        // order does not seem to name an object.
        order.obj = 0;
    } else if (order.obj == 1) {
        // Start by pulling back: the base and the goal change places.
        if (order.path == PATH_NONE) {
            // Example: a unit at (10, 10) sent to (30, 30) stores (30, 30) as its far cell and
            // gets (10, 10) as its order cell. The far cell must be written first, because setCell
            // overwrites the goal.
            o.set<uint8_t>(OFS_FAR_X, order.x);
            o.set<uint8_t>(OFS_FAR_Y, order.y);
            setCell(order, o.xCel, o.yCel);
        } else {
            // On a route the cells stay as they are and the top bit of the path byte is flipped
            // instead.
            order.path ^= 0x80;
        }
        o.state = ST_HARASS_RETREAT;
    }
    storeOrder(o, order);
}

// Unpacks order.obj: bit 15 switches automatic abilities, bits 7 to 14 are the pursuit percentage,
// bits 0 to 6 the retreat percentage. 0x9E19 means abilities on, pursuit 60, retreat 25. The
// current order is not touched, and the caller skips the tail, so a moving unit keeps moving.
void startAdvancedSettings(tObject& o, const tOrder& order) {
    o.xHome = order.x;
    o.yHome = order.y;
    o.homeRoute = order.path;
    if (order.obj & 0x8000) o.flags |= OBJF_AUTO_ABILITIES;
    else o.flags &= ~OBJF_AUTO_ABILITIES;
    uint8_t pursuit = uint8_t((order.obj >> 7) & 0xFF);
    const uint8_t retreat = uint8_t(order.obj & 0x7F);
    // These unit types never pursue, whatever the order asks for.
    if (isUnitKind(o) && (o.tipo == 0 || o.tipo == 1 || o.tipo == 25 || o.tipo == 31)) pursuit = 0;
    o.chasePercent = pursuit;
    o.retreatPercent = retreat;
    if (!isUnitKind(o)) return;
    // Whole cells, rounded down: 60 percent gives 3, 100 gives 5, and anything below 20 gives 0.
    o.chaseRange = uint8_t(pursuit * 5 / 100);
    const tTypeInfo* t = o.info();
    // Stored as hit points so that it need not be worked out again: 25 percent of a 200-point
    // maximum is 50. A unit without a type gets 0.
    o.retreatHp = uint16_t(retreat * (t ? t->maxHp : 0) / 100);
}

void startAirstrike(tObject& o, tOrder& order) {
    o.flags &= ~(OBJF_GUARD | OBJF_ASSIST | OBJF_READY);
    o.statusFlags |= STATUSF_MOVE_MARK;
    o.state = ST_AIRSTRIKE;
    // The starting cell is kept as the base, since the order cell is needed for the strike.
    o.set<uint8_t>(OFS_BASE_X, o.xCel);
    o.set<uint8_t>(OFS_BASE_Y, o.yCel);
    o.set<uint8_t>(OFS_STRIKE_COUNT, 0);
    // Comes before storeOrder, so that a cell changed here is the one that reaches the record.
    airstrikeCell(order);
    storeOrder(o, order);
}

// Nitro (type 2) and stealth (type 10): one switch byte each.
void startToggle(uint16_t id, const tOrder& order, int soundOn, int soundOff) {
    tObject& o = objectPool[id];
    // A repeated switch to the same value must do nothing, or it would replay the sound and, for
    // stealth, restart the reload countdown.
    if (o.get<uint8_t>(OFS_ABILITY_ON) == order.x) return;
    playAt(o, order.x ? soundOn : soundOff);
    // Stealth's fade counters are the weapons' reload countdowns: the unit
    // holds its fire while it fades in or out.
    if (order.order == ORDEM_STEALTH && o.info()) o.reload[0] = o.reload[1] = o.info()->u8At(617);
    o.set<uint8_t>(OFS_ABILITY_ON, order.x);
    lookChanged(o);
    if (order.order != ORDEM_STEALTH || order.x == 0) return;
    // canPlayerAttack picks out units the local player could attack, so a player's own stealthed
    // unit stays selected.
    if (players && canPlayerAttack(players->localPlayer(), id)) dropFromLocalSelection(id);
    if (lista) lista->pickBestTarget(id);
    if (o.moveTarget) objectPool[o.moveTarget].releaseRef();
    o.moveTarget = 0;
    // A stealthed unit does not carry on an attack: guard replaces it through the usual pair of
    // leaveOrder and startOrder. The inner startOrder runs its own tail; the toggle itself answers
    // false and stops nothing.
    if (o.order.order == ORDEM_ATTACK) {
        tOrder guard{ORDEM_GUARD, 0, 0, 0, PATH_NONE};
        leaveOrder(id, guard);
        startOrder(id, guard);
    }
}

// The byte works as a latch: while it is 1, a further order is ignored without a sound. It is the
// same byte that startToggle switches, so one unit type can use only one of the two meanings.
void startOneShot(tObject& o, int sound) {
    if (o.get<uint8_t>(OFS_ONE_SHOT) != 0) return;
    playAt(o, sound);
    o.set<uint8_t>(OFS_ONE_SHOT, 1);
    if (o.tipo == 7) lookChanged(o);
}

void startResearch(tObject& o, tOrder& order) {
    const int32_t step = researchTree ? researchTree->nextStepToward(order.obj, o.techOwner) : 0;
    // A step of 0 means there is no tree or nothing to research toward the goal. A nonzero step
    // also proves that researchTree exists, which the block relies on. The goal and the step are
    // stored separately because the goal may need other research first.
    if (order.obj != 0 && step != 0) {
        // A player who orders something else than the advice makes it think less of its choice.
        if (const tResearchInfo* r = researchTree->record(order.obj)) noteSkippedAdvice(order.obj, o.player, r->labKind);
        o.flags &= ~OBJF_READY;
        o.set<int32_t>(OFS_LAB_GOAL, order.obj);
        o.set<int32_t>(OFS_LAB_STEP, step);
        o.state = ST_RESEARCH;
        o.set<uint8_t>(OFS_LAB_RESEARCHING, 1);
        lookChanged(o);
        // The id is worked out from the record's position, so o must be the element in objectPool
        // and never a copy.
        if (isLocalPlayer(o.player)) withdrawLabMessages(uint16_t(&o - objectPool));
    }
    setCell(order, 0, 0);
    storeOrder(o, order);
}

// Another unit is sent somewhere by this building: it leaves its own order.
void sendUnit(uint16_t unit, tOrder order) {
    // The unit named in a building's order may be gone by now. The order is passed by value
    // because startOrder may rewrite it, and the unit gets its own tail there, so the callers
    // answer false for the building.
    if (!findObject(unit)) return;
    leaveOrder(unit, order);
    startOrder(unit, order);
}

}  // namespace

namespace {

void startDeath(uint16_t id) { removeObject(id); }

void startInstall(tObject& o, tOrder& order, uint8_t state) {
    pursuitOff(o);
    o.flags |= OBJF_STATUS_DIRTY;
    o.state = state;
    o.set<uint8_t>(OFS_WORK_X, order.x);
    o.set<uint8_t>(OFS_WORK_Y, order.y);
    // Installation counts from zero each time it is ordered. These bytes carry other meanings for
    // other kinds (OFS_CRITTER_GROWN is also 164), so the clearing suits only units that install.
    o.set<uint16_t>(OFS_WORK_PROGRESS, 0);
    o.set<uint16_t>(OFS_WORK_COMPANION, 0);
    storeOrder(o, order);
}

// The special attacks that close in on a target object.
void startTakeover(tObject& o, tOrder& order, uint8_t state) {
    pursuitOff(o);
    o.state = state;
    // A vanished target leaves the order with the cell it came with and without a reference; the
    // state is set all the same.
    if (const tObject* t = findObject(order.obj)) {
        takeRef(o, order.obj);
        setCell(order, t->xCel, t->yCel);
    }
    storeOrder(o, order);
}

// Codes 36..41: the market and the takeovers.
bool startMarketCode(uint16_t id, tObject& o, tOrder& order) {
    switch (order.order) {
    case ORDEM_SELL_UNIT: marketSellOffer(id, order.x, order.y, order.obj); return false;
    // The market sends the unit to itself by putting its own id in obj. x and y do not carry a
    // cell here but the two bytes of the price.
    case ORDEM_BUY_UNIT: sendUnit(order.obj, tOrder{ORDEM_GOTO_MARKET, order.x, order.y, id, PATH_NONE}); return false;
    case ORDEM_GOTO_MARKET:
        // The price has x as its low byte and y as its high byte: x 44 and y 1 give 300. It must
        // be read before startTakeover, which overwrites both with the market's cell.
        o.marketPrice = uint16_t(order.y * 256 + order.x);
        startTakeover(o, order, ST_GOTO_MARKET);
        marketCountSale(order.obj, o.tipo, +1);
        return true;
    case ORDEM_DOMINATION: startTakeover(o, order, ST_DOMINATION); return true;
    case ORDEM_INCUBATION: startTakeover(o, order, ST_INCUBATION); return true;
    case ORDEM_MORPH_VAMPIRE: {
        pursuitOff(o);
        // The per-turn start skips units without this flag, so no queued order can interrupt the
        // change.
        o.flags &= ~OBJF_COMMANDABLE;
        o.state = ST_MORPH_ABOMINABLE;
        int x = o.xCel, y = o.yCel;
        findCellWithFreeAirAbove(id, x, y);
        setCell(order, x, y);
        storeOrder(o, order);
        return true;
    }
    default: return true;
    }
}

}  // namespace

namespace {

// Codes 0..20.
bool startMovementCode(uint16_t id, tObject& o, tOrder& order) {
    switch (order.order) {
    case ORDEM_NONE:
        o.state = ST_NONE;
        setCell(order, 0, 0);
        storeOrder(o, order);
        return true;
    case ORDEM_GUARD: startGuard(id, order); return true;
    case ORDEM_MOVE:
        // A move is a guard order with a goal: the code is rewritten so that guardHandler steps
        // it. Unlike the attack-move in startAttack, it leaves the guard flag off.
        o.flags = (o.flags | OBJF_ASSIST) & ~(OBJF_GUARD | OBJF_READY);
        o.state = ST_GUARD;
        order.order = ORDEM_GUARD;
        routeOrStay(id, order);
        storeOrder(o, order);
        return true;
    case ORDEM_ATTACK: startAttack(id, order); return true;
    case ORDEM_DIE:
        // Written before the removal, so that the record already shows the death order and its
        // object while removeObject runs.
        o.order.order = ORDEM_DIE;
        o.order.obj = order.obj;
        startDeath(id);
        return true;
    case ORDEM_HOLD_POS:
        o.flags = (o.flags | OBJF_READY) & ~(OBJF_GUARD | OBJF_ASSIST);
        o.state = ST_GUARD;
        idleFrames(o);
        setCell(order, o.xNext, o.yNext);
        storeOrder(o, order);
        return true;
    case ORDEM_MAKE: startMake(id, order); return true;
    case ORDEM_CANCEL_MAKE: startCancelMake(o, order); return true;
    case ORDEM_BUILD: startWork(o, order, ST_INIT_BUILD, false); return true;
    case ORDEM_REPAIR: startWork(o, order, ST_INIT_REPAIR, true); return true;
    case ORDEM_DEMOLISH: startWork(o, order, ST_INIT_DEMOLISH, true); return true;
    case ORDEM_EXIT_POINT:
        // Only the rally fields change; the order is not stored, so the building's current order
        // stays on record.
        o.set<uint8_t>(OFS_RALLY_X, order.x);
        o.set<uint8_t>(OFS_RALLY_Y, order.y);
        o.set<uint8_t>(OFS_RALLY_ROUTE, order.path);
        return true;
    case ORDEM_GATHER: startGather(o, order); return true;
    case ORDEM_RETURN: startReturn(o, order); return true;
    case ORDEM_RETREAT: startRetreat(id, order); return true;
    case ORDEM_ESCORT: startFollow(o, order, ST_ESCORT); return true;
    case ORDEM_PATROL: startPatrol(id, order); return true;
    case ORDEM_LOAD: startPickUp(o, order, ST_LOAD, -2); return true;
    default: return true;  // ORDEM_MOVE_FORM, ORDEM_HELP, ORDEM_ABOMINABLE: the tail only
    }
}

// Codes 21..41 that act on the unit itself.
bool startUnitCode(uint16_t id, tObject& o, tOrder& order) {
    switch (order.order) {
    case ORDEM_TRANSPORT: startPickUp(o, order, ST_WAIT_TRANSPORT, +2); return true;
    case ORDEM_UNLOAD: startUnload(o, order, ST_UNLOAD); return true;
    case ORDEM_SCOUT:
        pursuitOff(o);
        o.state = ST_SCOUT;
        // The scout starts from where it is; the cell that came with the order is not used.
        setCell(order, o.xNext, o.yNext);
        storeOrder(o, order);
        return true;
    case ORDEM_SCATTER: startScatter(id, order); return true;
    case ORDEM_HARASS: startHarass(id, order); return true;
    case ORDEM_ADV_SETTINGS: startAdvancedSettings(o, order); return false;
    case ORDEM_AIRSTRIKE: startAirstrike(o, order); return true;
    case ORDEM_NITRO: startToggle(id, order, 280, 281); return false;
    case ORDEM_STEALTH: startToggle(id, order, 284, 285); return false;
    case ORDEM_FAST_REPEAT: startOneShot(o, 283); return false;
    case ORDEM_INVULNERABILITY: startOneShot(o, 286); return false;
    case ORDEM_SABOTAGE:
        pursuitOff(o);
        o.state = ST_SABOTAGE;
        o.set<uint8_t>(OFS_BASE_X, o.xCel);
        o.set<uint8_t>(OFS_BASE_Y, o.yCel);
        if (const tObject* t = findObject(order.obj)) {
            takeRef(o, order.obj);
            setCell(order, t->xCel, t->yCel);
        }
        storeOrder(o, order);
        return true;
    case ORDEM_INSTALL_MINE: startInstall(o, order, ST_INSTALL_MINE); return true;
    case ORDEM_RESEARCH: startResearch(o, order); return true;
    case ORDEM_STOP_RESEARCH:
        // A stopped lab shares ST_RESEARCH with a working one; the ready flag, which startResearch
        // clears, tells them apart.
        o.flags |= OBJF_READY;
        o.state = ST_RESEARCH;
        setCell(order, 0, 0);
        storeOrder(o, order);
        return true;
    default: return startMarketCode(id, o, order);
    }
}

}  // namespace

// Codes up to ORDEM_LOAD go to the movement group, the rest to the unit group, whose default
// passes on to the market codes. The answer tells startOrder whether to run orderTail: false is
// for effects that must not stop the unit.
bool startLowCode(uint16_t id, tOrder& order) {
    tObject& o = objectPool[id];
    return order.order <= ORDEM_LOAD ? startMovementCode(id, o, order) : startUnitCode(id, o, order);
}

namespace {

// A robot-side building taking itself down first cancels what it runs.
void cancelBuildingWork(uint16_t id, tObject& o) {
    if (o.tipo == 45) {
        // For this type the count is of held units, not of list entries. Releasing from the last
        // slot down (2, 1, 0 for three) keeps the remaining indexes right if the list closes up
        // behind each one.
        for (int slot = o.get<uint8_t>(OFS_PROD_COUNT); slot > 0; --slot) releaseHeldUnit(id, slot - 1);
    } else {
        const int count = std::min<int>(o.get<uint8_t>(OFS_PROD_COUNT), kProductionSlots);
        // Refunds come before the count is zeroed, since the count says which entries are real.
        for (int i = 0; i < count; ++i) refundEntry(o, i);
        o.set<int32_t>(OFS_PROD_PROGRESS, 0);
        o.set<uint8_t>(OFS_PROD_COUNT, 0);
        o.set<uint8_t>(OFS_PROD_SHOWN_COUNT, 0);
    }
    if (o.tipo == 46) {
        for (int v = o.get<uint8_t>(OFS_VIRUS_QUEUED); v > 0; --v) cancelVirus(id, v - 1);
        cancelSpyOperation(id);
    }
    if (o.tipo == 44 && o.get<uint8_t>(OFS_LAB_RESEARCHING)) {
        o.set<uint8_t>(OFS_LAB_RESEARCHING, 0);
        o.set<uint8_t>(OFS_LAB_AUTO, 0);
    }
}

void startTakeDown(uint16_t id, tObject& o, tOrder& order) {
    // Must run first: it refunds and releases according to the counts and fields of a building
    // that is still working.
    cancelBuildingWork(id, o);
    o.set<int32_t>(OFS_BUILD_PROGRESS, 0);
    o.state = ST_DEMOLISHED;
    // The building counts as its own single demolisher, so the demolition has a worker without any
    // unit being present.
    o.set<uint8_t>(OFS_DEMOLISHERS, 1);
    o.flags &= ~(OBJF_SELF_REPAIR | OBJF_COMMANDABLE);
    lookChanged(o);
    if (powerGrid) powerGrid->remove(id);
    setCell(order, 0, 0);
    storeOrder(o, order);
}

void startCopy(uint16_t id, tObject& o, const tOrder& order, bool hologram) {
    const tObject* t = findObject(order.obj);
    if (!t) return;
    // The limit is checked for the side of the type being copied, which need not be the side of
    // the copying unit.
    if (atUnitLimit(o.player, typeSide(*t))) {
        if (isLocalPlayer(o.player)) showOrderMessage(id, 441);
        return;
    }
    if (hologram) makeHologram(id, order.obj);
    else cloneUnit(id, order.obj);
}

void startIcbm(uint16_t id, tObject& o, const tOrder& order) {
    // The charge is spent only when a missile was really launched; after a failed launch it stays
    // full for another try.
    if (launchIcbm(id, order.x, order.y, o.player) != 0) o.set<int32_t>(OFS_MISSILE_CHARGE, 0);
}

// An automatic attack interrupts the current order, which resumes later.
void startAutoAttack(uint16_t id, tObject& o, tOrder& order) {
    // Has to come first: the starts below overwrite the current order, which is what gets put back
    // in the queue.
    requeueCurrentOrder(id);
    const uint8_t code = order.order;
    switch (code) {
    case ORDEM_INCENDIARY_AUTO: startTakeover(o, order, ST_INCENDIARY); break;
    case ORDEM_DOMINATION_AUTO: startTakeover(o, order, ST_DOMINATION); break;
    case ORDEM_INCUBATION_AUTO: startTakeover(o, order, ST_INCUBATION); break;
    case ORDEM_INCINERATE_AUTO: startTakeover(o, order, ST_INCINERATE); break;
    default:
        pursuitOff(o);
        o.state = ST_RADIOACTIVE_FOG;
        storeOrder(o, order);
        break;
    }
    // startTakeover aimed at the target's present cell, but fire goes to its next cell, as for the
    // ordered ORDEM_INCENDIARY. The order has already been stored, so the record's copy is the one
    // corrected.
    if (code == ORDEM_INCENDIARY_AUTO && findObject(order.obj))
        setCell(o.order, objectPool[order.obj].xNext, objectPool[order.obj].yNext);
}

// Codes 42..72.
bool startBuildingCode(uint16_t id, tObject& o, tOrder& order) {
    const uint8_t code = order.order;
    if (code <= ORDEM_SPY_ICBM_RB) {
        // The operation number counts from the first espionage code: code 42 is operation 0, code
        // 45 is operation 3. Only the low byte of obj names the target player.
        startSpyOperation(id, code - kFirstSpyOrder, int32_t(order.obj & 0xFF), order.x, order.y);
        return true;
    }
    switch (code) {
    case ORDEM_SPY_RESEARCH_STEAL: stealSpyResearch(id, order.obj); return true;
    case ORDEM_CANCEL_ESPIONAGE: cancelSpyOperation(id); return true;
    case ORDEM_MAKE_VIRUS: queueVirus(id); return true;
    case ORDEM_CANCEL_VIRUS: cancelVirus(id, order.obj); return true;
    case ORDEM_INCENDIARY: case ORDEM_KAMIKAZE:
        pursuitOff(o);
        o.state = code == ORDEM_KAMIKAZE ? ST_KAMIKAZE : ST_INCENDIARY;
        if (const tObject* t = findObject(order.obj)) {
            takeRef(o, order.obj);
            setCell(order, t->xNext, t->yNext);
        }
        storeOrder(o, order);
        return true;
    case ORDEM_ICBM: startIcbm(id, o, order); return false;
    case ORDEM_NAPALM: startOneShot(o, 282); return false;
    case ORDEM_MORPH: startWork(o, order, ST_MORPH, false); return true;
    case ORDEM_DEMOLISH_RB: startTakeDown(id, o, order); return true;
    case ORDEM_REPAIR_RB:
        // Decided before the flag changes, so the sound is heard when repair is switched on, not
        // when the order is repeated.
        if (!(o.flags & OBJF_SELF_REPAIR) && order.x != 0) playAt(o, 287);
        if (order.x & 1) o.flags |= OBJF_SELF_REPAIR;
        else o.flags &= ~OBJF_SELF_REPAIR;
        return false;
    case ORDEM_LOAD_RB: startPickUp(o, order, ST_LOAD_RB, -2); return true;
    case ORDEM_TRANSPORT_RB: startPickUp(o, order, ST_WAIT_TRANSPORT_RB, +2); return true;
    case ORDEM_UNLOAD_RB: startUnload(o, order, ST_UNLOAD_RB); return true;
    case ORDEM_RECYCLE_UNIT: case ORDEM_REPAIR_UNIT:
        // The building sends the unit to its own cell, with its own id as the object to go to.
        sendUnit(order.obj, tOrder{uint8_t(code == ORDEM_RECYCLE_UNIT ? ORDEM_GOTO_RECYCLE : ORDEM_GOTO_REPAIR),
                                   o.xCel, o.yCel, id, PATH_NONE});
        return false;
    case ORDEM_GOTO_RECYCLE: startTakeover(o, order, ST_GOTO_RECYCLE); return true;
    case ORDEM_GOTO_REPAIR: startTakeover(o, order, ST_GOTO_REPAIR); return true;
    case ORDEM_CANCEL_REPAIR_RB: releaseHeldUnit(id, order.obj); return true;
    default: return true;
    }
}

// Codes 73..92.
bool startAbilityCode(uint16_t id, tObject& o, tOrder& order) {
    switch (order.order) {
    case ORDEM_CLONE: startCopy(id, o, order, false); return false;
    case ORDEM_HOLOGRAM: startCopy(id, o, order, true); return false;
    case ORDEM_CAMOUFLAGE: setCamouflage(id, order.x == 1); return false;
    // Answers true so that the tail drops the movement planned from the old cell.
    case ORDEM_TELEPORT: teleportTo(id, order.x, order.y); return true;
    case ORDEM_SHIELD:
        if (order.x == 1) raiseShield(id);
        else removeUnitShield(id);
        return false;
    case ORDEM_QUAD_DAMAGE: startOneShot(o, 292); return false;
    case ORDEM_RADIOACTIVE_FOG:
        pursuitOff(o);
        o.state = ST_RADIOACTIVE_FOG;
        storeOrder(o, order);
        return true;
    case ORDEM_NOVA: novaBlast(id); return false;
    case ORDEM_ENERGY_STEAL: startTakeover(o, order, ST_INIT_STEAL); return true;
    case ORDEM_INCINERATE: startTakeover(o, order, ST_INCINERATE); return true;
    case ORDEM_AMPLIFY: startOneShot(o, 293); return false;
    case ORDEM_SCATTER_AUTO: return startScatterAuto(id, order);
    case ORDEM_INCENDIARY_AUTO: case ORDEM_DOMINATION_AUTO: case ORDEM_INCUBATION_AUTO:
    case ORDEM_RADIOACTIVE_FOG_AUTO: case ORDEM_INCINERATE_AUTO:
        startAutoAttack(id, o, order);
        return true;
    case ORDEM_RELEASE_FLAG: releaseCarriedFlag(id); return false;
    case ORDEM_AUTO_RESEARCH:
        if (order.x == 1) {
            if (researchTree) researchTree->setAutoResearch(id, order.obj);
            if (isLocalPlayer(o.player)) withdrawLabMessages(id);
        } else {
            // Switching off ends only the automatic choice; research already running is not
            // stopped here.
            o.set<uint8_t>(OFS_LAB_AUTO, 0);
        }
        return false;
    case ORDEM_INSTALL_FREEZE: startInstall(o, order, ST_INSTALL_FREEZE); return true;
    default: return true;
    }
}

}  // namespace

// Counterpart of startLowCode for the codes from ORDEM_SPY_INFO on, split after
// ORDEM_CANCEL_REPAIR_RB, with the same meaning of the answer.
bool startHighCode(uint16_t id, tOrder& order) {
    tObject& o = objectPool[id];
    return order.order <= ORDEM_CANCEL_REPAIR_RB ? startBuildingCode(id, o, order) : startAbilityCode(id, o, order);
}
