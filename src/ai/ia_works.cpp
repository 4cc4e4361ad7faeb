// The computer player's works: the choice of the next request to pursue, the
// life of a work's step stack, and the secondary works that keep a factory,
// a builder or a loaded transport going after its work let it go.
#include <climits>
#include <cmath>
#include <cstring>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "ai/ia_work_steps.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/works/upkeep_production.h"
#include "world/map/cell_grid.h"
#include "world/map/max_hit_points.h"

using namespace iasupport;
using iawork::kSecondaryWorkBase;

namespace {

constexpr int32_t kWkShutOutPrior = 100;
constexpr double kWkEqualValues = 1e-10;
constexpr uint16_t kWkFactoryGrace = 135;   // secondary factory: 15 player ticks before the time-out
constexpr uint8_t kWkBuildUnderWay = 2;
constexpr uint8_t kWkDemolishUnderWay = 3;
constexpr uint8_t kWkRiding = 12;

bool wkInUse(const tIaStep& s) { return s.next != 0; }
void wkClear(tIaStep& s) { std::memset(&s, 0, sizeof s); }

int32_t wkCredits(int32_t player) { return economy ? economy->available(player) : 0; }
bool wkUnlocked(int32_t type, int32_t player) {
    return researchTree && researchTree->unitTypeUnlocked(type, player) != 0;
}

// Whether the type's list holds a unit that `pick` accepts (heroes hold -1).
template <typename Pick>
bool wkAnyUnit(const cIA& owner, int32_t type, Pick pick) {
    if (type < 0 || type >= IA_UNIT_TYPES) return false;
    int32_t walked = 0;
    for (uint16_t id = owner.cur().objType[type]; isObjectIdInRange(id) && walked < kListGuard;
         id = owner.objList[id].next, ++walked)
        if (pick(owner.objList[id])) return true;
    return false;
}

// The unit is free for any work again, the change stamped with the turn.
void wkFree(tIaObjEntry& e) {
    e.alloc = 0;
    e.lastUp = tickNow();
}

uint8_t wkUnloadCode(uint16_t transport) {
    return typeInfoOrEmpty(objectPool[transport].tipo).side == 1 ? ORDEM_UNLOAD_RB : ORDEM_UNLOAD;
}

// The module whose candidate has the best share value; equal values go to
// the higher priority, then to the lower module number.
int32_t wkBestCandidate(cIA& owner, int32_t prioritySum, bool freeOnly) {
    int32_t best = -1;
    float bestValue = 0.0f;
    for (int32_t k = 0; k < IA_MODULES; ++k) {
        const tIaCandidate& c = owner.workCandidates[k];
        if (c.request == 0 || (freeOnly && c.cost != 0)) continue;
        const tIaModule& m = owner.module(k);
        const float value = float(m.prior) / float(prioritySum) + m.hist;
        const double gap = double(value) - double(bestValue);
        const bool equal = best >= 0 && std::fabs(gap) < kWkEqualValues;
        if (best < 0 || (equal ? m.prior > owner.module(best).prior : gap > 0)) {
            best = k;
            bestValue = value;
        }
    }
    return best;
}

// Plans the prerequisite of step i; true when the work goes on with it.
bool wkPlanPrerequisite(cIA& owner, int32_t w, int32_t i) {
    tIaWork& work = owner.cur().reqWork[w];
    tIaStep fresh{};
    const int32_t result = owner.planStep(w, i, fresh);
    if (result == 1 && i + 1 < IA_STEPS) {
        if (!owner.sameStep(work.step[i + 1], fresh)) {
            owner.releaseSteps(w, i);
            work.step[i + 1] = fresh;
            work.step[i].status = IASTEP_OPEN;
        }
        return true;
    }
    if (result == 0) owner.releaseSteps(w, i);
    else owner.failWork(w);
    return false;
}

bool wkAnyMemberGranted(cIA& owner, const tIaStep& group) {
    for (int32_t k = 0; k < group.numTransp && k < IA_MAX_TRANSP; ++k)
        if (isRequest(group.transp[k]) && owner.reqList[group.transp[k]].status == IAREQST_GRANTED) return true;
    return false;
}

void wkFinishWork(cIA& owner, int32_t w) {
    tDataIA& d = owner.cur();
    tIaStep& s0 = d.reqWork[w].step[0];
    if (isRequest(s0.num)) {
        tIaStep& q = owner.reqList[s0.num];
        q.status = IAREQST_GRANTED;
        q.obj = s0.obj;
        q.x = s0.x;
        q.y = s0.y;
        const bool flagged = q.flag != 0 && isObjectIdInRange(q.obj);
        if (flagged && q.request == IAREQ_UNIT && owner.objList[q.obj].alloc == 0) owner.releaseUnit(q.obj);
        if (flagged && q.request == IAREQ_WORKER) owner.releaseUnit(q.obj);
        if (q.request == IAREQ_GROUP && !wkAnyMemberGranted(owner, q)) q.status = IAREQST_FINISHED;
    }
    d.commitCred -= s0.credits;
    wkClear(s0);
    owner.sortWorks();
}

void wkCancelWork(cIA& owner, int32_t w) {
    tDataIA& d = owner.cur();
    owner.releaseSteps(w, 0);
    tIaStep& s0 = d.reqWork[w].step[0];
    owner.releaseRequestUnit(s0.obj, s0.num);
    d.commitCred -= s0.credits;
    wkClear(s0);
    owner.sortWorks();
}

// The step's unit is freed unless an earlier step of the work holds it too.
void wkFreeStepUnit(cIA& owner, int32_t w, int32_t j, bool release) {
    if (owner.usedByEarlierStep(w, j)) return;
    const uint16_t unit = owner.cur().reqWork[w].step[j].obj;
    wkFree(owner.objList[unit]);
    if (release) owner.releaseUnit(unit);
}

void wkReleaseFactoryStep(cIA& owner, int32_t w, int32_t j) {
    const tIaStep& s = owner.cur().reqWork[w].step[j];
    const bool producing = objectPool[s.obj].get<uint8_t>(OFS_PROD_COUNT) != 0;
    if (s.status == IASTEP_BOUND && producing && owner.makeSecondaryWork(w, j - 1)) return;
    if (s.status == IASTEP_BOUND || s.status == IASTEP_OPEN || s.status == IASTEP_ORDERED || s.status == IASTEP_LOST)
        wkFreeStepUnit(owner, w, j, false);
}

// A builder still at its building keeps going as a secondary work.
bool wkWorkerStillWorking(const tIaStep& s) {
    const tObject& o = objectPool[s.obj];
    const uint16_t site = o.get<uint16_t>(OFS_WORK_TARGET);
    const uint8_t siteState = isObjectIdInRange(site) ? objectPool[site].state : 0;
    if (s.state == kWkBuildUnderWay) return o.order.order == ORDEM_BUILD && siteState == ST_INCOMPLETE;
    if (s.state == kWkDemolishUnderWay) return o.order.order == ORDEM_DEMOLISH && siteState == ST_DEMOLISHED;
    return false;
}

void wkReleaseWorkerStep(cIA& owner, int32_t w, int32_t j) {
    const tIaStep& s = owner.cur().reqWork[w].step[j];
    if (s.status == IASTEP_LOST) {
        if (s.state == kWkBuildUnderWay || s.state == kWkDemolishUnderWay) owner.makeSecondaryWork(w, j - 1);
        return;
    }
    if (s.status == IASTEP_OPEN || s.status == IASTEP_ORDERED) {
        wkFreeStepUnit(owner, w, j, !insideCarrier(objectPool[s.obj]));
    } else if (s.status == IASTEP_BOUND) {
        if (!(wkWorkerStillWorking(s) && owner.makeSecondaryWork(w, j - 1))) wkFreeStepUnit(owner, w, j, true);
    }
}

// A transport that carries riders of other works finishes for them.
bool wkKeepsRiders(cIA& owner, int32_t w, int32_t j) {
    const tIaStep& s = owner.cur().reqWork[w].step[j];
    if (s.state == kWkRiding || s.numTransp == 0) return false;
    for (int32_t k = 0; k < s.numTransp && k < IA_MAX_TRANSP; ++k)
        if (owner.findRidingStep(s.transp[k]) != nullptr) return owner.makeSecondaryWork(w, j - 1) == 1;
    return false;
}

// The step's first passenger leaves the list of the transport it was to ride in.
void wkLeaveCarrier(cIA& owner, const tIaStep& s) {
    tIaStep* carrier = owner.findTransportStep(s.obj);
    if (!carrier || s.numTransp == 0) return;
    const int32_t n = carrier->numTransp < IA_MAX_TRANSP ? carrier->numTransp : IA_MAX_TRANSP;
    for (int32_t k = 0; k < n; ++k) {
        if (carrier->transp[k] != s.transp[0]) continue;
        carrier->transp[k] = carrier->transp[n - 1];
        carrier->transp[n - 1] = 0;
        carrier->numTransp = uint8_t(n - 1);
        return;
    }
}

void wkUnloadAndFree(cIA& owner, int32_t w, int32_t j) {
    const uint16_t t = owner.cur().reqWork[w].step[j].obj;
    const tObject& o = objectPool[t];
    owner.giveOrder(t, wkUnloadCode(t), o.xCel, o.yCel + 2, 0);
    wkFreeStepUnit(owner, w, j, false);
}

void wkReleaseTransportStep(cIA& owner, int32_t w, int32_t j) {
    const tIaStep& s = owner.cur().reqWork[w].step[j];
    if (s.status == IASTEP_LOST) {
        if (s.state == kWkRiding) wkLeaveCarrier(owner, s);
        else if (!wkKeepsRiders(owner, w, j)) wkUnloadAndFree(owner, w, j);
        return;
    }
    if (s.status != IASTEP_BOUND || wkKeepsRiders(owner, w, j)) return;
    switch (s.state) {
    case 5: case 6: wkFreeStepUnit(owner, w, j, true); break;
    case 10: case 11: wkFreeStepUnit(owner, w, j, objectPool[s.obj].get<uint8_t>(OFS_CARRIED_COUNT) == 0); break;
    case kWkRiding:
        if (isObjectIdInRange(s.transp[0]) && insideCarrier(objectPool[s.transp[0]])) break;
        wkLeaveCarrier(owner, s);
        break;
    case 7: case 8: case 9: wkUnloadAndFree(owner, w, j); break;
    default: break;
    }
}

}  // namespace

