// Planning a computer player's steps: the prerequisite a step needs when its
// result is not there yet.
#include <algorithm>
#include <climits>

#include "ai/ia_step_kinds.h"

using namespace iasupport;
using namespace iasteps;
using iawork::stepsOf;

// --- Planning ---

namespace {

// A new prerequisite starts as a copy of the step it serves.
tIaStep stFreshStep(const tIaStep& s, uint8_t kind, uint16_t tipo) {
    // The copy keeps the place, num and the transp entries; only their count is cleared. The
    // demolish and repair planners rely on this to hand the target on in transp[0].
    tIaStep n = s;
    n.obj = 0;
    n.numTransp = 0;
    n.credits = 0;
    n.timeOut = 0;
    n.status = IASTEP_OPEN;
    n.state = 0;
    n.request = kind;
    n.tipo = tipo;
    return n;
}

// The checks of a building site shared by build and factory steps: 3 fails,
// 0 waits, 1 the site is chosen and safe.
int32_t stCheckSite(cIA& owner, tIaStep& s, bool last, bool alwaysChoose) {
    const int32_t buildings = stBuildingCount(owner);
    // Defence types must pass their own limit as well as the general one.
    if (buildings >= kStBuildingLimit || (stIsDefence(s.tipo) && buildings >= kStDefenceLimit)) return 3;
    if (!stUnlocked(s.tipo, owner.curIa)) return 0;
    // The site would need a worker step after this one, and there is no room for it.
    if (last) return 3;
    // A place already set is kept for a build step, while a factory step chooses its site afresh
    // each time.
    const bool searched = alwaysChoose || !stHasPlace(s);
    if (searched) owner.chooseSite(s);
    // The danger test applies only while no object is bound to the step.
    if (s.obj == 0 && owner.refuseDangerousSite(s, searched)) return 3;
    return 1;
}

int32_t stPlanBuild(cIA& owner, tIaStep& s, bool last, tIaStep& out) {
    const int32_t site = stCheckSite(owner, s, last, false);
    if (site != 1) return site;
    if (s.state == 1 && !owner.footprintClear(s.x, s.y, cIA::footprintClass(s.tipo) + 1, s.tipo)) return 3;
    out = stFreshStep(s, IAREQ_WORKER, stBuilderFor(s.tipo));
    return 1;
}

// Turns the need for a unit into a factory step of the type that produces it; a negative producer
// type means there is none, and the step fails.
int32_t stPlanProducer(cIA& owner, const tIaStep& s, int32_t unitType, bool last, tIaStep& out) {
    if (last) return 3;
    const int32_t producer = owner.producerType(unitType, s.num);
    if (producer < 0) return 3;
    out = stFreshStep(s, IAREQ_FACTORY, uint16_t(producer));
    // The copied place is where the unit is wanted, not where its factory belongs, so it is
    // cleared and stPlanFactory picks a site.
    out.x = out.y = 0;
    return 1;
}

int32_t stPlanUnit(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    if (!stUnlocked(s.tipo, owner.curIa) || s.tipo == 11 || s.tipo == 50) return 0;
    return stPlanProducer(owner, s, s.tipo, last, out);
}

int32_t stPlanFactory(cIA& owner, tIaStep& s, bool last, tIaStep& out) {
    const bool underConstruction = isObjectIdInRange(s.obj) && objectPool[s.obj].state == ST_INCOMPLETE;
    // A robot-side building under construction needs no worker. A human-side one goes on, past the
    // test for existing factories, to get a worker step.
    if (underConstruction && typeInfoOrEmpty(s.tipo).side == 1) return 0;
    if (!underConstruction && owner.countUnits(s.tipo) > 0) {
        // With a factory of this type already there, a second is planned only for types that allow
        // it and after the wait: if factoryWait gives 600, a timeOut of 599 still waits and 600
        // goes on.
        if (cIA::isSingleBuilding(s.tipo) || s.timeOut < owner.factoryWait(s.tipo)) return 0;
        if (!owner.builderAvailable(stBuilderFor(s.tipo), s.num)) return 0;
    }
    const int32_t site = stCheckSite(owner, s, last, true);
    if (site != 1) return site;
    out = stFreshStep(s, IAREQ_WORKER, stBuilderFor(s.tipo));
    return 1;
}

// A step whose unit must reach the place: a transport step for it.
int32_t stPlanRide(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    if (last) return 3;
    out = stFreshStep(s, IAREQ_TRANSPORT, stTransportType(owner.curIa));
    out.transp[0] = s.obj;
    out.numTransp = 1;
    return 1;
}

// A bound worker far from the place gets a ride. Without one the cheaper ways come first in a
// fixed order: cloning, then buying, and only then a factory step.
int32_t stPlanWorker(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    if (isObjectIdInRange(s.obj)) {
        if (owner.isNear(s.obj, s.x, s.y, kStNearRadius)) return 0;
        return stPlanRide(owner, s, last, out);
    }
    // Buying is tried only when cloning did not succeed, so one call cannot do both.
    if (owner.cloneUnit(s.tipo) || owner.buyUnit(s.tipo, s.num, s.x, s.y)) return 0;
    if (!stUnlocked(s.tipo, owner.curIa)) return 0;
    // With none of these three types left, recycleForBuilder decides the result and no factory
    // step is made.
    if (s.tipo == kStRobotBuilder && owner.countUnits(25) + owner.countUnits(36) + owner.countUnits(37) == 0)
        return owner.recycleForBuilder();
    if (s.tipo == 11 || s.tipo == 50) return 0;
    return stPlanProducer(owner, s, s.tipo, last, out);
}

int32_t stPlanMoveUnit(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    // The unit may have died or changed owner since the request was made; then the step fails.
    if (!isObjectIdInRange(s.obj) || stDying(s.obj) || objectPool[s.obj].player != owner.curIa) return 3;
    if (owner.isNear(s.obj, s.x, s.y, kStNearRadius)) return 0;
    return stPlanRide(owner, s, last, out);
}

int32_t stPlanGroup(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    if (last) return 3;
    out = stFreshStep(s, IAREQ_TRANSPORT, stTransportType(owner.curIa));
    for (int32_t k = 0; k < s.numTransp && k < IA_MAX_TRANSP; ++k) {
        // A group's entries are request numbers, not object ids. Granted ones are replaced by
        // their units and packed to the front: of requests 12, 15 and 20 with 15 not granted, two
        // units remain and numTransp is 2.
        if (!isRequest(s.transp[k])) continue;
        const tIaStep& member = owner.reqList[s.transp[k]];
        if (member.status == IAREQST_GRANTED) out.transp[out.numTransp++] = member.obj;
    }
    // The copy still holds request numbers in the unused entries; left there, they could be read
    // as object ids.
    for (int32_t k = out.numTransp; k < IA_MAX_TRANSP; ++k) out.transp[k] = 0;
    return 1;
}

int32_t stPlanTransport(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    if (s.state != 2) return 0;
    // While we own a transport, the step waits for it until its timeOut passes the patience limit,
    // and only then seeks another.
    if (owner.countUnits(s.tipo) > 0 && s.timeOut <= kStTransportPatience) return 0;
    const uint16_t p = s.transp[0];
    // The first passenger's cell goes to buyUnit as the place, or 0, 0 when there is no such
    // passenger.
    const int32_t px = isObjectIdInRange(p) ? objectPool[p].xCel : 0;
    const int32_t py = isObjectIdInRange(p) ? objectPool[p].yCel : 0;
    if (owner.cloneUnit(s.tipo) || owner.buyUnit(s.tipo, s.num, px, py)) return 0;
    return stPlanProducer(owner, s, s.tipo, last, out);
}

int32_t stPlanDemolish(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    const uint16_t target = s.transp[0];
    const int32_t targetType = isObjectIdInRange(target) ? objectPool[target].tipo : -1;
    // A missing target or a locked target type fails the step, while a locked replacement type
    // only makes it wait.
    if (targetType < 0 || !stUnlocked(targetType, owner.curIa)) return 3;
    if (s.tipo != 0 && !stUnlocked(s.tipo, owner.curIa)) return 0;
    if (last) return 3;
    // The target's type, not the replacement's, decides which builder is asked for.
    out = stFreshStep(s, IAREQ_WORKER, stBuilderFor(targetType));
    out.numTransp = 1;
    // Follows the same rule as stSetWorkerState, so planning and executing agree on where the
    // worker starts.
    if (s.tipo != 0 && stDying(target)) out.state = 0;
    else out.state = out.tipo == kStRobotBuilder ? 3 : 1;
    return 1;
}

int32_t stPlanRepair(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    if (last || stDying(s.transp[0])) return 3;
    const tObject& o = objectPool[s.transp[0]];
    if (typeInfoOrEmpty(o.tipo).side == 1) {
        // A robot-side object repairs itself.
        if (!(o.flags & kStNoSelfRepair)) owner.giveOrder(s.transp[0], ORDEM_REPAIR_RB, 1, 0, 0);
        return 0;
    }
    out = stFreshStep(s, IAREQ_WORKER, kStHumanBuilder);
    // A repair skips the clearing of obstacles and starts with the order.
    out.state = 1;
    return 1;
}

}  // namespace

int32_t cIA::planStep(int32_t w, int32_t i, tIaStep& out) {
    const iawork::tStepStack stack = stepsOf(*this, w);
    if (!stack.step || i < 0 || i >= stack.count) return 0;
    tIaStep& s = stack.step[i];
    // A prerequisite would take the entry after this one. At the end of the stack there is none,
    // so planners that need one return 3.
    const bool last = i + 1 >= IA_STEPS;
    switch (s.request) {
    case IAREQ_BUILD: return stPlanBuild(*this, s, last, out);
    case IAREQ_UNIT: return stPlanUnit(*this, s, last, out);
    case IAREQ_FACTORY: return stPlanFactory(*this, s, last, out);
    case IAREQ_WORKER: return stPlanWorker(*this, s, last, out);
    case IAREQ_MOVE_UNIT: return stPlanMoveUnit(*this, s, last, out);
    case IAREQ_GROUP: return stPlanGroup(*this, s, last, out);
    case IAREQ_TRANSPORT: return stPlanTransport(*this, s, last, out);
    case IAREQ_DEMOLISH: return stPlanDemolish(*this, s, last, out);
    case IAREQ_REPAIR: return stPlanRepair(*this, s, last, out);
    default: return 0;
    }
}
