// The computer player's unit lists by type, the holders of a unit (requests,
// works, secondary works) and the release of units it no longer needs.
#include "ai/ia.h"
#include "ai/ia_support.h"

using namespace iasupport;

namespace {


bool isIaTransportStep(const tIaStep& s) { return s.request == IAREQ_TRANSPORT; }


void resetIaStep(tIaStep& s, int32_t status) {
    s.obj = 0;
    s.status = uint8_t(status);
    s.state = 0;
}

}  // namespace

int32_t cIA::countUnits(int32_t type) {
    if (type < 0 || type >= IA_UNIT_TYPES) return 0;
    int32_t n = 0;
    for (uint16_t id = cur().objType[type]; isObjectIdInRange(id) && n < kListGuard; id = objList[id].next) ++n;
    return n;
}

int32_t cIA::countFreeUnits(int32_t type) {
    if (type < 0 || type >= IA_UNIT_TYPES) return 0;
    int32_t n = 0, walked = 0;
    for (uint16_t id = cur().objType[type]; isObjectIdInRange(id) && walked < kListGuard; id = objList[id].next, ++walked)
        if (objList[id].alloc == 0) ++n;
    return n;
}

// Unlinks the entry from the list of its type; an object whose type changed
// since it was entered is looked for in the other lists.
bool cIA::unlinkUnit(uint16_t unit, int32_t player) {
    tDataIA& d = dataIA[player];
    const int32_t own = objectPool[unit].tipo;
    for (int32_t pass = 0; pass <= IA_UNIT_TYPES; ++pass) {
        const int32_t type = pass == 0 ? own : pass - 1;
        if (type >= IA_UNIT_TYPES || (pass > 0 && type == own)) continue;
        uint16_t prev = 0, at = d.objType[type];
        for (int32_t guard = 0; isObjectIdInRange(at) && guard < kListGuard; ++guard) {
            if (at == unit) {
                if (prev) objList[prev].next = objList[at].next;
                else d.objType[type] = objList[at].next;
                return true;
            }
            prev = at;
            at = objList[at].next;
        }
    }
    return false;
}

void cIA::removeFromUnitList(uint16_t unit, int32_t player) {
    if (!isObjectIdInRange(unit) || player < 0 || player >= IA_PLAYERS) return;
    tIaObjEntry& e = objList[unit];
    if (e.lastUp != -1) {
        // An entry of another player's list keeps its links: clearing them
        // would cut that list short.
        if (!unlinkUnit(unit, player)) return;
        --dataIA[player].numObj;
    }
    e.make = e.alloc = 0;
    e.next = 0;
    e.lastUp = -1;
}

void cIA::releaseFromRequests(uint16_t unit, int32_t status, int32_t player) {
    if (!isObjectIdInRange(unit)) return;
    tIaObjEntry& e = objList[unit];
    if (e.alloc != 0 && e.alloc != -1) {
        takeUnitFromRequest(unit, uint16_t(e.alloc), status, player);
        e.alloc = 0;
        e.lastUp = tickNow();
    }
    if (e.make != 0 && e.make != -1) {
        takeUnitFromRequest(unit, uint16_t(e.make), status, player);
        e.make = 0;
        e.lastUp = tickNow();
    }
}

// The riding steps of a transport step's passengers start again, and those
// passengers leave the transport's list.
void cIA::resetRidingSteps(tIaStep& transportStep, int32_t status) {
    for (int32_t k = 0; k < transportStep.numTransp && k < IA_MAX_TRANSP;) {
        tIaStep* riding = findRidingStep(transportStep.transp[k]);
        if (!riding || riding == &transportStep) {
            ++k;
            continue;
        }
        resetIaStep(*riding, status);
        dropIaPassenger(transportStep, transportStep.transp[k]);
    }
}

// A transport step that listed the unit as passenger: it leaves the list, and
// when the step rides in another work's transport, that transport's list too.
void cIA::dropFromTransportStep(tIaStep& step, uint16_t unit, int32_t status) {
    if (!dropIaPassenger(step, unit)) return;
    step.status = uint8_t(status);
    if (step.state != 12) return;
    if (tIaStep* carrier = findTransportStep(step.obj)) dropIaPassenger(*carrier, unit);
    step.obj = 0;
    step.state = 0;
}

