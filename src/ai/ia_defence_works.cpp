// The defence module's tower and mine works: where a tower goes on the edge
// of the base, where a mine goes beyond it, and the requests that build them.
#include "ai/ia_defence.h"
#include "world/economy/economy.h"
#include "world/map/cell_grid.h"
#include "world/sight/lista.h"

using namespace iasupport;
using namespace iadefence;

namespace {

// A tower work state and a mine work state.
constexpr uint16_t kWorkIdle = 1, kWorkWaiting = 2, kMineLaying = 4;
// Tower cells keep this far (sum of axis distances) from a tower being built.
constexpr int32_t kTowerRequestGap = 16;
// Towers within this Chebyshev distance space a new one.
constexpr int32_t kTowerSpacingReach = 16;

// A work that finds the request pool full waits this long before it looks
// again, rather than searching the whole base on every run for nothing.
constexpr int32_t kPoolFullWait = 30;

int32_t tickOf() { return tickNow(); }

// Whether the pool has `n` free request records.
bool poolHasRoom(const cIA& ai, int32_t n) {
    // Follows the free list and stops after n records, so the cost does not depend on the size of
    // the pool.
    uint16_t r = ai.reqFreeHead;
    for (int32_t k = 0; k < n; ++k) {
        if (!isRequest(r)) return false;
        r = ai.reqList[r].next;
    }
    return true;
}
// Without an economy both figures read 0.
int32_t creditsNow(int32_t p) { return economy ? economy->available(p) : 0; }
int32_t incomeNow(int32_t p) { return economy ? economy->averageIncome(p) : 0; }

tIaStep* poolRequest(cIA& ai, uint16_t r) { return isRequest(r) ? &ai.reqList[r] : nullptr; }
// A number that is not a pool request gives -1, which settled does not accept but ended does.
int32_t poolStatus(cIA& ai, uint16_t r) {
    const tIaStep* q = poolRequest(ai, r);
    return q ? q->status : -1;
}
// Granted counts as settled, because a tower work has nothing left to do then. A mine work uses
// ended instead, as its job only begins once its requests are granted.
bool settled(int32_t status) {
    return status == IAREQST_GRANTED || status == IAREQST_FAILED || status == IAREQST_FINISHED;
}
bool ended(int32_t status) { return status == IAREQST_FAILED || status == IAREQST_FINISHED || status < 0; }

// A block's tower value from the player's knowledge.
int32_t towerValue(const tReconSector& s) {
    // Two own buildings, hostile fire 30 and friendly fire 50 give 160 + 30 - 50 = 140: blocks
    // with much to protect and little cover score high.
    return 80 * s.friendlyBuildings + u16Of(s.hostileFireGround) + u16Of(s.hostileFireAir) -
           u16Of(s.friendlyFireGround) - u16Of(s.friendlyFireAir);
}

// The spacing of the player's towers of a type around (x, y): false when one
// stands closer than `gap`; else the sum and number of those within reach.
bool towersSpaced(cIA& ai, int32_t type, int32_t x, int32_t y, int32_t gap, int32_t& sum, int32_t& count) {
    // After a false result these hold a partial sum, so callers must not use them then.
    sum = count = 0;
    int32_t walked = 0;
    // The chain is followed for at most kListGuard steps, so a damaged list cannot trap the loop.
    for (uint16_t id = ai.cur().objType[type]; isObjectIdInRange(id) && walked < kListGuard;
         id = ai.objList[id].next, ++walked) {
        const int32_t d = chebyshev(x, y, objectPool[id].xCel, objectPool[id].yCel);
        if (d > kTowerSpacingReach) continue;
        // With gap 8, towers at 10 and 14 give sum 24 and count 2, while one at 7 rejects the
        // cell.
        if (d < gap) return false;
        sum += d;
        ++count;
    }
    return true;
}

// A type's list starts at objType, so a head other than 0 means that the player owns at least one.
bool ownsAny(const tDataIA& d, int32_t type) { return type < IA_UNIT_TYPES && d.objType[type] != 0; }

}  // namespace

