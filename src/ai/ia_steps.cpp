// The computer player's step kinds: whether a step's result is there and who
// provides it (binding), which prerequisite it needs when not (planning), and
// the orders a bound step gives for the step before it (executing); with the
// unit choosers and the small distance and path tests they use.
#include <algorithm>
#include <climits>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "ai/ia_work_steps.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/economy/upkeep_production.h"
#include "world/map/cell_grid.h"
#include "world/movement/move_grid.h"
#include "world/movement/transport_orders.h"
#include "world/sight/lista.h"
#include "world/sprite_parts.h"

using namespace iasupport;
using iawork::stepsOf;

namespace {

// Serves two purposes: the reach within which a unit counts as being at its place, and the largest
// |dx| + |dy| between passengers that may share a transport.
constexpr int32_t kStNearRadius = 10;
constexpr int32_t kStHelperRadius = 16;
constexpr int32_t kStBuildingLimit = 100;
// Defences stop six buildings below the general limit, so at 94 buildings a defence step fails
// while other types can still be placed up to 100.
constexpr int32_t kStDefenceLimit = 94;
constexpr uint16_t kStHumanBuilder = 0;
constexpr uint16_t kStRobotBuilder = 25;
constexpr uint16_t kStHumanTransport = 8;
constexpr uint16_t kStRobotTransport = 32;
constexpr int32_t kStTransportPatience = 14;    // player ticks before another transport is made
constexpr uint32_t kStNoSelfRepair = 0x2000000;
constexpr int32_t kStUnloadRings = 254;
// The ring search goes this far beyond the first ring with a free cell. If ring 3 has the first
// one, rings 4 and 5 are still tried and ring 6 is not.
constexpr int32_t kStUnloadRingsPastFirst = 2;
constexpr int32_t kStUnloadReach = 5;

bool stIsDefence(int32_t type) { return type == 18 || type == 42 || type == 43; }
// The builder's side follows the type to be built, not the player's own side.
uint16_t stBuilderFor(int32_t type) {
    return typeInfoOrEmpty(type).side == 1 ? kStRobotBuilder : kStHumanBuilder;
}
bool stUnlocked(int32_t type, int32_t player) {
    return researchTree && researchTree->unitTypeUnlocked(type, player) != 0;
}
int32_t stCredits(int32_t player) { return economy ? economy->available(player) : 0; }
// An id out of range counts as dying, so callers may pass an empty target and get the same answer
// as for a lost one.
bool stDying(uint16_t id) { return !isObjectIdInRange(id) || objectPool[id].state == ST_DYING; }
bool stMoving(const tObject& o) { return o.stMoveGuard == ST_MOVE; }
// Reads 0 for a cell off the map or when there is no grid, the same as for a cell without an
// object. Callers can't tell these cases apart.
uint16_t stGroundAt(int32_t x, int32_t y) {
    return cellGrid && battleMapSize.onMap(x, y) ? cellGrid->objTer(x, y) : 0;
}
// The cell (0, 0) stands for no place, so a step can't name that cell as its goal.
bool stHasPlace(const tIaStep& s) { return s.x != 0 || s.y != 0; }

// The object at the cell is a building of the type, ours, that the step may claim through make.
bool stClaimableAt(const cIA& owner, const tIaStep& s, int32_t x, int32_t y) {
    const uint16_t id = stGroundAt(x, y);
    if (id == 0) return false;
    const tObject& o = objectPool[id];
    // A make mark of 0 is free, and our own number lets the step find its building again on a
    // later bind. A mark of another step keeps the building out of reach.
    const int16_t make = owner.objList[id].make;
    return o.tipo == s.tipo && o.player == owner.curIa && (make == 0 || make == int16_t(s.num));
}

// Marks the unit with the step's number and records it in the step. The two marks are separate:
// make ties a building or unit to the step that wanted it as a result, alloc to the step that uses
// it as worker, factory or carrier. The choosers look at alloc, the build and unit bindings at
// make, so marking through the wrong one hides the unit from the wrong callers.
void stClaim(cIA& owner, tIaStep& s, uint16_t unit, bool throughMake) {
    tIaObjEntry& e = owner.objList[unit];
    (throughMake ? e.make : e.alloc) = int16_t(s.num);
    e.lastUp = tickNow();
    s.obj = unit;
}

// The player's buildings, counted over its unit lists.
int32_t stBuildingCount(cIA& owner) {
    int32_t n = 0;
    for (int32_t t = 0; t < IA_UNIT_TYPES; ++t)
        if (typeInfoOrEmpty(t).kind == TYPEKIND_BUILDING) n += owner.countUnits(t);
    return n;
}

// Walks the player's linked list of one type until the visitor returns false. kListGuard ends the
// walk if the list loops. The link is read after the visitor returns, so a visitor must not move
// the unit to another list.
template <typename Visit>
void stEachUnit(const cIA& owner, int32_t type, Visit visit) {
    if (type < 0 || type >= IA_UNIT_TYPES) return;
    int32_t walked = 0;
    for (uint16_t id = owner.cur().objType[type]; isObjectIdInRange(id) && walked < kListGuard;
         id = owner.objList[id].next, ++walked)
        if (!visit(id)) return;
}

// The nearest unit (|dx| + |dy|) that `candidate` accepts; the one already
// held by the request wins outright. Units in a carrier are never chosen.
template <typename Candidate>
uint16_t stNearest(const cIA& owner, int32_t type, uint16_t request, int32_t x, int32_t y, Candidate candidate) {
    // A search without a place measures from the player's main position.
    if (x == 0 && y == 0) {
        x = owner.cur().mainX;
        y = owner.cur().mainY;
    }
    uint16_t held = 0, best = 0;
    int32_t bestDist = INT_MAX;
    stEachUnit(owner, type, [&](uint16_t id) {
        const tObject& o = objectPool[id];
        if (insideCarrier(o)) return true;
        // The request must not be 0 here, because an unallocated unit has alloc 0 and would then
        // pass as already held.
        if (uint16_t(owner.objList[id].alloc) == request) {
            held = id;
            return false;
        }
        if (!candidate(id)) return true;
        const int32_t d = manhattan(o.xCel, o.yCel, x, y);
        // The strict comparison keeps the earlier unit of the list when two are equally far.
        if (d < bestDist) {
            bestDist = d;
            best = id;
        }
        return true;
    });
    return held != 0 ? held : best;
}

uint16_t stTransportType(int32_t player) {
    // Without player information the human transport is taken.
    const tPlayerInfo* info = players ? players->info(player) : nullptr;
    return info && info->side == 1 ? kStRobotTransport : kStHumanTransport;
}

}  // namespace

