// The research module of a computer player: one lab from the request pool,
// kept on the research the other modules wish for most (or the tree's own
// advice), the player's research budget, and at the hardest difficulty the
// research theft it asks the espionage module for.
#include <algorithm>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "base/random.h"
#include "world/economy/economy.h"
#include "world/economy/research_advice.h"
#include "world/economy/research_tree.h"

using namespace iasupport;

namespace {

constexpr int32_t kResOff = 0;
constexpr int32_t kResStart = 1;
constexpr int32_t kResWaitLab = 2;
constexpr int32_t kResLabHeld = 3;
constexpr uint16_t kResLabHuman = 19;
constexpr uint16_t kResLabRobot = 44;
constexpr uint16_t kResRetryTicks = 15;
constexpr int32_t kResLockPercent = 90;
constexpr int32_t kResStealGap = 1800;       // ticks between an answer and the next theft
constexpr int32_t kResStealBase = 500;
constexpr int32_t kResStealMax = 1200;
constexpr int32_t kResStealNone = 8;         // no target player
constexpr int32_t kResAllObjectsRow = 55;    // statistics row of every object
constexpr uint16_t kResProcessorType = 17;
constexpr int32_t kResCreditUnits = 90;      // resource units per credit of kind 1
constexpr int32_t kResYieldTicks = 600;      // ten income windows
// Researches that take the whole budget while the lab works on them.
constexpr int32_t kResFullBudget[] = {10, 47, 48, 49, 50, 91, 125, 126, 127, 128};

int32_t resSideOf(int32_t player) {
    const tPlayerInfo* info = players ? players->info(player) : nullptr;
    return info ? info->side : 0;
}

bool resIsFullBudget(int32_t research) {
    return std::find(std::begin(kResFullBudget), std::end(kResFullBudget), research) != std::end(kResFullBudget);
}

// A research the player may still be given: open and allowed.
bool resWishable(int32_t research, int32_t player) {
    return researchTree && !researchTree->isCompleted(research, player) && researchTree->isAllowed(research, player);
}

// A failed or lost lab request asks again: lost at once, failed after a pause.
void resRearm(tIaStep& r, bool lost) {
    r.x = r.y = 0;
    r.status = lost ? IAREQST_WAITING : IAREQST_DEFERRED;
    r.timeOut = lost ? 0 : kResRetryTicks;
}

// The research the lab should work on: the strongest wish of a module (the
// lower module on equal priorities) unless the tree's advice scores strictly
// higher; 0 when nothing is left. `wished` tells whether a wish qualified.
int32_t resChooseResearch(const tDataIA& d, int32_t player, bool& wished) {
    int32_t best = 0;
    int32_t bestPrior = 0;
    wished = false;
    for (const tIaModule& k : d.mod) {
        const int32_t w = k.pesqMod.pesq;
        const int32_t prior = k.pesqMod.prior;
        if (w == 0 || prior <= bestPrior || !resWishable(w, player)) continue;
        best = w;
        bestPrior = prior;
        wished = true;
    }
    int32_t score = 0;
    const int32_t advice = bestResearch(player, resSideOf(player), &score);
    return score > bestPrior ? advice : best;
}

// Puts the held lab on the chosen research, unless it is nearly done with its
// current one; switches the module off when nothing is left. True when the
// research takes the whole budget.
bool resSteerLab(cIA& ai, uint16_t first, bool& wished) {
    const int32_t best = resChooseResearch(ai.cur(), ai.curIa, wished);
    const uint16_t lab = ai.reqList[first].obj;
    const tObject* o = isObjectIdInRange(lab) ? &objectPool[lab] : nullptr;
    if (o && o->get<uint8_t>(OFS_LAB_RESEARCHING) != 0 && researchTree &&
        researchTree->progressPercent(o->get<int32_t>(OFS_LAB_STEP), ai.curIa) >= kResLockPercent)
        return false;
    if (best == 0) {
        ai.removeRequest(ai.curIa, IAMOD_RES, first);
        ai.module(IAMOD_RES).st = kResOff;
    } else if (o && best != o->get<int32_t>(OFS_LAB_GOAL)) {
        queueIaOrder(lab, ORDEM_STOP_RESEARCH, 0, 0, 0);
        queueIaOrder(lab, ORDEM_RESEARCH | ORDER_QUEUE_BEHIND, 0, 0, uint16_t(best));
    }
    return resIsFullBudget(best);
}

}  // namespace

uint16_t cIA::moduleRequest(int32_t k, int32_t nth) {
    cRequestWalk walk(*this, curIa, k);
    uint16_t r = walk.next();
    for (int32_t i = 0; i < nth && r != 0; ++i) r = walk.next();
    return r;
}

void cIA::researchModule() {
    tIaModule& m = module(IAMOD_RES);
    tDataIA& d = cur();
    if (m.st == kResStart) {
        if (d.agLev == IALEVEL_DISABLED || d.agLev == IALEVEL_PASSIVE) {
            m.st = kResOff;
            return;
        }
        m.st = kResWaitLab;
        m.period = 2;
        m.prior = 75;
        m.intelMod.tipo = IA_NO_INTEL_WISH;
        m.pesqMod.pesq = 0;
        d.res.priorSteal = kResStealBase;
        d.res.tickSteal = tickNow();
        std::fill(std::begin(d.res.plFreeze), std::end(d.res.plFreeze), 0);
        tIaStep lab{};
        lab.num = 1;
        lab.tipo = resSideOf(curIa) == 1 ? kResLabRobot : kResLabHuman;
        lab.request = IAREQ_FACTORY;
        addRequest(curIa, IAMOD_RES, lab);
        return;
    }
    bool full = false;
    bool wished = false;
    const uint16_t first = moduleRequest(IAMOD_RES, 0);
    if (m.st == kResWaitLab && first != 0) {
        tIaStep& r = reqList[first];
        if (r.status == IAREQST_GRANTED) m.st = kResLabHeld;
        else if (r.status == IAREQST_FAILED) resRearm(r, false);
        else if (r.status == IAREQST_FINISHED) resRearm(r, true);
    } else if (m.st == kResLabHeld && first != 0) {
        tIaStep& r = reqList[first];
        if (r.status == IAREQST_FINISHED) {
            resRearm(r, true);
            m.st = kResWaitLab;
        } else {
            full = resSteerLab(*this, first, wished);
        }
    }
    planResearchTheft();
    if (players) players->setResearchLevel(researchBudgetLevel(full, wished, !full && researchYields()), curIa);
}

