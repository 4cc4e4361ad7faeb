// Order dispatch, leave and combat reach: the per-code handler table, the
// attack and help orders, the clean-up of an order that ends, and a unit's
// weapon range and the layers it can fire at.
#include "world/orders/order_dispatch.h"

#include <algorithm>

#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/economy/economy.h"
#include "world/movement/move_grid.h"
#include "world/orders/transport_states.h"
#include "world/life/object_actions.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/orders/strike_states.h"
#include "world/works/market.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"
#include "world/map/hero_records.h"

namespace {

using tHandler = int (*)(uint16_t);

// The handler of every code, null where the code has nothing to step (the
// result is then 0). ORDEM_ATTACK and ORDEM_HELP are stepped here.
struct tDispatchTable {
    // Codes the constructor does not name stay null, and stepOrder tests for that before it calls.
    tHandler at[kOrderCodeCount] = {};
    constexpr tDispatchTable() {
        // Guard, hold and scatter share one handler; it is the handler that turns a finished
        // scatter into a guard.
        at[ORDEM_GUARD] = at[ORDEM_HOLD_POS] = at[ORDEM_SCATTER] = guardHandler;
        at[ORDEM_RETREAT] = retreatHandler;
        at[ORDEM_ABOMINABLE] = critterHandler;
        at[ORDEM_ESCORT] = escortHandler;
        at[ORDEM_PATROL] = patrolHandler;
        at[ORDEM_SCOUT] = scoutHandler;
        at[ORDEM_HARASS] = harassHandler;
        at[ORDEM_BUILD] = buildHandler;
        at[ORDEM_REPAIR] = repairHandler;
        at[ORDEM_DEMOLISH] = demolishHandler;
        at[ORDEM_MORPH] = morphHandler;
        at[ORDEM_ENERGY_STEAL] = energyStealHandler;
        at[ORDEM_GATHER] = gatherHandler;
        at[ORDEM_RETURN] = returnHandler;
        at[ORDEM_GOTO_MARKET] = gotoMarketHandler;
        at[ORDEM_GOTO_RECYCLE] = at[ORDEM_GOTO_REPAIR] = gotoRecycleRepairHandler;
        at[ORDEM_LOAD] = loadHandler;
        at[ORDEM_TRANSPORT] = transportHandler;
        at[ORDEM_UNLOAD] = unloadHandler;
        at[ORDEM_LOAD_RB] = loadRbHandler;
        at[ORDEM_TRANSPORT_RB] = transportRbHandler;
        at[ORDEM_UNLOAD_RB] = unloadRbHandler;
        at[ORDEM_AIRSTRIKE] = airstrikeHandler;
        at[ORDEM_SABOTAGE] = sabotageHandler;
        at[ORDEM_KAMIKAZE] = kamikazeHandler;
        at[ORDEM_INSTALL_MINE] = installMineHandler;
        at[ORDEM_INSTALL_FREEZE] = installFreezeHandler;
        at[ORDEM_MORPH_VAMPIRE] = morphVampireHandler;
        at[ORDEM_DOMINATION] = at[ORDEM_DOMINATION_AUTO] = dominationHandler;
        at[ORDEM_INCUBATION] = at[ORDEM_INCUBATION_AUTO] = incubationHandler;
        at[ORDEM_INCENDIARY] = at[ORDEM_INCENDIARY_AUTO] = incendiaryHandler;
        at[ORDEM_RADIOACTIVE_FOG] = at[ORDEM_RADIOACTIVE_FOG_AUTO] = radioactiveFogHandler;
        at[ORDEM_INCINERATE] = at[ORDEM_INCINERATE_AUTO] = incinerateHandler;
    }
};
constexpr tDispatchTable kDispatch;

int minRangeOf(const tObject& o) {
    const tTypeInfo* t = o.info();
    return t ? t->minRange : 0;
}

// Without the list no target is in range, so an attacker chases instead of firing.
bool inWeaponRange(uint16_t u, uint16_t t) { return lista && lista->inWeaponRange(u, t); }

bool inMinimumRange(uint16_t u, uint16_t t) { return lista && lista->inMinimumRange(u, t); }

// These types cannot walk to a target. canAttackLayer names the same three in a case of its own,
// so a new defensive type has to be added in both places.
bool isDefensiveBuilding(int type) { return type == 18 || type == 42 || type == 43; }

// Too close: back off with an automatic scatter, which queues the interrupted
// order again to resume afterwards.
int backOff(uint16_t u) {
    tOrder scatter{ORDEM_SCATTER_AUTO, 0, 0, 0, PATH_NONE};
    // The old order is left before the scatter starts, because the clean-up reads the state and
    // references the old order still holds.
    leaveOrder(u, scatter);
    startOrder(u, scatter);
    return STEP_GUARD;
}

int chase(uint16_t u, uint16_t t) {
    // The minimum range is tested first; otherwise a unit that stands too close would walk even
    // closer.
    if (inMinimumRange(u, t)) return backOff(u);
    goToward(u, objectPool[t].xNext, objectPool[t].yNext);
    return STEP_MOVE;
}

int stepAttack(uint16_t u) {
    tObject& o = objectPool[u];
    const uint16_t t = o.order.obj;
    // Checked before the pool is read through t, so an attack on a vanished target ends here.
    if (isInvalidTarget(t, o.player)) return STEP_DONE;
    if (objectPool[t].tipo == 255 && objectPool[t].get<uint8_t>(OFS_SITE_RICHNESS) == 25) return STEP_DONE;
    if (inWeaponRange(u, t)) return STEP_REACHED;
    // Out of range, a building can only give up; anything else follows the target.
    if (isDefensiveBuilding(o.tipo)) return STEP_DONE;
    return chase(u, t);
}

uint8_t sightOf(const tObject& o) {
    // A hero's sight comes from its record and replaces the type's value.
    if (o.variant != kNoHero) return heroSight(o.variant);
    const tTypeInfo* t = o.info();
    return t ? t->sight : 0;
}

// The help order's leash: an escort stays within its charge's sight, anyone
// else within weapon range plus pursuit of its guard cell.
bool beyondLeash(tObject& o, const tObject& t) {
    // Without the list distances cannot be tested, and the unit counts as within its leash.
    if (!lista) return false;
    if (o.state == ST_ESCORT) {
        // While helping, order holds the enemy, so the charge has to be read from savedOrder. A
        // charge that no longer exists also breaks the leash.
        const tObject* charge = findObject(o.savedOrder.obj);
        if (charge && lista->inCircle(charge->xNext, charge->yNext, t.xNext, t.yNext, sightOf(*charge))) return false;
        o.flags &= ~OBJF_ASSIST;
        return true;
    }
    // The id comes from the object's address, so o must be a reference into objectPool, not a
    // copy. The cap keeps the sum in a byte: 200 + 80 gives 255, where plain truncation would give
    // 24.
    const uint8_t leash = uint8_t(std::min(255, weaponRange(uint16_t(&o - objectPool)) + o.chaseRange));
    // The circle lies around the remembered guard cell, not the unit, so a chase cannot drag the
    // leash along.
    return !lista->inCircle(o.xMem, o.yMem, t.xNext, t.yNext, leash);
}

int helpFight(uint16_t u, uint16_t t) {
    const tObject& o = objectPool[u];
    if (o.stMoveGuard == ST_MOVE) {
        // A moveTarget that no longer exists counts as none; then the helped-against enemy itself
        // is taken if it is in weapon range.
        uint16_t b = findObject(o.moveTarget) ? o.moveTarget : 0;
        if (b == 0 && inWeaponRange(u, t)) b = t;
        // The unit stays and fights b unless t can strike back and b cannot; in that case it goes
        // after t, the one that is dangerous to it.
        if (b != 0 && (!canStrikeBack(t, u) || canStrikeBack(b, u))) return STEP_GUARD;
        return chase(u, t);
    }
    const uint16_t b = lista ? lista->guardBest[u] : 0;
    // On guard the same choice is made with the guard search's pick, but a t already in weapon
    // range is reason enough to stay.
    if (findObject(b) && (!canStrikeBack(t, u) || canStrikeBack(b, u) || inWeaponRange(u, t))) return STEP_GUARD;
    return chase(u, t);
}

int stepHelp(uint16_t u) {
    tObject& o = objectPool[u];
    const uint16_t t = o.order.obj;
    const tObject* target = findObject(t);
    // Ending here lets the interrupted order come back, since leaveOrder restores savedOrder.
    if (!target || beyondLeash(o, *target)) return STEP_DONE;
    if (o.state == ST_ESCAPING || (o.xCel == target->xCel && o.yCel == target->yCel) || o.tipo == 51 ||
        (o.tipo == 10 && o.get<uint8_t>(OFS_ABILITY_ON) != 0))
        return STEP_DONE;
    if (!isInvalidTarget(t, o.player) && canAttack(u, t)) return helpFight(u, t);
    // The enemy is gone or may not be fought: take another in reach, if any.
    uint16_t b = 0;
    // A moving unit searches around itself for a target between its minimum and weapon range; a
    // guarding one reuses the pick already stored for it.
    if (lista) b = o.stMoveGuard == ST_MOVE ? lista->searchTargetAround(u, weaponRange(u), minRangeOf(o)) : lista->guardBest[u];
    if (!findObject(b)) return STEP_DONE;
    // The reference to the old enemy is given back while order.obj still names it, and the new one
    // is taken after the change; another order would unbalance the references.
    giveBackCurrentOrderRef(o, t);
    o.order.obj = b;
    takeCurrentOrderRef(o, b);
    return STEP_GUARD;
}

}  // namespace

