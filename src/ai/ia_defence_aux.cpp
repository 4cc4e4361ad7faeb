// The computer player's auxiliary defence module: a standing garrison chosen
// from the enemies' strength, and a post for every unit the player lets go
// (builders back to a base, fighters to the weakest part of the base's edge).
#include <climits>
#include <cstring>
#include <iterator>

#include "ai/ia_defence.h"
#include "world/economy/economy.h"

using namespace iasupport;
using namespace iadefence;

namespace {

// Keeps a garrison on order for the computer player and finds posts for units that were let go.
// auxTroops turns the mix from auxTroopMix into unit requests, after availableVariant has swapped
// types whose research is missing. placeQueuedUnits empties the unit queue in cur().defAux and
// sends each usable unit to a base or to a block on a base's ring. A block chosen there gets a
// rest in quadTimeOut, which defAuxModule counts down on its runs. Requests are filed under
// IAMOD_DEF_AUX, and the methods tell their own apart by request kind.
struct tAuxMixRow {
    int32_t types[3];
    int32_t wanted[3];
};
// Row = 9 x side + hit-point class (0, 3, 6) + damage class (0..2).
constexpr tAuxMixRow kAuxMix[18] = {
    {{9, 10, 7}, {3, 1, 1}},   {{7, 9, 4}, {3, 1, 1}},    {{7, 3, 4}, {3, 1, 1}},
    {{9, 10, 3}, {3, 2, 1}},   {{7, 9, 4}, {2, 2, 2}},    {{7, 4, 3}, {3, 3, 1}},
    {{10, 4, 9}, {3, 2, 1}},   {{4, 10, 3}, {3, 3, 1}},   {{4, 10, 3}, {3, 2, 1}},
    {{34, 35, 33}, {2, 1, 1}}, {{30, 34, 28}, {2, 2, 1}}, {{29, 30, 28}, {2, 2, 1}},
    {{34, 33, 27}, {3, 3, 1}}, {{28, 30, 34}, {2, 1, 1}}, {{28, 30, 29}, {2, 1, 1}},
    {{33, 28, 27}, {3, 2, 1}}, {{28, 33, 27}, {3, 3, 1}}, {{28, 33, 27}, {3, 2, 1}},
};

// One step of a fallback chain: the type may be used once its research is completed, otherwise the
// fallback takes its place.
struct tAuxVariant {
    int32_t type;
    int32_t research;
    int32_t fallback;
    bool lastStep;  // the fallback is taken without a further test
};
// Chains are followed row by row. Type 35 without research 104 becomes 34, without 102 it becomes
// 29, without 101 it becomes 27, and without 98 it ends at 26. A type that has no row counts as
// available.
constexpr tAuxVariant kAuxVariants[] = {
    {3, 18, 2, true},    {4, 20, 3, false},   {5, 19, 3, false},   {6, 22, 5, false},  {7, 24, 6, false},
    {9, 21, 8, true},    {10, 23, 4, false},  {27, 98, 26, true},  {28, 99, 27, false}, {29, 101, 27, false},
    {30, 103, 29, false}, {33, 100, 28, true}, {34, 102, 29, false}, {35, 104, 34, false},
};

// Income, balance and credits must all reach these values before auxTroops files new unit
// requests.
constexpr int32_t kGarrisonIncome = 1000, kGarrisonBalance = 400, kGarrisonCredits = 2000;
// Distances (cells) from which a free ground unit walks through a move request.
constexpr int32_t kLongWalk = 24;
// A worker whose nearest built base has its centre within this Manhattan distance is left where it
// stands.
constexpr int32_t kBaseNear = 8;

// These types are sent back to a base by placeQueuedUnits and never take a fighting post.
bool isWorkerType(int32_t type) { return type == 0 || type == 1 || type == 25 || type == 31; }

// Firepower weight of a block by its ring cells / 4.
int32_t ringWeight(int32_t ring) {
    // Ring cells 1 to 3 weigh 5, 4 to 7 weigh 4, 8 to 11 weigh 3, 12 to 15 weigh 2, and 16 or more
    // weigh 1. Friendly fire is multiplied by this, so a block with a short edge looks full sooner
    // than one with a long edge.
    static constexpr int32_t kWeights[4] = {5, 4, 3, 2};
    const int32_t i = ring / 4;
    return i < 4 ? kWeights[i] : 1;
}

int32_t clampToMap(int32_t v, int32_t size) { return v < 0 ? 0 : v >= size ? size - 1 : v; }

}  // namespace

