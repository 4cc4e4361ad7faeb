// The defence module's troop works: an attack on a base is noticed from the
// player's knowledge, the nearest guarding units are sent against it in up
// to two groups, and the groups follow the attack while it lasts.
#include <algorithm>
#include <vector>

#include "ai/ia_defence.h"
#include "objects/object_lists.h"

using namespace iasupport;
using namespace iadefence;

namespace {

// Notices hostile strength near the player's bases and answers it with two groups of guarding
// units. troopWorks runs a small state machine per group: gatherTroops picks a target and files
// move requests, troopsArrived waits for them to settle, and retargetTroops steers the group while
// the attack lasts. The attack block and both group records live in cur().def. A move request
// belongs to group k when its num is k + 1, so that number must stay in step with the group's
// place in troopWork.
constexpr uint16_t kTroopNew = 0, kTroopToGather = 1, kTroopGathering = 2, kTroopGathered = 3;
// A block must score above this to become the target; if none does, the centre of the attacked
// block is kept.
constexpr int32_t kNoSector = -2000000000;

struct tAttackArea {
    int32_t ground = 0;   // hostile hit points of ground units and defences
    int32_t air = 0;
    bool inBase = false;  // a block of the area belongs to one of the player's bases
};

// The 3 x 3 blocks around (bx, by) inside the map; the sums are 32-bit.
tAttackArea attackArea(int32_t player, int32_t bx, int32_t by) {
    tAttackArea a;
    const tPlayerState* me = players ? players->state(player) : nullptr;
    if (!me) return a;
    // At the map corner (0, 0) only four of the nine blocks exist, and the others add nothing.
    for (int32_t x = bx - 1; x <= bx + 1; ++x)
        for (int32_t y = by - 1; y <= by + 1; ++y) {
            if (!blockOnMap(x, y)) continue;
            a.ground += u16Of(me->sectors[x][y].hostileGround);
            a.air += u16Of(me->sectors[x][y].hostileAir);
            if (me->baseRegion[x][y] != 255) a.inBase = true;
        }
    return a;
}

// The caller must make sure that the player state exists and that the block is on the map.
int32_t hostileHp(int32_t player, int32_t bx, int32_t by) {
    const tReconSector& s = players->state(player)->sectors[bx][by];
    return u16Of(s.hostileGround) + u16Of(s.hostileAir);
}

struct tTroopCandidate {
    uint16_t unit;
    int32_t distance;
};

}  // namespace