// A missing unit or a code without a handler answers STEP_REACHED, which is 0.
int stepOrder(uint16_t unit) {
    const tObject* o = findObject(unit);
    if (!o) return STEP_REACHED;
    // A frozen unit's handler does not run, so its order neither advances nor ends until freeze is
    // back to 0.
    if (o->freeze != 0) return STEP_GUARD;
    const int code = o->order.order;
    // The table has kOrderCodeCount entries; this test keeps a larger code from reading past its
    // end.
    if (code >= kOrderCodeCount) return STEP_REACHED;
    if (code == ORDEM_ATTACK) return stepAttack(unit);
    if (code == ORDEM_HELP) return stepHelp(unit);
    return kDispatch.at[code] ? kDispatch.at[code](unit) : STEP_REACHED;
}

// --- combat reach -------------------------------------------------------------------------

namespace {

// Range research by type, applied in this order.
constexpr int16_t kRangeBonus[][2] = {
    {4, 60}, {4, 61}, {10, 60}, {10, 61}, {18, 46}, {30, 141}, {33, 141}, {42, 124}, {43, 124},
};

}  // namespace

uint8_t weaponRange(uint16_t object) {
    const tObject* o = findObject(object);
    const tTypeInfo* t = o ? o->info() : nullptr;
    if (!t) return 0;
    int range = t->range;
    // A hero's range replaces the type's, but the research bonuses of its type are still added
    // below.
    if (o->variant != kNoHero) range = heroRange(o->variant);
    // Each matching pair adds its own bonus, so type 4 with both researches done, worth 1 and 2,
    // goes from 7 to 10. A negative bonus adds nothing.
    for (const auto& b : kRangeBonus)
        if (b[0] == o->tipo && researchDone(*o, b[1])) range += std::max<int32_t>(0, researchBonus(b[1]));
    // A byte range: a sum past 255 stays at 255 instead of wrapping to a short range.
    return uint8_t(std::min(range, 255));
}