// --- Binding ---

namespace {

int32_t stBindBuilding(cIA& owner, tIaStep& s) {
    // The building is claimed as soon as it stands on the cell, even while incomplete, but the
    // step is bound when it is finished. The early claim fills s.obj, and stCheckSite then no
    // longer fails the step for danger at the site.
    if (!stClaimableAt(owner, s, s.x, s.y)) return 0;
    const uint16_t id = stGroundAt(s.x, s.y);
    stClaim(owner, s, id, true);
    return objectPool[id].state != ST_INCOMPLETE;
}

int32_t stBindUnit(cIA& owner, tIaStep& s) {
    // A unit already marked for the step ends the walk and wins. Otherwise the first unmarked one
    // in list order is taken, without regard to distance.
    uint16_t mine = 0, free = 0;
    stEachUnit(owner, s.tipo, [&](uint16_t id) {
        const int16_t make = owner.objList[id].make;
        if (make == int16_t(s.num)) {
            mine = id;
            return false;
        }
        if (make == 0 && free == 0) free = id;
        return true;
    });
    if (mine != 0) {
        s.obj = mine;
        return 1;
    }
    if (free == 0) return 0;
    stClaim(owner, s, free, true);
    return 1;
}

int32_t stBindFactory(cIA& owner, tIaStep& s, const tIaStep* parent) {
    // The point to search from is the step's own place, else the place of the step it serves, else
    // the main position. For a transport the first passenger's cell is used, so that the new
    // carrier is made close to whom it must fetch.
    int32_t x = s.x, y = s.y;
    if (!stHasPlace(s) && parent) {
        x = parent->x;
        y = parent->y;
        if (parent->request == IAREQ_TRANSPORT && isObjectIdInRange(parent->transp[0])) {
            x = objectPool[parent->transp[0]].xCel;
            y = objectPool[parent->transp[0]].yCel;
        }
    } else if (!stHasPlace(s)) {
        x = owner.cur().mainX;
        y = owner.cur().mainY;
    }
    const uint16_t id = parent ? owner.nearestFactory(parent->tipo, s.tipo, s.num, x, y) : owner.nearestFree(s.tipo, s.num, x, y);
    if (id == 0) return 0;
    // nearestFactory may hand back a factory that secondary work holds. That work has to be
    // dropped before the claim overwrites alloc, since its index is taken from the old holder
    // number.
    const uint16_t holder = uint16_t(owner.objList[id].alloc);
    if (isSecondary(holder)) owner.dropSecondaryWork(holder - IA_SECONDARY_BASE);
    stClaim(owner, s, id, false);
    // The step's place becomes the factory's cell, and later binds search from there. An
    // unfinished factory stays claimed but doesn't bind, which stPlanFactory recognises by s.obj.
    s.x = objectPool[id].xCel;
    s.y = objectPool[id].yCel;
    return objectPool[id].state != ST_INCOMPLETE;
}

int32_t stBindWorker(cIA& owner, tIaStep& s, const tIaStep* parent) {
    // In state 2 the building already stands, and in state 3 the target itself gets the demolish
    // order, so neither needs a robot builder to be found.
    if (s.tipo == kStRobotBuilder && (s.state == 2 || s.state == 3)) return 1;
    uint16_t id = 0;
    if (s.tipo == kStRobotBuilder && parent) id = owner.chooseRobotBuilder(parent->tipo, s.num, s.x, s.y);
    else if (s.tipo == kStHumanBuilder && parent && parent->request != IAREQ_DEMOLISH && parent->request != IAREQ_REPAIR)
        id = owner.chooseHumanBuilder(parent->tipo, s.num, s.x, s.y);
    else id = owner.nearestFree(s.tipo, s.num, s.x, s.y);
    if (id == 0) {
        // Give back the builder held so far, but just when it still carries our number. Clearing
        // s.obj as well makes stPlanWorker look for a new builder instead of planning a ride for
        // the old one.
        if (isObjectIdInRange(s.obj) && owner.objList[s.obj].alloc == int16_t(s.num)) {
            owner.objList[s.obj].alloc = 0;
            owner.objList[s.obj].lastUp = tickNow();
        }
        s.obj = 0;
        return 0;
    }
    stClaim(owner, s, id, false);
    // The claim holds even when the builder is too far away. The step then stays unbound and
    // stPlanWorker plans the ride to the place.
    return !stHasPlace(s) || owner.isNear(id, s.x, s.y, kStNearRadius);
}

int32_t stBindMoveUnit(cIA& owner, tIaStep& s) {
    // The unit is fixed by the request in transp[0], so no other can stand in for it.
    const uint16_t id = s.transp[0];
    if (stDying(id) || objectPool[id].player != owner.curIa) return 0;
    tIaObjEntry& e = owner.objList[id];
    // A mark of -1 in either field withholds the unit from move requests, whatever the step's flag
    // says.
    if (e.make == -1 || e.alloc == -1) return 0;
    if (e.alloc != 0 && e.alloc != int16_t(s.num)) {
        // A unit of another request is taken over if the step's flag is set. The other request is
        // told of the loss before the claim replaces its number in alloc.
        if (s.flag == 0) return 0;
        owner.takeUnitFromRequest(id, uint16_t(e.alloc), IASTEP_LOST, owner.curIa);
    }
    stClaim(owner, s, id, false);
    return !stHasPlace(s) || owner.isNear(id, s.x, s.y, kStNearRadius);
}

int32_t stBindGroup(cIA& owner, const tIaStep& s, const tIaStep* after) {
    // A bound transport step in state 11 with an empty passenger list settles the group without
    // measuring its members.
    if (after && after->next != 0 && after->status == IASTEP_BOUND && after->state == 11 && after->numTransp == 0) return 1;
    for (int32_t k = 0; k < s.numTransp && k < IA_MAX_TRANSP; ++k) {
        // In a group step transp holds request numbers, not unit ids. Members whose request isn't
        // granted are passed over, so a group without granted members counts as gathered.
        if (!isRequest(s.transp[k])) continue;
        const tIaStep& member = owner.reqList[s.transp[k]];
        if (member.status == IAREQST_GRANTED && !owner.isNear(member.obj, s.x, s.y, kStNearRadius)) return 0;
    }
    return 1;
}

// Whether the passenger can walk to the place, or needs no transport at all.
bool stNeedsNoTransport(cIA& owner, const tIaStep& s) {
    // An absent passenger and a type whose ground value is 0 need no carrier. Without a move grid
    // the walk can't be tested, and a transport is asked for.
    const uint16_t p = s.transp[0];
    if (!isObjectIdInRange(p)) return true;
    const tObject& o = objectPool[p];
    if (typeInfoOrEmpty(o.tipo).ground == 0) return true;
    if (!moveGrid) return false;
    tPathQuery q;
    q.object = p;
    q.mode = SEARCH_PATH_CHECKED;
    q.targetX = s.x;
    q.targetY = s.y;
    // The search limit grows with the map: a width of 128 gives -512.
    q.limit = -4 * battleMapSize.width;
    const int32_t cost = moveGrid->search(q);
    return owner.canWalk(cost, chebyshev(o.xCel, o.yCel, s.x, s.y));
}

// Our first passenger joins the list of the transport step that binds it.
void stJoinTransport(tIaStep& carrier, uint16_t passenger) {
    // A passenger must be listed once. State 9 of the transport compares the number aboard with
    // numTransp, and a double entry would send it back to loading without end.
    for (int32_t k = 0; k < carrier.numTransp && k < IA_MAX_TRANSP; ++k)
        if (carrier.transp[k] == passenger) return;
    if (carrier.numTransp < IA_MAX_TRANSP) carrier.transp[carrier.numTransp++] = passenger;
}

int32_t stBindTransport(cIA& owner, tIaStep& s, const tIaStep* parent) {
    // State 0 means that it is still open whether the passenger walks. The answer leads to state 3
    // for walking or 2 for needing a transport. From 2 the step goes on to 5 with a transport of
    // its own or to 12 as a guest of another step; the states beyond 2 are already bound.
    if (s.state == 0) {
        if (stNeedsNoTransport(owner, s)) {
            s.state = 3;
            return 1;
        }
        s.state = 2;
    }
    if (s.state != 2) return 1;
    // A group of more than one member needs its own transport, as joining another step passes on
    // just the first passenger.
    const bool mayShare = !(parent && parent->request == IAREQ_GROUP && parent->numTransp > 1);
    const uint16_t t = owner.chooseTransport(stTransportType(owner.curIa), s.num, s, mayShare);
    if (t == 0) return 0;
    const int16_t holder = owner.objList[t].alloc;
    if (holder == 0 || holder == int16_t(s.num)) {
        stClaim(owner, s, t, false);
        s.state = 5;
        return 1;
    }
    // The transport is held by another step and we joined it earlier, so there is nothing to add.
    if (t == s.obj) return 1;
    tIaStep* carrier = owner.findTransportStep(t);
    if (!carrier || carrier == &s) return 0;
    stJoinTransport(*carrier, s.transp[0]);
    // The guest step records the transport but leaves alloc with the carrying step. State 12
    // watches that mark to learn when the transport is released.
    s.obj = t;
    s.state = 12;
    return 1;
}

int32_t stBindDemolish(cIA& owner, tIaStep& s) {
    // With type 0 the step is done once the target is dying or gone. With a type given, a building
    // of that type must also be finished on the place.
    if (s.tipo == 0) return stDying(s.transp[0]);
    return stBindBuilding(owner, s);
}

int32_t stBindRepair(const tIaStep& s) {
    if (!isObjectIdInRange(s.transp[0])) return 0;
    const tObject& o = objectPool[s.transp[0]];
    return o.hp == maxHpOf(o);
}

}  // namespace