// With no attack recorded it looks for one and returns; otherwise it moves each group on by at
// most one state per run.
void cIA::troopWorks() {
    tIaDefData& d = cur().def;
    const tPlayerState* me = players ? players->state(curIa) : nullptr;
    if (!me) return;
    if (d.underAttack == 0) {
        int32_t best = 0, bestBx = 0, bestBy = 0;
        for (int32_t bx = 0; bx < blocksWide(); ++bx)
            for (int32_t by = 0; by < blocksHigh(); ++by) {
                if (me->baseRegion[bx][by] == 255) continue;
                const tAttackArea a = attackArea(curIa, bx, by);
                // The base block with the strongest surroundings becomes the attack centre, and on
                // a tie the first one scanned stays. The centre is not moved again until this
                // attack is over.
                if (a.ground + a.air > best) {
                    best = a.ground + a.air;
                    bestBx = bx;
                    bestBy = by;
                }
            }
        if (best <= 0) return;
        d.underAttack = 1;
        d.xAttack = uint8_t(bestBx);
        d.yAttack = uint8_t(bestBy);
        d.troopWork[0].state = kTroopToGather;
        d.troopWork[0].freeze = tickNow();
        // The second group stays in the new state until the first has gathered, so the two do not
        // compete for the same units.
        d.troopWork[1].state = kTroopNew;
        d.troopWork[1].freeze = tickNow();
        return;
    }
    const tAttackArea a = attackArea(curIa, d.xAttack, d.yAttack);
    tIaModule& m = module(IAMOD_DEF);
    // The attack is over when the area holds no hostile hit points or no longer touches a base.
    // The move requests of both groups are withdrawn; the group states can stay as they are, since
    // the next attack sets them again.
    if ((a.ground == 0 && a.air == 0) || !a.inBase) {
        cRequestWalk walk(*this, curIa, IAMOD_DEF);
        for (uint16_t r = walk.next(); r != 0; r = walk.next())
            if (reqList[r].request == IAREQ_MOVE_UNIT) removeRequest(curIa, IAMOD_DEF, r);
        d.underAttack = 0;
        m.prior = kDefPrior;
        return;
    }
    for (int32_t k = 0; k < 2; ++k) {
        tIaTroopWork& w = d.troopWork[k];
        if (tickNow() < w.freeze) continue;
        switch (w.state) {
        case kTroopNew:
            if (k == 0 || d.troopWork[0].state == kTroopGathered) w.state = kTroopToGather;
            break;
        case kTroopToGather:
            if (gatherTroops(k, a.ground, a.air) > 0) {
                w.state = kTroopGathering;
                m.prior = kUrgentPrior;
            } else {
                // Nobody suitable was found, so the group waits 300 ticks before the whole unit
                // list is searched again.
                w.freeze = tickNow() + 300;
            }
            break;
        case kTroopGathering:
            // This is also true when all of the group's requests failed. The next run then finds
            // nobody present and starts the group over.
            if (troopsArrived(k)) {
                w.state = kTroopGathered;
                m.prior = kDefPrior;
            }
            break;
        case kTroopGathered:
            if (retargetTroops(k)) break;
            // When the first group is gone, the second takes its place. Its requests pass from
            // number 2 to 1 along with the record copied below, otherwise retargetTroops(0) would
            // not find them. Slot 1 then starts as a new group.
            if (k == 0) {
                cRequestWalk walk(*this, curIa, IAMOD_DEF);
                for (uint16_t r = walk.next(); r != 0; r = walk.next())
                    if (reqList[r].request == IAREQ_MOVE_UNIT && reqList[r].num == 2) reorderRequest(curIa, IAMOD_DEF, r, 1);
                d.troopWork[0] = d.troopWork[1];
            }
            d.troopWork[1].state = kTroopNew;
            break;
        default: break;
        }
    }
}

// Chooses the target cell, then files move requests for the nearest suitable guards until their
// hit points cover the need. Returns how many requests were filed; 0 makes the caller wait.
int32_t cIA::gatherTroops(int32_t k, int32_t hpTer, int32_t hpAer) {
    tIaDefData& d = cur().def;
    sectorCacheX = sectorCacheY = -1;
    // Block 5 gives cell 44, the middle of its eight cells.
    int32_t best = kNoSector, tx = d.xAttack * 8 + 4, ty = d.yAttack * 8 + 4;
    const auto consider = [&](int32_t bx, int32_t by) {
        const int32_t v = sectorValue(bx, by, nullptr);
        if (v > best) {
            best = v;
            tx = bx * 8 + 4;
            ty = by * 8 + 4;
        }
    };
    // The attacked block is valued first, so it wins ties against the 5 x 5 blocks around it.
    consider(d.xAttack, d.yAttack);
    for (int32_t bx = d.xAttack - 2; bx <= d.xAttack + 2; ++bx)
        for (int32_t by = d.yAttack - 2; by <= d.yAttack + 2; ++by)
            if (blockOnMap(bx, by)) consider(bx, by);
    tIaTroopWork& w = d.troopWork[k];
    w.xTarget = uint8_t(tx);
    w.yTarget = uint8_t(ty);
    // Bit 0 stands for ground and bit 1 for air, as in attackLayers. With hostile ground strength
    // alone the mask is 1, and a unit that attacks just aircraft (2) is passed over.
    const int32_t needed = (hpTer > 0 ? 1 : 0) | (hpAer > 0 ? 2 : 0);
    // Every unit of the player may be a candidate: the list has no cap of its own.
    std::vector<tTroopCandidate> candidates;
    // The nested walk must be closed by endNestedUnitWalk, so the loop must not return early. If
    // it cannot begin, the list stays empty and 0 is returned.
    if (objectLists && objectLists->beginNestedUnitWalk()) {
        for (uint16_t id = objectLists->nextUnit(); id; id = objectLists->nextUnit()) {
            const tObject& o = objectPool[id];
            if (o.player != curIa || !isUnitObject(o) || insideCarrier(o)) continue;
            if (o.tipo == 0 || o.tipo == 1 || o.tipo == 25 || o.tipo == 31) continue;
            if (o.order.order != ORDEM_GUARD || o.stMoveGuard == ST_GUARD_ATACANDO ||
                o.stMoveGuard == ST_GUARD_ATACANDO_INDEFESO)
                continue;
            const uint16_t holder = uint16_t(objList[id].alloc);
            // A unit held by someone else is left alone, except when the holder is a request of
            // the attack module: defence may take those.
            if (holder != 0 && !(isRequest(holder) && reqList[holder].nMod == IAMOD_ATTACK)) continue;
            if ((attackLayers(id) & needed) == 0) continue;
            int32_t dist = manhattan(o.xCel, o.yCel, tx, ty);
            // Aircraft count half the distance, so one 36 cells away (18) goes ahead of a ground
            // unit at 20.
            if (!isGroundType(o.tipo)) dist >>= 1;
            candidates.push_back({id, dist});
        }
        objectLists->endNestedUnitWalk();
    }
    // The stable sort keeps units at equal distance in list order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const tTroopCandidate& a, const tTroopCandidate& b) { return a.distance < b.distance; });
    const int32_t need = int32_t(float(hpTer + hpAer) * kTroopFactor[difficultyIndex(difficulty)]);
    int32_t sent = 0, added = 0;
    for (const tTroopCandidate& c : candidates) {
        // Checked before each unit is added, so the last one may overshoot: a need of 500 met by
        // units of 200 hit points sends three.
        if (sent >= need) break;
        tIaStep r{};
        r.request = IAREQ_MOVE_UNIT;
        r.num = uint16_t(k + 1);
        r.transp[0] = c.unit;
        r.numTransp = 1;
        r.flag = 1;
        r.x = uint8_t(tx);
        r.y = uint8_t(ty);
        if (addRequest(curIa, IAMOD_DEF, r) == 0) break;  // the pool is full
        sent += objectPool[c.unit].hp;
        ++added;
    }
    return added;
}

