// The shared search workspace (cost grid, 256-bucket queue, sector flags,
// expansion budget) and the least-cost searches that run on it.
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/empty_hook.h"
#include "base/random.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/map/map_size.h"
#include "world/movement/move_grid.h"
#include "world/movement/move_unit.h"
#include "world/mirror_check.h"

namespace {

// The footprint code of the cells a gatherer docks at to unload.
constexpr uint8_t kDockEntry = 3;

// Whether the drop-off can be docked at: one of its dock cells lies on open
// ground inside the map (a type that names no dock cell is not judged by
// them). A drop-off built against the map's edge can have every dock cell
// outside it: gatherers sent there found no cell to unload at, turned back
// and were sent to it again on every turn, loaded, for good.
bool dockOnOpenGround(const tObject& b) {
    const tTypeInfo& t = typeInfoOrEmpty(b.tipo);
    bool named = false;
    for (int n = 0; n < kFootprintColumns; ++n)
        for (int j = 0; j < kFootprintRows; ++j) {
            if (t.footprint[n][j] != kDockEntry) continue;
            named = true;
            const int x = b.xCel - 3 + n, y = b.yCel - 4 + j;
            if (battleMapSize.interior(x, y) && cellGrid->terrainClass(x, y) == 0) return true;
        }
    return !named;
}

// The checking build's test of the written rows: a reset leaves every entry
// unreached but the start's cost.
bool clearedBut(const tSearchEntry* grid, int start) {
    for (int i = 0; i < kGridCells; ++i)
        if ((i != start && grid[i].cost != kUnreached) || grid[i].firstDir != 0xFFFF) return false;
    return grid[start].cost == 0;
}

}  // namespace

// --- the bucket queue ---

void cMoveGrid::resetQueue(int startX, int startY) {
    // A search spreads over a patch of the map: only the band of rows it
    // wrote is cleared in each group of columns it wrote.
    if (writtenColumns_ != 0 && writtenRows_ != 0) {
        const int first = std::countr_zero(writtenRows_) * 32;
        const int end = std::bit_width(writtenRows_) * 32;
        constexpr int kGroup = 4 * kGridSize;
        for (uint64_t groups = writtenColumns_; groups != 0; groups &= groups - 1) {
            tSearchEntry* const group = searchGrid + std::countr_zero(groups) * kGroup;
            if (end - first == kGridSize) {
                std::memset(group, 0xFF, kGroup * sizeof(tSearchEntry));
                continue;
            }
            for (int column = 0; column < 4; ++column)
                std::memset(group + column * kGridSize + first, 0xFF, size_t(end - first) * sizeof(tSearchEntry));
        }
    }
    const int start = cCellGrid::index(startX, startY);
    searchGrid[start].cost = 0;
    writtenColumns_ = columnGroupBit(start);
    writtenRows_ = rowBandBit(start);
    VESKARN_MIRROR_CHECK(clearedBut(searchGrid, start), "the search grid's written rows");
    curCost = 0;
    queueCount = 0;
    curBucket = 0;
    std::memset(bucketHead, 0, sizeof bucketHead);
    queueFree = 0;
    queueUnused_ = 1;
    queueRanOut_ = false;
}

void cMoveGrid::payExpansionDebt() { expansions = expansions > kExpansionBudget ? expansions - kExpansionBudget : 0; }

// --- search ---