// State 1 is a start signal that leads either to 0 (level too low) or to kDefRunning. The running
// branch first works on the run after that, because the start returns early.
void cIA::defAuxModule() {
    tIaModule& m = module(IAMOD_DEF_AUX);
    if (m.st == 1) {
        if (cur().agLev <= IALEVEL_PASSIVE) {
            m.st = 0;
            return;
        }
        m.st = kDefRunning;
        m.period = 1;
        m.prior = kAuxPrior;
        m.intelMod.tipo = IA_NO_INTEL_WISH;
        m.pesqMod.pesq = 0;
        // Clears the unit queue count and the block rests, so a fresh start has no queued unit and
        // no resting block.
        std::memset(&cur().defAux, 0, sizeof(tIaDefAuxData));
        return;
    }
    if (m.st != kDefRunning) return;
    bool waiting = false;
    {
        cRequestWalk walk(*this, curIa, IAMOD_DEF_AUX);
        for (uint16_t r = walk.next(); r != 0; r = walk.next()) {
            // q refers to the pool record itself, so nothing may read it after removeRequest has
            // released r.
            const tIaStep& q = reqList[r];
            if (q.request != IAREQ_MOVE_UNIT) continue;
            // A waiting move request is kept and raises the priority below. A taken one is kept
            // too but does not raise it.
            if (q.status == IAREQST_WAITING) waiting = true;
            else if (q.status == IAREQST_GRANTED || q.status == IAREQST_FAILED || q.status == IAREQST_FINISHED)
                removeRequest(curIa, IAMOD_DEF_AUX, r);
        }
    }
    // Set afresh on each run, so the priority falls back by itself once no move request is
    // waiting.
    m.prior = waiting ? kUrgentPrior : kAuxPrior;
    tIaDefAuxData& aux = cur().defAux;
    // Both layers of a block lose one per run and stop at zero; without the test the unsigned byte
    // would wrap to 255 and close the block for a long time.
    for (int32_t bx = 0; bx < battleMapSize.width / 8; ++bx)
        for (int32_t by = 0; by < battleMapSize.height / 8; ++by)
            for (uint8_t& rest : aux.quadTimeOut[bx][by])
                if (rest != 0) --rest;
}

// Picks a row of kAuxMix from the strength of the players that are not allies, then fills three
// type and count slots. Slots left over after a merge stay at type 0 with 0 wanted.
void cIA::auxTroopMix(int32_t* types, int32_t* wanted) {
    // The sums are 64-bit, so adding up the players and multiplying by 4 or 2 below cannot
    // overflow.
    int64_t hT = 0, hA = 0, dT = 0, dA = 0;
    const tIaReconData& r = cur().recon;
    for (int32_t p = 0; players && p < players->count() && p < IA_PLAYERS; ++p) {
        if (players->relation(p, curIa) == STATUS_ALLY) continue;
        hT += r.hpTer[p];
        hA += r.hpAer[p];
        dT += r.damTer[p];
        dA += r.damAer[p];
    }
    // With 100 air hit points, 500 on the ground gives class 0, 300 gives 3 and 50 gives 6. With
    // no strength known at all the result is 3, since 0 <= 0.
    const int32_t hpClass = hT > 4 * hA ? 0 : hA <= hT ? 3 : 6;
    // With 100 ground damage, 300 air damage gives class 2. With 100 air damage, 150 on the ground
    // gives 1 and 300 gives 0.
    const int32_t damClass = dA > 2 * dT ? 2 : dT <= 2 * dA ? 1 : 0;
    // Side 1 with classes 6 and 2 gives row 17, the last one, so sideOf has to return 0 or 1.
    const tAuxMixRow& row = kAuxMix[9 * sideOf(curIa) + hpClass + damClass];
    for (int32_t j = 0; j < 3; ++j) types[j] = wanted[j] = 0;
    for (int32_t j = 0; j < 3; ++j) {
        const int32_t t = availableVariant(row.types[j]);
        // Two entries of a row can fall back to the same type, and then their counts are added in
        // the earlier slot. Row 1 asks for 7, 9 and 4 as 3, 1, 1; with no research done, 7 and 4
        // both end at type 2, which leaves four of type 2 and one of type 8.
        int32_t slot = j;
        for (int32_t e = 0; e < j; ++e)
            if (types[e] == t) {
                slot = e;
                break;
            }
        types[slot] = t;
        wanted[slot] += row.wanted[j];
    }
}