// Reports true once none of the group's requests is waiting or taken. Failed and finished ones are
// removed on the way, so the granted ones left are the group itself.
bool cIA::troopsArrived(int32_t k) {
    bool waiting = false;
    cRequestWalk walk(*this, curIa, IAMOD_DEF);
    for (uint16_t r = walk.next(); r != 0; r = walk.next()) {
        const tIaStep& q = reqList[r];
        if (q.request != IAREQ_MOVE_UNIT || q.num != k + 1) continue;
        if (q.status == IAREQST_WAITING || q.status == IAREQST_TAKEN) waiting = true;
        else if (q.status == IAREQST_FAILED || q.status == IAREQST_FINISHED) removeRequest(curIa, IAMOD_DEF, r);
    }
    return !waiting;
}

bool cIA::retargetTroops(int32_t k) {
    tIaDefData& d = cur().def;
    tIaTroopWork& w = d.troopWork[k];
    // Starting from 0 keeps the old target when no block around the attack holds hostile hit
    // points.
    int32_t best = 0, tx = w.xTarget, ty = w.yTarget;
    for (int32_t bx = d.xAttack - 1; bx <= d.xAttack + 1; ++bx)
        for (int32_t by = d.yAttack - 1; by <= d.yAttack + 1; ++by) {
            if (!blockOnMap(bx, by)) continue;
            const int32_t v = hostileHp(curIa, bx, by);
            if (v > best) {
                best = v;
                tx = bx * 8 + 4;
                ty = by * 8 + 4;
            }
        }
    // Must be worked out before the two lines below overwrite the old target.
    const bool moved = tx != w.xTarget || ty != w.yTarget;
    w.xTarget = uint8_t(tx);
    w.yTarget = uint8_t(ty);
    bool present = false;
    cRequestWalk walk(*this, curIa, IAMOD_DEF);
    for (uint16_t r = walk.next(); r != 0; r = walk.next()) {
        const tIaStep& q = reqList[r];
        if (q.request != IAREQ_MOVE_UNIT || q.num != k + 1) continue;
        // By now the group has gathered, so a request that is not granted holds no usable unit and
        // is dropped.
        if (q.status != IAREQST_GRANTED) {
            removeRequest(curIa, IAMOD_DEF, r);
            continue;
        }
        present = true;
        // The order is given only when the target changes; repeating it on each run would keep
        // restarting the units' attack.
        if (moved) queueIaOrder(q.obj, ORDEM_ATTACK, tx, ty, 0);
    }
    return present;
}