// Runs up to three tower works. Each is either idle or waiting for one build request; an idle work
// whose pause is over scores the cells at distance 3 or 4 from a base and requests a tower on the
// best one.
void cIA::turretWorks() {
    const int32_t side = sideOf(curIa);
    // Side 0 needs its one tower research, while for side 1 either the ground or the air tower
    // research is enough.
    if (!(side == 0 ? completed(kResearchTowers[0], curIa)
                    : completed(kResearchTowers[1], curIa) || completed(kResearchAirTowers, curIa)))
        return;
    tIaDefData& d = cur().def;
    const int32_t works = d.numTurretWork < 3 ? d.numTurretWork : 3;
    for (int32_t k = 0; k < works; ++k) {
        tIaTurretWork& w = d.turretWork[k];
        if (w.state == kWorkWaiting) {
            const int32_t s = poolStatus(*this, w.nReq);
            // A missing record (-1) also frees the work, otherwise it would wait for ever on a
            // request that is gone.
            if (settled(s) || s < 0) {
                if (s >= 0) removeRequest(curIa, IAMOD_DEF, w.nReq);
                w.nReq = 0;
                w.state = kWorkIdle;
                // More credits shorten the pause: 8000 credits give 900 - 200 = 700 ticks, and
                // from 36000 on there is none.
                w.freeze = tickOf() - creditsNow(curIa) / 40 + 900;
            }
            continue;
        }
        // Each work has its own income threshold, so how many run at once depends on the player's
        // income.
        if (w.state != kWorkIdle || tickOf() < w.freeze || incomeNow(curIa) < kTurretIncome[k]) continue;
        if (!poolHasRoom(*this, 1)) {
            w.freeze = tickOf() + kPoolFullWait;
            continue;
        }
        int32_t best = -1, bestX = 0, bestY = 0, bestType = 0;
        for (int32_t bx = 0; bx < blocksWide(); ++bx)
            for (int32_t by = 0; by < blocksHigh(); ++by) {
                if (quadBase[bx * 32 + by].ring == 0) continue;  // no cell at distance 3 or 4
                bool scored = false;
                int32_t blockPart = 0;
                for (int32_t x = bx * 8; x < bx * 8 + 8 && x < battleMapSize.width; ++x)
                    for (int32_t y = by * 8; y < by * 8 + 8 && y < battleMapSize.height; ++y) {
                        const uint8_t dist = baseDist[x * 256 + y];
                        if (dist != 3 && dist != 4) continue;
                        // The block part reads 25 blocks, so it is worked out once per block, and
                        // only when a cell at the right distance turns up.
                        if (!scored) {
                            blockPart = turretBlockScore(bx, by);
                            scored = true;
                        }
                        int32_t type = 0;
                        // kDefRejected has to be low enough that adding the block part, or the
                        // cell's other points, still leaves a rejected cell below zero.
                        const int32_t score = turretCellScore(x, y, type) + blockPart;
                        // Only a higher score replaces the best, so the first cell found wins a
                        // tie.
                        if (score >= 0 && score > best) {
                            best = score;
                            bestX = x;
                            bestY = y;
                            bestType = type;
                        }
                    }
            }
        if (best < 0) {
            w.freeze = tickOf() + 600;
            continue;
        }
        tIaStep r{};
        r.request = IAREQ_BUILD;
        r.num = 4;
        r.tipo = uint16_t(bestType);
        r.x = uint8_t(bestX);
        r.y = uint8_t(bestY);
        r.state = 1;
        // A full pool leaves the work idle: it asks again on its next run.
        if (const uint16_t q = addRequest(curIa, IAMOD_DEF, r)) {
            w.nReq = q;
            w.state = kWorkWaiting;
        }
    }
}

// Weighs the tower values of the 5 x 5 blocks around (bx, by), nearest first. A centre of 10, an
// inner ring of 20 and an outer ring of 30 give 1000 + 60 + 40 + 30 = 1130. The 1000 leaves room
// for negative values, since a total below zero would rule the cell out.
int32_t cIA::turretBlockScore(int32_t bx, int32_t by) {
    const tPlayerState* known = players ? players->state(curIa) : nullptr;
    if (!known) return 1000;
    int32_t near = 0, ring1 = 0, ring2 = 0;
    for (int32_t dx = -2; dx <= 2; ++dx)
        for (int32_t dy = -2; dy <= 2; ++dy) {
            if (!blockOnMap(bx + dx, by + dy)) continue;
            const int32_t v = towerValue(known->sectors[bx + dx][by + dy]);
            const int32_t ring = chebyshev(dx, dy, 0, 0);
            (ring == 0 ? near : ring == 1 ? ring1 : ring2) += v;
        }
    return 1000 + 6 * near + 2 * ring1 + ring2;
}