int32_t cIA::availableVariant(int32_t type) {
    // The number of steps is bounded by the table size, so a loop in the table could not hang the
    // game.
    for (int32_t guard = 0; guard < int32_t(std::size(kAuxVariants)); ++guard) {
        const tAuxVariant* v = nullptr;
        for (const tAuxVariant& e : kAuxVariants)
            if (e.type == type) v = &e;
        if (!v || completed(v->research, curIa)) return type;
        // The fallback is returned without looking at its own row: 33 without research 100 gives
        // 28, even if research 99 for 28 is missing too.
        if (v->lastStep) return v->fallback;
        type = v->fallback;
    }
    return type;
}

// Counts the unit requests already filed for the current mix, then files what is lacking. The
// clean-up comes before the money test, so old requests are cleared even when nothing new can be
// afforded.
void cIA::auxTroops() {
    int32_t types[3], wanted[3], open[3] = {}, granted[3] = {};
    auxTroopMix(types, wanted);
    {
        cRequestWalk walk(*this, curIa, IAMOD_DEF_AUX);
        for (uint16_t r = walk.next(); r != 0; r = walk.next()) {
            const tIaStep& q = reqList[r];
            if (q.request != IAREQ_UNIT) continue;
            int32_t slot = -1;
            for (int32_t j = 0; j < 3 && slot < 0; ++j)
                if (types[j] == q.tipo) slot = j;
            // A request whose type has left the mix is dropped even while it waits. A failed one
            // is dropped so that the loop at the end can ask for that type again.
            if (slot < 0 || q.status == IAREQST_FAILED || q.status == IAREQST_FINISHED) {
                removeRequest(curIa, IAMOD_DEF_AUX, r);
            } else if (q.status == IAREQST_WAITING || q.status == IAREQST_TAKEN) {
                ++open[slot];
            } else if (q.status == IAREQST_GRANTED) {
                // Granted requests stay on the list and count as units delivered.
                ++granted[slot];
            }
        }
    }
    if (!economy || economy->averageIncome(curIa) < kGarrisonIncome ||
        economy->averageBalance(curIa) < kGarrisonBalance || economy->available(curIa) < kGarrisonCredits)
        return;
    // Complete sets delivered earlier no longer count.
    if (wanted[0] + wanted[1] + wanted[2] > 0)
        while (granted[0] >= wanted[0] && granted[1] >= wanted[1] && granted[2] >= wanted[2])
            for (int32_t j = 0; j < 3; ++j) granted[j] -= wanted[j];
    // With 3, 1, 1 wanted and 4, 1, 1 granted, one full set is taken off and 1, 0, 0 remains, so
    // 2, 1 and 1 are requested if none are open. The test for a wanted sum above zero matters,
    // because subtracting an empty set would never end.
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t n = open[j] + granted[j]; n < wanted[j]; ++n) {
            tIaStep r{};
            r.request = IAREQ_UNIT;
            r.num = 2;
            r.tipo = uint16_t(types[j]);
            r.flag = 1;
            // Stops at the first refusal; the counts are rebuilt on the next call, which asks for
            // the rest.
            if (addRequest(curIa, IAMOD_DEF_AUX, r) == 0) return;
        }
}

