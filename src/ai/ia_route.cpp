// The computer player's moves: one order for a ground unit; for a flying one
// a route over the 8 x 8-cell blocks that keeps away from hostile anti-air
// fire, or a jump of the robot transport where it can make one.
#include <array>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "world/economy/research_tree.h"

using namespace iasupport;

namespace {

constexpr uint16_t kRouteUnvisited = 0xFFFF;
constexpr uint16_t kRouteMaxCost = 0xFFFE;
constexpr int32_t kRouteQueueMask = IA_BLOCK_PATH_QUEUE - 1;
constexpr int32_t kRouteTeleportResearch = 111;

// The walk back tries the straight neighbours first.
constexpr int32_t kRouteBackOrder[8] = {0, 2, 4, 6, 1, 3, 5, 7};

// Waypoint candidates of a block (centre, then the corners) and the weight of
// each neighbour's anti-air fire for them.
constexpr int32_t kRouteCandidateX[5] = {4, 0, 7, 7, 0};
constexpr int32_t kRouteCandidateY[5] = {4, 0, 0, 7, 7};
constexpr uint8_t kRouteCandidateWeight[5][8] = {
    {1, 1, 1, 1, 1, 1, 1, 1},
    {3, 0, 0, 0, 0, 0, 3, 3},
    {3, 3, 3, 0, 0, 0, 0, 0},
    {0, 0, 3, 3, 3, 0, 0, 0},
    {0, 0, 0, 0, 3, 3, 3, 0},
};
// The 5 x 5 kernel of a block's crossing cost.
constexpr uint8_t kRouteCostKernel[5][5] = {
    {1, 1, 1, 1, 1}, {1, 2, 2, 2, 1}, {1, 2, 3, 2, 1}, {1, 2, 2, 2, 1}, {1, 1, 1, 1, 1},
};

int32_t blockGridIndex(int32_t bx, int32_t by) { return bx * 32 + by; }

// The hostile anti-air firepower (c16) the player knows of in a block; 0 off the map.
int32_t iaAntiAirOf(int32_t player, int32_t bx, int32_t by) {
    if (!blockOnMap(bx, by) || !players || !players->state(player)) return 0;
    return uint16_t(players->state(player)->sectors[bx][by].hostileFireAir);
}

int32_t clampIaCell(int32_t v, int32_t size) { return v < size ? v : size - 1; }

}  // namespace

int32_t cIA::blockCost(int32_t bx, int32_t by) {
    int32_t sum = 0, counted = 0;
    for (int32_t dx = -2; dx <= 2; ++dx)
        for (int32_t dy = -2; dy <= 2; ++dy) {
            if (!blockOnMap(bx + dx, by + dy)) continue;
            sum += iaAntiAirOf(curIa, bx + dx, by + dy) * kRouteCostKernel[dx + 2][dy + 2];
            ++counted;
        }
    return counted ? sum / counted : 0;
}

bool cIA::hasTeleportBlocker(uint16_t transport) {
    if (!isObjectIdInRange(transport)) return false;
    const tObject& t = objectPool[transport];
    const int32_t n = t.get<uint8_t>(OFS_CARRIED_COUNT);
    for (int32_t k = 0; k < n && k < IA_MAX_TRANSP; ++k) {
        const uint16_t p = t.get<uint16_t>(OFS_UNIT_KIND + 2 * size_t(k));
        if (!isObjectIdInRange(p)) continue;
        const tObject& c = objectPool[p];
        if ((c.tipo == 1 || c.tipo == 31) && c.get<uint8_t>(OFS_CARRIED_COUNT) > 0) return true;
    }
    return false;
}

// Keeps the queue in increasing cost: the block goes behind the last one
// whose cost does not exceed its own.
void cIA::queueBlockPath(int32_t bx, int32_t by, uint16_t cost) {
    int32_t at = blockPathTail;
    while (at != blockPathHead) {
        const int32_t before = (at - 1) & kRouteQueueMask;
        const tIaBlockCell& b = blockPathQueue[before];
        if (blockPathGrid[blockGridIndex(b.x, b.y)] <= cost) break;
        blockPathQueue[at] = b;
        at = before;
    }
    blockPathQueue[at] = tIaBlockCell{uint8_t(bx), uint8_t(by)};
    blockPathTail = (blockPathTail + 1) & kRouteQueueMask;
}

// Least-cost flood over the blocks from the start until the target has a cost.
void cIA::searchBlockPath(int32_t startX, int32_t startY, int32_t targetX, int32_t targetY) {
    for (uint16_t& c : blockPathGrid) c = kRouteUnvisited;
    blockPathHead = blockPathTail = 0;
    blockPathGrid[blockGridIndex(startX, startY)] = 0;
    queueBlockPath(startX, startY, 0);
    while (blockPathGrid[blockGridIndex(targetX, targetY)] == kRouteUnvisited && blockPathHead != blockPathTail) {
        const tIaBlockCell b = blockPathQueue[blockPathHead];
        blockPathHead = (blockPathHead + 1) & kRouteQueueMask;
        const int32_t cost = blockPathGrid[blockGridIndex(b.x, b.y)];
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t nx = b.x + kNeighbourX[k], ny = b.y + kNeighbourY[k];
            if (!blockOnMap(nx, ny) || blockPathGrid[blockGridIndex(nx, ny)] != kRouteUnvisited) continue;
            const int32_t c = cost + blockCost(nx, ny) + 1;
            const uint16_t stored = uint16_t(c < kRouteMaxCost ? c : kRouteMaxCost);
            blockPathGrid[blockGridIndex(nx, ny)] = stored;
            queueBlockPath(nx, ny, stored);
        }
    }
}

