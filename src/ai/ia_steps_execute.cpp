// Executing a computer player's bound steps: the orders a bound step gives on
// behalf of the step before it.
#include <algorithm>
#include <climits>

#include "ai/ia_step_kinds.h"

using namespace iasupport;
using namespace iasteps;
using iawork::stepsOf;

// --- Executing ---

namespace {

// Gives the bound factory one make order for the parent: the parent's own type for a unit or
// worker request, otherwise the side's transport. While the factory's production count is not zero
// or the credits do not cover the price, nothing is changed, so a later call repeats the same
// checks.
int32_t stExecuteFactory(cIA& owner, const tIaStep& s, tIaStep& parent) {
    if (!isObjectIdInRange(s.obj)) return 2;
    if (objectPool[s.obj].get<uint8_t>(OFS_PROD_COUNT) != 0) return 2;
    const bool wantsUnit = parent.request == IAREQ_UNIT || parent.request == IAREQ_WORKER;
    const uint16_t product = wantsUnit ? parent.tipo : stTransportType(owner.curIa);
    if (stCredits(owner.curIa) < priceOf(product)) return 2;
    // The parent's amount leaves commitCred once, as the order goes out; zeroing the field keeps a
    // later pass from subtracting it again. With 1000 committed and 300 on the parent, the total
    // becomes 700 and stays there.
    owner.cur().commitCred -= parent.credits;
    parent.credits = 0;
    owner.giveOrder(s.obj, ORDEM_MAKE, 0, 0, product);
    parent.status = IASTEP_ORDERED;
    return 2;
}

// A free builder standing near the place, without work and queued orders, lends a hand.
uint16_t stAssistingBuilder(cIA& owner, int32_t x, int32_t y) {
    uint16_t found = 0;
    stEachUnit(owner, kStHumanBuilder, [&](uint16_t id) {
        const tObject& o = objectPool[id];
        const uint8_t order = o.order.order;
        // Only the three work orders rule a builder out by their kind. One with another current
        // order still qualifies when its contOrders is 0.
        if (owner.objList[id].alloc != 0 || order == ORDEM_BUILD || order == ORDEM_REPAIR || order == ORDEM_DEMOLISH ||
            o.contOrders != 0 || !owner.isNear(id, x, y, kStHelperRadius))
            return true;
        found = id;
        return false;
    });
    // Stays 0 when nobody qualifies, which the callers read as no helper.
    return found;
}

// Picks the state in which stExecuteWorker starts: 0 clears obstacles first, 1 goes straight to
// the order, 3 handles a demolition. For a demolish parent with a replacement type, a dying target
// gives 0, so the freed site is cleared for the new building; a standing one gives 3 for a robot
// builder and 1 for a human one.
void stSetWorkerState(const tIaStep& parent, tIaStep& s) {
    if (parent.request == IAREQ_REPAIR) s.state = 1;
    else if (parent.request == IAREQ_DEMOLISH)
        s.state = parent.tipo != 0 && stDying(parent.transp[0]) ? 0 : s.tipo == kStRobotBuilder ? 3 : 1;
    else s.state = 0;
}

// The worker's order for the step it serves; the parent then waits on it.
int32_t stGiveWorkerOrder(cIA& owner, tIaStep& s, tIaStep& parent) {
    const uint16_t worker = s.obj;
    if (parent.request == IAREQ_DEMOLISH) {
        const uint16_t target = parent.transp[0];
        // A standing target comes first, even when a replacement is wanted. Once it is dying and
        // parent.tipo is set, control falls through to the build order below.
        if (!stDying(target)) {
            owner.giveOrder(worker, ORDEM_DEMOLISH, objectPool[target].xCel, objectPool[target].yCel, target);
            parent.status = IASTEP_ORDERED;
            return 2;
        }
        if (parent.tipo == 0) {
            s.state = 3;
            return 2;
        }
    }
    if (parent.request == IAREQ_REPAIR) {
        owner.giveOrder(worker, ORDEM_REPAIR, parent.x, parent.y, parent.transp[0]);
    } else {
        // Returning without marking the parent leaves the order to be tried again when the credits
        // suffice.
        if (stCredits(owner.curIa) < priceOf(parent.tipo)) return 2;
        const uint8_t code = s.tipo == kStRobotBuilder ? ORDEM_MORPH : ORDEM_BUILD;
        owner.giveOrder(worker, code, parent.x, parent.y, parent.tipo);
    }
    parent.status = IASTEP_ORDERED;
    return 2;
}

// The worker is at its building: has it started, may it still stand there,
// and does a robot builder need the site cleared?
int32_t stFollowBuild(cIA& owner, tIaStep& s, const tIaStep& parent) {
    const tObject& o = objectPool[s.obj];
    const uint16_t there = stGroundAt(parent.x, parent.y);
    // Type, owner and origin cell must all match. One of our buildings with its origin at (10,12)
    // is not taken for the one planned at (11,12), even if it covers that cell.
    if (there != 0 && objectPool[there].tipo == parent.tipo && objectPool[there].player == owner.curIa &&
        objectPool[there].xCel == parent.x && objectPool[there].yCel == parent.y) {
        s.state = 2;
        return 2;
    }
    // The site is tested again only once the worker has stopped, and only for build requests; a
    // refusal returns 3 instead of leaving the worker standing there.
    if (parent.request == IAREQ_BUILD && !stMoving(o)) {
        if (!canPlaceAt(s.obj, parent.tipo, parent.x, parent.y, true)) return 3;
        // The same wider footprint test that stPlanBuild makes before the worker step exists,
        // repeated because units or buildings may have come close since.
        if (parent.state == 1 && !owner.footprintClear(parent.x, parent.y, cIA::footprintClass(parent.tipo) + 1, parent.tipo)) return 3;
    }
    // The rest concerns only a robot builder that has stopped short of its order's cell.
    if (stMoving(o) || o.tipo != kStRobotBuilder || (o.xCel == o.order.x && o.yCel == o.order.y)) return 2;
    // A robot builder kept off its site steps aside while another of ours
    // stands there (the scatter branch waits for the cell), else our idle
    // units are sent off the footprint.
    if (there != 0 && there != s.obj && objectPool[there].player == owner.curIa && objectPool[there].tipo == kStRobotBuilder)
        owner.giveOrder(s.obj, ORDEM_SCATTER, o.xCel, o.yCel, 0);
    else owner.clearSite(parent.tipo, parent.x, parent.y);
    return 2;
}

// Reads the worker's current order to decide: a work order is followed, a demolition is left to
// run, and with any order not listed here the worker is given its task anew.
int32_t stWorkerOrderPhase(cIA& owner, tIaStep& s, tIaStep& parent) {
    if (!isObjectIdInRange(s.obj)) {
        s.status = IASTEP_LOST;
        return 2;
    }
    const tObject& o = objectPool[s.obj];
    switch (o.order.order) {
    case ORDEM_BUILD: case ORDEM_REPAIR: case ORDEM_MORPH:
        // A human builder standing still under a work order while the parent is not yet marked
        // ordered gets the order again, since only stGiveWorkerOrder marks the parent on this
        // path.
        if (o.tipo == kStHumanBuilder && !stMoving(o) && parent.status != IASTEP_ORDERED)
            return stGiveWorkerOrder(owner, s, parent);
        return stFollowBuild(owner, s, parent);
    case ORDEM_DEMOLISH: return 2;
    case ORDEM_SCATTER: {
        const uint16_t there = stGroundAt(parent.x, parent.y);
        // While an object of ours holds the cell the builder keeps its scatter order; when the
        // cell is empty or holds another player's object, it gets its task back.
        if (there != 0 && objectPool[there].player == owner.curIa) return 2;
        return stGiveWorkerOrder(owner, s, parent);
    }
    default: return stGiveWorkerOrder(owner, s, parent);
    }
}

// The target is the entry that the worker step copied from its parent. A human builder's step only
// calls in a helper here, while on the robot side the order goes to the target itself and not to
// the builder.
int32_t stExecuteDemolishState(cIA& owner, tIaStep& s, tIaStep& parent) {
    const uint16_t target = s.transp[0];
    if (stDying(target)) {
        // With a replacement type the step goes on to clear the site and build; without one it
        // stays in this state and gives no more orders.
        if (parent.tipo != 0) s.state = 0;
        return 2;
    }
    const tObject& t = objectPool[target];
    if (s.tipo == kStHumanBuilder) {
        if (const uint16_t helper = stAssistingBuilder(owner, parent.x, parent.y))
            owner.giveOrder(helper, ORDEM_DEMOLISH, t.xCel, t.yCel, target);
        return 2;
    }
    // The state test keeps the order from being given again to a target already in ST_DEMOLISHED.
    if (t.state != ST_DEMOLISHED) owner.giveOrder(target, ORDEM_DEMOLISH_RB, t.xCel, t.yCel, 0);
    parent.status = IASTEP_ORDERED;
    return 2;
}

int32_t stExecuteWorker(cIA& owner, tIaStep& s, tIaStep& parent) {
    // Runs on each call while the parent is open, so a state set further down lasts only once an
    // order has marked the parent.
    if (parent.status == IASTEP_OPEN) stSetWorkerState(parent, s);
    switch (s.state) {
    case 0: {
        if (!isObjectIdInRange(s.obj)) {
            s.status = IASTEP_LOST;
            return 2;
        }
        const uint16_t obstacle = owner.nearestObstacle(parent.tipo, parent.x, parent.y, s.obj);
        if (obstacle == 0) {
            // The order phase follows in the same call. If it were left to the next one, an open
            // build parent would set the state back to 0 and the order would never be given.
            s.state = 1;
            return stWorkerOrderPhase(owner, s, parent);
        }
        // The site search passes over obstacles this builder cannot clear; one
        // left on the site would hold the work until its request timed out.
        if (!builderCanClear(objectPool[s.obj].tipo, obstacle)) return 3;
        const uint8_t order = objectPool[s.obj].order.order;
        // An attack under way is not restarted, and a builder stepping aside is left to finish.
        if (order != ORDEM_ATTACK && order != ORDEM_SCATTER)
            owner.giveOrder(s.obj, ORDEM_ATTACK, objectPool[obstacle].xCel, objectPool[obstacle].yCel, obstacle);
        return 2;
    }
    case 1: return stWorkerOrderPhase(owner, s, parent);
    case 2: {
        // Once the building has started, only human builders are joined by helpers, at most one
        // for each call.
        if (s.tipo == kStRobotBuilder) return 2;
        const uint16_t helper = stAssistingBuilder(owner, parent.x, parent.y);
        if (helper == 0) return 2;
        if (parent.request == IAREQ_REPAIR) owner.giveOrder(helper, ORDEM_REPAIR, parent.x, parent.y, parent.transp[0]);
        else owner.giveOrder(helper, ORDEM_BUILD, parent.x, parent.y, parent.tipo);
        return 2;
    }
    case 3: return stExecuteDemolishState(owner, s, parent);
    default: return 2;
    }
}

uint8_t stTransportCode(uint16_t transport, uint8_t human, uint8_t robot) {
    return typeInfoOrEmpty(objectPool[transport].tipo).side == 1 ? robot : human;
}
// Two rows above y, but at least row 1: 10 gives 8, while 2 and 0 both give 1. The limit comes
// before the cast, so a small y cannot wrap to a row near 255.
uint8_t stAboveRow(int32_t y) { return uint8_t(std::max(y - 2, 1)); }

// Passengers walk to the place; those that stopped short are sent again.
void stWalkPassengers(cIA& owner, tIaStep& s, bool attackMove, bool again) {
    for (int32_t k = 0; k < s.numTransp && k < IA_MAX_TRANSP; ++k) {
        const uint16_t p = s.transp[k];
        if (!isObjectIdInRange(p)) continue;
        const tObject& o = objectPool[p];
        // On the repeat pass only a passenger that waits on guard, has nothing queued and is not
        // near the place is sent, so one still walking is not interrupted.
        if (again && (o.contOrders != 0 || o.order.order != ORDEM_GUARD || o.stMoveGuard != ST_GUARD_WAITING ||
                      owner.isNear(p, s.x, s.y, kStNearRadius)))
            continue;
        owner.moveUnit(p, s.x, s.y, false, attackMove);
    }
}

void stLoadPassengers(cIA& owner, const tIaStep& s) {
    const uint8_t load = stTransportCode(s.obj, ORDEM_LOAD, ORDEM_LOAD_RB);
    bool first = true;
    for (int32_t k = 0; k < s.numTransp && k < IA_MAX_TRANSP; ++k) {
        const uint16_t p = s.transp[k];
        // Passing over those already aboard lets state 9 come back to loading for the missing ones
        // alone.
        if (!isObjectIdInRange(p) || insideCarrier(objectPool[p])) continue;
        // The first load order goes out plain and the rest queue behind it. The flag changes only
        // when an order is given, so a missing first passenger does not leave the next one without
        // a plain order.
        owner.giveOrder(s.obj, first ? load : uint8_t(load | ORDER_QUEUE_BEHIND), objectPool[p].xCel, objectPool[p].yCel, p);
        first = false;
    }
}

void stUnloadAtPlace(cIA& owner, tIaStep& s) {
    // Working on copies leaves the step's own place as it was, whatever unloadSpot does to x and
    // y.
    int32_t x = s.x, y = s.y;
    const uint16_t obstacle = owner.unloadSpot(s.obj, x, y);
    const uint8_t unload = stTransportCode(s.obj, ORDEM_UNLOAD, ORDEM_UNLOAD_RB);
    if (obstacle != 0) {
        owner.giveOrder(s.obj, ORDEM_ATTACK, x, y, obstacle);
        owner.giveOrder(s.obj, uint8_t(unload | ORDER_QUEUE_BEHIND), x, y, 0);
    } else {
        owner.giveOrder(s.obj, unload, x, y, 0);
    }
    // State 10 has no case in stExecuteTransport, so the unload order is not repeated.
    s.state = 10;
}

// Runs one of two routes. States 3 and 4 let the passengers walk; 5 to 9 send the transport to the
// first passenger, wait, load, move to the place and unload. State 12 waits for a transport to be
// released.
int32_t stExecuteTransport(cIA& owner, tIaStep& s, tIaStep& parent) {
    // An open parent restarts its route from the beginning: 3 or 4 becomes 3, any other state but
    // 12 becomes 5.
    if (parent.status == IASTEP_OPEN && s.state != 12) s.state = s.state == 3 || s.state == 4 ? 3 : 5;
    const bool attackMove = parent.request == IAREQ_GROUP && parent.state == 1;
    const bool bound = isObjectIdInRange(s.obj);
    // Slot 0 only gives the reference something to refer to; each case tests bound before it reads
    // t.
    const tObject& t = objectPool[bound ? s.obj : 0];
    switch (s.state) {
    case 3:
        stWalkPassengers(owner, s, attackMove, false);
        s.state = 4;
        parent.status = IASTEP_ORDERED;
        return 2;
    case 4: stWalkPassengers(owner, s, attackMove, true); return 2;
    case 5:
        if (!bound || !isObjectIdInRange(s.transp[0])) return 2;
        owner.moveUnit(s.obj, objectPool[s.transp[0]].xCel, stAboveRow(objectPool[s.transp[0]].yCel), false, false);
        if (t.get<uint8_t>(OFS_CARRIED_COUNT) > 0)
            owner.giveOrder(s.obj, uint8_t(stTransportCode(s.obj, ORDEM_UNLOAD, ORDEM_UNLOAD_RB) | ORDER_QUEUE_BEHIND), s.x, s.y, 0);
        s.state = 6;
        parent.status = IASTEP_ORDERED;
        return 2;
    case 6:
        if (bound && t.contOrders == 0) s.state = 7;
        return 2;
    case 7:
        if (!bound) return 2;
        stLoadPassengers(owner, s);
        s.state = 8;
        return 2;
    case 8:
        if (!bound || t.contOrders != 0 || t.order.order == ORDEM_LOAD || t.order.order == ORDEM_LOAD_RB) return 2;
        owner.moveUnit(s.obj, s.x, stAboveRow(s.y), true, false);
        s.state = 9;
        return 2;
    case 9: {
        if (!bound) return 2;
        // At the place, those aboard get off. A passenger of a group that
        // joined the transport after it had set out stands far behind: sent
        // back to load it from there, the transport stood over the place
        // with the others aboard until the move's time-out, 3,000 turns on.
        const uint8_t aboard = t.get<uint8_t>(OFS_CARRIED_COUNT);
        // With 3 of 4 aboard, a transport near the place unloads the three; one still on its way
        // returns to state 7 to load the fourth.
        if (aboard > 0 && owner.isNear(s.obj, s.x, s.y, kStNearRadius)) stUnloadAtPlace(owner, s);
        else if (aboard < s.numTransp) s.state = 7;
        return 2;
    }
    case 12:
        // Once the transport is no longer allocated, the step forgets it and opens again, free to
        // be bound anew.
        if (!bound || owner.objList[s.obj].alloc == 0) {
            s.obj = 0;
            s.state = 0;
            s.status = IASTEP_OPEN;
        }
        parent.status = IASTEP_ORDERED;
        return 2;
    default: return 2;
    }
}

}  // namespace

// Step i works for step i - 1, so step 0 has nothing to serve and is refused along with indexes
// past the stack.
int32_t cIA::executeStep(int32_t work, int32_t i) {
    const iawork::tStepStack stack = stepsOf(*this, work);
    if (!stack.step || i < 1 || i >= stack.count) return 2;
    tIaStep& s = stack.step[i];
    tIaStep& parent = stack.step[i - 1];
    switch (s.request) {
    case IAREQ_FACTORY: return stExecuteFactory(*this, s, parent);
    case IAREQ_WORKER: return stExecuteWorker(*this, s, parent);
    case IAREQ_TRANSPORT: return stExecuteTransport(*this, s, parent);
    default: return 2;
    }
}