// Returns a cell's points or kDefRejected and sets the tower type that suits it. The type is set
// before the first rejection, so the caller gets a defined value in each case.
int32_t cIA::turretCellScore(int32_t x, int32_t y, int32_t& type) {
    const int32_t side = sideOf(curIa);
    type = side == 1 ? kTowerRobot : kTowerHuman;
    if (!cellGrid || x == 1 || x == battleMapSize.width - 2 || y == 1 || y == battleMapSize.height - 2)
        return kDefRejected;
    if (cellGrid->has(x, y, CELL_HAS_MINE) || !footprintClear(x, y, footprintClass(kTowerHuman), type)) return kDefRejected;
    const tIaDefData& d = cur().def;
    // A tower still on request is not yet among the owned objects, so towersSpaced cannot see it.
    // With a request at (40, 40), cell (48, 47) at distance 15 is rejected and (48, 48) at 16
    // passes.
    for (int32_t k = 0; k < d.numTurretWork && k < 3; ++k) {
        const tIaStep* q = d.turretWork[k].state == kWorkWaiting ? poolRequest(*this, d.turretWork[k].nReq) : nullptr;
        if (q && manhattan(x, y, q->x, q->y) < kTowerRequestGap) return kDefRejected;
    }
    if (lista && lista->isCellThreatened(x, y, curIa)) return kDefRejected;
    // The inner of the two permitted distances is preferred.
    int32_t s = baseDist[x * 256 + y] == 3 ? 150 : 0;
    for (int32_t p = 0; p < IA_PLAYERS; ++p)
        if (weighedRival(curIa, p, false)) {
            const tPlayerInfo& info = *players->info(p);
            // Cells nearer a rival's start score higher: 20 columns and 30 rows away gives 2 x 236
            // + 2 x 226 = 924.
            s += 2 * (256 - absInt(x - info.startX)) + 2 * (256 - absInt(y - info.startY));
        }
    // Towers may stand 8 apart while the base is incomplete; after that the difficulty decides.
    // Side 1 needs one cell more in both cases.
    const int32_t gap = (baseIncomplete() ? 8 : kTurretSpacing[difficultyIndex(difficulty)]) + side;
    int32_t sum = 0, count = 0;
    if (side == 0) {
        if (!towersSpaced(*this, kTowerHuman, x, y, gap, sum, count)) return kDefRejected;
        // Rewards wide spacing by the average distance: towers at 10 and 14 add 10 x 24 / 2 = 120.
        // With no tower in reach there is no bonus.
        return count == 0 ? s : s + 10 * sum / count;
    }
    const int32_t ground = players ? players->statistic(STAT_TOTAL, kTowerRobot, curIa) : 0;
    const int32_t air = players ? players->statistic(STAT_TOTAL, kTowerRobotAir, curIa) : 0;
    // Keeps the two kinds in balance: with 2 ground and 7 air towers, 6 < 7 rules out another air
    // tower. The mirrored test for ground towers is made only once air towers are researched.
    int32_t f = 3 * ground < air ? kDefRejected : d.sumEnemyHpAer - 80 * air;
    // Enemy strength speaks for a tower, and what already stands speaks against it: 2000 hit
    // points, 5 own ground towers and 1 enemy turret give 2000 - 500 - 800 = 700.
    int32_t m = d.sumEnemyHpTer - 100 * ground - 800 * d.sumEnemyTurret;
    if (!towersSpaced(*this, kTowerRobot, x, y, gap, sum, count)) m = kDefRejected;
    else if (count != 0) m += 10 * sum / count;
    if (completed(kResearchAirTowers, curIa)) {
        if (3 * air < ground) m = kDefRejected;
        if (!towersSpaced(*this, kTowerRobotAir, x, y, gap, sum, count)) f = kDefRejected;
        else if (count != 0 && f != kDefRejected) f += 10 * sum / count;
    } else {
        f = kDefRejected;
    }
    // Equal points go to the ground tower. If both kinds are rejected, the sum below stays a
    // rejection.
    if (f > m) {
        type = kTowerRobotAir;
        return s + f;
    }
    type = kTowerRobot;
    return s + m;
}

// Some types are always required; others count as missing only when allowed says the player may
// have them. turretCellScore uses the answer to choose the tower spacing.
bool cIA::baseIncomplete() {
    const tDataIA& d = cur();
    if (sideOf(curIa) == 0) {
        if (!ownsAny(d, 19) || !ownsAny(d, 13) || !ownsAny(d, 14)) return true;
        if (allowed(3, curIa) && !ownsAny(d, 21)) return true;
        return allowed(13, curIa) && !ownsAny(d, 23);
    }
    if (!ownsAny(d, 44) || !ownsAny(d, 37)) return true;
    if (allowed(83, curIa) && !ownsAny(d, 46)) return true;
    return allowed(93, curIa) && !ownsAny(d, 48);
}

