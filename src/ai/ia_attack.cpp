// The attack module: its entry, the attack cycle that chooses and runs a
// strategy, the attack positions it keeps and which strategies it may try.
#include <algorithm>
#include <cstring>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "battle/commands/multi.h"
#include "objects/object_lists.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/intel/reconnaissance.h"
#include "world/map/map_size.h"
#include "world/player_table.h"
#include "world/sight/targeting.h"

using namespace iasupport;

namespace {

constexpr int32_t kAttackIdleWait = 600;
constexpr int32_t kAfterAttackWait[3] = {1200, 600, 0};
constexpr int32_t kLowIncome = 2500;
constexpr int32_t kBaseSplitSpread = 16;
constexpr uint16_t kLauncherType = 12;
constexpr int32_t kMissileResearch = 26;
constexpr int32_t kLockResearchHuman = 3;
constexpr int32_t kLockResearchRobot = 83;
constexpr int32_t kRescoreFloor = 250;
constexpr int32_t kChooseFloor = 1000;

int32_t attackSideOf(int32_t player) {
    const tPlayerInfo* info = players ? players->info(player) : nullptr;
    return info ? info->side : 0;
}

bool attackResearched(int32_t research, int32_t player) {
    return researchTree && researchTree->isCompleted(research, player);
}

// The box of 8 cells around a cell, inside the map's border.
tAttackPos boxAround(int32_t x, int32_t y) {
    tAttackPos p{};
    p.xMin = uint8_t(std::max(1, x - 8));
    p.xMax = uint8_t(std::min(battleMapSize.width - 2, x + 8));
    p.yMin = uint8_t(std::max(1, y - 8));
    p.yMax = uint8_t(std::min(battleMapSize.height - 2, y + 8));
    p.xMed = uint8_t(x);
    p.yMed = uint8_t(y);
    return p;
}

// Whether a block's owners (a survey's ownersMet bits) hold a side that is
// still playing against the player: what a beaten side left in its memory is
// no target.
bool livingEnemyAmong(uint8_t owners, int32_t player) {
    if (!players) return false;
    for (int32_t e = 0; e < 8 && e < players->count(); ++e) {
        if (!((owners >> e) & 1) || players->relation(player, e) != STATUS_ENEMY) continue;
        const tPlayerState* s = players->state(e);
        if (s && s->battleStatus == PLSTATUS_PLAYING) return true;
    }
    return false;
}

// The positions in use, kept to the table. The block is packed: the count is
// read by value, never bound to a reference.
int32_t positionsIn(const tIaAttackData& a) {
    const int32_t held = a.numPos;
    return std::clamp<int32_t>(held, 0, IA_MAX_ATTACK_POS);
}

bool insideBox(const tAttackPos& p, int32_t x, int32_t y) {
    return x >= p.xMin && x <= p.xMax && y >= p.yMin && y <= p.yMax;
}

// Whether a cell lies inside a position already listed.
bool coveredByPosition(const tIaAttackData& a, int32_t x, int32_t y) {
    const int32_t n = positionsIn(a);
    for (int32_t i = 0; i < n; ++i)
        if (insideBox(a.posAttack[i], x, y)) return true;
    return false;
}

// The last position whose middle lies inside another one's box (a crowd's
// second box), -1 if none.
int32_t crowdedPosition(const tIaAttackData& a) {
    const int32_t n = positionsIn(a);
    for (int32_t j = n - 1; j >= 0; --j)
        for (int32_t k = 0; k < n; ++k)
            if (k != j && insideBox(a.posAttack[k], a.posAttack[j].xMed, a.posAttack[j].yMed)) return j;
    return -1;
}

// Calls f for every unit on the map the player may attack, carriers'
// passengers left out, in the unit list's order.
template <class F>
void forEachHostileUnit(int32_t player, F f) {
    int32_t walked = 0;
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0 && walked < kObjectPoolSize;
         id = objectLists->link(id), ++walked) {
        const tObject& u = objectPool[id];
        if (!insideCarrier(u) && canPlayerAttack(player, id)) f(u);
    }
}

bool addPosition(tIaAttackData& a, const tAttackPos& p) {
    if (a.numPos >= IA_MAX_ATTACK_POS) return false;
    a.posAttack[a.numPos++] = p;
    return true;
}

}  // namespace