// The lab gives way while the credits it would take are held back by the
// scheduler and the balance, research spending included, does not bring them
// within ten income windows: the lab takes its credits as they come in,
// before the scheduler can hold them back, and an income that pays little
// more than the upkeep would never reach the price. They are held back for
// the works already started (their committed credits) and for the request
// the scheduler saves for, and for the producer that a unit request waits
// for. A lab that already stands still stays so until what is held back is
// there: going on as soon as the balance without research pays within ten
// windows would eat the saving again.
bool cIA::researchYields() {
    const tPlayerState* state = players ? players->state(curIa) : nullptr;
    const int32_t limit = state && state->res == 0 ? 0 : kResYieldTicks;
    if (ticksToAfford(0) > limit) return true;
    const int32_t producer = producerWaitedFor();
    if (producer >= 0 && ticksToAfford(priceOf(producer)) > limit) return true;
    const int32_t k = savingModule();
    return k >= 0 && ticksToAfford(workCandidates[k].cost) > limit;
}

int32_t cIA::researchBudgetLevel(bool full, bool wished, bool yields) const {
    if (full) return 100;
    if (yields) return 0;
    const int64_t income = economy ? economy->averageIncome(curIa) : 0;
    const int64_t rate = researchTree ? researchTree->averageRate() : 0;
    // A tree without an average rate (no records, or all free) asks nothing
    // of the income: the whole budget, and no division by 0.
    if (rate <= 0) return 100;
    const uint32_t refine = typeInfoOrEmpty(kResProcessorType).workRate();
    const int64_t threshold = int64_t(uint32_t(300u * refine) / uint32_t(kResCreditUnits));
    const int64_t spare = economy ? int64_t(economy->available(curIa)) - cur().commitCred : 0;
    if (wished || (income >= threshold && spare >= 2000)) {
        const int64_t level = income * 50 / (rate * 10) * 10;
        return int32_t(std::clamp<int64_t>(level, 10, 100));
    }
    return int32_t(std::min<int64_t>(income * 25 / (rate * 10) * 10, 100));
}

void cIA::planResearchTheft() {
    if (difficulty != 2) return;
    tDataIA& d = cur();
    tIaIntelWish& wish = d.mod[IAMOD_RES].intelMod;
    const int32_t now = tickNow();
    // 64 bits: a long wait times 700 passes 32.
    const int64_t waited = int64_t(now) - d.res.tickSteal;
    if (wish.tipo != IA_NO_INTEL_WISH) {
        if (wish.st == 0) {
            d.res.priorSteal = uint16_t(std::clamp<int64_t>(waited * 700 / 1800 + kResStealBase, 0, kResStealMax));
        } else if (wish.st == 1 || wish.st == 2) {
            d.res.priorSteal = kResStealBase;
            d.res.tickSteal = now;
            wish.tipo = IA_NO_INTEL_WISH;
        }
    }
    if (int64_t(now) - d.res.tickSteal < kResStealGap || !players || !researchTree) return;
    const int32_t side = resSideOf(curIa);
    const int32_t mine = researchTree->spyLevel(curIa, side);
    const tPlayerState* own = players->state(curIa);
    int32_t bestPl = kResStealNone;
    int64_t bestVal = -999;
    const int32_t count = std::min<int32_t>(players->count(), IA_PLAYERS);
    for (int32_t i = 0; i < count; ++i) {
        const tPlayerInfo* info = players->info(i);
        const bool allied = players->relation(curIa, i) == STATUS_ALLY;
        const int32_t theirSide = info ? info->side : 0;
        const int32_t counter = researchTree->counterSpyLevel(i, theirSide);
        const bool qualifies = i != curIa && own && own->met[i] != 0 && players->battleStatus(i) == PLSTATUS_PLAYING &&
                               info && info->hidden == 0 && theirSide == side && (mine >= counter || allied) &&
                               players->statistic(STAT_TOTAL, kResAllObjectsRow, i) != 0 && d.res.plFreeze[i] <= now;
        if (!qualifies) {
            if (wish.tipo != IA_NO_INTEL_WISH && wish.plAlvo == i) wish.tipo = IA_NO_INTEL_WISH;
            continue;
        }
        const int64_t v = allied ? int64_t(now) - d.res.plFreeze[i] : int64_t(mine) - counter;
        if (v > bestVal) {
            bestPl = i;
            bestVal = v;
        } else if (v == bestVal && rnd && rnd->nextInt(2) != 0) {
            bestPl = i;
        }
    }
    if (wish.tipo == IA_NO_INTEL_WISH) {
        if (bestPl == kResStealNone) return;
        wish.tipo = uint8_t(side == 1 ? SPYOP_RESEARCH_RB : SPYOP_RESEARCH);
        wish.plAlvo = uint8_t(bestPl);
        wish.st = 0;
    }
    wish.prior = d.res.priorSteal;
}
