// What the rest of the battle tells the computer player: one entry,
// handleEvent, for the seven event hooks of the world, and the handlers that
// keep its unit lists in step with the object pool and hand new objects to
// the works that asked for them.
#include "ai/ia.h"
#include "ai/ia_support.h"
#include "base/log_file.h"
#include "world/combat/damage.h"
#include "world/map/cell_grid.h"
#include "world/life/object_creation.h"
#include "world/orders/work_orders.h"
#include "world/rules/trigger_actions.h"

using namespace iasupport;

namespace {

constexpr int32_t kEvLastPlayer = IA_PLAYERS - 1;
constexpr uint8_t kEvRobotBuilder = 25;
constexpr uint8_t kEvHumanBuilder = 0;
constexpr uint8_t kEvBuildUnderWay = 2;
constexpr uint8_t kEvDemolishUnderWay = 3;

bool isEvWorkerStep(const tIaStep& s, uint16_t tipo) { return s.request == IAREQ_WORKER && s.tipo == tipo; }

}  // namespace

int32_t cIA::clampDifficulty(int32_t setupByte) {
    if (setupByte >= 0 && setupByte <= 2) return setupByte;
    logLine("Computer player: difficulty %d is not 0..2, clamped", setupByte);
    return setupByte < 0 ? 0 : 2;
}

void cIA::handleEvent(int32_t player, int32_t type, int32_t a, int32_t b, int32_t c) {
    if (player < 0 || player > kEvLastPlayer) {
        // The neutral owner's objects raise events too; only other numbers are faults.
        if (player != PLAYER_NEUTRAL) logLine("Computer player: event %d for player %d ignored", type, player);
        return;
    }
    if (dataIA[player].agLev == IALEVEL_DISABLED) return;
    const int32_t served = curIa;
    curIa = player;
    switch (type) {
    case IAEVENT_SET_LEVEL: eventSetLevel(a); break;
    case IAEVENT_BUILD_STARTED: eventBuildStarted(uint16_t(a), uint16_t(b)); break;
    case IAEVENT_NO_FREE_SITE: case IAEVENT_SITE_BLOCKED: clearSite(a, b, c); break;
    case IAEVENT_MORPH_STARTED: eventMorphStarted(uint16_t(a), uint16_t(b)); break;
    case IAEVENT_UNIT_PRODUCED: eventUnitProduced(uint16_t(a), uint16_t(b)); break;
    case IAEVENT_UNIT_REMOVED: eventUnitRemoved(uint16_t(a)); break;
    case IAEVENT_UNIT_UNLOADED: eventUnitUnloaded(uint16_t(a), uint16_t(b)); break;
    case IAEVENT_SPY_RESULT: eventSpyResult(a, b, uint16_t(c)); break;
    case IAEVENT_KNOWLEDGE_RESET: eventKnowledgeReset(); break;
    case IAEVENT_ICBM_LAUNCHED: eventIcbmLaunched(uint16_t(a)); break;
    case IAEVENT_UNIT_REPLACES: eventUnitReplaces(uint16_t(a), uint16_t(b)); break;
    case IAEVENT_DEMOLISH_STARTED: eventDemolishStarted(uint16_t(a), uint16_t(b)); break;
    case IAEVENT_UNIT_GIVEN: eventUnitGiven(uint16_t(a)); break;
    case IAEVENT_ICBM_RESULT: eventIcbmResult(uint16_t(a), b, c); break;
    default: break;
    }
    curIa = served;
}

// Enters an object of the current player whose type has a list, once: an
// entry already in a list is left where it is, so no list can loop.
void cIA::enterIfNew(uint16_t unit, int16_t mark) {
    if (!isObjectIdInRange(unit) || objList[unit].lastUp != -1) return;
    const tObject& o = objectPool[unit];
    if (o.player != curIa || o.tipo >= IA_UNIT_TYPES) return;
    enterUnit(unit, curIa, mark);
}