void cIA::runAttack() {
    tIaModule& m = module(IAMOD_ATTACK);
    if (m.st == 1) {
        if (cur().agLev <= IALEVEL_EXPANSIONIST) {
            m.st = 0;
            return;
        }
        m.st = 15;
        m.period = 1;
        m.prior = 60;
        m.intelMod.tipo = IA_NO_INTEL_WISH;
        m.pesqMod.pesq = 0;
        tIaAttackData& a = cur().attack;
        std::memset(&a, 0, sizeof a);
        claimWait[curIa] = {};
        a.state = ATK_IDLE;
        a.mineState = STRIKE_WAIT_RESEARCH;
        a.mineFreeze = tickNow();
        return;
    }
    if (m.st != 15) return;
    runAbilityStrike();
    runAttackCycle();
}

// ATK_CHOOSE: at most one feasible strategy scored per call; the best above
// 1,000 (strictly above the best so far) takes the slots.
static void attackChooseStrategy(cIA& ai, tIaAttackData& a, int32_t now) {
    bool scored = false;
    while (a.curStrat < IA_STRATEGIES) {
        if (scored) return;
        if (ai.strategyFeasible()) {
            // A fresh buffer for each score, so the slots never carry
            // another player's or strategy's leftovers.
            std::memset(ai.attackScoreBuffer, 0, sizeof ai.attackScoreBuffer);
            const int32_t s = ai.scoreStrategy(ai.attackScoreBuffer, 1);
            if (s > kChooseFloor && s > a.bestNota) {
                a.bestNota = s;
                a.bestStrat = a.curStrat;
                std::memcpy(a.tactic, ai.attackScoreBuffer, sizeof ai.attackScoreBuffer);
            }
            scored = true;
        }
        ++a.curStrat;
    }
    if (a.bestStrat != -1) {
        a.curStrat = a.bestStrat;
        a.state = ATK_RUN;
        ai.runStrategy(TACOP_START);
    } else {
        a.freeze = now + kAttackIdleWait;
        a.state = ATK_IDLE;
    }
}

// ATK_RUN: one step of the strategy and what its result asks for.
static void attackRunChosen(cIA& ai, tIaAttackData& a, int32_t now) {
    const int32_t r = ai.runStrategy(TACOP_STEP);
    if (r == TACTIC_READY) {
        if (ai.prunePositions() == 0) {
            ai.runStrategy(TACOP_STOP);
            a.freeze = now + kAttackIdleWait;
            a.state = ATK_IDLE;
        }
        // The re-score still runs (and draws) after a stop.
        const int32_t s = ai.scoreStrategy(&a.tactic[0][0], 0);
        if (s < kRescoreFloor) {
            ai.runStrategy(TACOP_STOP);
            a.state = ATK_IDLE;
        } else {
            ai.runStrategy(TACOP_PLAN);
        }
    } else if (r == TACTIC_IN_POSITION) {
        ai.runStrategy(TACOP_ENGAGE);
    } else if (r == TACTIC_DONE || r == TACTIC_FAILED) {
        ai.runStrategy(TACOP_STOP);
        a.state = ATK_IDLE;
        // A failed attack (its army could not be had, found no approach or
        // fell) is planned again only after a wait, at every difficulty:
        // planned again at once, an army that could not be served was asked
        // for, given up and asked for again, hundreds of times, and never
        // fought.
        const int32_t wait = kAfterAttackWait[std::clamp(ai.difficulty, 0, 2)];
        a.freeze = now + (r == TACTIC_FAILED ? std::max(wait, kAttackIdleWait) : wait);
    }
}

