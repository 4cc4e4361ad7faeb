// The attack module's area-ability strike: one special unit, fully charged,
// brought next to an enemy building cluster to use its area ability there.
#include <algorithm>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "base/random.h"
#include "world/combat/ability_energy.h"
#include "world/economy/research_tree.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_start.h"
#include "world/sight/lista.h"

using namespace iasupport;

namespace {

constexpr int32_t kStrikeWait = 900;
constexpr int32_t kClusterFloor = 5;
constexpr uint16_t kStrikeBehaviour = 0x3200;  // behaviour byte 100, no flag, 0 %

// What differs between the two sides.
struct tStrikeSide {
    int32_t research;
    uint16_t unitType;
    uint8_t order;
    int32_t threatLimit;   // enemy firepower against air (human) or ground (robot)
    int32_t radius;
};
constexpr tStrikeSide kStrikeSides[2] = {
    {40, 9, ORDEM_INCENDIARY, 100, 1},
    {117, 29, ORDEM_RADIOACTIVE_FOG, 300, 2},
};

const tStrikeSide& strikeSideOf(int32_t player) {
    const tPlayerInfo* info = players ? players->info(player) : nullptr;
    return kStrikeSides[info && info->side == 1 ? 1 : 0];
}

uint8_t strikeRequestStatus(const cIA& ai, uint16_t r) { return r != 0 && r < IA_REQUESTS ? ai.reqList[r].status : IAREQST_WAITING; }

bool cellMined(int32_t x, int32_t y) { return cellGrid && (cellGrid->word(x, y) & CELL_HAS_MINE) != 0; }

// The enemies' building count of a block, from their per-block counts.
int32_t enemyBuildingsIn(int32_t player, int32_t bx, int32_t by) {
    int32_t n = 0;
    for (int32_t e = 0; players && e < players->count(); ++e)
        if (players->relation(e, player) == STATUS_ENEMY) n += players->state(e)->minesPerSector[bx][by];
    return n;
}

}  // namespace