// --- Choosing the next work ---

namespace {

// Whether a type's list holds a unit free for a product (make 0) or for a
// work (alloc 0), found once per choice: a choice among thousands of requests
// would otherwise walk the same lists again for each of them.
struct tWkFreeUnits {
    int8_t make[IA_UNIT_TYPES];
    int8_t alloc[IA_UNIT_TYPES];
    tWkFreeUnits() {
        std::memset(make, -1, sizeof make);
        std::memset(alloc, -1, sizeof alloc);
    }
};

bool wkHasFree(const cIA& owner, int32_t type, bool byMake, tWkFreeUnits* known) {
    if (type < 0 || type >= IA_UNIT_TYPES) return false;
    int8_t* slot = known ? &(byMake ? known->make : known->alloc)[type] : nullptr;
    if (slot && *slot >= 0) return *slot != 0;
    const bool found = wkAnyUnit(owner, type, [byMake](const tIaObjEntry& e) { return (byMake ? e.make : e.alloc) == 0; });
    if (slot) *slot = found ? 1 : 0;
    return found;
}

int32_t wkRepairCost(uint16_t id, int32_t price) {
    if (!isObjectIdInRange(id)) return 0;
    // An object without hit points to reach (a broken type record) costs nothing.
    const int32_t maxHp = maxHpOf(objectPool[id]);
    if (maxHp == 0) return 0;
    return price - int32_t(int64_t(price) * objectPool[id].hp / maxHp);
}

int32_t wkRequestCost(const cIA& owner, uint16_t request, tWkFreeUnits* known) {
    if (!isRequest(request)) return 0;
    const tIaStep& q = owner.reqList[request];
    const int32_t price = priceOf(q.tipo);
    switch (q.request) {
    case IAREQ_CREDITS: return q.credits;
    case IAREQ_BUILD: {
        const uint16_t id = cellGrid && battleMapSize.onMap(q.x, q.y) ? cellGrid->objTer(q.x, q.y) : 0;
        const bool standing = id != 0 && objectPool[id].tipo == q.tipo && objectPool[id].player == owner.curIa &&
                              owner.objList[id].make == 0;
        return standing ? 0 : price;
    }
    case IAREQ_UNIT: return wkHasFree(owner, q.tipo, true, known) ? 0 : price;
    case IAREQ_FACTORY: case IAREQ_WORKER: return wkHasFree(owner, q.tipo, false, known) ? 0 : price;
    case IAREQ_DEMOLISH: return q.tipo != 0 ? price : 0;
    case IAREQ_REPAIR: return wkRepairCost(q.transp[0], price);
    default: return 0;
    }
}

// Whether a cost is more than the credits not yet committed to works, less
// those held back for a producer.
bool wkTooDear(const cIA& owner, int32_t cost, int32_t held = 0) {
    return int64_t(cost) + held > int64_t(wkCredits(owner.curIa)) - owner.cur().commitCred;
}

// A request that puts up a building (or upgrades one) of another type than
// the producer the credits are held back for. Such a building waits for the
// producer unless its module's need is urgent (it shuts the others out).
bool wkSpendsPastProducer(const cIA& owner, const tIaCandidate& c, int32_t producerType) {
    const tIaStep& q = owner.reqList[c.request];
    const bool building = q.request == IAREQ_BUILD || q.request == IAREQ_FACTORY ||
                          (q.request == IAREQ_DEMOLISH && q.tipo != 0);
    const bool urgent = q.nMod < IA_MODULES && owner.cur().mod[q.nMod].prior >= kWkShutOutPrior;
    return building && !urgent && c.cost > 0 && q.tipo != producerType;
}

// The request the credits are held back for does not time out while the
// balance brings its price nearer. Its module would post it again after the
// time-out, and in that gap any affordable request of another module would
// spend what was saved, so a price larger than a few windows of a small
// balance was never reached. With no balance left the wait runs as before.
void wkKeepSaving(cIA& owner, const tIaCandidate& saved) {
    if (owner.ticksToAfford(saved.cost) != INT_MAX) owner.reqList[saved.request].timeOut = 0;
}

}  // namespace