// The checks before a search; -1 goes on to search, any other value is the
// answer. `result` is the answer the search starts from. A path search goes
// on toward the adjusted goal, which it writes back into the query.
int cMoveGrid::searchEntry(tPathQuery& q, int& result) {
    const tObject* unit = isObjectIdInRange(q.object) ? &objectPool[q.object] : nullptr;
    switch (q.mode) {
    case SEARCH_DROPOFF_A:
    case SEARCH_DROPOFF_B: {
        if (!unit) return 0;
        if (!moveGridHooks.totalOfType) {
            reportEmptyHook("moveGrid.totalOfType");
            return 0;
        }
        const int a = q.mode == SEARCH_DROPOFF_A ? 15 : 39;
        const int b = q.mode == SEARCH_DROPOFF_A ? 12 : 36;
        if (moveGridHooks.totalOfType(a, unit->player) == 0 && moveGridHooks.totalOfType(b, unit->player) == 0)
            return 0;
        return -1;
    }
    case SEARCH_PATH:
    case SEARCH_PATH_CHECKED: {
        // Both back-trace or adjust around a unit: without one there is no path.
        if (!unit) return 0;
        int tx = q.targetX, ty = q.targetY;
        if (unit->xCel == tx && unit->yCel == ty) return 1;
        adjustGoal(uint16_t(q.object), tx, ty, true);
        if (unit->xCel == tx && unit->yCel == ty) return 1;
        q.targetX = tx;
        q.targetY = ty;
        return -1;
    }
    case SEARCH_SECTORS:
        if (!unit || expansions > kExpansionBudget) return 0;
        if (objectLayer(*unit) == LAYER_AIR) {
            std::memset(sectorReached, 1, sizeof sectorReached);
            return 1;
        }
        std::memset(sectorReached, 0, sizeof sectorReached);
        markSector(unit->xCel, unit->yCel);
        result = 1;
        return -1;
    case SEARCH_PATH_FROM: {
        if (q.startX == q.targetX && q.startY == q.targetY) return 1;
        int tx = q.targetX, ty = q.targetY;
        adjustGoalGround(tx, ty, q.startX, q.startY, true);
        if (q.startX == tx && q.startY == ty) return 1;
        q.targetX = tx;
        q.targetY = ty;
        return -1;
    }
    case SEARCH_SECTORS_FROM:
        std::memset(sectorReached, 0, sizeof sectorReached);
        result = 1;
        return -1;
    default:
        return 0;
    }
}

bool cMoveGrid::evaluateDropOff(const tPathQuery& q, int x, int y, uint32_t pathCost, int& result) {
    const uint16_t id = cellGrid->objTer(x, y);
    if (id == 0) return false;
    const tObject& b = objectPool[id];
    const tObject& unit = objectPool[q.object];
    const int heavy = q.mode == SEARCH_DROPOFF_A ? 12 : 36;
    const int light = q.mode == SEARCH_DROPOFF_A ? 15 : 39;
    if ((b.tipo != heavy && b.tipo != light) || b.player != unit.player) return false;
    if (b.state == ST_DEMOLISHED || b.state == ST_INCOMPLETE || b.freeze != 0 || !dockOnOpenGround(b)) return false;
    if (!moveGridHooks.dropOffWeight) {
        reportEmptyHook("moveGrid.dropOffWeight");
        return false;
    }
    const uint32_t loads = uint32_t(b.get<int32_t>(OFS_STORED)) + uint32_t(b.get<int32_t>(OFS_STORED + 4)) +
                           uint32_t(b.get<int32_t>(OFS_STORED + 8));
    const uint32_t k = b.tipo == heavy ? 2 : 1;
    const uint32_t score = loads * k + ((moveGridHooks.dropOffWeight(b.tipo) * pathCost) >> 5);
    if (score >= bestScore_) return false;
    bestScore_ = score;
    result = id;
    return true;
}

// -1 goes on to expand; any other value is the answer.
int cMoveGrid::searchSeed(const tPathQuery& q, int layer, int sx, int sy, bool danger, int& result) {
    auto seen = [&](int nx, int ny, int step) {
        switch (q.mode) {
        case SEARCH_DROPOFF_A:
        case SEARCH_DROPOFF_B: evaluateDropOff(q, nx, ny, uint32_t(step), result); break;
        case SEARCH_SECTORS:
        case SEARCH_SECTORS_FROM:
            if (cellFree(layer, nx, ny)) markSector(nx, ny);
            break;
        default:
            if (nx == q.targetX && ny == q.targetY) return 1;
            break;
        }
        return int(EXPAND_ON);
    };
    const int seeded = seedNeighbours(layer, sx, sy, danger, seen, [](int, int) {});
    return seeded == EXPAND_QUEUE_FULL ? result : seeded;
}

