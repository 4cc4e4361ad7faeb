// The espionage module of a computer player: one intelligence centre from
// the request pool, the modules' intelligence wishes served by priority (paid
// in credits on the human side, in viruses on the robot side), the missile
// wish while a hostile missile flies, the virus stock, the espionage research
// it asks for, and the events that end its missions.
#include <algorithm>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "base/log_file.h"
#include "world/economy/economy.h"
#include "world/economy/research_advice.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/life/object_creation.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_start.h"
#include "world/sight/targeting.h"

using namespace iasupport;

namespace {

constexpr int32_t kIntStart = 1;
constexpr int32_t kIntWaitCentre = 4;
constexpr int32_t kIntIdle = 5;
constexpr int32_t kIntPaying = 6;
constexpr int32_t kIntPayingViruses = 7;
constexpr int32_t kIntMission = 8;
constexpr uint16_t kIntCentreHuman = 21;
constexpr uint16_t kIntCentreRobot = 46;
constexpr uint16_t kIntCentreRetry = 15;
constexpr uint16_t kIntPaymentRetry = 10;
constexpr uint16_t kIntMissileWishPrior = 2000;
constexpr int32_t kIntCentreResearch[2] = {3, 83};
constexpr int32_t kIntSpyResearch[2] = {69, 146};
constexpr int32_t kIntCounterResearch[2] = {74, 151};
constexpr uint16_t kIntCancelBelow = 23040;   // mission progress past which a cancel is not given
constexpr int32_t kIntFreezeTicks = 3000;

// Orders of the operations by SPYOP_*; whether each takes the cell and the player.
struct tIntSpyOrder {
    uint8_t code;
    bool cell;
    bool player;
};
constexpr tIntSpyOrder kIntSpyOrders[kSpyOps] = {
    {ORDEM_SPY_INFO, false, true},        {ORDEM_SPYFOG, true, false},
    {ORDEM_SPY_RESEARCH, false, true},    {ORDEM_SPY_SIGHT, false, true},
    {ORDEM_SPY_LOCK, true, true},         {ORDEM_SPY_ICBM, false, true},
    {ORDEM_SPY_INFO_RB, false, true},     {ORDEM_SPY_FOG_RB, true, false},
    {ORDEM_SPY_RESEARCH_RB, false, true}, {ORDEM_SPY_SIGHT_RB, false, true},
    {ORDEM_SPY_LOCK_RB, true, true},      {ORDEM_SPY_ICBM_RB, true, true},
};

// The missile wish's sector weights, centre first, then the neighbours clockwise from above.
constexpr int32_t kIntSectorDx[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kIntSectorDy[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
constexpr int32_t kIntSectorWeight[9] = {8, 2, 1, 2, 1, 2, 1, 2, 1};

int32_t intSideOf(int32_t player) {
    const tPlayerInfo* info = players ? players->info(player) : nullptr;
    return info && info->side == 1 ? 1 : 0;
}

// What an operation costs (credits on side 0, viruses on side 1); 0 outside the table.
int32_t intOperationCost(int32_t op) {
    if (!intelligence || op < 0 || op >= kSpyOps) return 0;
    return intelligence->tuning().opCost[size_t(op)];
}

uint16_t intCredits(int32_t credits) { return uint16_t(std::clamp<int32_t>(credits, 0, 0xFFFF)); }

tIaStep intPayment(int32_t credits) {
    tIaStep r{};
    r.num = 2;
    r.credits = intCredits(credits);
    r.request = IAREQ_CREDITS;
    return r;
}

const tObject* intCentre(uint16_t id) { return isObjectIdInRange(id) ? &objectPool[id] : nullptr; }
bool intComplete(const tObject& c) { return (c.flags & OBJF_COMMANDABLE) != 0 && c.contOrders == 0; }
bool intReady(const tObject& c) { return intComplete(c) && c.get<uint8_t>(OFS_SPY_PHASE) == SPYPHASE_IDLE; }

// The centre's order starts at once, inside the step, as every machine does it.
void intStart(uint16_t centre, tOrder order) {
    leaveOrder(centre, order);
    startOrder(centre, order);
}

bool intCanPay(int32_t player, const tIaStep& payment) {
    return economy && economy->available(player) >= int32_t(payment.credits);
}

// A failed payment is asked again after a pause.
void intDefer(tIaStep& r) {
    r.status = IAREQST_DEFERRED;
    r.timeOut = kIntPaymentRetry;
}

void intRearmCentre(tIaStep& r, bool lost) {
    r.x = r.y = 0;
    r.status = lost ? IAREQST_WAITING : IAREQST_DEFERRED;
    r.timeOut = lost ? 0 : kIntCentreRetry;
}

bool intCountsAsRival(int32_t me, int32_t i, const tPlayerState* own) {
    const tPlayerInfo* info = players->info(i);
    return players->relation(me, i) != STATUS_ALLY && own && own->met[i] != 0 &&
           players->battleStatus(i) == PLSTATUS_PLAYING && info && info->hidden == 0;
}

}  // namespace

int32_t cIA::buildSpyOrder(tOrder& out) const {
    const tIaIntelWish& w = cur().intel.wish;
    if (w.tipo >= kSpyOps) return 0;
    const tIntSpyOrder& spec = kIntSpyOrders[w.tipo];
    out = tOrder{spec.code, spec.cell ? w.x : uint8_t(0), spec.cell ? w.y : uint8_t(0),
                 spec.player ? uint16_t(w.plAlvo) : uint16_t(0), PATH_NONE};
    return 1;
}

int32_t cIA::icbmSectorScore(int32_t sx, int32_t sy) {
    const tPlayerState* s = players ? players->state(curIa) : nullptr;
    if (!s) return 0;
    const int32_t wide = std::min<int32_t>(battleMapSize.width / 8, kSectorsPerSide);
    const int32_t high = std::min<int32_t>(battleMapSize.height / 8, kSectorsPerSide);
    int32_t score = 0;
    for (int32_t n = 0; n < 9; ++n) {
        const int32_t x = sx + kIntSectorDx[n], y = sy + kIntSectorDy[n];
        if (x < 0 || y < 0 || x >= wide || y >= high) continue;
        const tReconSector& r = s->sectors[x][y];
        const int32_t balance = int32_t(r.hostileDefences) + r.hostileBuildings - r.friendlyUnits -
                                r.friendlyDefences - r.friendlyBuildings;
        score += kIntSectorWeight[n] * balance;
    }
    return score;
}

void cIA::findIcbmTargetSector(int32_t& x, int32_t& y) {
    const int32_t wide = std::min<int32_t>(battleMapSize.width / 8, kSectorsPerSide);
    const int32_t high = std::min<int32_t>(battleMapSize.height / 8, kSectorsPerSide);
    int32_t best = -999999;
    x = y = 4;
    for (int32_t sx = 0; sx < wide; ++sx)
        for (int32_t sy = 0; sy < high; ++sy) {
            const int32_t v = icbmSectorScore(sx, sy);
            if (v <= best) continue;
            best = v;
            x = 8 * sx + 4;
            y = 8 * sy + 4;
        }
}

void cIA::intelResearchWish() {
    tIaResearchWish& wish = module(IAMOD_INTEL).pesqMod;
    if (!researchTree || !players) return;
    const int32_t side = intSideOf(curIa);
    const int32_t centre = kIntCentreResearch[side];
    if (!researchTree->isCompleted(centre, curIa)) {
        int32_t waiting = 0;
        for (const tIaModule& m : cur().mod)
            if (m.intelMod.tipo != IA_NO_INTEL_WISH && m.intelMod.st == 0) ++waiting;
        wish.pesq = uint8_t(centre);
        wish.prior = uint16_t(researchScore(centre, curIa) + 10 * waiting);
        return;
    }
    if (difficulty == 0) {
        wish.pesq = 0;
        return;
    }
    const int32_t mine = researchTree->spyLevel(curIa, side);
    const int32_t myCounter = researchTree->counterSpyLevel(curIa, side);
    int32_t maxSpy = 0, maxCounter = 0;
    const tPlayerState* own = players->state(curIa);
    const int32_t count = std::min<int32_t>(players->count(), IA_PLAYERS);
    for (int32_t i = 0; i < count; ++i) {
        if (!intCountsAsRival(curIa, i, own)) continue;
        maxSpy = std::max({maxSpy, researchTree->spyLevel(i, 0), researchTree->spyLevel(i, 1)});
        maxCounter = std::max({maxCounter, researchTree->counterSpyLevel(i, 0), researchTree->counterSpyLevel(i, 1)});
    }
    if (mine < maxCounter) {
        wish.pesq = uint8_t(kIntSpyResearch[side]);
        wish.prior = uint16_t(researchScore(wish.pesq, curIa) + 100 * (maxCounter - mine));
    } else if (myCounter < maxSpy) {
        wish.pesq = uint8_t(kIntCounterResearch[side]);
        wish.prior = uint16_t(researchScore(wish.pesq, curIa) + 50 * (maxSpy - myCounter));
    } else {
        wish.pesq = 0;
    }
}

namespace {

// Step A: the missile wish follows the first hostile missile in flight that
// nobody has countered yet.
void intMissileWish(cIA& ai) {
    tIaIntelWish& wish = ai.module(IAMOD_INTEL).intelMod;
    const int slot = intelligence ? intelligence->hostileMissile(ai.curIa) : -1;
    if (slot < 0) {
        wish.tipo = IA_NO_INTEL_WISH;
        return;
    }
    if (wish.tipo != IA_NO_INTEL_WISH) return;
    int32_t x = 0, y = 0;
    ai.findIcbmTargetSector(x, y);
    wish.tipo = uint8_t(intSideOf(ai.curIa) == 1 ? SPYOP_ICBM_RB : SPYOP_ICBM);
    wish.x = uint8_t(x);
    wish.y = uint8_t(y);
    wish.plAlvo = uint8_t(objectPool[battleMissiles().ids[slot]].player);
    wish.st = 0;
    wish.prior = kIntMissileWishPrior;
}

// The waiting wish of highest priority (above 0; the lower module on ties),
// -1 when none. A wish naming no operation is never served.
int32_t intChooseWish(const tDataIA& d) {
    int32_t best = -1;
    int32_t bestPrior = 0;
    for (int32_t k = 0; k < IA_MODULES; ++k) {
        const tIaIntelWish& w = d.mod[k].intelMod;
        if (w.tipo >= kSpyOps || w.st != 0 || w.prior <= bestPrior) continue;
        best = k;
        bestPrior = w.prior;
    }
    return best;
}

// The centre the module holds: its request, whether it was lost, and the
// object while the request is granted.
struct tIntCentreView {
    tIaStep* request = nullptr;
    bool lost = false;
    const tObject* centre = nullptr;
    uint16_t id = 0;
};

tIntCentreView intViewCentre(cIA& ai) {
    tIntCentreView v;
    const uint16_t first = ai.moduleRequest(IAMOD_INTEL, 0);
    if (first == 0) return v;
    v.request = &ai.reqList[first];
    v.lost = v.request->status == IAREQST_FINISHED;
    if (v.request->status == IAREQST_GRANTED && intCentre(v.request->obj)) {
        v.centre = intCentre(v.request->obj);
        v.id = v.request->obj;
    }
    return v;
}

// State 5: the waiting wish of highest priority is taken on; side 0 asks for its price.
void intServeWish(cIA& ai, int32_t side) {
    tDataIA& d = ai.cur();
    const int32_t k = intChooseWish(d);
    if (k < 0) return;
    d.intel.wish = d.mod[k].intelMod;
    d.intel.regMod = uint8_t(k);
    d.mod[IAMOD_INTEL].st = side == 0 ? kIntPaying : kIntPayingViruses;
    if (side == 0) ai.addRequest(ai.curIa, IAMOD_INTEL, intPayment(intOperationCost(d.intel.wish.tipo)));
}

// Builds the carried-out wish's order and starts it on the centre.
void intStartOperation(cIA& ai, uint16_t centre) {
    tOrder order{};
    if (ai.buildSpyOrder(order)) intStart(centre, order);
}

// State 6: the operation starts once it is paid for and the centre is ready;
// a missile wish whose missile is gone is dropped.
void intPayCredits(cIA& ai, const tIntCentreView& v) {
    tIaModule& m = ai.module(IAMOD_INTEL);
    const tIaIntelData& in = ai.cur().intel;
    const uint16_t pay = ai.moduleRequest(IAMOD_INTEL, 1);
    if (in.wish.tipo == SPYOP_ICBM && m.intelMod.tipo == IA_NO_INTEL_WISH) {
        if (pay != 0) ai.removeRequest(ai.curIa, IAMOD_INTEL, pay);
        m.st = kIntIdle;
    } else if (pay == 0) {
        // The pool was full when the payment was filed: file it again
        // rather than wait for a payment that never comes.
        ai.addRequest(ai.curIa, IAMOD_INTEL, intPayment(intOperationCost(in.wish.tipo)));
    } else if (ai.reqList[pay].status == IAREQST_FAILED) {
        intDefer(ai.reqList[pay]);
    } else if (ai.reqList[pay].status == IAREQST_GRANTED && intCanPay(ai.curIa, ai.reqList[pay]) && v.centre &&
               intReady(*v.centre)) {
        intStartOperation(ai, v.id);
        ai.removeRequest(ai.curIa, IAMOD_INTEL, pay);
        m.st = kIntMission;
    }
}

// State 7: the robot side's operation starts once the centre holds enough viruses.
void intPayViruses(cIA& ai, const tIntCentreView& v) {
    tIaModule& m = ai.module(IAMOD_INTEL);
    const tIaIntelData& in = ai.cur().intel;
    if (in.wish.tipo == SPYOP_ICBM_RB && m.intelMod.tipo == IA_NO_INTEL_WISH) {
        m.st = kIntIdle;
    } else if (v.centre && intReady(*v.centre) &&
               v.centre->get<uint8_t>(OFS_VIRUS_READY) >= intOperationCost(in.wish.tipo)) {
        intStartOperation(ai, v.id);
        m.st = kIntMission;
    }
}

// The robot side keeps its centre stocked with viruses, one purchase at a time.
void intKeepVirusStock(cIA& ai, const tIntCentreView& v) {
    const uint16_t pay = ai.moduleRequest(IAMOD_INTEL, 1);
    if (pay == 0) {
        const int32_t stock = v.centre->get<uint8_t>(OFS_VIRUS_READY) + v.centre->get<uint8_t>(OFS_VIRUS_QUEUED);
        if (stock < typeInfoOrEmpty(v.centre->tipo).virusLimit())
            ai.addRequest(ai.curIa, IAMOD_INTEL, intPayment(intelligence ? intelligence->tuning().virusPrice : 0));
    } else if (ai.reqList[pay].status == IAREQST_FAILED) {
        intDefer(ai.reqList[pay]);
    } else if (ai.reqList[pay].status == IAREQST_GRANTED && intCanPay(ai.curIa, ai.reqList[pay]) &&
               intComplete(*v.centre)) {
        intStart(v.id, tOrder{ORDEM_MAKE_VIRUS, 0, 0, 0, PATH_NONE});
        ai.removeRequest(ai.curIa, IAMOD_INTEL, pay);
    }
}

// State 1: the first run files the centre request.
void intStartModule(cIA& ai, int32_t side) {
    tIaModule& m = ai.module(IAMOD_INTEL);
    if (ai.cur().agLev == IALEVEL_DISABLED || ai.cur().agLev == IALEVEL_PASSIVE) {
        m.st = 0;
        return;
    }
    m.st = kIntWaitCentre;
    m.period = 3;
    m.prior = 30;
    m.intelMod.tipo = IA_NO_INTEL_WISH;
    m.pesqMod.pesq = 0;
    tIaStep centre{};
    centre.num = 1;
    centre.tipo = side == 1 ? kIntCentreRobot : kIntCentreHuman;
    centre.request = IAREQ_FACTORY;
    ai.addRequest(ai.curIa, IAMOD_INTEL, centre);
}

}  // namespace

void cIA::intelModule() {
    tIaModule& m = module(IAMOD_INTEL);
    if (difficulty != 0) intMissileWish(*this);
    const int32_t side = intSideOf(curIa);
    if (m.st == kIntStart) return intStartModule(*this, side);
    const tIntCentreView v = intViewCentre(*this);
    // A lost centre stops every state; the tail asks for it again.
    switch (v.lost ? 0 : m.st) {
    case kIntWaitCentre:
        if (!v.request) break;
        if (v.request->status == IAREQST_GRANTED) m.st = kIntIdle;
        else if (v.request->status == IAREQST_FAILED) intRearmCentre(*v.request, false);
        break;
    case kIntIdle: intServeWish(*this, side); break;
    case kIntPaying: intPayCredits(*this, v); break;
    case kIntPayingViruses: intPayViruses(*this, v); break;
    case kIntMission:
        if (v.centre && v.centre->get<uint8_t>(OFS_SPY_PHASE) == SPYPHASE_IDLE) m.st = kIntIdle;
        break;
    default: break;
    }
    // The tail: a lost centre is asked for again and a pending payment dropped.
    intelResearchWish();
    if (v.lost) {
        intRearmCentre(*v.request, true);
        m.st = kIntWaitCentre;
        const uint16_t pay = moduleRequest(IAMOD_INTEL, 1);
        if (pay != 0) removeRequest(curIa, IAMOD_INTEL, pay);
        return;
    }
    if (v.centre && side == 1) intKeepVirusStock(*this, v);
}

void cIA::eventSpyResult(int32_t success, int32_t count, uint16_t centre) {
    tDataIA& d = cur();
    const tIaIntelData& in = d.intel;
    if (in.regMod < IA_MODULES) {
        tIaIntelWish& asked = d.mod[in.regMod].intelMod;
        if (asked.tipo == in.wish.tipo && asked.x == in.wish.x && asked.y == in.wish.y &&
            asked.plAlvo == in.wish.plAlvo)
            asked.st = uint8_t(success ? 1 : 2);
    }
    d.mod[IAMOD_INTEL].st = kIntIdle;
    if (count == -1 || !success) return;
    if (count <= 1 && in.wish.plAlvo < IA_PLAYERS) d.res.plFreeze[in.wish.plAlvo] = tickNow() + kIntFreezeTicks;
    if (count <= 0 || !intelligence || !researchTree) return;
    const int32_t side = intSideOf(curIa);
    const int32_t n = std::min({count, intelligence->stealCount(curIa, side), int32_t(kStealListSize)});
    int32_t list[kStealListSize];
    for (int32_t i = 0; i < n; ++i) list[i] = intelligence->stealEntry(curIa, side, i);
    const int32_t best = stolenResearchOf(list, n);
    if (best >= 0) intelligence->stealResearch(centre, best);
}

int32_t cIA::stolenResearchOf(const int32_t* list, int32_t n) const {
    if (!researchTree) return -1;
    // The research worth most credits still to pay, the better score on equal credits.
    int32_t best = -1, bestCredits = 0, bestScore = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t r = list[i];
        if (r < 0) continue;
        const int32_t credits = researchTree->remainingCredits(r, curIa);
        const int32_t score = researchScore(r, curIa);
        if (best >= 0 && (credits < bestCredits || (credits == bestCredits && score <= bestScore))) continue;
        best = r;
        bestCredits = credits;
        bestScore = score;
    }
    return best;
}

void cIA::eventIcbmLaunched(uint16_t missile) {
    if (!isObjectIdInRange(missile) || isAlliedToPlayer(curIa, missile) || intSideOf(curIa) == 1) return;
    const uint16_t first = moduleRequest(IAMOD_INTEL, 0);
    if (first == 0 || reqList[first].status != IAREQST_GRANTED) return;
    const tObject* centre = intCentre(reqList[first].obj);
    if (centre && centre->get<uint16_t>(OFS_SPY_PROGRESS) < kIntCancelBelow)
        queueIaOrder(reqList[first].obj, ORDEM_CANCEL_ESPIONAGE, 0, 0, 0);
}
