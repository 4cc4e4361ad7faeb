// The basic attack: an army of two unit types in a fixed ratio, gathered
// through unit requests, brought to an approach block by group moves, then
// advanced block by block towards its position, fighting what it meets.
#include <algorithm>
#include <cstring>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "base/random.h"
#include "objects/type_info.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/map/cell_grid.h"
#include "world/movement/cell_search.h"
#include "world/life/unit_step.h"
#include "world/movement/move_grid.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"

using namespace iasupport;

namespace {

constexpr int32_t kArmyMax = 32;
// Credits an army may cost, by difficulty.
constexpr int32_t kArmyBudget[3] = {2500, 7500, 15000};
constexpr double kWeakShare[3] = {0.33, 0.5, 0.66};
// How long (ticks) an army waits for the money of a missing unit before it
// sets out with the units it holds: ten income windows.
constexpr int32_t kArmyAffordTicks = 600;

int32_t basicDifficulty(int32_t d) { return d < 0 ? 0 : d > 2 ? 2 : d; }
bool basicGroundType(int32_t type) { return typeInfoOrEmpty(type).ground != 0; }
int32_t basicArmySize(const tTacticBasic& t) { return std::clamp(t.num1 + t.num2, 0, kArmyMax); }

// A unit request of the army: one unit of the type, for a worker.
tIaStep basicUnitRequest(int32_t type) {
    tIaStep r{};
    r.num = 1;
    r.tipo = uint16_t(type);
    r.request = IAREQ_WORKER;
    r.flag = 1;
    return r;
}

// The unit a request of the army holds, 0 while it is not granted.
uint16_t basicGrantedUnit(const cIA& owner, uint16_t request) {
    if (request == 0 || request >= IA_REQUESTS) return 0;
    const tIaStep& r = owner.reqList[request];
    return r.status == IAREQST_GRANTED && isObjectIdInRange(r.obj) ? r.obj : 0;
}

bool basicIdle(const tObject& o) {
    return o.order.order == ORDEM_GUARD && o.stMoveGuard == ST_GUARD_WAITING && o.contOrders == 0;
}
// Whether the unit's type carries a weapon for either layer (0: no unit).
bool basicArmed(uint16_t unit) {
    if (unit == 0) return false;
    const tTypeInfo& t = typeInfoOrEmpty(objectPool[unit].tipo);
    return t.weaponMask[0] != 0 || t.weaponMask[1] != 0;
}
bool basicSameBlock(int32_t ax, int32_t ay, int32_t bx, int32_t by) { return ax / 8 == bx / 8 && ay / 8 == by / 8; }
// Whether some group of the army (a type with units) carries a weapon for the
// target classes `classes` (TARGET_* bits).
bool basicArmyFiresAt(int32_t type1, int32_t count1, int32_t type2, int32_t count2, uint8_t classes) {
    const auto fires = [&](int32_t type, int32_t count) {
        const tTypeInfo& t = typeInfoOrEmpty(type);
        return count > 0 && ((t.weaponMask[0] | t.weaponMask[1]) & classes) != 0;
    };
    return fires(type1, count1) || fires(type2, count2);
}

// The army as it stands: units per group, idle and arrived, and the first
// unit of each group (one type, so its weapons stand for the group's).
struct tArmyCount {
    int32_t units[2] = {0, 0};
    int32_t idle[2] = {0, 0};
    int32_t arrived[2] = {0, 0};
    uint16_t first[2] = {0, 0};
};

}  // namespace

int32_t cIA::largestArmyBudget() { return kArmyBudget[2]; }