namespace {

// The strike machine's requests: dropping one, the strike unit, the group move.
void strikeDrop(cIA& ai, uint16_t& r) {
    if (r != 0) ai.removeRequest(ai.curIa, IAMOD_ATTACK, r);
    r = 0;
}

uint16_t strikeUnitOf(const cIA& ai, const tIaAttackData& a) {
    const uint16_t u = a.mineReq != 0 && a.mineReq < IA_REQUESTS ? ai.reqList[a.mineReq].obj : 0;
    return isObjectIdInRange(u) ? u : 0;
}

uint16_t strikeGroupMove(cIA& ai, const tIaAttackData& a, int32_t x, int32_t y) {
    tIaStep r{};
    r.num = 1;
    r.numTransp = 1;
    r.transp[0] = a.mineReq;
    r.x = uint8_t(x);
    r.y = uint8_t(y);
    r.request = IAREQ_GROUP;
    return ai.addRequest(ai.curIa, IAMOD_ATTACK, r);
}

int32_t strikeCharge(uint16_t u) { return objectPool[u].sp >> 16; }

// State 6: a cluster to strike asks for the unit; none drops it and waits.
void strikeWaitTargets(cIA& ai, tIaAttackData& a, const tStrikeSide& side, int32_t now) {
    if (!ai.enemyBuildingCluster()) {
        strikeDrop(ai, a.mineReq);
        a.mineFreeze = now + kStrikeWait;
        return;
    }
    if (a.mineReq == 0) {
        // Batch 0, ahead of the army's units in batch 1: the pool serves the
        // cheapest request of a module's first batch, and a stream of cheaper
        // army units would keep the strike waiting for its unit for good.
        tIaStep r{};
        r.num = 0;
        r.tipo = side.unitType;
        r.x = ai.cur().mainX;
        r.y = ai.cur().mainY;
        r.request = IAREQ_WORKER;
        a.mineReq = ai.addRequest(ai.curIa, IAMOD_ATTACK, r);
    }
    // A full pool gives no request: ask again on a later tick.
    if (a.mineReq != 0) a.mineState = STRIKE_WAIT_UNIT;
}

// State 7: the granted unit, fully charged, gets its settings and a move next to the target.
void strikeWaitUnit(cIA& ai, tIaAttackData& a, int32_t now) {
    const uint8_t st = strikeRequestStatus(ai, a.mineReq);
    if (st == IAREQST_FAILED || st == IAREQST_FINISHED) {
        strikeDrop(ai, a.mineReq);
        a.mineState = STRIKE_WAIT_TARGETS;
        return;
    }
    const uint16_t u = strikeUnitOf(ai, a);
    if (st != IAREQST_GRANTED || u == 0 || strikeCharge(u) < abilityCapacity(objectPool[u])) return;
    int32_t tx = 0, ty = 0, sx = 0, sy = 0;
    if (!ai.chooseStrikeTarget(tx, ty, sx, sy)) {
        strikeDrop(ai, a.mineReq);
        a.mineFreeze = now + kStrikeWait;
        a.mineState = STRIKE_WAIT_TARGETS;
        return;
    }
    const tObject& o = objectPool[u];
    tOrder settings{ORDEM_ADV_SETTINGS, o.xHome, o.yHome, kStrikeBehaviour, o.homeRoute};
    leaveOrder(u, settings);
    startOrder(u, settings);
    a.mineReqTr = strikeGroupMove(ai, a, sx, sy);
    a.mineX = uint8_t(tx);
    a.mineY = uint8_t(ty);
    if (a.mineReqTr != 0) a.mineState = STRIKE_MOVING;
}

// State 9: the unit goes home once the ability is used (no longer fully
// charged), once its area order was refused or replaced (no order waiting and
// another one running), or when the strike's own wait is over; otherwise a
// unit that never uses its ability would hold the machine and its request for
// good. While in this state `mineFreeze` holds the end of that wait.
void strikeFired(cIA& ai, tIaAttackData& a, const tStrikeSide& side, int32_t now) {
    const uint8_t st = strikeRequestStatus(ai, a.mineReq);
    if (st == IAREQST_FAILED || st == IAREQST_FINISHED) {
        strikeDrop(ai, a.mineReq);
        a.mineFreeze = now;
        a.mineState = STRIKE_WAIT_TARGETS;
        return;
    }
    const uint16_t u = strikeUnitOf(ai, a);
    if (st != IAREQST_GRANTED || u == 0) return;
    const tObject& o = objectPool[u];
    const bool used = strikeCharge(u) != abilityCapacity(o);
    const bool dropped = o.contOrders == 0 && o.order.order != side.order;
    if (!used && !dropped && now < a.mineFreeze) return;
    a.mineReqTr = strikeGroupMove(ai, a, ai.cur().mainX, ai.cur().mainY);
    if (a.mineReqTr == 0) return;  // a full pool: try again on a later tick
    a.mineFreeze = now;
    a.mineState = STRIKE_RETURNING;
}

}  // namespace

void cIA::runAbilityStrike() {
    tIaAttackData& a = cur().attack;
    const int32_t now = tickNow();
    if (a.mineState != STRIKE_FIRED && a.mineFreeze > now) return;
    const tStrikeSide& side = strikeSideOf(curIa);
    switch (a.mineState) {
    case STRIKE_WAIT_RESEARCH:
        if (researchTree && researchTree->isCompleted(side.research, curIa)) a.mineState = STRIKE_WAIT_TARGETS;
        return;
    case STRIKE_WAIT_TARGETS: return strikeWaitTargets(*this, a, side, now);
    case STRIKE_WAIT_UNIT: return strikeWaitUnit(*this, a, now);
    case STRIKE_MOVING: {
        const uint8_t st = strikeRequestStatus(*this, a.mineReqTr);
        if (st == IAREQST_GRANTED) {
            strikeDrop(*this, a.mineReqTr);
            queueIaOrder(strikeUnitOf(*this, a), side.order, a.mineX, a.mineY, 0);
            a.mineFreeze = now + kStrikeWait;
            a.mineState = STRIKE_FIRED;
        } else if (st == IAREQST_FAILED || st == IAREQST_FINISHED) {
            strikeDrop(*this, a.mineReqTr);
            a.mineState = STRIKE_WAIT_UNIT;
        }
        return;
    }
    case STRIKE_FIRED: return strikeFired(*this, a, side, now);
    case STRIKE_RETURNING: {
        const uint8_t st = strikeRequestStatus(*this, a.mineReqTr);
        if (st == IAREQST_GRANTED || st == IAREQST_FAILED || st == IAREQST_FINISHED) {
            strikeDrop(*this, a.mineReqTr);
            a.mineState = STRIKE_WAIT_TARGETS;
        }
        return;
    }
    default: return;
    }
}