int32_t cIA::requestCost(uint16_t request) { return wkRequestCost(*this, request, nullptr); }

// A producer a plan waits for is put up once the money is there, and money
// spent meanwhile on buildings the plan does not need puts it off: a thin
// income kept buying cheaper buildings and never held the price of a factory
// at once. The producer is read from the requests, not from the works that
// pursue them: a work that times out and is taken again would let the
// saving go between the two. The unit requests not yet granted of the module
// of highest priority (the lower module number on ties) whose producer the
// player has none of and may build name it, the first in list order.
int32_t cIA::producerWaitedFor() {
    int32_t found = -1, foundPrior = -1;
    for (int32_t k = 0; k < IA_MODULES; ++k) {
        const tIaModule& m = module(k);
        if (m.st == 0 || m.prior <= foundPrior) continue;
        int32_t walked = 0;
        for (uint16_t r = m.ptReq; isRequest(r) && walked < IA_REQUESTS; r = reqList[r].next, ++walked) {
            const tIaStep& q = reqList[r];
            if (q.request != IAREQ_UNIT && q.request != IAREQ_WORKER) continue;
            if (q.status == IAREQST_GRANTED || q.status == IAREQST_FINISHED) continue;
            const int32_t producer = producerType(q.tipo, r);
            if (producer < 0 || countUnits(producer) > 0 || !wkUnlocked(producer, curIa)) continue;
            found = producer;
            foundPrior = m.prior;
            break;
        }
    }
    return found;
}

