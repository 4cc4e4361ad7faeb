// Binding a computer player's steps: whether a step's result is there and
// which unit or building provides it.
#include <algorithm>
#include <climits>

#include "ai/ia_step_kinds.h"

using namespace iasupport;
using namespace iasteps;
using iawork::stepsOf;

// --- Binding ---

namespace {

int32_t stBindBuilding(cIA& owner, tIaStep& s) {
    if (!stClaimableAt(owner, s, s.x, s.y)) return 0;
    const uint16_t id = stGroundAt(s.x, s.y);
    stClaim(owner, s, id, true);
    return objectPool[id].state != ST_INCOMPLETE;
}

int32_t stBindUnit(cIA& owner, tIaStep& s) {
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
    const uint16_t holder = uint16_t(owner.objList[id].alloc);
    if (isSecondary(holder)) owner.dropSecondaryWork(holder - IA_SECONDARY_BASE);
    stClaim(owner, s, id, false);
    s.x = objectPool[id].xCel;
    s.y = objectPool[id].yCel;
    return objectPool[id].state != ST_INCOMPLETE;
}

int32_t stBindWorker(cIA& owner, tIaStep& s, const tIaStep* parent) {
    if (s.tipo == kStRobotBuilder && (s.state == 2 || s.state == 3)) return 1;
    uint16_t id = 0;
    if (s.tipo == kStRobotBuilder && parent) id = owner.chooseRobotBuilder(parent->tipo, s.num, s.x, s.y);
    else if (s.tipo == kStHumanBuilder && parent && parent->request != IAREQ_DEMOLISH && parent->request != IAREQ_REPAIR)
        id = owner.chooseHumanBuilder(parent->tipo, s.num, s.x, s.y);
    else id = owner.nearestFree(s.tipo, s.num, s.x, s.y);
    if (id == 0) {
        if (isObjectIdInRange(s.obj) && owner.objList[s.obj].alloc == int16_t(s.num)) {
            owner.objList[s.obj].alloc = 0;
            owner.objList[s.obj].lastUp = tickNow();
        }
        s.obj = 0;
        return 0;
    }
    stClaim(owner, s, id, false);
    return !stHasPlace(s) || owner.isNear(id, s.x, s.y, kStNearRadius);
}

int32_t stBindMoveUnit(cIA& owner, tIaStep& s) {
    const uint16_t id = s.transp[0];
    if (stDying(id) || objectPool[id].player != owner.curIa) return 0;
    tIaObjEntry& e = owner.objList[id];
    if (e.make == -1 || e.alloc == -1) return 0;
    if (e.alloc != 0 && e.alloc != int16_t(s.num)) {
        if (s.flag == 0) return 0;
        owner.takeUnitFromRequest(id, uint16_t(e.alloc), IASTEP_LOST, owner.curIa);
    }
    stClaim(owner, s, id, false);
    return !stHasPlace(s) || owner.isNear(id, s.x, s.y, kStNearRadius);
}

int32_t stBindGroup(cIA& owner, const tIaStep& s, const tIaStep* after) {
    if (after && after->next != 0 && after->status == IASTEP_BOUND && after->state == 11 && after->numTransp == 0) return 1;
    for (int32_t k = 0; k < s.numTransp && k < IA_MAX_TRANSP; ++k) {
        if (!isRequest(s.transp[k])) continue;
        const tIaStep& member = owner.reqList[s.transp[k]];
        if (member.status == IAREQST_GRANTED && !owner.isNear(member.obj, s.x, s.y, kStNearRadius)) return 0;
    }
    return 1;
}

// Whether every cell around `p` is taken (units, buildings, closed ground).
bool stBoxedIn(uint16_t p) {
    if (!cellGrid) return false;
    const tObject& o = objectPool[p];
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy) {
            const int32_t x = o.xCel + dx, y = o.yCel + dy;
            if ((dx != 0 || dy != 0) && battleMapSize.onMap(x, y) && cellGrid->freeForGroundUnit(x, y)) return false;
        }
    return true;
}