// Runs up to two mine works. Each files a worker request and a credits request together, waits
// until both are granted, orders the laying, and releases both when the worker no longer has that
// order.
void cIA::mineWorks() {
    const int32_t side = sideOf(curIa);
    if (!completed(kResearchMines[side], curIa)) return;
    tIaDefData& d = cur().def;
    const int32_t works = d.numMineWork < 2 ? d.numMineWork : 2;
    for (int32_t k = 0; k < works; ++k) {
        tIaMineWork& w = d.mineWork[k];
        // Gives up whatever requests still exist and makes the work idle until the given tick.
        // Request numbers that no longer name a pool record are passed over.
        const auto drop = [&](int32_t freeze) {
            if (poolRequest(*this, w.nReq)) removeRequest(curIa, IAMOD_DEF, w.nReq);
            if (poolRequest(*this, w.nReqCred)) removeRequest(curIa, IAMOD_DEF, w.nReqCred);
            w.nReq = w.nReqCred = 0;
            w.state = kWorkIdle;
            w.freeze = freeze;
        };
        const int32_t worker = poolStatus(*this, w.nReq), credit = poolStatus(*this, w.nReqCred);
        if (w.state == kMineLaying) {
            const tIaStep* q = poolRequest(*this, w.nReq);
            // The granted test has to come first: a missing record reads as -1, so q is never
            // followed when it is null.
            const bool laying = worker == IAREQST_GRANTED && isObjectIdInRange(q->obj) &&
                                objectPool[q->obj].order.order == kMineOrder[side];
            // Reached when the laying order has ended for whatever reason. The pause shrinks with
            // wealth: 5000 credits give 1500 - 200 = 1300 ticks.
            if (!laying) drop(tickOf() - creditsNow(curIa) / 25 + 1500);
            continue;
        }
        if (w.state == kWorkWaiting) {
            // One request is of no use without the other, so the end of either releases both.
            if (ended(worker) || ended(credit)) {
                drop(tickOf() + 600);
            } else if (worker == IAREQST_GRANTED && credit == IAREQST_GRANTED &&
                       creditsNow(curIa) >= reqList[w.nReqCred].credits) {
                const tIaStep& q = reqList[w.nReq];
                queueIaOrder(q.obj, kMineOrder[side], q.x, q.y, 0);
                w.state = kMineLaying;
            }
            continue;
        }
        if (w.state != kWorkIdle || tickOf() < w.freeze || incomeNow(curIa) < kMineIncome[k]) continue;
        const tPlayerState* me = players ? players->state(curIa) : nullptr;
        if (me && me->mines >= kMaxMines) continue;
        // A mine needs two records, and this is checked before the search so that a full pool
        // costs no scan of the map.
        if (!poolHasRoom(*this, 2)) {
            w.freeze = tickOf() + kPoolFullWait;
            continue;
        }
        int32_t best = -1, bx = 0, by = 0;
        for (int32_t x = 0; x < blocksWide(); ++x)
            for (int32_t y = 0; y < blocksHigh(); ++y) {
                const tIaQuadBase& b = quadBase[x * 32 + y];
                // Keeps to the outskirts: the block must touch the ring, and fewer than 40 of its
                // 64 cells may be reached by a base.
                if (b.ring == 0 || b.cells >= 40) continue;
                const int32_t score = mineBlockScore(x, y);
                if (score >= 0 && score > best) {
                    best = score;
                    bx = x;
                    by = y;
                }
            }
        // On success pickMineCell changes bx and by from a block into a cell, so the request below
        // carries cell coordinates.
        if (best < 0 || !pickMineCell(bx, by)) {
            w.freeze = tickOf() + 900;
            continue;
        }
        tIaStep r{};
        r.request = IAREQ_WORKER;
        r.num = 3;
        r.tipo = kBuilder[side];
        r.x = uint8_t(bx);
        r.y = uint8_t(by);
        const uint16_t workerReq = addRequest(curIa, IAMOD_DEF, r);
        if (workerReq == 0) continue;  // a full pool: asked again on the next run
        tIaStep c{};
        c.request = IAREQ_CREDITS;
        c.num = 3;
        c.credits = typeInfoOrEmpty(kBuilder[side]).u16At(kMinePriceAt);
        const uint16_t creditReq = addRequest(curIa, IAMOD_DEF, c);
        if (creditReq == 0) {
            // Takes the worker request back, so no worker is reserved for a mine without credits.
            // The work stays idle and tries again on its next run.
            removeRequest(curIa, IAMOD_DEF, workerReq);
            continue;
        }
        w.nReq = workerReq;
        w.nReqCred = creditReq;
        w.state = kWorkWaiting;
    }
}