void cIA::runAttackCycle() {
    tIaAttackData& a = cur().attack;
    const int32_t now = tickNow();
    if (a.freeze > now) return;
    switch (a.state) {
    case ATK_IDLE: {
        // The position search is not made while the player has free sites to
        // take first. Only the sites it will really take hold it back: one it
        // never claims (a human enemy without sites caps its claims) would
        // keep a poor player from ever attacking, and so would one whose
        // claim never ends (the wait is bounded). Nor does a player at its
        // unit limit wait: it can make no gatherer to raise its income, and
        // it has units to fight with (the melee's armies of 256). Nor one
        // whose free fighters are worth the largest army any difficulty
        // plans: claiming site after site, each claim starting a new wait,
        // the melee's hardest computer kept forty fighters at home for a
        // third of the battle. (The army of its own difficulty is no mark:
        // at the easiest, 2,500, two computers on the crossroads left the
        // wait with their first fighters and fought over the empty corners'
        // sites past 30,000 turns.)
        const bool full = atUnitLimit(curIa, attackSideOf(curIa)) || freeArmyWorth() >= largestArmyBudget();
        const bool lowIncome = !full && economy && economy->averageIncome(curIa) < kLowIncome;
        if (!lowIncome) claimWait[curIa] = {};
        const bool poor = lowIncome && sitesHoldAttack();
        if (poor || findAttackPositions() == 0) {
            a.freeze = now + kAttackIdleWait;
        } else {
            a.state = ATK_SCAN;
            a.curPos = 0;
        }
        return;
    }
    case ATK_SCAN:
        if (a.curPos >= 0 && a.curPos < IA_MAX_ATTACK_POS) findEntryBlocks(a.posAttack[a.curPos], nullptr);
        if (++a.curPos >= a.numPos) {
            a.state = ATK_CHOOSE;
            a.curStrat = 0;
            a.bestStrat = -1;
            a.bestNota = 0;
        }
        return;
    case ATK_CHOOSE: return attackChooseStrategy(*this, a, now);
    case ATK_RUN: return attackRunChosen(*this, a, now);
    default: return;
    }
}

int32_t cIA::findAttackPositions() {
    tIaAttackData& a = cur().attack;
    a.numPos = 0;
    const tPlayerState* own = players ? players->state(curIa) : nullptr;
    if (!own) return 0;
    // Enemy bases the player has met.
    for (int32_t i = 0; i < players->count(); ++i) {
        const tPlayerInfo* info = players->info(i);
        const tPlayerState* s = players->state(i);
        if (!info || !s || players->relation(curIa, i) != STATUS_ENEMY || own->met[i] == 0) continue;
        if (s->battleStatus != PLSTATUS_PLAYING || info->hidden != 0) continue;
        const int32_t bases = std::min<int32_t>(s->numBases, kBases);
        for (int32_t j = 0; j < bases; ++j)
            splitBaseIntoPositions(i, j, 0, 0, battleMapSize.width, battleMapSize.height);
    }
    // Resource sites that hostile units hold without buildings.
    const int32_t sites = std::min<int32_t>(own->numOreList, kOreSites);
    for (int32_t k = 0; k < sites && a.numPos < IA_MAX_ATTACK_POS; ++k) {
        const tOreSite& site = own->oreList[k];
        if (site.type != 255) continue;
        tBlockSurvey s;
        surveyBlocks(site.x / 8, site.y / 8, s, false);
        if (s.hostileBuildings == 0 && s.hostileDefences == 0 && s.hostileUnits > 0 && livingEnemyAmong(s.ownersMet, curIa))
            addPosition(a, boxAround(site.x, site.y));
    }
    if (a.numPos != 0 || !objectLists) return a.numPos;
    // Nothing else known: every hostile unit on the map, and a look around it.
    // The look is taken for every unit, also past the last position: it
    // changes what the player knows, which every machine keeps alike.
    bool leftOut = false;
    forEachHostileUnit(curIa, [&](const tObject& u) {
        seeCell(u.xCel, u.yCel, curIa);
        if (!addPosition(a, boxAround(u.xCel, u.yCel)) && !coveredByPosition(a, u.xCel, u.yCel)) leftOut = true;
    });
    // A full list that leaves a unit outside every box gives it a crowd's
    // last second box, while one is left. A box per unit and no more, one
    // side's crowd of units filled the list in the unit list's order and
    // left out every side whose units came before it: on the crossroads the
    // idle person's base, whose units were made first.
    if (!leftOut) return a.numPos;
    forEachHostileUnit(curIa, [&](const tObject& u) {
        if (coveredByPosition(a, u.xCel, u.yCel)) return;
        const int32_t j = crowdedPosition(a);
        if (j >= 0) a.posAttack[j] = boxAround(u.xCel, u.yCel);
    });
    return a.numPos;
}