namespace {

// The Manhattan distance from (x, y) to the nearest of `me`'s bases that
// holds a construction, and its centre; INT_MAX when there is none.
int32_t nearestBuiltBase(const tPlayerState* me, int32_t x, int32_t y, int32_t& cx, int32_t& cy) {
    int32_t best = INT_MAX;
    // numBases is capped at the size of baseList, and a null state counts as no bases, leaving cx
    // and cy untouched.
    const int32_t bases = me ? (me->numBases < kBases ? me->numBases : kBases) : 0;
    for (int32_t b = 0; b < bases; ++b) {
        const tBase& base = me->baseList[b];
        // A base without constructions gets INT_MAX, which can never be below best, so it is never
        // chosen.
        const int32_t d = base.numConstr == 0 ? INT_MAX : manhattan(x, y, base.xMed, base.yMed);
        if (d < best) {
            best = d;
            cx = base.xMed;
            cy = base.yMed;
        }
    }
    return best;
}

// A unit to post: its block, the layers it attacks (bit 0 ground, bit 1
// air), whether it walks and whether no work holds it.
struct tPostUnit {
    int32_t bx, by, layers;
    bool ground, free;
};

// The block where the unit is posted at the least cost (distance plus the
// friendly fire there, weighed by the block's ring), among the blocks of a
// base ring free of hostile fire whose layer is not resting; a held ground
// unit looks no further than three blocks. bestBx stays -1 when none is.
void cheapestPostBlock(const tPlayerState* me, const tIaQuadBase* quadBase, const tIaDefAuxData& aux,
                       const tPostUnit& u, int32_t& bestBx, int32_t& bestBy) {
    int32_t best = INT_MAX;
    // Only a strictly lower cost replaces the best, so on a tie the block scanned first stays.
    const auto offer = [&](int32_t cost, int32_t bx, int32_t by) {
        if (cost >= best) return;
        best = cost;
        bestBx = bx;
        bestBy = by;
    };
    for (int32_t bx = 0; me && bx < blocksWide(); ++bx)
        for (int32_t by = 0; by < blocksHigh(); ++by) {
            const int32_t d = absInt(bx - u.bx) + absInt(by - u.by);
            if (u.ground && !u.free && d > 3) continue;
            const tReconSector& s = me->sectors[bx][by];
            // Only the fire that can hit this unit's own kind counts: a ground unit may be posted
            // under fire aimed at aircraft.
            if ((u.ground ? s.hostileFireGround : s.hostileFireAir) != 0) continue;
            const int32_t ring = quadBase[bx * 32 + by].ring;
            if (ring == 0) continue;
            const int32_t w = ringWeight(ring);
            // With ring 6 (weight 4), a block 2 away with friendly fire 10 costs 2 + 40 = 42, so
            // an uncovered block 5 away wins at cost 5. A unit that attacks both layers is offered
            // the block once per layer that is not resting, and the cheaper offer counts.
            if ((u.layers & 1) && aux.quadTimeOut[bx][by][0] == 0) offer(d + u16Of(s.friendlyFireGround) * w, bx, by);
            if ((u.layers & 2) && aux.quadTimeOut[bx][by][1] == 0) offer(d + u16Of(s.friendlyFireAir) * w, bx, by);
        }
}

// Cell n (from 0, column by column) of block (bx, by) among those on the map
// that a base reaches; false when the block has fewer.
bool nthReachableCell(const uint8_t* baseDist, int32_t bx, int32_t by, int32_t n, int32_t& tx, int32_t& ty) {
    for (int32_t x = bx * 8; x < bx * 8 + 8; ++x)
        for (int32_t y = by * 8; y < by * 8 + 8; ++y) {
            // 255 marks a cell that no base reaches. The grid is stored by column, 256 cells each.
            if (!battleMapSize.onMap(x, y) || baseDist[x * 256 + y] == 255) continue;
            if (n-- == 0) {
                tx = x;
                ty = y;
                return true;
            }
        }
    return false;
}

}  // namespace

