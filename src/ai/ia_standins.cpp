// Stand-ins for the computer player's works, request pool and events until
// their own files arrive: the scheduler and the script module run on them.
// Each group goes away with the file that defines it for real (the linker
// then reports the second definition): ia_works.cpp (startWork, runWork,
// runSecondaryWork), ia_pool.cpp / ia_search.cpp (nextRequest, addRequest,
// removeRequest, findMainBase), ia_events.cpp (handleEvent).
#include "ai/ia.h"

// --- ia_works.cpp ---
void cIA::startWork() {}
void cIA::runWork(int32_t) {}
void cIA::runSecondaryWork(int32_t) {}

// --- ia_pool.cpp / ia_search.cpp ---
void cIA::findMainBase(int32_t) {}

uint16_t cIA::nextRequest() {
    const uint16_t r = curReq;
    if (r != 0) curReq = reqList[r].next;
    return r;
}

uint16_t cIA::addRequest(int32_t player, int32_t module, const tIaStep& templ) {
    const uint16_t r = reqFreeHead;
    if (r == 0) return 0;
    reqFreeHead = reqList[r].next;
    ++totalReq;
    tIaModule& m = dataIA[player].mod[module];
    uint16_t* at = &m.ptReq;
    while (*at != 0 && reqList[*at].num <= templ.num) at = &reqList[*at].next;
    tIaStep& req = reqList[r];
    req = templ;
    req.next = *at;
    *at = r;
    ++m.numReq;
    req.status = templ.status == IAREQST_DEFERRED ? IAREQST_DEFERRED : IAREQST_WAITING;
    req.obj = 0;
    req.nMod = uint8_t(module);
    return r;
}

void cIA::removeRequest(int32_t player, int32_t module, uint16_t request) {
    tIaModule& m = dataIA[player].mod[module];
    uint16_t* at = &m.ptReq;
    while (*at != 0 && *at != request) at = &reqList[*at].next;
    if (request == 0 || *at != request) return;
    if (curReq == request) curReq = reqList[request].next;
    *at = reqList[request].next;
    --m.numReq;
    reqList[request].next = reqFreeHead;
    reqFreeHead = request;
    --totalReq;
}

// --- ia_events.cpp ---
void cIA::handleEvent(int32_t, int32_t, int32_t, int32_t, int32_t) {}