void cIA::takeFromStep(tIaStep& step, uint16_t unit, int32_t status) {
    if ((step.request == IAREQ_MOVE_UNIT || step.request == IAREQ_REPAIR) && step.transp[0] == unit)
        step.status = uint8_t(status);
    if (isIaTransportStep(step)) dropFromTransportStep(step, unit, status);
    if (step.obj == unit) {
        resetIaStep(step, status);
        if (isIaTransportStep(step)) resetRidingSteps(step, status);
    }
}

void cIA::takeUnitFromRequest(uint16_t unit, int32_t holder, int32_t status, int32_t player) {
    if (player < 0 || player >= IA_PLAYERS) return;
    tDataIA& d = dataIA[player];
    const uint16_t h = uint16_t(holder);
    if (isSecondary(h)) {
        for (tIaStep& s : d.reqOrf[h - IA_SECONDARY_BASE].step) {
            if (s.obj != unit) continue;
            resetIaStep(s, status);
            if (isIaTransportStep(s)) resetRidingSteps(s, status);
        }
        return;
    }
    if (!isRequest(h)) return;
    tIaStep& q = reqList[h];
    if (((q.request == IAREQ_MOVE_UNIT || q.request == IAREQ_REPAIR) && q.transp[0] == unit) || q.obj == unit)
        q.status = uint8_t(status);
    const int32_t w = findWorkOfRequest(h, player);
    if (w < 0) return;
    for (tIaStep& s : d.reqWork[w].step) {
        if (s.next == 0) break;
        takeFromStep(s, unit, status);
    }
}

// A unit let go: the auxiliary defence takes it into its queue while it
// runs, otherwise it stands guard where it is.
void cIA::releaseUnit(uint16_t unit) {
    if (!isObjectIdInRange(unit) || !isUnitObject(objectPool[unit])) return;
    tIaDefAuxData& aux = cur().defAux;
    if (module(IAMOD_DEF_AUX).st == 13 && aux.numQueueUnit >= 0 && aux.numQueueUnit < 32) {
        aux.queueUnit[aux.numQueueUnit++] = unit;
        objectPool[unit].addRef();
        return;
    }
    queueIaOrder(unit, ORDEM_GUARD, 0, 0, 0);
}

bool cIA::usedByEarlierStep(int32_t work, int32_t j) {
    if (work < 0 || work >= IA_WORKS || j <= 0 || j >= IA_STEPS) return false;
    const tIaWork& w = cur().reqWork[work];
    const uint16_t obj = w.step[j].obj;
    if (obj == 0) return false;
    for (int32_t k = 0; k < j; ++k)
        if (w.step[k].obj == obj) return true;
    return false;
}

tIaStep* cIA::findTransportStep(uint16_t transport) {
    if (!isObjectIdInRange(transport)) return nullptr;
    const auto binds = [&](const tIaStep& s) {
        return (s.status == IASTEP_BOUND || s.status == IASTEP_LOST) && isIaTransportStep(s) && s.obj == transport &&
               s.state < 10;
    };
    const uint16_t h = uint16_t(objList[transport].alloc);
    if (isSecondary(h)) {
        tIaStep& s = cur().reqOrf[h - IA_SECONDARY_BASE].step[1];
        return binds(s) ? &s : nullptr;
    }
    const int32_t w = isRequest(h) ? findWorkOfRequest(h, curIa) : -1;
    if (w < 0) return nullptr;
    for (tIaStep& s : cur().reqWork[w].step) {
        if (s.next == 0) break;
        if (binds(s)) return &s;
    }
    return nullptr;
}

tIaStep* cIA::findRidingStep(uint16_t unit) {
    if (!isObjectIdInRange(unit)) return nullptr;
    tDataIA& d = cur();
    const uint16_t h = uint16_t(objList[unit].alloc);
    int32_t w = isRequest(h) ? findWorkOfRequest(h, curIa) : -1;
    // A member of a group rides for the group's work.
    for (int32_t k = 0; w < 0 && k < IA_WORKS; ++k) {
        const tIaStep& s0 = d.reqWork[k].step[0];
        if (s0.next != 0 && s0.request == IAREQ_GROUP && s0.numTransp > 0 && isRequest(s0.transp[0]) &&
            reqList[s0.transp[0]].obj == unit)
            w = k;
    }
    if (w < 0) return nullptr;
    for (tIaStep& s : d.reqWork[w].step) {
        if (s.next == 0) break;
        if ((s.status == IASTEP_BOUND || s.status == IASTEP_LOST) && isIaTransportStep(s) && s.state == 12 &&
            s.transp[0] == unit)
            return &s;
    }
    return nullptr;
}