void cIA::eventSetLevel(int32_t level) {
    if (level < 0 || level > IALEVEL_MAX) {
        logLine("Computer player: level %d for player %d is not a level, ignored", level, curIa);
        return;
    }
    tDataIA& d = cur();
    for (int32_t k = 0; k < IA_MODULES; ++k) {
        for (int32_t guard = 0; d.mod[k].ptReq != 0 && guard < IA_REQUESTS; ++guard)
            removeRequest(curIa, k, d.mod[k].ptReq);
        tIaModule& m = d.mod[k];
        m.st = m.prior = 0;
        m.hist = 0.0f;
        m.period = 1;
        m.pesqMod.pesq = 0;
        m.intelMod.tipo = IA_NO_INTEL_WISH;
    }
    d.mod[IAMOD_SCRIPT].st = 1;
    d.agLev = uint8_t(level);
    dangerRefusals[curIa] = 0;  // the requests that were refused are gone
    if (level != IALEVEL_DISABLED) return;
    // The slot stops for good: its units leave every list (lastUp -1), so a
    // later owner's events can enter them afresh.
    for (uint16_t& head : d.objType) {
        uint16_t id = head;
        head = 0;
        for (int32_t guard = 0; isObjectIdInRange(id) && guard < IA_OBJECTS; ++guard) {
            tIaObjEntry& e = objList[id];
            id = e.next;
            e.make = e.alloc = 0;
            e.next = 0;
            e.lastUp = -1;
        }
    }
    d.numObj = 0;
    --numIa;
}

// The reserved credits of a build or factory request come back once its
// building stands on the map.
void cIA::returnReservedCredits(uint16_t request, uint16_t buildingType) {
    const int32_t w = findWorkOfRequest(request, curIa);
    if (w < 0) return;
    tIaStep& s0 = cur().reqWork[w].step[0];
    if ((s0.request == IAREQ_BUILD || s0.request == IAREQ_FACTORY) && s0.tipo == buildingType) {
        cur().commitCred -= s0.credits;
        s0.credits = 0;
    }
}

// The first step in use, from step `first` on, of the holder's work (or step
// 1 of its secondary work) that is a worker step of the builder type in the
// status given.
tIaStep* cIA::stepOfHolder(uint16_t holder, int32_t first, uint8_t kind, uint16_t tipo, uint8_t status) {
    if (isSecondary(holder)) {
        tIaStep& s = cur().reqOrf[holder - IA_SECONDARY_BASE].step[1];
        return s.request == kind && s.tipo == tipo && s.status == status ? &s : nullptr;
    }
    const int32_t w = isRequest(holder) ? findWorkOfRequest(holder, curIa) : -1;
    if (w < 0) return nullptr;
    tIaWork& work = cur().reqWork[w];
    for (int32_t i = first; i < IA_STEPS && work.step[i].next != 0; ++i)
        if (work.step[i].request == kind && work.step[i].tipo == tipo && work.step[i].status == status) return &work.step[i];
    return nullptr;
}

void cIA::eventBuildStarted(uint16_t building, uint16_t builder) {
    enterIfNew(building, 0);
    if (!isObjectIdInRange(building) || !isObjectIdInRange(builder)) return;
    const uint16_t holder = uint16_t(objList[builder].alloc);
    tIaStep* worker = stepOfHolder(holder, 1, IAREQ_WORKER, kEvHumanBuilder, IASTEP_BOUND);
    if (isSecondary(holder)) {
        if (worker) worker->state = kEvBuildUnderWay;
        return;
    }
    if (!isRequest(holder) || objList[building].lastUp == -1) return;
    objList[building].alloc = int16_t(holder);
    objList[building].lastUp = tickNow();
    returnReservedCredits(holder, objectPool[building].tipo);
    if (!worker) return;
    worker->state = kEvBuildUnderWay;
    (worker - 1)->obj = building;
}

// The robot builder is gone when its building appears, and the removal has
// told its step (status 4, no unit). The raiser cannot name the builder's
// holder any more, so it is looked up: the robot builder step in status 4
// whose parent asks for a building of this type at this cell.
uint16_t cIA::morphHolder(uint16_t building) {
    const tObject& b = objectPool[building];
    const auto wants = [&](const tIaStep& parent, const tIaStep& worker) {
        return isEvWorkerStep(worker, kEvRobotBuilder) && worker.status == IASTEP_LOST && parent.tipo == b.tipo &&
               parent.x == b.xCel && parent.y == b.yCel;
    };
    for (int32_t s = 0; s < IA_WORKS; ++s) {
        const tIaSecondaryWork& sw = cur().reqOrf[s];
        if (sw.step[0].next != 0 && wants(sw.step[0], sw.step[1])) return uint16_t(IA_SECONDARY_BASE + s);
    }
    for (int32_t w = 0; w < IA_WORKS; ++w) {
        const tIaWork& work = cur().reqWork[w];
        for (int32_t i = 1; i < IA_STEPS && work.step[i].next != 0; ++i)
            if (wants(work.step[i - 1], work.step[i])) return work.step[0].num;
    }
    return 0;
}