// The credits held back for that producer: its price, while the balance
// brings it nearer (with no balance the saving would never end, and holding
// every building back would only stop the base).
int32_t cIA::producerSaving() {
    const int32_t type = producerWaitedFor();
    if (type < 0 || !economy || economy->averageBalance(curIa) <= 0) return 0;
    return priceOf(type);
}

int32_t cIA::savingModule() {
    int32_t sum = 0;
    if (collectCandidates(sum) == 0 || sum <= 0) return -1;
    const int32_t best = wkBestCandidate(*this, sum, false);
    return best >= 0 && wkTooDear(*this, workCandidates[best].cost) ? best : -1;
}

int32_t cIA::collectCandidates(int32_t& prioritySum) {
    prioritySum = 0;
    int32_t count = 0;
    bool shutOut = false;
    tWkFreeUnits known;
    for (int32_t k = 0; k < IA_MODULES; ++k) {
        workCandidates[k] = {};
        const tIaModule& m = module(k);
        if (m.st == 0 || m.prior == 0) continue;
        bool batchFound = false, found = false;
        uint16_t batch = 0, best = 0;
        int32_t bestCost = 0;
        cRequestWalk walk(*this, curIa, k);
        for (uint16_t r = walk.next(); r != 0; r = walk.next()) {
            const tIaStep& q = reqList[r];
            if (!batchFound) {
                if (q.status == IAREQST_GRANTED) continue;
                batchFound = true;
                batch = q.num;
            } else if (q.num != batch) {
                break;
            }
            if (q.status != IAREQST_WAITING) continue;
            const int32_t cost = wkRequestCost(*this, r, &known);
            const bool makes = q.request >= IAREQ_BUILD && q.request <= IAREQ_WORKER;
            if (makes && cost > 0 && !wkUnlocked(q.tipo, curIa)) continue;
            if (q.request == IAREQ_DEMOLISH && q.tipo != 0 && !wkUnlocked(q.tipo, curIa)) continue;
            if (!found || cost < bestCost) {
                found = true;
                best = r;
                bestCost = cost;
            }
            if (makes && cost == 0) break;
        }
        if (!found) continue;
        workCandidates[k] = {best, uint16_t(bestCost)};
        prioritySum += m.prior;
        shutOut = shutOut || m.prior >= kWkShutOutPrior;
        ++count;
    }
    if (!shutOut) return count;
    for (int32_t k = 0; k < IA_MODULES; ++k) {
        if (workCandidates[k].request == 0 || module(k).prior >= kWkShutOutPrior) continue;
        prioritySum -= module(k).prior;
        workCandidates[k] = {};
        --count;
    }
    return count;
}