// Returns 1 when the step's result is there and 0 when it isn't yet. In the stack the entry before
// a step is the one it serves and the entry after it is its own prerequisite. Binding also claims
// units, so a call that returns 0 can still change the step and the object marks.
int32_t cIA::bindStep(int32_t work, int32_t i) {
    const iawork::tStepStack stack = stepsOf(*this, work);
    if (!stack.step || i < 0 || i >= stack.count) return 0;
    tIaStep& s = stack.step[i];
    const tIaStep* parent = i > 0 ? &stack.step[i - 1] : nullptr;
    const tIaStep* after = i + 1 < stack.count ? &stack.step[i + 1] : nullptr;
    switch (s.request) {
    case IAREQ_BUILD: return stBindBuilding(*this, s);
    case IAREQ_UNIT: return stBindUnit(*this, s);
    case IAREQ_FACTORY: return stBindFactory(*this, s, parent);
    case IAREQ_WORKER: return stBindWorker(*this, s, parent);
    case IAREQ_MOVE_UNIT: return stBindMoveUnit(*this, s);
    case IAREQ_GROUP: return stBindGroup(*this, s, after);
    case IAREQ_TRANSPORT: return stBindTransport(*this, s, parent);
    case IAREQ_DEMOLISH: return stBindDemolish(*this, s);
    case IAREQ_REPAIR: return stBindRepair(s);
    default: return 0;
    }
}

// Compares the path cost with an allowance that shrinks from 2 per cell at distance 16 to 1 at 128
// and beyond; for side 1 it stops shrinking at 96. For distance 40 the allowance is 200 * 40 / 112
// = 71, so a cost of 70 is walked and 71 isn't. At distance 200 it is 200, or 257 for side 1. A
// cost of 0 means that no path was found.
bool cIA::canWalk(int32_t pathCost, int32_t distance) {
    if (pathCost == 0) return false;
    const tPlayerInfo* info = players ? players->info(curIa) : nullptr;
    const int32_t cap = info && info->side == 1 ? 96 : 128;
    const int32_t m = std::min(cap, std::max(distance, 16));
    return int64_t(pathCost) < int64_t(240 - m) * distance / 112;
}