// The blocks from the target back to the start, each the cheapest neighbour
// of the one before; returns their number (target first, start last).
int32_t cIA::walkBlockPathBack(int32_t startX, int32_t startY, int32_t targetX, int32_t targetY, tIaBlockCell* path) {
    int32_t x = targetX, y = targetY, n = 0;
    path[n++] = tIaBlockCell{uint8_t(x), uint8_t(y)};
    while ((x != startX || y != startY) && n < IA_BLOCK_PATH_QUEUE) {
        int32_t best = blockPathGrid[blockGridIndex(x, y)], bx = -1, by = -1;
        for (int32_t k : kRouteBackOrder) {
            const int32_t nx = x + kNeighbourX[k], ny = y + kNeighbourY[k];
            if (blockOnMap(nx, ny) && blockPathGrid[blockGridIndex(nx, ny)] < best) {
                best = blockPathGrid[blockGridIndex(nx, ny)];
                bx = nx;
                by = ny;
            }
        }
        if (bx < 0) break;
        x = bx;
        y = by;
        path[n++] = tIaBlockCell{uint8_t(x), uint8_t(y)};
    }
    return n;
}

bool cIA::teleportInstead(uint16_t unit, int32_t targetCost) {
    const tObject& o = objectPool[unit];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    return o.tipo == 32 && !(o.flags & OBJF_HOLOGRAM) && (o.sp >> 16) >= t.abilityCost && researchTree &&
           researchTree->isCompleted(kRouteTeleportResearch, o.player) && targetCost > 7 && !hasTeleportBlocker(unit);
}

void cIA::moveUnit(uint16_t unit, int32_t x, int32_t y, bool queued, bool attackMove) {
    if (!isObjectIdInRange(unit)) return;
    const tObject& o = objectPool[unit];
    const uint8_t code = uint8_t((attackMove ? ORDEM_ATTACK : ORDEM_MOVE) | (queued ? ORDER_QUEUE_BEHIND : 0));
    if (typeInfoOrEmpty(o.tipo).ground == 1) {
        queueIaOrder(unit, code, x, y, 0);
        return;
    }
    const int32_t sbx = o.xCel / 8, sby = o.yCel / 8, tbx = x / 8, tby = y / 8;
    if (!blockOnMap(sbx, sby) || !blockOnMap(tbx, tby)) {
        queueIaOrder(unit, code, x, y, 0);
        return;
    }
    searchBlockPath(sbx, sby, tbx, tby);
    if (teleportInstead(unit, blockPathGrid[blockGridIndex(tbx, tby)])) {
        queueIaOrder(unit, uint8_t(ORDEM_TELEPORT | (queued ? ORDER_QUEUE_BEHIND : 0)), x, y, 0);
        return;
    }
    std::array<tIaBlockCell, IA_BLOCK_PATH_QUEUE> path;
    const int32_t n = walkBlockPathBack(sbx, sby, tbx, tby, path.data());
    int32_t prevX = o.xCel, prevY = o.yCel;
    bool given = false;
    // path[n - 1] is the start block, path[0] the target block.
    for (int32_t k = n - 2; k >= 1; --k) {
        const int32_t bx = path[k].x, by = path[k].y;
        int32_t bestCost = 0, bestDist = 0, wx = 0, wy = 0;
        for (int32_t c = 0; c < 5; ++c) {
            int32_t cost = 0;
            for (int32_t nb = 0; nb < 8; ++nb)
                cost += iaAntiAirOf(curIa, bx + kNeighbourX[nb], by + kNeighbourY[nb]) * kRouteCandidateWeight[c][nb];
            const int32_t cx = clampIaCell(bx * 8 + kRouteCandidateX[c], battleMapSize.width);
            const int32_t cy = clampIaCell(by * 8 + kRouteCandidateY[c], battleMapSize.height);
            const int32_t dist = manhattan(cx, cy, prevX, prevY);
            if (c == 0 || cost < bestCost || (cost == bestCost && dist < bestDist)) {
                bestCost = cost;
                bestDist = dist;
                wx = cx;
                wy = cy;
            }
        }
        queueIaOrder(unit, uint8_t(code | (given || queued ? ORDER_QUEUE_BEHIND : 0)), wx, wy, 0);
        given = true;
        prevX = wx;
        prevY = wy;
    }
    queueIaOrder(unit, uint8_t(code | (given || queued ? ORDER_QUEUE_BEHIND : 0)), x, y, 0);
}