// Runs the queue dry; -1 never comes back from here.
int cMoveGrid::searchExpand(const tPathQuery& q, int layer, bool danger, int result) {
    const int limit = std::abs(q.limit);
    const bool pathMode = q.mode == SEARCH_PATH || q.mode == SEARCH_PATH_FROM || q.mode == SEARCH_PATH_CHECKED;
    auto improved = [&](int nx, int ny, int fresh, bool blocked) {
        if (q.mode == SEARCH_DROPOFF_A || q.mode == SEARCH_DROPOFF_B) {
            evaluateDropOff(q, nx, ny, uint32_t(fresh), result);
            return result != 0 && curCost >= 24 ? result : int(EXPAND_ON);
        }
        if (pathMode) {
            if (nx == q.targetX && ny == q.targetY) return q.mode == SEARCH_PATH_CHECKED ? traceChecked(q) : curCost;
            return limit != 0 && curCost >= limit ? 0 : int(EXPAND_ON);
        }
        if (!blocked) markSector(nx, ny);
        return limit != 0 && curCost >= limit ? 1 : int(EXPAND_ON);
    };
    while (queueCount > 0) {
        const int expanded = expandNext(layer, danger, improved, [](int, int) {});
        if (expanded == EXPAND_QUEUE_FULL) return pathMode ? 0 : result;
        if (expanded != EXPAND_ON) return expanded;
        countExpansion();
    }
    return pathMode ? 0 : result;
}

uint16_t cMoveGrid::search(tPathQuery q) {
    int result = 0;
    const int early = searchEntry(q, result);
    if (early >= 0) return uint16_t(early);
    int layer = LAYER_GROUND;
    int sx = q.startX;
    int sy = q.startY;
    if (isObjectIdInRange(q.object)) {
        const tObject& unit = objectPool[q.object];
        layer = objectLayer(unit);
        sx = unit.xNext;
        sy = unit.yNext;
    } else if (q.mode == SEARCH_SECTORS_FROM) {
        if (!moveGridHooks.findFreeGroundCell) reportEmptyHook("moveGrid.findFreeGroundCell");
        else moveGridHooks.findFreeGroundCell(&sx, &sy);
        markSector(sx, sy);
    }
    if (q.mode == SEARCH_SECTORS_FROM && isObjectIdInRange(q.object)) markSector(sx, sy);
    const bool danger = q.limit >= 0;
    resetQueue(sx, sy);
    bestScore_ = uint32_t(INT32_MAX);
    const int seeded = searchSeed(q, layer, sx, sy, danger, result);
    if (seeded >= 0) return uint16_t(seeded);
    curBucket = 1;
    return uint16_t(searchExpand(q, layer, danger, result));
}

// Walks back from the target along the lowest costs and refuses a path that
// crosses a sector the owner knows to be dangerous (other than the two ends').
int cMoveGrid::traceChecked(const tPathQuery& q) {
    static constexpr int kOrder[8] = {6, 4, 2, 0, 7, 5, 3, 1};
    const tObject& unit = objectPool[q.object];
    const int result = curCost;
    int x = q.targetX, y = q.targetY;
    // Costs fall strictly toward the start; the bound only guards saturated ones.
    for (int walked = 0; walked < kGridCells; ++walked) {
        if (x == unit.xNext && y == unit.yNext) return result;
        int bx = x, by = y;
        uint16_t best = kUnreached;
        for (int d : kOrder) {
            const uint16_t c = cost(x + kDirX[d], y + kDirY[d]);
            if (c < best) { best = c; bx = x + kDirX[d]; by = y + kDirY[d]; }
        }
        if (best == kUnreached) return 0;
        x = bx & 255;
        y = by & 255;
        const int sx = x >> 3, sy = y >> 3;
        const bool ownEnd = (sx == unit.xNext >> 3 && sy == unit.yNext >> 3) ||
                            (sx == (q.targetX & 255) >> 3 && sy == (q.targetY & 255) >> 3);
        if (ownEnd) continue;
        if (!moveGridHooks.sectorThreat) {
            reportEmptyHook("moveGrid.sectorThreat");
            continue;
        }
        if (moveGridHooks.sectorThreat(unit.player, sx, sy) != 0) return 0;
    }
    return 0;
}