// Buildings the producer's saving holds back are no candidates this time:
// they take no turn from the fair share, and the requests that lead to the
// producer itself go on.
void cIA::holdBackForProducer(int32_t& prioritySum) {
    const int32_t held = producerSaving();
    if (held <= 0) return;
    const int32_t producer = producerWaitedFor();
    for (int32_t k = 0; k < IA_MODULES; ++k) {
        const tIaCandidate& c = workCandidates[k];
        if (c.request == 0 || !wkSpendsPastProducer(*this, c, producer) || !wkTooDear(*this, c.cost, held)) continue;
        prioritySum -= module(k).prior;
        workCandidates[k] = {};
    }
}

void cIA::startWork() {
    tDataIA& d = cur();
    int32_t slot = 0;
    while (slot < IA_WORKS && wkInUse(d.reqWork[slot].step[0])) ++slot;
    if (slot == IA_WORKS) return;
    int32_t sum = 0;
    if (collectCandidates(sum) == 0 || sum <= 0) return;
    holdBackForProducer(sum);
    if (sum <= 0) return;
    int32_t chosen = wkBestCandidate(*this, sum, false);
    if (chosen < 0) return;
    if (wkTooDear(*this, workCandidates[chosen].cost)) {
        wkKeepSaving(*this, workCandidates[chosen]);
        chosen = wkBestCandidate(*this, sum, true);
    }
    if (chosen < 0) return;
    for (int32_t k = 0; k < IA_MODULES; ++k)
        if (workCandidates[k].request != 0) d.mod[k].hist += float(d.mod[k].prior) / float(sum);
    d.mod[chosen].hist -= 1.0f;

    const uint16_t r = workCandidates[chosen].request;
    const int32_t cost = workCandidates[chosen].cost;
    tIaStep& q = reqList[r];
    d.commitCred += cost;
    if (q.request == IAREQ_CREDITS) {
        q.status = IAREQST_GRANTED;
        return;
    }
    tIaStep& s0 = d.reqWork[slot].step[0];
    s0 = q;
    s0.num = r;
    s0.next = 1;
    s0.credits = uint16_t(cost);
    s0.obj = 0;
    s0.timeOut = 0;
    s0.status = IASTEP_OPEN;
    q.status = IAREQST_TAKEN;
    sortWorks();
}