// Empties the queue of released units. Each queued reference is given up first, then the unit's
// old move request is withdrawn, and only then is a new post chosen.
void cIA::placeQueuedUnits() {
    tIaDefAuxData& aux = cur().defAux;
    const int32_t queued = aux.numQueueUnit < 0 ? 0 : aux.numQueueUnit > 32 ? 32 : aux.numQueueUnit;
    for (int32_t i = 0; i < queued; ++i) {
        const uint16_t unit = aux.queueUnit[i];
        if (!isObjectIdInRange(unit)) continue;
        tObject& o = objectPool[unit];
        // Released before the tests below, so the queue's reference is also given up for a unit
        // that is dying or has changed owner.
        o.releaseRef();
        if (o.state == ST_DYING || o.player != curIa) continue;
        uint16_t held = 0;
        {
            cRequestWalk walk(*this, curIa, IAMOD_DEF_AUX);
            for (uint16_t r = walk.next(); r != 0 && held == 0; r = walk.next())
                if (reqList[r].request == IAREQ_MOVE_UNIT && reqList[r].transp[0] == unit) held = r;
        }
        // The request is found during the walk but removed after it has ended. Leaving it would
        // give the unit two destinations. The hold in objList is read further down, so it reflects
        // the state after this removal.
        if (held != 0) removeRequest(curIa, IAMOD_DEF_AUX, held);
        const int32_t layers = attackLayers(unit);
        const bool ground = isGroundType(o.tipo);
        const bool free = objList[unit].alloc == 0;
        const auto post = [&](int32_t x, int32_t y, int32_t distance, bool attackMove) {
            // A free ground unit at distance 24 gets a move request, while one at 23 is ordered
            // directly. The request carries no attackMove, so that flag matters just for the
            // direct order.
            if (ground && free && distance >= kLongWalk) {
                tIaStep r{};
                r.request = IAREQ_MOVE_UNIT;
                r.num = 1;
                r.transp[0] = unit;
                r.numTransp = 1;
                r.x = uint8_t(x);
                r.y = uint8_t(y);
                addRequest(curIa, IAMOD_DEF_AUX, r);
            } else {
                moveUnit(unit, x, y, false, attackMove);
            }
        };
        if (isWorkerType(o.tipo)) {
            int32_t cx = 0, cy = 0;
            const int32_t best = nearestBuiltBase(players ? players->state(curIa) : nullptr, o.xCel, o.yCel, cx, cy);
            // The worker stays put when there is no built base (INT_MAX) or when it is already
            // close.
            if (best == INT_MAX || best <= kBaseNear) continue;
            // Scatters workers up to 4 cells around the base centre instead of stacking them on
            // one cell; the clamp keeps the goal on the map near its border.
            const int32_t x = clampToMap(cx + (rnd ? rnd->nextInt(9) : 0) - 4, battleMapSize.width);
            const int32_t y = clampToMap(cy + (rnd ? rnd->nextInt(9) : 0) - 4, battleMapSize.height);
            post(x, y, best, false);
            continue;
        }
        const tPostUnit unitPost{o.xCel / 8, o.yCel / 8, layers, ground, free};
        int32_t bestBx = -1, bestBy = -1;
        cheapestPostBlock(players ? players->state(curIa) : nullptr, quadBase, aux, unitPost, bestBx, bestBy);
        // A unit already in the best block stays there, and the block is not put to rest.
        if (bestBx < 0 || (bestBx == unitPost.bx && bestBy == unitPost.by)) continue;
        const int32_t cells = quadBase[bestBx * 32 + bestBy].cells;
        int32_t tx = -1, ty = -1;
        if (!nthReachableCell(baseDist, bestBx, bestBy, rnd ? rnd->nextInt(cells) : 0, tx, ty)) continue;
        post(tx, ty, manhattan(o.xCel, o.yCel, tx, ty), true);
        // The rest takes effect within this same loop: the next queued unit that attacks this
        // layer has to find another block, which spreads a group along the edge.
        if (layers & 1) aux.quadTimeOut[bestBx][bestBy][0] = kPostRest;
        if (layers & 2) aux.quadTimeOut[bestBx][bestBy][1] = kPostRest;
    }
    // The queue is emptied whole, including units that were skipped or found no post.
    aux.numQueueUnit = 0;
}