int32_t cIA::enemyBuildingCluster() {
    for (int32_t bx = 0; bx < blocksWide(); ++bx)
        for (int32_t by = 0; by < blocksHigh(); ++by)
            if (enemyBuildingsIn(curIa, bx, by) > kClusterFloor) return 1;
    return 0;
}

int32_t cIA::chooseStrikeTarget(int32_t& tx, int32_t& ty, int32_t& sx, int32_t& sy) {
    const tStrikeSide& side = strikeSideOf(curIa);
    const bool robot = side.unitType == 29;
    int32_t best = 0, strikeX = 0, strikeY = 0;
    for (int32_t bx = 0; bx < blocksWide(); ++bx)
        for (int32_t by = 0; by < blocksHigh(); ++by) {
            const int32_t n = enemyBuildingsIn(curIa, bx, by);
            if (n <= best) continue;
            int32_t least = 65535, nx = -1, ny = -1;
            for (int32_t k = 0; k < 8; ++k) {
                const int32_t cx = bx + kNeighbourX[k], cy = by + kNeighbourY[k];
                if (!blockOnMap(cx, cy)) continue;
                // The wide sums: 65,536 and more would wrap to a safe-looking value.
                tIaSurveySums s;
                surveySums(cx, cy, s, false);
                const int32_t fire = robot ? s.fireGround() : s.fireAir();
                if (fire < least) {
                    least = fire;
                    nx = cx;
                    ny = cy;
                }
            }
            if (nx < 0 || least >= side.threatLimit) continue;
            best = n;
            strikeX = bx;
            strikeY = by;
            sx = nx * 8 + 4;
            sy = ny * 8 + 4;
        }
    if (best <= kClusterFloor) return 0;
    const int32_t x0 = strikeX * 8, y0 = strikeY * 8;
    const int32_t x1 = std::min(x0 + 8, battleMapSize.width), y1 = std::min(y0 + 8, battleMapSize.height);
    if (difficulty == 2) {
        // The cell whose disc holds the most mined cells, the nearer to the
        // staging cell on a tie; none mined: no target.
        int32_t bestMines = 0, bestDist = 0;
        bool found = false;
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t y = y0; y < y1; ++y) {
                int32_t m = 0;
                if (lista) lista->forEachDiscCell(x, y, side.radius, [&](int cx, int cy) { m += cellMined(cx, cy) ? 1 : 0; });
                const int32_t dist = manhattan(x, y, sx, sy);
                if (m == 0 || m < bestMines || (m == bestMines && dist >= bestDist)) continue;
                bestMines = m;
                bestDist = dist;
                tx = x;
                ty = y;
                found = true;
            }
        return found ? 1 : 0;
    }
    tx = x0 + rnd->nextInt(8);
    ty = y0 + rnd->nextInt(8);
    int32_t k = rnd->nextInt(best);
    tx = std::min(tx, battleMapSize.width - 1);
    ty = std::min(ty, battleMapSize.height - 1);
    for (int32_t x = x0; x < x1; ++x)
        for (int32_t y = y0; y < y1; ++y) {
            if (!cellMined(x, y)) continue;
            if (k == 0) {
                tx = x;
                ty = y;
                return 1;
            }
            --k;
        }
    return 1;
}