int32_t cIA::runBasicAttack(tTacticBasic& t, int32_t op) {
    switch (op) {
    case TACOP_START:
        requestArmyBatch(t);
        t.status = TACTIC_ASSEMBLING;
        return t.status;
    case TACOP_PLAN:
        if (t.status != TACTIC_READY) return t.status;
        if (chooseEntry(t)) {
            requestGroupMoves(t);
            t.status = TACTIC_MOVING;
        } else {
            t.status = TACTIC_FAILED;
        }
        return t.status;
    case TACOP_ENGAGE:
        if (t.status != TACTIC_IN_POSITION) return t.status;
        t.xAtual = t.xDest = uint8_t(t.entryX * 8 + 4);
        t.yAtual = t.yDest = uint8_t(t.entryY * 8 + 4);
        t.inDest1 = t.inDest2 = 1;
        t.status = TACTIC_ENGAGED;
        return t.status;
    case TACOP_STEP:
        break;
    case TACOP_STOP: {
        const int32_t n = basicArmySize(t);
        for (int32_t i = 0; i < n; ++i) {
            if (t.trReq[i] != 0) {
                removeRequest(curIa, IAMOD_ATTACK, t.trReq[i]);
                t.trReq[i] = 0;
            }
            if (t.veicReq[i] != 0) removeRequest(curIa, IAMOD_ATTACK, t.veicReq[i]);
        }
        t.num1 = t.num2 = 0;
        t.status = t.status == TACTIC_DONE ? TACTIC_DONE : TACTIC_FAILED;
        return t.status;
    }
    default:
        return TACTIC_FAILED;
    }
    if (t.status == TACTIC_ASSEMBLING) return stepAssembling(t);
    if (t.status == TACTIC_MOVING) return stepMoving(t);
    if (t.status == TACTIC_ENGAGED) {
        t.status = stepBasicAttack(t);
        if (t.status == TACTIC_DONE || t.status == TACTIC_FAILED) {
            const int32_t n = basicArmySize(t);
            for (int32_t i = 0; i < n; ++i)
                if (t.veicReq[i] != 0) removeRequest(curIa, IAMOD_ATTACK, t.veicReq[i]);
            t.num1 = t.num2 = 0;
        }
    }
    return t.status;
}

int32_t cIA::stepAssembling(tTacticBasic& t) {
    // A request that failed (its wait timed out, or its work failed) is asked
    // again only while a unit of its type is there to be had: a free one, or
    // one a standing producer makes with money that comes (`unitPaidSoon`).
    // A request waiting for a producer still to be built, or for money that
    // upkeep eats, waits once, for its time-out: asked again for ever, it held
    // the army for the rest of the battle. Such an attack cannot be served:
    // it sets out with the units it holds, or with none gives up, and is
    // planned again after the cycle's wait.
    bool unserved = false;
    int32_t held = 0;
    for (int32_t i = 0; i < basicArmySize(t); ++i) {
        const uint16_t r = t.veicReq[i];
        if (r == 0 || r >= IA_REQUESTS) continue;
        tIaStep& q = reqList[r];
        if (q.status == IAREQST_GRANTED) ++held;
        if (q.status != IAREQST_FAILED && q.status != IAREQST_FINISHED) continue;
        if (countFreeUnits(q.tipo) > 0 || (producerStands(q.tipo) && unitPaidSoon(q.tipo))) {
            q.status = IAREQST_DEFERRED;
            q.timeOut = 5;
        } else {
            unserved = true;
        }
    }
    if (unserved) {
        dropUngrantedRequests(t);
        t.status = held > 0 ? TACTIC_READY : TACTIC_FAILED;
        return t.status;
    }
    const int32_t num = basicArmySize(t);
    const int32_t d = basicDifficulty(difficulty);
    int32_t granted = 0, underWay = 0;
    for (int32_t i = 0; i < num; ++i) {
        const uint16_t r = t.veicReq[i];
        if (r == 0 || r >= IA_REQUESTS) continue;
        const tIaStep& q = reqList[r];
        if (q.status == IAREQST_GRANTED) ++granted;
        else if (q.status == IAREQST_WAITING || q.status == IAREQST_TAKEN) ++underWay;
    }
    // An army none of whose units is held or still on its way (each request
    // failed, ended or waits to be asked again) cannot be had: retried for
    // ever, it would hold the attack in assembling for the rest of the battle.
    if (granted == 0 && underWay == 0) {
        t.status = TACTIC_FAILED;
        return t.status;
    }
    const int32_t credits = economy ? economy->available(curIa) : 0;
    if (granted < num - t.ratio - 1) {
        // Short of most of its units, an army whose missing units neither
        // money nor income will pay for (the player's economy has stopped)
        // would wait until the player falls: it sets out with those it
        // holds, or with none gives the attack up. Free units it asked for
        // (which cost nothing) it waits for while they are there.
        if (!armyCanStillGrow(t, credits, false)) {
            if (granted == 0) {
                t.status = TACTIC_FAILED;
                return t.status;
            }
            dropUngrantedRequests(t);
            t.status = TACTIC_READY;
        }
        return t.status;
    }
    const bool batchServable = typeServable(t.tipo1) || typeServable(t.tipo2);
    if (num < 4 + std::min(4 * d, credits / 25000) && batchServable) {
        requestArmyBatch(t);
        return t.status;
    }
    const int64_t cost = int64_t(priceOf(t.tipo1)) * t.num1 + int64_t(priceOf(t.tipo2)) * t.num2;
    tIaSurveySums s;
    surveySums(t.position.xMed / 8, t.position.yMed / 8, s, false);
    double v = estimateCombat(t.tipo1, t.num1, t.tipo2, t.num2, s, 0) + 75;
    v = v < 0 ? 0 : v > 150 ? 150 : v;
    const bool moneyComes = (economy && economy->currentBalance(curIa) >= 500) || credits >= kArmyBudget[d];
    if (t.freeReq == 0 && batchServable && cost < kArmyBudget[d] && v / 150 <= kWeakShare[d] &&
        t.ratio + num + 1 < std::min(3 * t.numEnemy, kArmyMax) && moneyComes) {
        requestArmyBatch(t);
        return t.status;
    }
    if (t.freeReq == 0) {
        requestReinforcements(t);
        t.freeReq = 1;
        return t.status;
    }
    if (granted == num) {
        t.status = TACTIC_READY;
    } else if (!armyCanStillGrow(t, credits, granted > 0)) {
        // Requests that nothing will ever serve, or that an income spent
        // wholly on upkeep and research pays for only at the end of the
        // battle, would hold the army for good: holding most of its units,
        // it sets out with them; holding none, it gives the attack up.
        if (granted == 0) {
            t.status = TACTIC_FAILED;
            return t.status;
        }
        dropUngrantedRequests(t);
        t.status = TACTIC_READY;
    }
    return t.status;
}