// Two tests must agree: the circle around the place and a short path search limited by the same
// radius. A unit close by in a straight line but cut off by terrain is therefore not near, and
// neither is one inside a carrier. A radius of -1 selects the default of 10.
bool cIA::isNear(uint16_t unit, int32_t x, int32_t y, int32_t r) {
    if (r == -1) r = kStNearRadius;
    if (!isObjectIdInRange(unit) || !lista || !moveGrid) return false;
    const tObject& o = objectPool[unit];
    if (insideCarrier(o) || !lista->inCircle(o.xCel, o.yCel, x, y, r)) return false;
    tPathQuery q;
    q.object = unit;
    q.mode = SEARCH_PATH;
    q.targetX = x;
    q.targetY = y;
    q.limit = -r;
    return moveGrid->search(q) != 0;
}

// The wait before another factory of a type is planned grows by 240 for each one owned and shrinks
// with wealth. With good income and balance the credits, held between 5000 and 25000, give a
// divisor of 1 to 5. Two factories wait 480 for a poor player, about 240 with 10000 credits and
// about 96 with 30000. The divisor can't fall below 1.
int32_t cIA::factoryWait(int32_t type) {
    const int32_t n = countUnits(type);
    double c = 1.0;
    if (economy && economy->averageIncome(curIa) > 2500 && economy->averageBalance(curIa) > 300)
        c = std::min(std::max(stCredits(curIa), 5000), 25000) * 0.0002;
    return int32_t(double(n) * 240.0 / c);
}

// --- Planning ---