// The type decides most answers before the object's liveness and owner are
// read: the target search asks both layers of nearly every object it meets.
int canAttackLayer(uint16_t object, int layer) {
    // Needed before the pool is indexed; whether the object is alive is tested only at the end.
    if (!isObjectIdInRange(object)) return 0;
    const tObject& o = objectPool[object];
    const bool air = layer == WEAPON_LAYER_AIR;
    // 0 means that no research is needed; the cases below set a number where the layer has to be
    // unlocked first.
    int research = 0;
    switch (o.tipo) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 11:
    case 25: case 26: case 27: case 29: case 30: case 31: case 32: case 34: case 35:
    case 49: case 50: case 51:
        if (air) return 0;
        break;
    // Type 9 always has its ground weapon, while firing at air waits for research 41. Types 28 and
    // 33 follow the same pattern.
    case 9: research = air ? 41 : 0; break;
    case 10: break;
    case 18: case 42: case 43:
        // A defensive building fires at ground only, and not while it is unfinished or being torn
        // down.
        if (air || o.state == ST_INCOMPLETE || o.state == ST_DEMOLISHED) return 0;
        break;
    case 28: research = air ? 114 : 0; break;
    case 33: research = air ? 116 : 0; break;
    default: return 0;
    }
    if (!isValidObjectId(object) || ownerLost(o)) return 0;
    return research == 0 ? 1 : researchDone(o, research);
}