// The passenger the walk is judged by: the first ground one with room
// around it. A soldier in the middle of a crowd by its factory has every
// cell around it taken by its fellows and finds no way, though the way opens
// as the others set out (a group judged by such a soldier waited for a
// transport its crowd could not board either, and set out thousands of
// turns late). 0 when no passenger walks on the ground.
uint16_t stJudgedPassenger(const tIaStep& s) {
    uint16_t first = 0;
    for (int32_t k = 0; k < s.numTransp && k < IA_MAX_TRANSP; ++k) {
        const uint16_t p = s.transp[k];
        if (!isObjectIdInRange(p) || typeInfoOrEmpty(objectPool[p].tipo).ground == 0) continue;
        if (!stBoxedIn(p)) return p;
        if (first == 0) first = p;
    }
    return first;
}

// Whether the passengers can walk to the place, or need no transport at all.
// The walk keeps out of sectors the player knows to be dangerous while a
// transport can be had; a player that holds none and can make none walks the
// way there is, through danger too: it would otherwise wait for a transport
// that never comes (an army across the map from its target, with enemy bases
// on every road, waited out its moves and never fought).
bool stNeedsNoTransport(cIA& owner, const tIaStep& s) {
    const uint16_t p = stJudgedPassenger(s);
    if (p == 0) return true;
    if (!moveGrid) return false;
    const tObject& o = objectPool[p];
    tPathQuery q;
    q.object = p;
    q.mode = SEARCH_PATH_CHECKED;
    q.targetX = s.x;
    q.targetY = s.y;
    q.limit = -4 * battleMapSize.width;
    const int32_t distance = chebyshev(o.xCel, o.yCel, s.x, s.y);
    if (owner.canWalk(moveGrid->search(q), distance)) return true;
    const int32_t transport = stTransportType(owner.curIa);
    if (owner.countUnits(transport) > 0 || owner.unitMakeable(transport)) return false;
    q.mode = SEARCH_PATH;
    return owner.canWalk(moveGrid->search(q), distance);
}

// Our first passenger joins the list of the transport step that binds it.
void stJoinTransport(tIaStep& carrier, uint16_t passenger) {
    for (int32_t k = 0; k < carrier.numTransp && k < IA_MAX_TRANSP; ++k)
        if (carrier.transp[k] == passenger) return;
    if (carrier.numTransp < IA_MAX_TRANSP) carrier.transp[carrier.numTransp++] = passenger;
}

int32_t stBindTransport(cIA& owner, tIaStep& s, const tIaStep* parent) {
    if (s.state == 0) {
        if (stNeedsNoTransport(owner, s)) {
            s.state = 3;
            return 1;
        }
        s.state = 2;
    }
    if (s.state != 2) return 1;
    const bool mayShare = !(parent && parent->request == IAREQ_GROUP && parent->numTransp > 1);
    const uint16_t t = owner.chooseTransport(stTransportType(owner.curIa), s.num, s, mayShare);
    if (t == 0) return 0;
    const int16_t holder = owner.objList[t].alloc;
    if (holder == 0 || holder == int16_t(s.num)) {
        stClaim(owner, s, t, false);
        s.state = 5;
        return 1;
    }
    if (t == s.obj) return 1;
    tIaStep* carrier = owner.findTransportStep(t);
    if (!carrier || carrier == &s) return 0;
    stJoinTransport(*carrier, s.transp[0]);
    s.obj = t;
    s.state = 12;
    return 1;
}

int32_t stBindDemolish(cIA& owner, tIaStep& s) {
    if (s.tipo == 0) return stDying(s.transp[0]);
    return stBindBuilding(owner, s);
}

int32_t stBindRepair(const tIaStep& s) {
    if (!isObjectIdInRange(s.transp[0])) return 0;
    const tObject& o = objectPool[s.transp[0]];
    return o.hp == maxHpOf(o);
}

}  // namespace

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

bool cIA::canWalk(int32_t pathCost, int32_t distance) {
    if (pathCost == 0) return false;
    const tPlayerInfo* info = players ? players->info(curIa) : nullptr;
    const int32_t cap = info && info->side == 1 ? 96 : 128;
    const int32_t m = std::min(cap, std::max(distance, 16));
    return int64_t(pathCost) < int64_t(240 - m) * distance / 112;
}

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

int32_t cIA::factoryWait(int32_t type) {
    const int32_t n = countUnits(type);
    double c = 1.0;
    if (economy && economy->averageIncome(curIa) > 2500 && economy->averageBalance(curIa) > 300)
        c = std::min(std::max(stCredits(curIa), 5000), 25000) * 0.0002;
    return int32_t(double(n) * 240.0 / c);
}