// A waiting unit request is served by a free unit of its type (the army asks
// for those and waits for them while they are there), or made and paid from
// the player's money. A type is made only where a producer stands or one can
// be put up (`producerCanBeHad`); a request waiting for a producer still to
// be built waits once, for its time-out (`stepAssembling`). A type merely
// researched, whose producer the player may not build, is never served.
//
// Money for the cheapest missing unit that can be made lets the army grow.
// Without it, any income does, or, when `soon` is asked, a balance (income
// less upkeep and research) that pays for the unit within a bounded time: an
// army that holds units does not wait for an income that upkeep and research
// spend wholly, which would hold it until the player falls.
//
// When `soon` is asked while the scheduler saves for another module's
// request, it buys no unit before that request is paid (it serves only free
// requests meanwhile): the balance must then bring both within the bounded
// time, whatever the money. A saving a small balance stretches over many
// windows would otherwise hold an army that holds most of its units.
bool cIA::armyCanStillGrow(const tTacticBasic& t, int32_t credits, bool soon) {
    const int32_t num = basicArmySize(t);
    const auto missing = [&](int32_t i) {
        const uint16_t r = t.veicReq[i];
        return r != 0 && r < IA_REQUESTS && reqList[r].status != IAREQST_GRANTED;
    };
    bool anyMade = false;
    for (int32_t i = 0; i < num; ++i) {
        if (!missing(i)) continue;
        const int32_t type = reqList[t.veicReq[i]].tipo;
        if (countFreeUnits(type) > 0) return true;
        anyMade = anyMade || producerCanBeHad(type);
    }
    if (!anyMade) return false;
    if (!soon && economy && economy->averageIncome(curIa) > 0) return true;
    const int32_t saver = soon ? savingModule() : -1;
    const int32_t ahead = saver >= 0 && saver != IAMOD_ATTACK ? workCandidates[saver].cost : 0;
    for (int32_t i = 0; i < num; ++i) {
        if (!missing(i) || !producerCanBeHad(reqList[t.veicReq[i]].tipo)) continue;
        const int32_t price = priceOf(reqList[t.veicReq[i]].tipo);
        if ((ahead == 0 && credits >= price) || (soon && ticksToAfford(ahead + price) <= kArmyAffordTicks)) return true;
    }
    return false;
}