void cIA::sortWorks() {
    tDataIA& d = cur();
    const auto priorOf = [&](int32_t w) {
        const uint8_t k = d.reqWork[w].step[0].nMod;
        return k < IA_MODULES ? d.mod[k].prior : 0;
    };
    int32_t n = 0;
    for (int32_t w = 0; w < IA_WORKS; ++w) {
        if (!wkInUse(d.reqWork[w].step[0])) continue;
        // Behind every work of equal or higher priority: the slot order stays among equals.
        int32_t at = n;
        while (at > 0 && priorOf(d.sortReqWork[at - 1]) < priorOf(w)) {
            d.sortReqWork[at] = d.sortReqWork[at - 1];
            --at;
        }
        d.sortReqWork[at] = uint8_t(w);
        ++n;
    }
    for (int32_t k = n; k < IA_WORKS; ++k) d.sortReqWork[k] = 0;
    d.numReqWork = uint8_t(n);
}

// --- The life of a work ---

void cIA::runWork(int32_t w) {
    if (w < 0 || w >= IA_WORKS) return;
    tIaWork& work = cur().reqWork[w];
    for (int32_t i = 0; i < IA_STEPS && wkInUse(work.step[i]);) {
        tIaStep& s = work.step[i];
        switch (s.status) {
        case IASTEP_LOST:
            if (s.request == IAREQ_FACTORY) s.x = s.y = 0;
            s.status = IASTEP_OPEN;
            [[fallthrough]];
        case IASTEP_OPEN: case IASTEP_ORDERED:
            if (bindStep(w, i)) {
                releaseSteps(w, i);
                if (i == 0) return wkFinishWork(*this, w);
                s.status = IASTEP_BOUND;
                work.step[i - 1].status = IASTEP_OPEN;
                if (executeStep(w, i) == 3) failWork(w);
                return;
            }
            if (!wkPlanPrerequisite(*this, w, i)) return;
            ++i;
            break;
        case IASTEP_BOUND:
            if (executeStep(w, i) == 3) failWork(w);
            return;
        case IASTEP_CANCEL: return wkCancelWork(*this, w);
        default: return;
        }
    }
}

void cIA::failWork(int32_t w) {
    if (w < 0 || w >= IA_WORKS) return;
    tDataIA& d = cur();
    releaseSteps(w, 0);
    tIaStep& s0 = d.reqWork[w].step[0];
    if (isRequest(s0.num)) reqList[s0.num].status = IAREQST_FAILED;
    releaseRequestUnit(s0.obj, s0.num);
    d.commitCred -= s0.credits;
    std::memset(&d.reqWork[w], 0, sizeof(tIaWork));
    sortWorks();
}

// --- Letting the prerequisites go ---

void cIA::releaseSteps(int32_t w, int32_t i) {
    if (w < 0 || w >= IA_WORKS || i < 0) return;
    tIaWork& work = cur().reqWork[w];
    for (int32_t j = i + 1; j < IA_STEPS && wkInUse(work.step[j]); ++j) {
        const tIaStep& s = work.step[j];
        // A robot builder that became its building, or lost its unit, still
        // leaves a construction to finish; the other kinds need their unit.
        if (!isObjectIdInRange(s.obj) && !(s.request == IAREQ_WORKER && s.status == IASTEP_LOST)) continue;
        if (s.request == IAREQ_FACTORY) wkReleaseFactoryStep(*this, w, j);
        else if (s.request == IAREQ_WORKER) wkReleaseWorkerStep(*this, w, j);
        else if (s.request == IAREQ_TRANSPORT) wkReleaseTransportStep(*this, w, j);
    }
    for (int32_t j = i + 1; j < IA_STEPS; ++j) wkClear(work.step[j]);
}

int32_t cIA::sameStep(tIaStep& old, const tIaStep& fresh) {
    if (!wkInUse(old) || !wkInUse(fresh) || old.request != fresh.request) return 0;
    if ((old.request == IAREQ_FACTORY || old.request == IAREQ_WORKER) && old.tipo != fresh.tipo) return 0;
    if (old.request == IAREQ_TRANSPORT) {
        if (old.state < 10) {
            tIaStep merged = fresh;
            for (int32_t k = 0; k < old.numTransp && k < IA_MAX_TRANSP; ++k)
                if (merged.numTransp < IA_MAX_TRANSP && findRidingStep(old.transp[k]) != nullptr)
                    merged.transp[merged.numTransp++] = old.transp[k];
            std::memcpy(old.transp, merged.transp, sizeof old.transp);
            old.numTransp = merged.numTransp;
        }
        return 1;
    }
    if ((old.x == fresh.x && old.y == fresh.y) || (fresh.x == 0 && fresh.y == 0)) return 1;
    if (old.obj != 0) return 0;
    old.x = fresh.x;
    old.y = fresh.y;
    return 1;
}