void cIA::eventMorphStarted(uint16_t building, uint16_t) {
    if (!isObjectIdInRange(building)) return;
    enterIfNew(building, 0);
    const uint16_t holder = morphHolder(building);
    tIaStep* worker = stepOfHolder(holder, 0, IAREQ_WORKER, kEvRobotBuilder, IASTEP_LOST);
    if (isRequest(holder) && objList[building].lastUp != -1) {
        objList[building].alloc = int16_t(holder);
        objList[building].lastUp = tickNow();
        returnReservedCredits(holder, objectPool[building].tipo);
    }
    if (!worker) return;
    worker->obj = 0;
    worker->status = IASTEP_BOUND;
    worker->state = kEvBuildUnderWay;
    // The step that asked for the building holds it from now on, as a human
    // builder's building is held: the work may drop that step before the
    // building is finished (a free builder turned up), and the release of the
    // step must then free the building. Held by nothing, it stayed claimed by
    // this request for good, and every later work that needed its production
    // waited for ever.
    const int32_t w = isRequest(holder) ? findWorkOfRequest(holder, curIa) : -1;
    if (w >= 0 && worker != &cur().reqWork[w].step[0]) (worker - 1)->obj = building;
}

void cIA::eventUnitProduced(uint16_t unit, uint16_t factory) {
    if (!isObjectIdInRange(unit) || objList[unit].lastUp != -1) return;
    const tObject& u = objectPool[unit];
    if (u.player != curIa || u.tipo >= IA_UNIT_TYPES) return;
    enterUnit(unit, curIa, 0);
    const uint16_t holder = isObjectIdInRange(factory) ? uint16_t(objList[factory].alloc) : 0;
    const int32_t w = isRequest(holder) ? findWorkOfRequest(holder, curIa) : -1;
    if (w < 0) return;
    const tIaWork& work = cur().reqWork[w];
    for (int32_t i = 0; i < IA_STEPS && work.step[i].next != 0; ++i) {
        const tIaStep& s = work.step[i];
        if (s.tipo != u.tipo || (s.request != IAREQ_WORKER && s.request != IAREQ_UNIT)) continue;
        (s.request == IAREQ_WORKER ? objList[unit].alloc : objList[unit].make) = int16_t(holder);
        return;
    }
}

void cIA::eventUnitRemoved(uint16_t object) {
    if (!isObjectIdInRange(object) || objList[object].lastUp == -1) return;
    releaseFromRequests(object, IASTEP_LOST, curIa);
    removeFromUnitList(object, curIa);
}

void cIA::eventUnitUnloaded(uint16_t transport, uint16_t unit) {
    if (!isObjectIdInRange(transport) || !isObjectIdInRange(unit)) return;
    if (tIaStep* riding = findRidingStep(unit)) {
        riding->obj = 0;
        riding->state = 0;
        riding->status = IASTEP_OPEN;
    }
    const auto arrived = [&](tIaStep& s) {
        if (s.request != IAREQ_TRANSPORT || s.status != IASTEP_BOUND || s.state <= 9 || s.obj != transport) return;
        s.state = 11;
        iasupport::dropIaPassenger(s, unit);
    };
    const uint16_t holder = uint16_t(objList[transport].alloc);
    if (isSecondary(holder)) {
        arrived(cur().reqOrf[holder - IA_SECONDARY_BASE].step[1]);
        return;
    }
    const int32_t w = isRequest(holder) ? findWorkOfRequest(holder, curIa) : -1;
    for (int32_t i = 1; w >= 0 && i < IA_STEPS && cur().reqWork[w].step[i].next != 0; ++i) arrived(cur().reqWork[w].step[i]);
}

void cIA::eventKnowledgeReset() {
    tIaModule& recon = module(IAMOD_RECON);
    if (recon.st != 9) return;
    recon.st = 10;
    recon.prior = 50;
}