// Whether the money for a unit of the type is there, or a balance brings it
// within the army's bounded wait.
bool cIA::unitPaidSoon(int32_t type) {
    const int32_t price = priceOf(type);
    return (economy && economy->available(curIa) >= price) || ticksToAfford(price) <= kArmyAffordTicks;
}

// Whether a unit of the type can be had for the army: one of the player's
// free units, or one it can have made.
bool cIA::typeServable(int32_t type) { return countFreeUnits(type) > 0 || producerCanBeHad(type); }

// Removes the army's unit requests not granted, moving the last listed
// request into each freed entry.
void cIA::dropUngrantedRequests(tTacticBasic& t) {
    int32_t n = basicArmySize(t);
    for (int32_t i = 0; i < n;) {
        const uint16_t r = t.veicReq[i];
        if (r != 0 && r < IA_REQUESTS && reqList[r].status == IAREQST_GRANTED) {
            ++i;
            continue;
        }
        if (r != 0 && r < IA_REQUESTS) {
            if (reqList[r].tipo == t.tipo1 && t.num1 > 0) --t.num1;
            else if (t.num2 > 0) --t.num2;
            else --t.num1;
            removeRequest(curIa, IAMOD_ATTACK, r);
        } else if (t.num2 > 0) {
            --t.num2;
        } else {
            --t.num1;
        }
        t.veicReq[i] = t.veicReq[--n];
        t.veicReq[n] = 0;
    }
}

int32_t cIA::stepMoving(tTacticBasic& t) {
    const int32_t moves = std::clamp(int32_t(t.numTr), 0, kArmyMax);
    int32_t ended = 0;
    for (int32_t i = 0; i < moves; ++i) {
        const uint16_t r = t.trReq[i];
        // An entry of 0 holds no move to wait for.
        if (r == 0 || r >= IA_REQUESTS) {
            ++ended;
            continue;
        }
        const uint8_t st = reqList[r].status;
        if (st == IAREQST_GRANTED || st == IAREQST_FAILED || st == IAREQST_FINISHED) ++ended;
    }
    if (ended < moves) return TACTIC_MOVING;
    for (int32_t i = 0; i < moves; ++i) {
        if (t.trReq[i] != 0) removeRequest(curIa, IAMOD_ATTACK, t.trReq[i]);
        t.trReq[i] = 0;
    }
    t.numTr = 0;
    t.status = TACTIC_IN_POSITION;
    // Units that did not reach the approach block leave the army.
    const int32_t ex = t.entryX * 8 + 4, ey = t.entryY * 8 + 4;
    int32_t n = basicArmySize(t);
    for (int32_t i = 0; i < n;) {
        const uint16_t unit = basicGrantedUnit(*this, t.veicReq[i]);
        if (unit == 0 || isNear(unit, ex, ey, 10)) {
            ++i;
            continue;
        }
        if (reqList[t.veicReq[i]].tipo == t.tipo1) --t.num1;
        else --t.num2;
        removeRequest(curIa, IAMOD_ATTACK, t.veicReq[i]);
        t.veicReq[i] = t.veicReq[n - 1];
        t.veicReq[n - 1] = 0;
        --n;
    }
    return t.status;
}

// Appends one request to the army's list; a full pool or a full list keeps
// nothing, and the army asks again later.
bool cIA::appendUnitRequest(tTacticBasic& t, int32_t type) {
    const int32_t n = basicArmySize(t);
    if (n >= kArmyMax) return false;
    const uint16_t r = addRequest(curIa, IAMOD_ATTACK, basicUnitRequest(type));
    if (r == 0) return false;
    t.veicReq[n] = r;
    return true;
}

void cIA::requestArmyBatch(tTacticBasic& t) {
    const int32_t k = t.ratio + (t.tipo1 == t.tipo2 ? 1 : 0);
    for (int32_t i = 0; i < k; ++i)
        if (appendUnitRequest(t, t.tipo1)) ++t.num1;
    if (t.tipo2 != t.tipo1 && appendUnitRequest(t, t.tipo2)) ++t.num2;
}