// Boxes of one enemy base: a base spread over 16 cells or more in either
// direction is halved along its longer side until every box is smaller.
void cIA::splitBaseIntoPositions(int32_t player, int32_t base, int32_t xLo, int32_t yLo, int32_t xHi, int32_t yHi) {
    tIaAttackData& a = cur().attack;
    const tPlayerState* s = players ? players->state(player) : nullptr;
    const tBaseNode* nodes = players ? players->nodes() : nullptr;
    if (!s || !nodes || base < 0 || base >= kBases) return;
    for (;;) {
        int32_t xMin = 255, xMax = -1, yMin = 255, yMax = -1, count = 0, xSum = 0, ySum = 0;
        int32_t walked = 0;
        for (uint16_t n = s->baseList[base].ptConstr; n != 0 && n < kBaseNodes && walked < kBaseNodes;
             n = nodes[n].next, ++walked) {
            const tBaseNode& b = nodes[n];
            if (b.x < xLo || b.x > xHi || b.y < yLo || b.y > yHi) continue;
            xMin = std::min<int32_t>(xMin, b.x);
            xMax = std::max<int32_t>(xMax, b.x);
            yMin = std::min<int32_t>(yMin, b.y);
            yMax = std::max<int32_t>(yMax, b.y);
            xSum += b.x;
            ySum += b.y;
            ++count;
        }
        if (count == 0 || a.numPos >= IA_MAX_ATTACK_POS) return;
        if (xMax - xMin < kBaseSplitSpread && yMax - yMin < kBaseSplitSpread) {
            tAttackPos p{};
            p.xMin = uint8_t(xMin);
            p.xMax = uint8_t(xMax);
            p.yMin = uint8_t(yMin);
            p.yMax = uint8_t(yMax);
            p.xMed = uint8_t(xSum / count);
            p.yMed = uint8_t(ySum / count);
            p.numConstr = uint8_t(std::min(count, 255));
            addPosition(a, p);
            return;
        }
        if (xMax - xMin >= yMax - yMin) {
            const int32_t mid = (xMin + xMax) / 2;
            splitBaseIntoPositions(player, base, xMin, yMin, mid, yMax);
            xLo = mid + 1;
            xHi = xMax;
            yLo = yMin;
            yHi = yMax;
        } else {
            const int32_t mid = (yMin + yMax) / 2;
            splitBaseIntoPositions(player, base, xMin, yMin, xMax, mid);
            xLo = xMin;
            xHi = xMax;
            yLo = mid + 1;
            yHi = yMax;
        }
    }
}

int32_t cIA::prunePositions() {
    tIaAttackData& a = cur().attack;
    // The block is packed: its ints are read by value, never bound to references.
    const int32_t held = a.numPos;
    a.numPos = held < 0 ? 0 : held > IA_MAX_ATTACK_POS ? IA_MAX_ATTACK_POS : held;
    for (int32_t i = 0; i < a.numPos;) {
        const tAttackPos& p = a.posAttack[i];
        tBlockSurvey s;
        surveyBlocks(p.xMed / 8, p.yMed / 8, s, false);
        const bool empty = s.hostileBuildings == 0 && s.hostileDefences == 0 && s.hostileUnits == 0;
        if (empty || !livingEnemyAmong(s.ownersMet, curIa)) {
            a.posAttack[i] = a.posAttack[a.numPos - 1];
            --a.numPos;
        } else {
            ++i;
        }
    }
    return a.numPos;
}

uint16_t cIA::missileLauncher() {
    const uint16_t id = cur().objType[kLauncherType];
    return isObjectIdInRange(id) ? id : 0;
}

int32_t cIA::launcherCharge(uint16_t launcher) {
    return launcher ? objectPool[launcher].get<int32_t>(OFS_MISSILE_CHARGE) >> 16 : 0;
}

int32_t cIA::strategyFeasible() {
    const int32_t strat = cur().attack.curStrat;
    const uint16_t launcher = missileLauncher();
    const bool missile = attackResearched(kMissileResearch, curIa) && launcher != 0;
    switch (strat) {
    case ATKSTRAT_BASIC: return 1;
    case ATKSTRAT_MISSILE: return missile && launcherCharge(launcher) >= 96;
    case ATKSTRAT_MISSILE_BASIC: return difficulty >= 1 && missile && launcherCharge(launcher) >= 81;
    case ATKSTRAT_DOUBLE:
        return difficulty == 2 && economy && economy->available(curIa) > 30000 && economy->averageBalance(curIa) > 500;
    case ATKSTRAT_BASIC_LOCK:
        return difficulty >= 1 &&
               attackResearched(attackSideOf(curIa) == 1 ? kLockResearchRobot : kLockResearchHuman, curIa);
    default: return 0;
    }
}
