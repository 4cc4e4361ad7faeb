// The computer player's request pool: the per-module request lists sorted by
// batch, the free chain, the one walk cursor, and the release of the units a
// request held.
#include "ai/ia.h"
#include "ai/ia_support.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_start.h"

using namespace iasupport;

namespace {

// The kinds whose request names an object in transp[0] and holds a
// reference on it while filed.
bool requestNamesObject(uint8_t kind) {
    return kind == IAREQ_MOVE_UNIT || kind == IAREQ_DEMOLISH || kind == IAREQ_REPAIR;
}

void addIaRef(uint16_t id) {
    if (isObjectIdInRange(id)) objectPool[id].addRef();
}
void releaseIaRef(uint16_t id) {
    if (isObjectIdInRange(id)) objectPool[id].releaseRef();
}

}  // namespace

cRequestWalk::cRequestWalk(cIA& owner, int32_t player, int32_t module)
    : ia_(owner), outer_(owner.innerWalk), keptCursor_(owner.curReq) {
    ia_.innerWalk = this;
    const bool known = player >= 0 && player < IA_PLAYERS && module >= 0 && module < IA_MODULES;
    ia_.curReq = known ? ia_.dataIA[player].mod[module].ptReq : 0;
}

cRequestWalk::~cRequestWalk() {
    ia_.innerWalk = outer_;
    // Outside any walk the cursor is left as the walk ended, as the saved block holds it.
    if (outer_) ia_.curReq = keptCursor_;
}

void cRequestWalk::stepPast(uint16_t request, uint16_t next) {
    for (cRequestWalk* w = this; w != nullptr; w = w->outer_)
        if (w->outer_ && w->keptCursor_ == request) w->keptCursor_ = next;
}

// Inserts the record into the module's list before the first request with a
// greater batch number, so equal numbers keep their filing order. (The links
// are read and written by value: the module record is packed.)
void cIA::linkRequest(tIaModule& m, uint16_t request) {
    uint16_t prev = 0, at = m.ptReq;
    for (int32_t guard = 0; isRequest(at) && guard < IA_REQUESTS; ++guard) {
        if (reqList[at].num > reqList[request].num) break;
        prev = at;
        at = reqList[at].next;
    }
    reqList[request].next = at;
    if (prev) reqList[prev].next = request;
    else m.ptReq = request;
    ++m.numReq;
}

// Takes the record out of the module's list; false when it is not in it.
bool cIA::unlinkRequest(tIaModule& m, uint16_t request) {
    uint16_t prev = 0, at = m.ptReq;
    for (int32_t guard = 0; isRequest(at) && guard < IA_REQUESTS; ++guard) {
        if (at == request) {
            if (prev) reqList[prev].next = reqList[at].next;
            else m.ptReq = reqList[at].next;
            --m.numReq;
            return true;
        }
        prev = at;
        at = reqList[at].next;
    }
    return false;
}

uint16_t cIA::addRequest(int32_t player, int32_t module, const tIaStep& templ) {
    if (player < 0 || player >= IA_PLAYERS || module < 0 || module >= IA_MODULES) return 0;
    const uint16_t r = reqFreeHead;
    if (!isRequest(r)) return 0;
    reqFreeHead = reqList[r].next;
    ++totalReq;
    tIaStep& q = reqList[r];
    q = templ;
    // transp holds six entries; a longer count would make its readers run past it.
    if (q.numTransp > IA_MAX_TRANSP) q.numTransp = IA_MAX_TRANSP;
    q.status = templ.status == IAREQST_DEFERRED ? IAREQST_DEFERRED : IAREQST_WAITING;
    q.obj = 0;
    q.nMod = uint8_t(module);
    linkRequest(dataIA[player].mod[module], r);
    if (requestNamesObject(q.request)) addIaRef(q.transp[0]);
    return r;
}

// A request that is not in the module's list (or index 0) is not in use
// there: it frees its unit and cancels its work, but never goes onto the
// free chain a second time, which would hand one record to two owners.
void cIA::removeRequest(int32_t player, int32_t module, uint16_t request) {
    if (!isRequest(request) || player < 0 || player >= IA_PLAYERS || module < 0 || module >= IA_MODULES) return;
    tIaStep& q = reqList[request];
    if (q.request == IAREQ_WORKER && q.status == IAREQST_GRANTED && q.obj) releaseUnit(q.obj);
    if (q.request == IAREQ_MOVE_UNIT && module != IAMOD_DEF_AUX && isObjectIdInRange(q.transp[0]) &&
        uint16_t(objList[q.transp[0]].alloc) == request)
        releaseUnit(q.transp[0]);
    stepCursorsPast(request);
    releaseRequestUnit(q.obj, request);
    tDataIA& d = dataIA[player];
    if (unlinkRequest(d.mod[module], request)) {
        q.next = reqFreeHead;
        reqFreeHead = request;
        --totalReq;
        if (q.request == IAREQ_CREDITS && q.status == IAREQST_GRANTED) d.commitCred -= q.credits;
        if (requestNamesObject(q.request)) releaseIaRef(q.transp[0]);
    }
    const int32_t w = findWorkOfRequest(request, player);
    if (w >= 0) d.reqWork[w].step[0].status = IASTEP_CANCEL;
}

void cIA::reorderRequest(int32_t player, int32_t module, uint16_t request, uint16_t newNum) {
    if (!isRequest(request) || player < 0 || player >= IA_PLAYERS || module < 0 || module >= IA_MODULES) return;
    stepCursorsPast(request);
    tIaModule& m = dataIA[player].mod[module];
    if (!unlinkRequest(m, request)) return;
    reqList[request].num = newNum;
    linkRequest(m, request);
}

// The request leaves its list: the running walk's cursor and the cursors
// kept for the walks around it move on past it.
void cIA::stepCursorsPast(uint16_t request) {
    const uint16_t next = reqList[request].next;
    if (curReq == request) curReq = next;
    if (innerWalk) innerWalk->stepPast(request, next);
}

uint16_t cIA::nextRequest() {
    const uint16_t r = curReq;
    if (!isRequest(r)) {
        curReq = 0;
        return 0;
    }
    curReq = reqList[r].next;
    return r;
}

int32_t cIA::findWorkOfRequest(uint16_t request, int32_t player) {
    if (player < 0 || player >= IA_PLAYERS || request == 0) return -1;
    for (int32_t w = 0; w < IA_WORKS; ++w) {
        const tIaStep& s = dataIA[player].reqWork[w].step[0];
        if (s.next != 0 && s.num == request) return w;
    }
    return -1;
}

// A unit the request held goes back to its own settings (home cell, route,
// default behaviour) unless the request was told it is gone (status 4).
void cIA::releaseRequestUnit(uint16_t unit, uint16_t request) {
    if (!isObjectIdInRange(unit)) return;
    tIaObjEntry& e = objList[unit];
    if (uint16_t(e.alloc) == request) {
        e.alloc = 0;
        e.lastUp = tickNow();
    }
    if (uint16_t(e.make) == request) {
        e.make = 0;
        e.lastUp = tickNow();
    }
    if (e.lastUp == -1 || (isRequest(request) && reqList[request].status == IAREQST_FINISHED)) return;
    const tObject& o = objectPool[unit];
    tOrder settings{ORDEM_ADV_SETTINGS, o.xHome, o.yHome, 0xB200, o.homeRoute};
    leaveOrder(unit, settings);
    startOrder(unit, settings);
}