// Half the free units of the two types join, in the army's ratio, while the
// army stays within 32 units and the whole army, its batches and the units
// that join, stays within the difficulty's budget. Where the batches leave no
// room in the budget for the join's first step (the demo's first batch at the
// easiest difficulty costs nearly the whole budget) only the units that join
// are charged: charged with the batches no free unit could ever join there,
// the army set out small again and again while the idle units piled up at
// home, and two easiest computers never decided a battle.
void cIA::requestReinforcements(tTacticBasic& t) {
    const int32_t num = basicArmySize(t);
    const int64_t p1 = priceOf(t.tipo1), p2 = priceOf(t.tipo2);
    const int32_t f1 = countFreeUnits(t.tipo1) / 2;
    const int32_t f2 = t.tipo1 != t.tipo2 ? countFreeUnits(t.tipo2) / 2 : 0;
    const int64_t limit = kArmyBudget[basicDifficulty(difficulty)];
    const int64_t batches = p1 * t.num1 + p2 * t.num2;
    const int32_t ratio = t.ratio;  // a packed field: std::min binds a reference
    const int64_t firstStep = p1 * std::min(f1, ratio) + p2 * std::min(f2, 1);
    const int64_t budget = batches + firstStep <= limit ? limit - batches : limit;
    int32_t n = 0, m = 0;
    do {
        const int32_t a = std::min(f1, t.ratio + n), b = std::min(f2, m + 1);
        if (a + b + num > kArmyMax || p1 * a + p2 * b > budget) break;
        // A ratio below 1 (from a damaged record) would never grow the count.
        if (a == n && b == m) break;
        n = a;
        m = b;
    } while (n < f1 || m < f2);
    for (int32_t i = 0; i < n; ++i)
        if (appendUnitRequest(t, t.tipo1)) ++t.num1;
    for (int32_t i = 0; i < m; ++i)
        if (appendUnitRequest(t, t.tipo2)) ++t.num2;
}

int32_t cIA::chooseEntry(tTacticBasic& t) {
    tIaEntry list[IA_MAX_ENTRIES];
    int32_t n = findEntryBlocks(t.position, list);
    if (moveGrid) std::memcpy(t.reconMask, moveGrid->sectorReached, sizeof t.reconMask);
    else std::memset(t.reconMask, 0, sizeof t.reconMask);
    const bool needGround = basicGroundType(t.tipo1) || basicGroundType(t.tipo2);
    const bool needAir = !basicGroundType(t.tipo1) || !basicGroundType(t.tipo2);
    for (int32_t i = 0; i < n;) {
        if ((needGround && list[i].ground == 0) || (needAir && list[i].air == 0)) list[i] = list[--n];
        else ++i;
    }
    const int32_t army = basicArmySize(t);
    int32_t granted = 0, sx = 0, sy = 0;
    for (int32_t i = 0; i < army; ++i)
        if (const uint16_t unit = basicGrantedUnit(*this, t.veicReq[i])) {
            ++granted;
            sx += objectPool[unit].xCel;
            sy += objectPool[unit].yCel;
        }
    if (n == 0 || army == 0 || granted == 0) return 0;
    const int32_t ax = sx / granted, ay = sy / granted;
    int32_t best = -1000000000, pick = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t ex = list[i].bx * 8 + 4, ey = list[i].by * 8 + 4;
        const int32_t score =
            (rnd ? rnd->nextInt(10) : 0) + 5 * (5 * (list[i].air + list[i].ground) + 2 * chebyshev(t.position.xMed, t.position.yMed, ex, ey) -
                                    absInt(ax - ex) - absInt(ay - ey));
        if (score > best) {
            best = score;
            pick = i;
        }
    }
    t.entryX = list[pick].bx;
    t.entryY = list[pick].by;
    t.tipoAer = list[pick].air;
    t.tipoTer = list[pick].ground;
    return 1;
}