// --- leave ---------------------------------------------------------------------------------

namespace {

// Mirrors takeRef: only what the holder's order took is given back.
void giveBack(tObject& holder, uint16_t id) { giveBackCurrentOrderRef(holder, id); }

void restartGuard(uint16_t id) {
    // Puts the other partner of a broken pick-up back on guard through the full leave and start,
    // so its own references are released too.
    tOrder guard{ORDEM_GUARD, 0, 0, 0, PATH_NONE};
    leaveOrder(id, guard);
    startOrder(id, guard);
}

// The last builder leaving a site hands back the part of a prepaid price not
// spent yet, exactly once (the payment flag goes with it).
void leaveBuildSite(tObject& b) {
    // Only the last builder triggers the refund. With a price of 500 and 180 already spent, 320 is
    // credited; a remainder of 0 or less pays nothing.
    if (b.get<uint8_t>(OFS_BUILDERS) == 1 && (b.flags & OBJF_PREPAID)) {
        b.flags &= ~OBJF_PREPAID;
        const tTypeInfo* t = b.info();
        const int32_t refund = (t ? t->price : 0) - b.get<int32_t>(OFS_BUILD_PAID);
        if (economy && refund > 0) economy->credit(b.player, refund, CRED_BUILD);
        if (isLocalPlayer(b.player)) showOrderMessage(uint16_t(&b - objectPool), 397);
    }
    // The test for 0 keeps the byte from wrapping to 255.
    const uint8_t n = b.get<uint8_t>(OFS_BUILDERS);
    if (n) b.set<uint8_t>(OFS_BUILDERS, uint8_t(n - 1));
}

void leaveDemolition(uint16_t id, tObject& b, int32_t player) {
    if (isInvalidTarget(id, player)) return;
    const uint8_t n = b.get<uint8_t>(OFS_DEMOLISHERS);
    // While others still demolish, only the count drops; the building changes state when the last
    // one goes.
    if (n != 1) {
        if (n) b.set<uint8_t>(OFS_DEMOLISHERS, uint8_t(n - 1));
        return;
    }
    const tTypeInfo* t = b.info();
    b.set<uint8_t>(OFS_DEMOLISHERS, 0);
    b.state = ST_INCOMPLETE;
    // The half-demolished building becomes a building site that can be finished again, with
    // progress and paid sum derived from its remaining hit points. At 150 of 600 points and a
    // price of 400, progress is 38400 and the paid sum 100.
    b.set<int32_t>(OFS_BUILD_PROGRESS, int32_t(b.hp) * 256);
    // A type without hit points would otherwise divide by zero below.
    const int32_t maxHp = t && t->maxHp ? t->maxHp : 1;
    b.set<int32_t>(OFS_BUILD_PAID, int32_t(t ? t->price : 0) * b.hp / maxHp);
}

void refreshLook(tObject& o) {
    o.statusFlags |= STATUSF_LOOK_CHANGED;
    o.flags |= OBJF_REDRAW;
}

// Frees the gatherer's quadrant slot at a site or drop-off: one bit per side of
// the building, from where the gatherer stands.
void freeDockSlot(const tObject& u, tObject& s, uint16_t ofs) {
    // Gives 0 to 3 from the gatherer's current cell. West of the building and not above it gives
    // bit 2, mask 4. It must run while the gatherer still stands at the slot it took, or another
    // slot is freed.
    const int bit = 2 * (u.xCel < s.xCel ? 1 : 0) + (u.yCel < s.yCel ? 1 : 0);
    s.set<uint8_t>(ofs, uint8_t(s.get<uint8_t>(ofs) & ~(1u << bit)));
    refreshLook(s);
}

void leaveGathering(tObject& u, const tOrder& next) {
    const uint16_t s = u.get<uint16_t>(OFS_GATHER_SITE);
    giveBack(u, s);
    // A return order still needs the site, so the field survives that change and is cleared for
    // any other order.
    if (orderCode(next.order) != ORDEM_RETURN) u.set<uint16_t>(OFS_GATHER_SITE, 0);
}

// A transport and its passenger wait for each other; either leaving frees the
// other one from its side of the pick-up.
void leaveLoading(uint16_t u, uint8_t passengerOrder) {
    tObject& o = objectPool[u];
    const uint16_t p = o.order.obj;
    if (p == 0) return;
    // Cleared before the passenger restarts: its own leave runs leaveWaiting, which would
    // otherwise find this transport still loading it and restart the transport in turn.
    o.order.obj = 0;
    if (findObject(p) && objectPool[p].order.order == passengerOrder && objectPool[p].order.obj == u) restartGuard(p);
    giveBack(o, p);
}

void leaveWaiting(uint16_t u, uint8_t transportOrder, uint8_t transportState) {
    const uint16_t t = objectPool[u].order.obj;
    if (t == 0) return;
    tObject* tr = findObject(t);
    // The transport is freed only if it is really waiting for this unit, in the expected order and
    // state; it may have moved on to another passenger.
    if (tr && tr->order.order == transportOrder && tr->order.obj == u && tr->state == transportState) {
        // The transport's hold on this unit goes with its target.
        tr->order.obj = 0;
        giveBack(*tr, u);
        restartGuard(t);
    }
    giveBack(objectPool[u], t);
}

void refundInstallation(tObject& u, const tOrder& next, bool mine) {
    // A unit that dies gets nothing back for the device it was installing.
    if (orderCode(next.order) == ORDEM_DIE) return;
    const tTypeInfo* t = u.info();
    if (mine) {
        int32_t cost = t ? t->mineCost() : 0;
        // The bonus is a factor in sixteenths: a cost of 80 with a bonus of 12 becomes 60.
        if (researchDone(u, 27)) cost = cost * researchBonus(27) / 16;
        const int32_t progress = u.get<uint16_t>(OFS_WORK_PROGRESS);
        // A mine not begun has nothing to pay back, and one that has reached its full cost is
        // finished. The freeze device skips this test and is refunded at any progress.
        if (progress == 0 || progress >= cost) return;
    }
    if (economy && t) economy->credit(u.player, t->devicePrice(), CRED_BUILD);
    u.set<uint16_t>(OFS_WORK_PROGRESS, 0);
    u.flags |= OBJF_STATUS_DIRTY;
}

void leaveResearch(tObject& lab) {
    // Running research, automatic mode, goal and step are all reset, so nothing of the old project
    // remains in the lab.
    lab.set<uint8_t>(OFS_LAB_RESEARCHING, 0);
    lab.set<uint8_t>(OFS_LAB_AUTO, 0);
    lab.set<int32_t>(OFS_LAB_GOAL, 0);
    lab.set<int32_t>(OFS_LAB_STEP, 0);
    refreshLook(lab);
    lab.flags |= OBJF_STATUS_DIRTY;
}

void leaveStealing(uint16_t id, tObject& u) {
    leaveSteal(id);
    giveBack(u, u.order.obj);
}

// The states whose clean-up is one or two steps; false for the others.
bool leaveSimpleState(uint16_t id, tObject& u, const tOrder& next) {
    // Taken first, because some clean-ups below clear order.obj.
    const uint16_t o = u.order.obj;
    switch (u.state) {
    case ST_ATTACK: case ST_ESCORT: case ST_DOMINATION: case ST_INCUBATION: case ST_GOTO_RECYCLE:
    case ST_GOTO_REPAIR: case ST_INIT_STEAL: case ST_INCINERATE:
        giveBack(u, o);
        return true;
    case ST_STEAL: leaveStealing(id, u); return true;
    case ST_SABOTAGE: case ST_SABOTAGE_RETURN: case ST_SABOTAGE_DEPLOY: case ST_INCENDIARY: case ST_KAMIKAZE:
        if (o) giveBack(u, o);
        return true;
    case ST_LOAD: case ST_LOAD_DOWN: case ST_LOAD_UP: leaveLoading(id, ORDEM_TRANSPORT); return true;
    case ST_LOAD_RB: case ST_LOADING_RB: leaveLoading(id, ORDEM_TRANSPORT_RB); return true;
    case ST_UNLOAD_DOWN: releaseLandingCell(id); return true;
    case ST_WAIT_TRANSPORT: leaveWaiting(id, ORDEM_LOAD, ST_LOAD); return true;
    case ST_WAIT_TRANSPORT_RB: leaveWaiting(id, ORDEM_LOAD_RB, ST_LOAD_RB); return true;
    case ST_AIRSTRIKE: case ST_AIRSTRIKE_RETURN:
        // If at least one strike was made and the charge still reads full, it is emptied here, so
        // breaking off the strike does not keep the charge for another.
        if (u.get<uint8_t>(OFS_STRIKE_COUNT) && u.get<int32_t>(OFS_STRIKE_CHARGE) == kFullCharge)
            u.set<int32_t>(OFS_STRIKE_CHARGE, 0);
        u.set<uint8_t>(OFS_STRIKE_COUNT, 0);
        return true;
    case ST_INSTALL_MINE: refundInstallation(u, next, true); return true;
    case ST_RESEARCH: leaveResearch(u); return true;
    case ST_GOTO_MARKET:
        giveBack(u, o);
        // Takes back the sale counted for this unit type, if the unit carried a market price.
        if (u.marketPrice) marketCountSale(o, u.tipo, -1);
        return true;
    default: return false;
    }
}

// The building-work and gathering states, whose clean-ups run into each other.
void leaveWorkState(tObject& u, const tOrder& next) {
    // Read before the switch because the build, demolish and repair cases all end by giving back
    // the reference to this one target.
    const uint16_t b = u.get<uint16_t>(OFS_WORK_TARGET);
    switch (u.state) {
    case ST_BUILD:
        if (findObject(b)) leaveBuildSite(objectPool[b]);
        [[fallthrough]];
    case ST_DEMOLISH:
        // The state is asked again because a builder falls through to this line and must not count
        // as a demolisher.
        if (u.state == ST_DEMOLISH && findObject(b)) leaveDemolition(b, objectPool[b], u.player);
        [[fallthrough]];
    case ST_REPAIR:
        refreshLook(u);
        [[fallthrough]];
    case ST_INIT_REPAIR: case ST_INIT_DEMOLISH:
        giveBack(u, b);
        return;
    case ST_GATHER: {
        u.parts[0].anim = uint16_t(u.parts[0].anim & ~ANIM_STEP);
        const uint16_t s = u.get<uint16_t>(OFS_GATHER_SITE);
        // Only types 16 and 40 have dock slots at the site; at other sites there is no bit to
        // free.
        if (findObject(s) && (objectPool[s].tipo == 16 || objectPool[s].tipo == 40))
            freeDockSlot(u, objectPool[s], OFS_SITE_DOCK_BITS);
        leaveGathering(u, next);
        return;
    }
    case ST_INIT_GATHER: leaveGathering(u, next); return;
    case ST_RETURN:
        // The slot is freed at the drop-off, where the returning unit stands; its bits lie in
        // another field than those of a gathering site.
        if (findObject(u.order.obj)) freeDockSlot(u, objectPool[u.order.obj], OFS_DOCK_BITS);
        [[fallthrough]];
    case ST_CALC_RETURN: case ST_INIT_RETURN:
        if (u.order.obj) giveBack(u, u.order.obj);
        leaveGathering(u, next);
        return;
    case ST_INSTALL_FREEZE_PREP: case ST_INSTALL_FREEZE_WAIT:
        // During preparation and waiting the device is still refunded; the later states only
        // refresh the look and the status.
        refundInstallation(u, next, false);
        [[fallthrough]];
    case ST_INSTALL_FREEZE: case ST_INSTALL_FREEZE_END:
        refreshLook(u);
        u.flags |= OBJF_STATUS_DIRTY;
        return;
    default: return;
    }
}

}  // namespace

void leaveOrder(uint32_t unit, const tOrder& next) {
    // Strips the restart flag: 0x40000012 becomes unit 0x0012.
    const uint16_t id = uint16_t(unit & 0xFFFF);
    tObject* u = findObject(id);
    // An instant order runs beside the current one, which therefore has to keep its state and
    // references.
    if (!u || isInstantOrder(orderCode(next.order))) return;
    u->statusFlags &= ~STATUSF_MOVE_MARK;
    // The enemy's reference is given back while order still names it. Then the saved order
    // returns, so that the clean-up below, which goes by the unit's state, finds the operands that
    // belong to the interrupted order.
    if (u->order.order == ORDEM_HELP) {
        giveBack(*u, u->order.obj);
        u->order = u->savedOrder;
        if (moveGrid) moveGrid->stopUnit(id);
    }
    // The two routines share out the states: the second runs only if the first did not know the
    // state.
    if (!leaveSimpleState(id, *u, next)) leaveWorkState(*u, next);
}