void cIA::eventUnitReplaces(uint16_t builder, uint16_t building) {
    if (!isObjectIdInRange(builder) || objList[builder].lastUp != -1) return;
    const tObject& u = objectPool[builder];
    if (u.player != curIa || u.tipo >= IA_UNIT_TYPES) return;
    enterUnit(builder, curIa, 0);
    const auto replaces = [&](const tIaStep& s0) {
        return s0.next != 0 && s0.request == IAREQ_DEMOLISH && s0.transp[0] == building && s0.tipo != 0;
    };
    for (int32_t i = 0; i < IA_WORKS; ++i) {
        tIaStep* steps = nullptr;
        uint16_t holder = 0;
        if (replaces(cur().reqOrf[i].step[0])) {
            steps = cur().reqOrf[i].step;
            holder = uint16_t(IA_SECONDARY_BASE + i);
        } else if (replaces(cur().reqWork[i].step[0])) {
            steps = cur().reqWork[i].step;
            holder = cur().reqWork[i].step[0].num;
        }
        if (!steps) continue;
        objList[builder].alloc = int16_t(holder);
        steps[1].obj = builder;
        steps[1].state = 0;
        return;
    }
}

void cIA::eventDemolishStarted(uint16_t, uint16_t builder) {
    if (!isObjectIdInRange(builder)) return;
    const uint16_t holder = uint16_t(objList[builder].alloc);
    tIaStep* worker = nullptr;
    if (isSecondary(holder)) {
        worker = stepOfHolder(holder, 1, IAREQ_WORKER, kEvHumanBuilder, IASTEP_BOUND);
    } else if (const int32_t w = isRequest(holder) ? findWorkOfRequest(holder, curIa) : -1; w >= 0) {
        tIaStep& s = cur().reqWork[w].step[1];
        if (s.next != 0 && isEvWorkerStep(s, kEvHumanBuilder) && s.status == IASTEP_BOUND) worker = &s;
    }
    if (worker) worker->state = kEvDemolishUnderWay;
}

void cIA::eventUnitGiven(uint16_t unit) {
    if (!isObjectIdInRange(unit)) return;
    enterIfNew(unit, objectPool[unit].variant != kNoHero ? int16_t(-1) : int16_t(0));
}

// Own idle units standing on the building's footprint step aside.
void cIA::clearSite(int32_t type, int32_t x, int32_t y) {
    if (type < 0 || type >= kTypeCount || !cellGrid) return;
    const tTypeInfo& t = typeInfoOrEmpty(type);
    for (int32_t k = 0; k < kFootprintColumns; ++k)
        for (int32_t i = 0; i < kFootprintRows; ++i) {
            const uint8_t v = t.footprint[k][i];
            const int32_t cx = x + k - 3, cy = y + i - 4;
            if (v < 1 || v > 4 || !battleMapSize.onMap(cx, cy)) continue;
            const uint16_t id = cellGrid->objTer(cx, cy);
            if (id == 0) continue;
            const tObject& o = objectPool[id];
            if (o.player != curIa || isBuildingObject(o) || o.order.order != ORDEM_GUARD || o.stMoveGuard == ST_MOVE) continue;
            queueIaOrder(id, ORDEM_SCATTER, o.xCel, o.yCel, 0);
        }
}

namespace {

void forwardIaEvent(int32_t player, int32_t type, int32_t a, int32_t b, int32_t c) {
    if (ia) ia->handleEvent(player, type, a, b, c);
}

}  // namespace

void forwardCreationEvent(int32_t player, int32_t event, int32_t a) { forwardIaEvent(player, event, a, 0, 0); }

void installComputerPlayerEventHooks() {
    removalHooks.aiEvent = [](int32_t p, int32_t e, uint16_t a, uint16_t b) { forwardIaEvent(p, e, a, b, 0); };
    damageHooks.aiEvent = [](int32_t p, int32_t e, uint16_t id, int x, int y) { forwardIaEvent(p, e, id, x, y); };
    workOrderHooks.aiEvent = [](int32_t p, int32_t e, int32_t type, int x, int y) { forwardIaEvent(p, e, type, x, y); };
    triggerShowHooks.aiEvent = [](int32_t p, int32_t e, int32_t value) { forwardIaEvent(p, e, value, 0, 0); };
    intelligenceHooks.aiEvent = [](int32_t p, int32_t e, int32_t a, int32_t b, int32_t c) { forwardIaEvent(p, e, a, b, c); };
    reconHooks.aiEvent = [](int32_t p, int32_t e) { forwardIaEvent(p, e, 0, 0, 0); };
    creationHooks.aiEvent = forwardCreationEvent;
}