// Group moves of at most 6 units each: air units together, ground units as
// far as a transporter carries them and only those near the first of a pass.
void cIA::requestGroupMoves(tTacticBasic& t) {
    const bool robot = players && players->info(curIa) && players->info(curIa)->side == 1;
    int32_t capacity = typeInfoOrEmpty(robot ? 32 : 8).u16At(613);
    if (researchTree && researchTree->isCompleted(32, curIa)) capacity += researchTree->effectValue(32);
    const auto loadOf = [](const tObject& o) {
        return isBuildingObject(o) ? 3000 : int32_t(typeInfoOrEmpty(o.tipo).carriedWeight());
    };
    const int32_t army = basicArmySize(t);
    bool placed[kArmyMax] = {};
    int32_t made = std::clamp(int32_t(t.numTr), 0, kArmyMax);
    for (bool formed = true; formed;) {
        formed = false;
        tIaStep group[2] = {};  // ground first, then air
        int32_t load = 0, anchorX = 0, anchorY = 0;
        for (int32_t i = 0; i < army; ++i) {
            const uint16_t unit = placed[i] ? 0 : basicGrantedUnit(*this, t.veicReq[i]);
            if (unit == 0) continue;
            const tObject& o = objectPool[unit];
            const bool ground = basicGroundType(o.tipo);
            tIaStep& g = group[ground ? 0 : 1];
            if (g.numTransp >= IA_MAX_TRANSP) continue;
            if (ground) {
                if (g.numTransp == 0) {
                    anchorX = o.xCel;
                    anchorY = o.yCel;
                }
                const int32_t l = loadOf(o);
                if (capacity < l + load || !lista || !lista->inCircle(anchorX, anchorY, o.xCel, o.yCel, 2)) continue;
                load += l;
            }
            g.transp[g.numTransp++] = t.veicReq[i];
            placed[i] = true;
        }
        for (tIaStep& g : group) {
            if (g.numTransp == 0) continue;
            formed = true;
            g.num = 1;
            g.x = uint8_t(t.entryX * 8 + 4);
            g.y = uint8_t(t.entryY * 8 + 4);
            g.request = IAREQ_GROUP;
            g.state = 1;
            const uint16_t r = made < kArmyMax ? addRequest(curIa, IAMOD_ATTACK, g) : 0;
            if (r != 0) t.trReq[made++] = r;
        }
    }
    t.numTr = made % 256;
}

int32_t cIA::stepBasicAttack(tTacticBasic& t) {
    tArmyCount army;
    const int32_t n = basicArmySize(t);
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t unit = basicGrantedUnit(*this, t.veicReq[i]);
        if (unit == 0) continue;
        const tObject& o = objectPool[unit];
        const int32_t g = o.tipo == t.tipo1 ? 0 : 1;
        ++army.units[g];
        if (army.first[g] == 0) army.first[g] = unit;
        if (basicIdle(o)) ++army.idle[g];
        if (basicIdle(o) || basicSameBlock(o.xCel, o.yCel, t.xDest, t.yDest)) ++army.arrived[g];
    }
    if (army.units[0] == 0 && army.units[1] == 0) return TACTIC_FAILED;
    // Units without a weapon (transporters whose soldiers fell) can take
    // nothing: an army left with only them would stay engaged for good.
    if (!basicArmed(army.first[0]) && !basicArmed(army.first[1])) return TACTIC_FAILED;
    const int32_t types[2] = {t.tipo1, t.tipo2};
    int32_t gv[2], av[2];
    for (int32_t g = 0; g < 2; ++g) {
        unitWeaponValues(types[g], gv[g], av[g]);
        gv[g] *= army.units[g];
        av[g] *= army.units[g];
    }
    // The targets in the destination block: per group the weakest it can hit.
    // The weapon values say which layers a type is worth against; a group
    // takes an object only when its units' weapons also reach the object's
    // class. Sent at an object they cannot fire at, its idle units would
    // walk to it and stand there again on every tick, for as long as it
    // lives, while the advance waits for the block to be cleared.
    uint16_t target[2] = {0, 0};
    int32_t weakest[2] = {8388607, 8388607};
    bool found = false;
    for (int32_t x = t.xDest & ~7; x <= (t.xDest | 7) && cellGrid; ++x)
        for (int32_t y = t.yDest & ~7; y <= (t.yDest | 7); ++y)
            for (int32_t layer = 0; layer < 2; ++layer) {
                const bool air = layer == 0;
                const uint16_t id = air ? cellGrid->objAer(x, y) : cellGrid->objTer(x, y);
                if (id == 0 || !canPlayerAttack(curIa, id)) continue;
                const int32_t* hit = air ? av : gv;
                const bool reach[2] = {hit[0] != 0 && canHit(army.first[0], id), hit[1] != 0 && canHit(army.first[1], id)};
                if (!reach[0] && !reach[1]) continue;
                found = true;
                for (int32_t g = 0; g < 2; ++g)
                    if (reach[g] && objectPool[id].hp < weakest[g]) {
                        weakest[g] = objectPool[id].hp;
                        target[g] = id;
                    }
            }
    return found ? fightInBlock(t, army.units, army.idle, target) : advanceArmy(t, army.units, army.arrived);
}