// --- Secondary works ---

int32_t cIA::makeSecondaryWork(int32_t w, int32_t i) {
    if (w < 0 || w >= IA_WORKS || i < 0 || i + 1 >= IA_STEPS) return 0;
    tDataIA& d = cur();
    int32_t slot = 0;
    while (slot < IA_WORKS && wkInUse(d.reqOrf[slot].step[0])) ++slot;
    if (slot == IA_WORKS) return 0;
    tIaSecondaryWork& sw = d.reqOrf[slot];
    const uint16_t holder = uint16_t(IA_SECONDARY_BASE + slot);
    sw.step[0] = d.reqWork[w].step[i];
    sw.step[1] = d.reqWork[w].step[i + 1];
    sw.step[0].num = sw.step[1].num = holder;
    sw.step[0].credits = 0;
    sw.step[0].obj = 0;
    sw.step[0].next = sw.step[1].next = 1;
    // Step 0 is the parent step with its time-out counter: the time it already
    // waited counts toward the secondary work's 150 ticks.
    if (sw.step[1].request == IAREQ_FACTORY) sw.step[0].timeOut = sw.step[1].timeOut = kWkFactoryGrace;
    if (sw.step[1].request == IAREQ_TRANSPORT) {
        sw.step[0].status = IASTEP_ORDERED;
        sw.step[1].status = IASTEP_BOUND;
    }
    if (isObjectIdInRange(sw.step[1].obj)) {
        objList[sw.step[1].obj].alloc = int16_t(holder);
        objList[sw.step[1].obj].lastUp = tickNow();
    }
    return 1;
}

void cIA::runSecondaryWork(int32_t s) {
    if (s < 0 || s >= IA_WORKS) return;
    tIaSecondaryWork& sw = cur().reqOrf[s];
    tIaStep& s0 = sw.step[0];
    tIaStep& s1 = sw.step[1];
    const bool timedOut = s0.status == IASTEP_TIMED_OUT;
    const bool bound = isObjectIdInRange(s1.obj);
    switch (s1.request) {
    case IAREQ_FACTORY: {
        const bool producing = bound && objectPool[s1.obj].get<uint8_t>(OFS_PROD_COUNT) != 0;
        if (producing && !timedOut) return;
        if (producing) giveOrder(s1.obj, ORDEM_CANCEL_MAKE, 0, 0, 0);
        return dropSecondaryWork(s);
    }
    case IAREQ_WORKER:
        if (!timedOut && bound) {
            const uint8_t order = objectPool[s1.obj].order.order;
            if (order != ORDEM_BUILD && order != ORDEM_DEMOLISH) dropSecondaryWork(s);
            return;
        }
        // Past the refusal bound a building goes on despite the danger: its
        // builders are no longer sent away from it.
        if (timedOut || (blockDanger(s1.x / 8, s1.y / 8) < 0 && dangerRefusals[curIa] < kDangerRefusalBound))
            return dropSecondaryWork(s);
        if (!bindStep(kSecondaryWorkBase + s, 1)) return;
        s1.status = IASTEP_BOUND;
        s0.status = IASTEP_OPEN;
        if (executeStep(kSecondaryWorkBase + s, 1) == 3) dropSecondaryWork(s);
        return;
    case IAREQ_TRANSPORT:
        if (timedOut || !bound || s1.numTransp == 0) return dropSecondaryWork(s);
        if (executeStep(kSecondaryWorkBase + s, 1) == 3) dropSecondaryWork(s);
        return;
    default: return;
    }
}

void cIA::dropSecondaryWork(int32_t s) {
    if (s < 0 || s >= IA_WORKS) return;
    tIaSecondaryWork& sw = cur().reqOrf[s];
    const uint16_t unit = sw.step[1].obj;
    if (isObjectIdInRange(unit)) {
        wkFree(objList[unit]);
        releaseUnit(unit);
    }
    std::memset(&sw, 0, sizeof sw);
}