// Values a block for a mine, or rejects it when another work is already busy there or hostile
// forces are known to be in it.
int32_t cIA::mineBlockScore(int32_t bx, int32_t by) {
    const tIaDefData& d = cur().def;
    for (int32_t k = 0; k < d.numMineWork && k < 2; ++k) {
        const tIaMineWork& w = d.mineWork[k];
        const tIaStep* q = w.state == kWorkWaiting || w.state == kMineLaying ? poolRequest(*this, w.nReq) : nullptr;
        // Requests hold cells, so they are divided by 8 to compare with the block: cell (43, 17)
        // lies in block (5, 2).
        if (q && q->x / 8 == bx && q->y / 8 == by) return kDefRejected;
    }
    const tPlayerState* me = players ? players->state(curIa) : nullptr;
    if (!me) return kDefRejected;
    const tReconSector& s = me->sectors[bx][by];
    if (s.hostileUnits != 0 || s.hostileDefences != 0) return kDefRejected;
    int32_t sum = 0, bases = 0;
    for (int32_t p = 0; p < players->count() && p < IA_PLAYERS; ++p) {
        if (players->relation(p, curIa) != STATUS_ENEMY || !weighedRival(curIa, p, true)) continue;
        const tPlayerState& e = *players->state(p);
        const int32_t n = e.numBases < kBases ? e.numBases : kBases;
        for (int32_t i = 0; i < n; ++i) {
            const tBase& b = e.baseList[i];
            if (b.numConstr == 0) continue;
            // Distances are counted in blocks to each enemy base that holds a construction. The
            // average is used below, with 48 standing in when there is no such base, which also
            // avoids dividing by zero.
            sum += absInt(bx - b.xMed / 8) + absInt(by - b.yMed / 8);
            ++bases;
        }
    }
    const int32_t average = bases == 0 ? 48 : sum / bases;
    // The player's per-block byte grid at +55078 is its mines per block.
    const int32_t own = me->minesPerSector[bx][by];
    // Ring 8, average 20, one own mine and two defences give 80 + 1760 - 80 - 10 = 1750. The
    // random part varies the choice between blocks of similar value.
    return 10 * quadBase[bx * 32 + by].ring + 40 * (64 - average) - 80 * own - 5 * s.friendlyDefences +
           (rnd ? rnd->nextInt(40) : 0);
}

// Takes bx and by as a block and, when it returns 1, leaves a randomly chosen fitting cell in
// them. On 0 they are unchanged.
int32_t cIA::pickMineCell(int32_t& bx, int32_t& by) {
    int32_t count = 0;
    // A block has 8 x 8 cells, so the list cannot overflow.
    tIaBlockCell fits[64];
    for (int32_t x = bx * 8; x < bx * 8 + 8; ++x)
        for (int32_t y = by * 8; y < by * 8 + 8; ++y)
            if (mineCellFits(x, y)) fits[count++] = {uint8_t(x), uint8_t(y)};
    if (count == 0) return 0;
    const tIaBlockCell c = fits[rnd ? rnd->nextInt(count) : 0];
    bx = c.x;
    by = c.y;
    return 1;
}

// Each cell of the side's mine pattern around (x, y) has to pass, so one bad cell rejects the
// place.
bool cIA::mineCellFits(int32_t x, int32_t y) {
    if (!cellGrid) return false;
    for (const auto& offset : kMinePattern[sideOf(curIa)]) {
        const int32_t cx = x + offset[0], cy = y + offset[1];
        // The interior test comes first, so the grids below are never read outside the map.
        if (!battleMapSize.interior(cx, cy) || cellGrid->terrainClass(cx, cy) != 0) return false;
        // Mines stay at distance 4 or more from a base. Cells marked 255, which no base reaches,
        // pass as well.
        if (baseDist[cx * 256 + cy] < 4) return false;
        if (cellGrid->word(cx, cy) & (CELL_HAS_MINE | CELL_KEEP_CLEAR)) return false;
        const uint16_t there = cellGrid->objTer(cx, cy);
        // Only a building blocks the cell; a unit standing there does not, since it can move away.
        if (there != 0 && isBuildingObject(objectPool[there])) return false;
    }
    return true;
}