// Nothing to fight in the destination block: gather there, then move on.
int32_t cIA::advanceArmy(tTacticBasic& t, const int32_t* units, const int32_t* arrived) {
    uint8_t* inDest[2] = {&t.inDest1, &t.inDest2};
    const int32_t types[2] = {t.tipo1, t.tipo2};
    for (int32_t g = 0; g < 2; ++g)
        if (units[g] > 0 && *inDest[g] == 0) {
            orderGroupAttack(t, types[g], t.xDest, t.yDest);
            *inDest[g] = 1;
        }
    if (t.tipo1 != t.tipo2 && units[0] > 0 && units[1] > 0 &&
        (arrived[0] < units[0] / 2 || arrived[1] < units[1] / 2))
        return TACTIC_ENGAGED;
    t.xAtual = t.xDest;
    t.yAtual = t.yDest;
    t.inDest1 = t.inDest2 = 0;
    if (nextWaypoint(t, units[0], units[1], 1) == 1) return TACTIC_ENGAGED;
    if (basicSameBlock(t.xAtual, t.yAtual, t.position.xMed, t.position.yMed)) {
        t.xDest = t.xAtual;
        t.yDest = t.yAtual;
        t.inDest1 = t.inDest2 = 1;
        return arrived[0] >= units[0] * 3 / 4 && arrived[1] >= units[1] * 3 / 4 ? TACTIC_DONE : TACTIC_ENGAGED;
    }
    return TACTIC_ENGAGED;
}

// Targets in the destination block: a group that would lose while the other
// could win alone goes back to the last waypoint; the others attack. A group
// that can hit nothing in the block never counts as one that could win alone,
// whatever its type's weapon values say (a transport whose type is credited
// with a gun it lacks): the other group would wait at the waypoint for as
// long as the block held a target.
int32_t cIA::fightInBlock(tTacticBasic& t, const int32_t* units, const int32_t* idle, const uint16_t* target) {
    tIaSurveySums s;
    surveySums(t.xDest / 8, t.yDest / 8, s, false);
    const double score[2] = {estimateCombat(t.tipo1, units[0], t.tipo2, 0, s, 1),
                             estimateCombat(t.tipo1, 0, t.tipo2, units[1], s, 1)};
    uint8_t* inDest[2] = {&t.inDest1, &t.inDest2};
    const int32_t types[2] = {t.tipo1, t.tipo2};
    for (int32_t g = 0; g < 2; ++g) {
        const int32_t other = 1 - g;
        const bool otherWins = units[other] > 0 && target[other] != 0 && score[other] > 0;
        if (otherWins && score[g] < -20 && difficulty != 0) {
            if (*inDest[g] == 1) {
                orderGroupRetreat(t, types[g], t.xAtual, t.yAtual);
                *inDest[g] = 0;
            }
        } else if (*inDest[g] == 0) {
            orderGroupAttack(t, types[g], t.xDest, t.yDest);
            *inDest[g] = 1;
        } else if (idle[g] > 0 && target[g] != 0) {
            orderIdleAttack(t, types[g], objectPool[target[g]].xCel, objectPool[target[g]].yCel);
        }
    }
    return TACTIC_ENGAGED;
}

void cIA::orderArmy(tTacticBasic& t, int32_t type, int32_t x, int32_t y, uint8_t code, bool idleOnly) {
    const int32_t n = basicArmySize(t);
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t unit = basicGrantedUnit(*this, t.veicReq[i]);
        if (unit == 0 || reqList[t.veicReq[i]].tipo != type) continue;
        if (idleOnly && !basicIdle(objectPool[unit])) continue;
        queueIaOrder(unit, code, x, y, 0);
    }
}