namespace {

// A new prerequisite starts as a copy of the step it serves.
tIaStep stFreshStep(const tIaStep& s, uint8_t kind, uint16_t tipo) {
    // The request number, the place and the transp entries survive the copy, while numTransp
    // restarts at 0. Callers that need the old entries, such as stPlanDemolish, just set the count
    // again; others must overwrite them.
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
    if (buildings >= kStBuildingLimit || (stIsDefence(s.tipo) && buildings >= kStDefenceLimit)) return 3;
    // A locked type waits rather than fails, since research may still open it.
    if (!stUnlocked(s.tipo, owner.curIa)) return 0;
    // The site needs a worker step behind it, and the stack has no room left for one.
    if (last) return 3;
    // Binding a factory writes that factory's cell into the step, so for factory steps a filled
    // place doesn't prove that a site was chosen. They choose anew.
    if (alwaysChoose || !stHasPlace(s)) owner.chooseSite(s);
    // Danger is kept in blocks of 8 by 8 cells, so cell 43 lies in block 5. The test is skipped
    // once a building is claimed.
    if (s.obj == 0 && owner.blockDanger(s.x / 8, s.y / 8) < 0) return 3;
    return 1;
}

int32_t stPlanBuild(cIA& owner, tIaStep& s, bool last, tIaStep& out) {
    const int32_t site = stCheckSite(owner, s, last, false);
    if (site != 1) return site;
    // A build step in state 1 asks for a clear footprint one class larger than its type's own.
    // stFollowBuild repeats this test while the builder stands still.
    if (s.state == 1 && !owner.footprintClear(s.x, s.y, cIA::footprintClass(s.tipo) + 1)) return 3;
    out = stFreshStep(s, IAREQ_WORKER, stBuilderFor(s.tipo));
    return 1;
}

int32_t stPlanProducer(cIA& owner, const tIaStep& s, int32_t unitType, bool last, tIaStep& out) {
    if (last) return 3;
    const int32_t producer = owner.producerType(unitType, s.num);
    if (producer < 0) return 3;
    out = stFreshStep(s, IAREQ_FACTORY, uint16_t(producer));
    // The copied place belongs to the unit wanted, not to a factory. Clearing it makes
    // stBindFactory derive the search point from the parent step.
    out.x = out.y = 0;
    return 1;
}

int32_t stPlanUnit(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    // Types 11 and 50 get no factory step. Such a request waits until a unit of the type is there
    // to bind.
    if (!stUnlocked(s.tipo, owner.curIa) || s.tipo == 11 || s.tipo == 50) return 0;
    return stPlanProducer(owner, s, s.tipo, last, out);
}

int32_t stPlanFactory(cIA& owner, tIaStep& s, bool last, tIaStep& out) {
    // Planning comes after binding has found no usable factory. A robot-side one under
    // construction is just waited for, while a human-side one goes on to a worker step, so that a
    // builder tends it.
    const bool underConstruction = isObjectIdInRange(s.obj) && objectPool[s.obj].state == ST_INCOMPLETE;
    if (underConstruction && typeInfoOrEmpty(s.tipo).side == 1) return 0;
    if (!underConstruction && owner.countUnits(s.tipo) > 0) {
        // Another factory beside existing ones must be worth it: the type may stand more than
        // once, timeOut has reached the wait for the number owned, and a builder is available.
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
    // The step is planned as a transport even if the unit can walk; stBindTransport decides
    // between the two from state 0.
    out = stFreshStep(s, IAREQ_TRANSPORT, stTransportType(owner.curIa));
    out.transp[0] = s.obj;
    out.numTransp = 1;
    return 1;
}

int32_t stPlanWorker(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    if (isObjectIdInRange(s.obj)) {
        // A worker that was claimed but is still far away gets a ride. Without a claimed worker
        // the steps below try to obtain one.
        if (owner.isNear(s.obj, s.x, s.y, kStNearRadius)) return 0;
        return stPlanRide(owner, s, last, out);
    }
    // Cloning and buying come before the unlock test, so a type that can't be produced yet may
    // still be had in these ways.
    if (owner.cloneUnit(s.tipo) || owner.buyUnit(s.tipo, s.num, s.x, s.y)) return 0;
    if (!stUnlocked(s.tipo, owner.curIa)) return 0;
    // With no robot builder and neither of the types 36 and 37 left, there is nothing to produce a
    // builder from, and recycling is the remaining way.
    if (s.tipo == kStRobotBuilder && owner.countUnits(25) + owner.countUnits(36) + owner.countUnits(37) == 0)
        return owner.recycleForBuilder();
    if (s.tipo == 11 || s.tipo == 50) return 0;
    return stPlanProducer(owner, s, s.tipo, last, out);
}

int32_t stPlanMoveUnit(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    // A unit that died or changed sides fails the step, since no other may replace it.
    if (!isObjectIdInRange(s.obj) || stDying(s.obj) || objectPool[s.obj].player != owner.curIa) return 3;
    if (owner.isNear(s.obj, s.x, s.y, kStNearRadius)) return 0;
    return stPlanRide(owner, s, last, out);
}

int32_t stPlanGroup(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    if (last) return 3;
    out = stFreshStep(s, IAREQ_TRANSPORT, stTransportType(owner.curIa));
    for (int32_t k = 0; k < s.numTransp && k < IA_MAX_TRANSP; ++k) {
        if (!isRequest(s.transp[k])) continue;
        const tIaStep& member = owner.reqList[s.transp[k]];
        // Here the members' request numbers turn into the unit ids that a transport step expects.
        if (member.status == IAREQST_GRANTED) out.transp[out.numTransp++] = member.obj;
    }
    // The rest of the list still holds request numbers from the copy. Left in place, they could
    // later be read as unit ids.
    for (int32_t k = out.numTransp; k < IA_MAX_TRANSP; ++k) out.transp[k] = 0;
    return 1;
}

int32_t stPlanTransport(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    if (s.state != 2) return 0;
    // If transports exist, the step waits for one to come free through timeOut 14 and plans
    // another from 15 on.
    if (owner.countUnits(s.tipo) > 0 && s.timeOut <= kStTransportPatience) return 0;
    const uint16_t p = s.transp[0];
    const int32_t px = isObjectIdInRange(p) ? objectPool[p].xCel : 0;
    const int32_t py = isObjectIdInRange(p) ? objectPool[p].yCel : 0;
    if (owner.cloneUnit(s.tipo) || owner.buyUnit(s.tipo, s.num, px, py)) return 0;
    return stPlanProducer(owner, s, s.tipo, last, out);
}

int32_t stPlanDemolish(cIA& owner, const tIaStep& s, bool last, tIaStep& out) {
    const uint16_t target = s.transp[0];
    const int32_t targetType = isObjectIdInRange(target) ? objectPool[target].tipo : -1;
    if (targetType < 0 || !stUnlocked(targetType, owner.curIa)) return 3;
    if (s.tipo != 0 && !stUnlocked(s.tipo, owner.curIa)) return 0;
    if (last) return 3;
    out = stFreshStep(s, IAREQ_WORKER, stBuilderFor(targetType));
    // The target is already in transp[0] through the copy, and raising the count makes it valid
    // for the worker step.
    out.numTransp = 1;
    // The worker starts at 0 to build the replacement when the target is already dying. Otherwise
    // it starts at 3 on the robot side, where the target gets the order itself, or at 1 for a
    // human builder that must be sent.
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
    out.state = 1;
    return 1;
}

}  // namespace

// Returns 1 with a prerequisite in out, 0 to wait and try again, and 3 when the step can't be
// fulfilled. The value of recycleForBuilder is passed on unchanged. A step in the last slot of the
// stack can't receive a prerequisite, so planners that would need one fail.
int32_t cIA::planStep(int32_t w, int32_t i, tIaStep& out) {
    const iawork::tStepStack stack = stepsOf(*this, w);
    if (!stack.step || i < 0 || i >= stack.count) return 0;
    tIaStep& s = stack.step[i];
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

// --- Executing ---

namespace {

int32_t stExecuteFactory(cIA& owner, const tIaStep& s, tIaStep& parent) {
    if (!isObjectIdInRange(s.obj)) return 2;
    // A factory that is still producing keeps the parent waiting, as does a lack of credits below.
    // The parent's status stays untouched, so the order is tried again on a later call.
    if (objectPool[s.obj].get<uint8_t>(OFS_PROD_COUNT) != 0) return 2;
    const bool wantsUnit = parent.request == IAREQ_UNIT || parent.request == IAREQ_WORKER;
    const uint16_t product = wantsUnit ? parent.tipo : stTransportType(owner.curIa);
    if (stCredits(owner.curIa) < priceOf(product)) return 2;
    // The credits set aside for the parent are released just before the order spends them. Setting
    // them to 0 keeps a second order from releasing the same sum again.
    owner.cur().commitCred -= parent.credits;
    parent.credits = 0;
    owner.giveOrder(s.obj, ORDEM_MAKE, 0, 0, product);
    parent.status = IASTEP_ORDERED;
    return 2;
}

// A free builder standing near the place, without work and queued orders, lends a hand.
uint16_t stAssistingBuilder(cIA& owner, int32_t x, int32_t y) {
    // The first suitable builder in list order is taken, not the nearest. It isn't claimed; the
    // order it receives keeps it from being picked again, so repeated calls can bring in further
    // helpers. The path search in isNear stands last because the cheap tests rule out many units
    // before it.
    uint16_t found = 0;
    stEachUnit(owner, kStHumanBuilder, [&](uint16_t id) {
        const tObject& o = objectPool[id];
        const uint8_t order = o.order.order;
        if (owner.objList[id].alloc != 0 || order == ORDEM_BUILD || order == ORDEM_REPAIR || order == ORDEM_DEMOLISH ||
            o.contOrders != 0 || !owner.isNear(id, x, y, kStHelperRadius))
            return true;
        found = id;
        return false;
    });
    return found;
}

void stSetWorkerState(const tIaStep& parent, tIaStep& s) {
    // State 0 clears obstacles before the order is given, 1 gives and follows the order, and 3
    // demolishes. A demolish parent whose target is gone and which wants a new building is treated
    // like a plain build.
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
        if (!stDying(target)) {
            owner.giveOrder(worker, ORDEM_DEMOLISH, objectPool[target].xCel, objectPool[target].yCel, target);
            parent.status = IASTEP_ORDERED;
            return 2;
        }
        // The target is gone and nothing is to replace it, so the worker idles in state 3 until
        // the parent binds. With a replacement type the code goes on to the build order below.
        if (parent.tipo == 0) {
            s.state = 3;
            return 2;
        }
    }
    if (parent.request == IAREQ_REPAIR) {
        owner.giveOrder(worker, ORDEM_REPAIR, parent.x, parent.y, parent.transp[0]);
    } else {
        // Too few credits leave the parent's status as it is, and the order is tried again on the
        // next call.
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
    // Comparing the object's own cell as well as type and player keeps a neighbouring building
    // that merely covers this cell from passing as ours. From state 2 on, helpers are sent.
    if (there != 0 && objectPool[there].tipo == parent.tipo && objectPool[there].player == owner.curIa &&
        objectPool[there].xCel == parent.x && objectPool[there].yCel == parent.y) {
        s.state = 2;
        return 2;
    }
    // A moving builder isn't tested, because the site is judged when it has stopped. If the
    // building can no longer be placed there the step fails, so that another site can be chosen.
    if (parent.request == IAREQ_BUILD && !stMoving(o)) {
        if (!canPlaceAt(s.obj, parent.tipo, parent.x, parent.y, true)) return 3;
        if (parent.state == 1 && !owner.footprintClear(parent.x, parent.y, cIA::footprintClass(parent.tipo) + 1)) return 3;
    }
    // What follows is for a robot builder that has stopped away from its ordered cell. Others need
    // no clearing.
    if (stMoving(o) || o.tipo != kStRobotBuilder || (o.xCel == o.order.x && o.yCel == o.order.y)) return 2;
    // A robot builder kept off its site steps aside while another of ours
    // stands there (the scatter branch waits for the cell), else our idle
    // units are sent off the footprint.
    if (there != 0 && there != s.obj && objectPool[there].player == owner.curIa && objectPool[there].tipo == kStRobotBuilder)
        owner.giveOrder(s.obj, ORDEM_SCATTER, o.xCel, o.yCel, 0);
    else owner.clearSite(parent.tipo, parent.x, parent.y);
    return 2;
}

int32_t stWorkerOrderPhase(cIA& owner, tIaStep& s, tIaStep& parent) {
    if (!isObjectIdInRange(s.obj)) {
        s.status = IASTEP_LOST;
        return 2;
    }
    const tObject& o = objectPool[s.obj];
    switch (o.order.order) {
    case ORDEM_BUILD: case ORDEM_REPAIR: case ORDEM_MORPH:
        // A standing human builder may still carry an order from earlier work. While the parent
        // isn't marked as ordered, it is given the right one.
        if (o.tipo == kStHumanBuilder && !stMoving(o) && parent.status != IASTEP_ORDERED)
            return stGiveWorkerOrder(owner, s, parent);
        return stFollowBuild(owner, s, parent);
    case ORDEM_DEMOLISH: return 2;
    case ORDEM_SCATTER: {
        // After scattering, the builder waits until no object of ours stands on the cell, then
        // gets its order again.
        const uint16_t there = stGroundAt(parent.x, parent.y);
        if (there != 0 && objectPool[there].player == owner.curIa) return 2;
        return stGiveWorkerOrder(owner, s, parent);
    }
    default: return stGiveWorkerOrder(owner, s, parent);
    }
}

int32_t stExecuteDemolishState(cIA& owner, tIaStep& s, tIaStep& parent) {
    const uint16_t target = s.transp[0];
    if (stDying(target)) {
        // The old building is down, and state 0 begins the replacement.
        if (parent.tipo != 0) s.state = 0;
        return 2;
    }
    const tObject& t = objectPool[target];
    if (s.tipo == kStHumanBuilder) {
        if (const uint16_t helper = stAssistingBuilder(owner, parent.x, parent.y))
            owner.giveOrder(helper, ORDEM_DEMOLISH, t.xCel, t.yCel, target);
        return 2;
    }
    // On the robot side the building takes itself down, so the order goes to the target and no
    // worker is sent.
    if (t.state != ST_DEMOLISHED) owner.giveOrder(target, ORDEM_DEMOLISH_RB, t.xCel, t.yCel, 0);
    parent.status = IASTEP_ORDERED;
    return 2;
}

int32_t stExecuteWorker(cIA& owner, tIaStep& s, tIaStep& parent) {
    // An open parent has received no order yet, so the worker's state is worked out afresh from
    // what the parent wants.
    if (parent.status == IASTEP_OPEN) stSetWorkerState(parent, s);
    switch (s.state) {
    case 0: {
        if (!isObjectIdInRange(s.obj)) {
            s.status = IASTEP_LOST;
            return 2;
        }
        // Whatever blocks the footprint is attacked first, and the worker itself isn't counted as
        // an obstacle. Once nothing is in the way, the order phase runs within the same call.
        const uint16_t obstacle = owner.nearestObstacle(parent.tipo, parent.x, parent.y, s.obj);
        if (obstacle == 0) {
            s.state = 1;
            return stWorkerOrderPhase(owner, s, parent);
        }
        // A worker already attacking or scattering is left alone, so that repeated calls don't
        // restart its order.
        const uint8_t order = objectPool[s.obj].order.order;
        if (order != ORDEM_ATTACK && order != ORDEM_SCATTER)
            owner.giveOrder(s.obj, ORDEM_ATTACK, objectPool[obstacle].xCel, objectPool[obstacle].yCel, obstacle);
        return 2;
    }
    case 1: return stWorkerOrderPhase(owner, s, parent);
    case 2: {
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
// Two rows above the cell, but not above row 1: row 10 gives 8 and row 2 gives 1.
uint8_t stAboveRow(int32_t y) { return uint8_t(std::max(y - 2, 1)); }

// Passengers walk to the place; those that stopped short are sent again.
void stWalkPassengers(cIA& owner, tIaStep& s, bool attackMove, bool again) {
    for (int32_t k = 0; k < s.numTransp && k < IA_MAX_TRANSP; ++k) {
        const uint16_t p = s.transp[k];
        if (!isObjectIdInRange(p)) continue;
        const tObject& o = objectPool[p];
        // On the repeat pass a passenger is sent again if it has no queued orders, stands on guard
        // waiting and is still away from the place. Those under way keep their orders.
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
        if (!isObjectIdInRange(p) || insideCarrier(objectPool[p])) continue;
        // The first order replaces what the transport was doing and the later ones queue behind
        // it. The flag is cleared after an order is given, not per entry, so skipped passengers
        // can't leave the first order queued.
        owner.giveOrder(s.obj, first ? load : uint8_t(load | ORDER_QUEUE_BEHIND), objectPool[p].xCel, objectPool[p].yCel, p);
        first = false;
    }
}

void stUnloadAtPlace(cIA& owner, tIaStep& s) {
    // unloadSpot moves these copies to the cell it finds, while the step keeps its own place for
    // later distance tests.
    int32_t x = s.x, y = s.y;
    const uint16_t obstacle = owner.unloadSpot(s.obj, x, y);
    const uint8_t unload = stTransportCode(s.obj, ORDEM_UNLOAD, ORDEM_UNLOAD_RB);
    if (obstacle != 0) {
        // An obstacle on the cell is shot away first, and the unloading waits in the queue behind
        // the attack.
        owner.giveOrder(s.obj, ORDEM_ATTACK, x, y, obstacle);
        owner.giveOrder(s.obj, uint8_t(unload | ORDER_QUEUE_BEHIND), x, y, 0);
    } else {
        owner.giveOrder(s.obj, unload, x, y, 0);
    }
    s.state = 10;
}

int32_t stExecuteTransport(cIA& owner, tIaStep& s, tIaStep& parent) {
    // An open parent restarts the ride: walkers at 3, those with a transport at 5. State 12 is
    // kept, since the transport there belongs to another step. The riding path runs 5 to fetch, 6
    // to arrive, 7 to load, 8 to depart, 9 to reach the place and 10 once the unloading is
    // ordered.
    if (parent.status == IASTEP_OPEN && s.state != 12) s.state = s.state == 3 || s.state == 4 ? 3 : 5;
    const bool attackMove = parent.request == IAREQ_GROUP && parent.state == 1;
    const bool bound = isObjectIdInRange(s.obj);
    // An unbound step borrows slot 0 so that the reference is valid; the states that read it test
    // bound first.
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
        // Cargo left from an earlier ride is unloaded behind the move, to make room for the new
        // passengers.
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
        // Loading is over when no orders are queued and the current one is no longer a load order.
        if (!bound || t.contOrders != 0 || t.order.order == ORDEM_LOAD || t.order.order == ORDEM_LOAD_RB) return 2;
        owner.moveUnit(s.obj, s.x, stAboveRow(s.y), true, false);
        s.state = 9;
        return 2;
    case 9:
        if (!bound) return 2;
        // Someone was left behind. With 3 listed and 2 aboard the step returns to loading, where
        // those already aboard are skipped.
        if (t.get<uint8_t>(OFS_CARRIED_COUNT) < s.numTransp) s.state = 7;
        else if (owner.isNear(s.obj, s.x, s.y, kStNearRadius)) stUnloadAtPlace(owner, s);
        return 2;
    case 12:
        // The carrying step has let the transport go. The guest step opens again at state 0, so
        // the next bind checks anew whether the passenger can walk the rest.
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

// A step gives orders on behalf of the one before it, so index 0 has nothing to execute. The
// result 2 means to carry on, and 3 comes from a builder that can no longer use its site. Orders
// given are noted in the parent's status, not in the return value.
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

// --- Unloading ---

namespace {

// A cell where a transport may set units down; an obstacle on it is handed back.
bool stUnloadFree(int32_t x, int32_t y, uint16_t& obstacle) {
    // Cleared first, so a refused cell can't leave an old obstacle with the caller.
    obstacle = 0;
    if (!battleMapSize.interior(x, y) || cellGrid->terrainClass(x, y) != 0) return false;
    const uint32_t word = cellGrid->word(x, y);
    if (word & 0x80000000u) return false;
    const uint16_t id = cellGrid->objTer(x, y);
    // An empty cell that is reserved counts as taken. One with an object is accepted if that
    // object is of an obstacle type, because the transport can shoot it away.
    if (id == 0) return (word & CELL_RESERV_TER) == 0;
    if (!isObstacleType(objectPool[id].tipo)) return false;
    obstacle = id;
    return true;
}

bool stUnloadRoomy(int32_t x, int32_t y) {
    // A neighbour with an obstacle still counts as free here, and which obstacle it is doesn't
    // matter.
    uint16_t ignored = 0;
    for (int32_t d = 0; d < 8; ++d)
        if (!stUnloadFree(x + kNeighbourX[d], y + kNeighbourY[d], ignored)) return false;
    return true;
}

bool stReachableFrom(int32_t fromX, int32_t fromY, int32_t x, int32_t y) {
    if (!moveGrid) return false;
    tPathQuery q;
    // The search starts from a cell instead of an object, and the small limit asks for a short way
    // between the two cells.
    q.mode = SEARCH_PATH_FROM;
    q.startX = fromX;
    q.startY = fromY;
    q.targetX = x;
    q.targetY = y;
    q.limit = -kStUnloadReach;
    return moveGrid->search(q) != 0;
}

// The cells of the square ring at radius r, from its corner (-r, -r) along
// increasing x, increasing y, decreasing x, then decreasing y.
template <typename Visit>
void stEachRingCell(int32_t cx, int32_t cy, int32_t r, Visit visit) {
    // Each side covers 2 * r cells and leaves its end corner to the next, so no cell is visited
    // twice. Radius 1 gives 8 cells and radius 2 gives 16; radius 0 gives none.
    int32_t x = cx - r, y = cy - r;
    const int32_t dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    for (int32_t side = 0; side < 4; ++side)
        for (int32_t k = 0; k < 2 * r; ++k) {
            visit(x, y);
            x += dx[side];
            y += dy[side];
        }
}

}  // namespace

// Moves x and y to a cell for unloading and returns the obstacle on it, or 0. The 0 also stands
// for finding nothing, in which case x and y stay as they were. The given cell is taken if it is
// free, without testing its neighbours; otherwise rings around it are searched outward.
uint16_t cIA::unloadSpot(uint16_t transport, int32_t& x, int32_t& y) {
    if (!cellGrid || !isObjectIdInRange(transport)) return 0;
    uint16_t obstacle = 0;
    if (stUnloadFree(x, y, obstacle)) return obstacle;
    const tObject& t = objectPool[transport];
    int32_t firstRing = -1, keptX = 0, keptY = 0;
    uint16_t keptObstacle = 0;
    for (int32_t r = 1; r <= kStUnloadRings; ++r) {
        if (firstRing >= 0 && r > firstRing + kStUnloadRingsPastFirst) break;
        int32_t bestDist = INT_MAX, bestX = 0, bestY = 0, keptDist = INT_MAX;
        uint16_t bestObstacle = 0;
        stEachRingCell(x, y, r, [&](int32_t cx, int32_t cy) {
            uint16_t here = 0;
            if (!stUnloadFree(cx, cy, here)) return;
            // Within a ring the cell closest to the transport wins, not the one closest to the
            // place.
            const int32_t d = chebyshev(cx, cy, t.xCel, t.yCel);
            // The closest free cell of the first ring that has one is kept as a fallback, even if
            // it is cramped or cut off. firstRing is set after the whole ring was walked, so its
            // cells compete fairly.
            if (firstRing < 0 && d < keptDist) {
                keptDist = d;
                keptX = cx;
                keptY = cy;
                keptObstacle = here;
            }
            // The distance test comes first to spare the neighbour checks and the path search for
            // cells that couldn't win.
            if (d < bestDist && stUnloadRoomy(cx, cy) && stReachableFrom(x, y, cx, cy)) {
                bestDist = d;
                bestX = cx;
                bestY = cy;
                bestObstacle = here;
            }
        });
        // A roomy, reachable cell ends the search at its ring, so nearness to the place goes
        // before nearness to the transport.
        if (bestDist != INT_MAX) {
            x = bestX;
            y = bestY;
            return bestObstacle;
        }
        if (firstRing < 0 && keptDist != INT_MAX) firstRing = r;
    }
    if (firstRing < 0) return 0;
    x = keptX;
    y = keptY;
    return keptObstacle;
}

// --- Unit choosers ---

uint16_t cIA::nearestFree(int32_t type, uint16_t request, int32_t x, int32_t y) {
    return stNearest(*this, type, request, x, y, [&](uint16_t id) { return objList[id].alloc == 0; });
}

uint16_t cIA::nearestFactory(int32_t product, int32_t type, uint16_t request, int32_t x, int32_t y) {
    return stNearest(*this, type, request, x, y, [&](uint16_t id) {
        // Besides unheld factories this accepts one on secondary work if it is already producing
        // the same product. The caller must then drop that work.
        const uint16_t holder = uint16_t(objList[id].alloc);
        return holder == 0 || (isSecondary(holder) && objectPool[id].get<uint16_t>(OFS_PROD_QUEUE) == product);
    });
}

uint16_t cIA::chooseHumanBuilder(int32_t product, uint16_t request, int32_t x, int32_t y) {
    int32_t builders = 0;
    stEachUnit(*this, kStHumanBuilder, [&](uint16_t id) {
        // Builders withheld with -1 don't count towards the three.
        if (objList[id].alloc != -1) ++builders;
        return true;
    });
    if (builders <= 3 && product != 12 && product != 13) {
        // The last builders wait for a finished base or factory to build from.
        const uint16_t base = cur().objType[12];
        // Just the first type 12 building in the list is looked at, while for type 13 one finished
        // building anywhere in the list is enough. The result 0 applies even to a builder the
        // request already holds, and stBindWorker then releases it.
        bool finished = isObjectIdInRange(base) && objectPool[base].state != ST_INCOMPLETE;
        stEachUnit(*this, 13, [&](uint16_t id) {
            finished = finished || objectPool[id].state != ST_INCOMPLETE;
            return !finished;
        });
        if (!finished) return 0;
    }
    return nearestFree(kStHumanBuilder, request, x, y);
}

uint16_t cIA::chooseRobotBuilder(int32_t product, uint16_t request, int32_t x, int32_t y) {
    // The last free robot builder is kept for the first factory.
    if (countFreeUnits(kStRobotBuilder) <= 1 && product != 36 && product != 37 && countUnits(36) == 0 && countUnits(37) == 0)
        return 0;
    return nearestFree(kStRobotBuilder, request, x, y);
}

namespace {

// Whether our passenger may ride in a transport another step has bound; its
// distance to us through `dist` (0 when it already lists our passenger).
bool stShareable(cIA& owner, uint16_t transport, const tIaStep& step, int32_t& dist) {
    const tIaStep* carrier = owner.findTransportStep(transport);
    const uint16_t ours = step.transp[0];
    // A carrying step without passengers is refused, since its first passenger is the reference
    // for the distance test below.
    if (!carrier || carrier == &step || !isObjectIdInRange(ours) || carrier->numTransp == 0) return false;
    const tObject& t = objectPool[transport];
    const tObject& p = objectPool[ours];
    // The weight counts what is aboard plus our passenger, while the seat limit is compared with
    // the number listed, aboard or not.
    const int32_t load = t.get<uint16_t>(OFS_CARRIED_WEIGHT) + passengerWeight(ours);
    if (load > transportCapacity(transport) || typeInfoOrEmpty(t.tipo).passengerLimit() <= carrier->numTransp) return false;
    const uint16_t first = carrier->transp[0];
    if (!isObjectIdInRange(first) || manhattan(objectPool[first].xCel, objectPool[first].yCel, p.xCel, p.yCel) > kStNearRadius)
        return false;
    // The two goals must lie close together: (40, 40) and (43, 42) are 5 apart and pass, (43, 43)
    // is 6 apart and doesn't.
    if (manhattan(carrier->x, carrier->y, step.x, step.y) > 5) return false;
    dist = manhattan(t.xCel, t.yCel, p.xCel, p.yCel);
    for (int32_t k = 0; k < carrier->numTransp && k < IA_MAX_TRANSP; ++k)
        if (carrier->transp[k] == ours) dist = 0;
    return true;
}

}  // namespace

uint16_t cIA::chooseTransport(int32_t type, uint16_t request, tIaStep& step, bool mayShare) {
    const uint16_t ours = step.transp[0];
    // Without a valid passenger the distances are measured from the main position.
    const int32_t px = isObjectIdInRange(ours) ? objectPool[ours].xCel : cur().mainX;
    const int32_t py = isObjectIdInRange(ours) ? objectPool[ours].yCel : cur().mainY;
    uint16_t held = 0, shared = 0, free = 0;
    int32_t sharedDist = INT_MAX, freeDist = INT_MAX;
    stEachUnit(*this, type, [&](uint16_t id) {
        const tObject& t = objectPool[id];
        if (insideCarrier(t)) return true;
        const int16_t holder = objList[id].alloc;
        if (holder == int16_t(request)) {
            held = id;
            return false;
        }
        int32_t d = INT_MAX;
        if (holder == 0) {
            d = manhattan(t.xCel, t.yCel, px, py);
            if (d < freeDist) {
                freeDist = d;
                free = id;
            }
        } else if (mayShare && stShareable(*this, id, step, d) && d < sharedDist) {
            sharedDist = d;
            shared = id;
        }
        return true;
    });
    // The request's own transport goes first, then a shared one, then a free one. Sharing wins
    // even when a free transport is closer, which leaves that one for other requests.
    return held != 0 ? held : shared != 0 ? shared : free;
}