void cIA::orderGroupAttack(tTacticBasic& t, int32_t type, int32_t x, int32_t y) {
    orderArmy(t, type, x, y, ORDEM_ATTACK, false);
}
void cIA::orderIdleAttack(tTacticBasic& t, int32_t type, int32_t x, int32_t y) {
    orderArmy(t, type, x, y, ORDEM_ATTACK, true);
}
void cIA::orderGroupRetreat(tTacticBasic& t, int32_t type, int32_t x, int32_t y) {
    orderArmy(t, type, x, y, ORDEM_MOVE, false);
}

int32_t cIA::nextWaypoint(tTacticBasic& t, int32_t count1, int32_t count2, int32_t refresh) {
    int32_t g1 = 0, a1 = 0, g2 = 0, a2 = 0;
    unitWeaponValues(t.tipo1, g1, a1);
    unitWeaponValues(t.tipo2, g2, a2);
    const int64_t ground = int64_t(g1) * count1 + int64_t(g2) * count2;
    const int64_t air = int64_t(a1) * count1 + int64_t(a2) * count2;
    const int32_t mx = t.position.xMed / 8, my = t.position.yMed / 8;
    const bool noGroundUnit = (count1 == 0 || !basicGroundType(t.tipo1)) && (count2 == 0 || !basicGroundType(t.tipo2));
    if (noGroundUnit) {
        // An air army may go anywhere within 3 blocks of the target block.
        std::memset(t.reconMask, 0, sizeof t.reconMask);
        for (int32_t bx = mx - 3; bx <= mx + 3; ++bx)
            for (int32_t by = my - 3; by <= my + 3; ++by)
                if (blockOnMap(bx, by)) t.reconMask[bx * 32 + by] = 1;
    }
    // A block holds targets only for weapons that reach them: the weapon
    // values credit some types (the soldiers, the stalkers) with air fire
    // their weapons lack. Led to a block whose only enemy flies, such an
    // army found nothing it could fight there, was sent on towards its
    // target block, and was led back again, turn after turn, for good.
    const bool hitsGround = ground != 0 && basicArmyFiresAt(t.tipo1, count1, t.tipo2, count2, TARGET_GROUND | TARGET_BUILDING);
    const bool hitsAir = air != 0 && basicArmyFiresAt(t.tipo1, count1, t.tipo2, count2, TARGET_AIR);
    const tPlayerState* known = players ? players->state(curIa) : nullptr;
    const int32_t cx = t.xAtual / 8, cy = t.yAtual / 8;
    double bestTarget = -1e10, bestEmpty = -1e10;
    int32_t target = -1, empty = -1;
    for (int32_t k = 0; k < 8 && known; ++k) {
        const int32_t bx = cx + kNeighbourX[k], by = cy + kNeighbourY[k];
        if (!blockOnMap(bx, by) || t.reconMask[bx * 32 + by] == 0) continue;
        tIaSurveySums s;
        surveySums(bx, by, s, refresh != 0);
        double v = estimateCombat(t.tipo1, count1, t.tipo2, count2, s, 1) * 400;
        v = v < -30000 ? -30000 : v > 30000 ? 30000 : v;
        const int32_t d = chebyshev(bx, by, mx, my);
        const tReconSector& own = known->sectors[bx][by];
        const bool holdsTargets = (hitsGround && (own.hostileGround != 0 || own.hostileBuildings != 0)) ||
                                  (hitsAir && own.hostileAir != 0);
        if (holdsTargets && v - 7500.0 * d > bestTarget) {
            bestTarget = v - 7500.0 * d;
            target = k;
        } else if (!holdsTargets && v - 75000.0 * d > bestEmpty) {
            bestEmpty = v - 75000.0 * d;
            empty = k;
        }
    }
    const int32_t pick = target >= 0 ? target : empty;
    if (pick < 0) {
        t.xDest = t.position.xMed;
        t.yDest = t.position.yMed;
        return 0;
    }
    int x = (cx + kNeighbourX[pick]) * 8 + 4, y = (cy + kNeighbourY[pick]) * 8 + 4;
    findClearCellNear(x, y);
    t.xDest = uint8_t(x);
    t.yDest = uint8_t(y);
    return target >= 0 ? 1 : 0;
}
