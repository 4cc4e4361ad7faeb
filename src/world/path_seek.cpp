// The searches of moving units: the goal-directed seek with its heading
// penalty, the straight-line probe, the first-step trace, goal adjustment by
// ring walks, the safe-cell search and the queries on the last search.
#include <cstdlib>
#include <cstring>

#include "base/empty_hook.h"
#include "base/random.h"
#include "objects/object.h"
#include "world/move_grid.h"
#include "world/move_unit.h"

namespace {

// Accepts 224 to 254 and 256 but leaves out 255. Goal adjustment uses it to keep a ground goal on
// a cell that an object of such a type occupies, where an ordinary occupant would push the goal
// aside.
bool isSpecialGoalType(int type) { return (type >= 224 && type <= 254) || type == 256; }

// Extra cost of direction d from (x, y) toward the goal: 0 toward it on the
// dominant axis, 2 across, 5 away.
constexpr uint8_t kPenalty[4][8] = {
    {5, 5, 2, 0, 0, 0, 2, 5},  // y dominant, goal below or level
    {0, 0, 2, 5, 5, 5, 2, 0},  // y dominant, goal above
    {2, 0, 0, 0, 2, 5, 5, 5},  // x dominant, goal right or level
    {2, 5, 5, 5, 2, 0, 0, 0},  // x dominant, goal left
};
// The comparison is strict, so equal distances count as y dominant. From (10, 10) to (13, 12) the
// distances are 3 and 2, which picks row 2: directions 1, 2 and 3 cost nothing, 0 and 4 cost 2,
// the rest 5.
const uint8_t* penaltyRow(int x, int y, int gx, int gy) {
    if (std::abs(x - gx) > std::abs(y - gy)) return kPenalty[x <= gx ? 2 : 3];
    return kPenalty[y <= gy ? 0 : 1];
}

// Index offsets of the eight neighbours (index = x * 256 + y).
constexpr int kNeighbourOffset[8] = {-1, 255, 256, 257, 1, -255, -256, -257};

int manhattan(int ax, int ay, int bx, int by) { return std::abs(ax - bx) + std::abs(ay - by); }

}  // namespace

// Spreads outward from the unit's next cell through cost buckets and answers 1 once the goal is
// written, 0 otherwise. The costs and first directions stay in the search grid, where
// traceFirstStep, nearestReachedCell and the sector queries read them, so those must run before
// another search overwrites them.
int cMoveGrid::seek(uint16_t unit, int gx, int gy) {
    const tObject& o = objectPool[unit];
    const int layer = objectLayer(o);
    const bool danger = !moveunit::ignoresDanger(o);
    const int sx = o.xNext, sy = o.yNext;
    resetQueue(sx, sy);
    bool reached = false;
    const uint8_t* pen = penaltyRow(sx, sy, gx, gy);
    for (int d : kExpansionOrder) {
        const int nx = sx + kDirX[d], ny = sy + kDirY[d];
        if (!cellFree(layer, nx, ny)) continue;
        const int c = pen[d] + stepCost(layer, nx, ny, danger);
        // Each seed records its own direction and later cells inherit it, so the goal's entry
        // names the step to take from the start.
        written(cCellGrid::index(nx, ny)) = {uint16_t(c), uint16_t(d)};
        // Seeds go to the bucket of their own cost; curCost only records
        // that something was seeded.
        pushSeed(nx, ny, c);
        curCost = c;
        reached = reached || (nx == gx && ny == gy);
    }
    // All eight neighbours are closed to the unit, so there is nothing to expand.
    if (queueCount == 0) return 0;
    curBucket = 1;
    // Expansions run on cell indices: only interior cells are expanded (the
    // masks close everything else), so a neighbour's index never wraps.
    const uint8_t* masks = blockMask[layer];
    const uint8_t* costs = dangerCost[layer];
    const int goal = cCellGrid::index(gx, gy);
    // The search stops when the goal is first written, not when it would be popped. The route
    // found is therefore a good one but not necessarily the cheapest.
    while (!reached && queueCount > 0) {
        int x = 0, y = 0;
        pop(x, y);
        const int here = cCellGrid::index(x, y);
        const uint16_t first = searchGrid[here].firstDir;
        const uint8_t blocked = masks[here];
        pen = penaltyRow(x, y, gx, gy);
        for (int d : kExpansionOrder) {
            if ((blocked >> d) & 1) continue;
            const int n = here + kNeighbourOffset[d];
            // The heading penalty is added at each step, beside the cell's own cost. At a current
            // cost of 4, a step across (2) onto a cell of cost 1 gives 7. A unit that ignores
            // danger pays 1 for the cell whatever the table holds.
            const int fresh = saturateCost(curCost + pen[d] + (danger ? costs[n] : 1));
            tSearchEntry& e = searchGrid[n];
            // An equal cost does not replace the entry, so the earlier arrival keeps its first
            // direction and kExpansionOrder decides ties.
            if (e.cost <= fresh) continue;
            noteWritten(n);
            e = {uint16_t(fresh), first};
            // The index splits back into x (high byte) and y (low byte): 1287 is (5, 7). A refused
            // push ends the whole search.
            if (!push(n >> 8, n & 0xFF, fresh)) return reached ? 1 : 0;
            reached = reached || n == goal;
        }
        ++expansions;
    }
    return reached ? 1 : 0;
}

// Walks a Bresenham line to the goal and answers the direction of its first step, or -1 when the
// unit is already there or a cell on the way is closed or dangerous to it. The line state is kept
// in the object, so successive calls continue one line instead of starting a new one from each
// cell.
int cMoveGrid::probeLine(uint16_t unit, int gx, int gy) {
    static constexpr uint8_t kAxis[8] = {0, 6, 4, 6, 0, 2, 4, 2};
    static constexpr uint8_t kDiag[8] = {7, 7, 5, 5, 1, 1, 3, 3};
    tObject& o = objectPool[unit];
    const int x0 = o.xNext, y0 = o.yNext;
    if (x0 == gx && y0 == gy) return -1;
    if (o.flags & OBJF_RESTART_LINE) {
        o.flags &= ~OBJF_RESTART_LINE;
        const int dx = gx - x0, dy = gy - y0;
        const int adx = std::abs(dx), ady = std::abs(dy);
        const int major = adx > ady ? adx : ady;
        const int minor = adx > ady ? ady : adx;
        // With the goal 5 right and 2 down the index is 4 + 2 + 1 = 7: axis direction 2, diagonal
        // 3. The error starts at -1, grows by 4 on an axis step and falls by 6 on a diagonal one,
        // giving axis, diagonal, axis, diagonal, axis.
        const int index = 4 * (gx > x0) + 2 * (gy > y0) + (adx > ady);
        moveunit::setLine(o, {int16_t(2 * minor - major), int16_t(2 * (minor - major)), int16_t(2 * minor),
                              kAxis[index], kDiag[index]});
    }
    moveunit::tLineState line = moveunit::line(o);
    const int layer = objectLayer(o);
    const bool danger = !moveunit::ignoresDanger(o);
    int x = x0, y = y0;
    int e = line.error;
    int firstDir = -1, firstError = 0;
    // A line toward the goal meets it within 255 steps; one that does not
    // (a goal changed under a kept line) gives up at the map's size.
    for (int walked = 0; walked < kGridSize && !(x == gx && y == gy); ++walked) {
        const int d = e < 0 ? line.axisDir & 7 : line.diagDir & 7;
        e += e < 0 ? line.axisInc : line.diagInc;
        const int nx = x + kDirX[d], ny = y + kDirY[d];
        const bool blocked = walked == 0 ? !cellFree(layer, nx, ny) : moveBlocked(layer, x, y, d);
        // The whole line is tested but the caller gets one step, so the error after that step is
        // what must be kept for the next call.
        if (walked == 0) { firstDir = d; firstError = e; }
        // A straight line cannot bend around danger, so a single cell costing more than 1 rejects
        // it.
        if (blocked || (danger && stepCost(layer, nx, ny, true) > 1)) return -1;
        x = nx & 255;
        y = ny & 255;
    }
    if (!(x == gx && y == gy)) return -1;
    // Reached only by a clear line; a failed probe does not advance the stored error.
    line.error = int16_t(firstError);
    moveunit::setLine(o, line);
    return firstDir;
}

// Follows falling costs back from the goal to the unit, among cells that share the goal's first
// direction, and answers that direction. It needs the grid as the last seek for this unit left it.
int cMoveGrid::traceFirstStep(int gx, int gy, uint16_t unit) {
    static constexpr int kOrder[8] = {0, 2, 4, 6, 1, 3, 5, 7};
    const tObject& o = objectPool[unit];
    const uint16_t f = firstDir(gx, gy);
    // A goal the last seek never reached has no first step.
    if (f > 7) return -1;
    // The walk back steps only onto cells marked f, so the unit's own cell needs the mark for the
    // walk to end there.
    written(cCellGrid::index(o.xNext, o.yNext)).firstDir = f;
    int x = gx & 255, y = gy & 255;
    for (int walked = 1; !(x == o.xNext && y == o.yNext) && walked <= kGridCells; ++walked) {
        // Intermediate goals are pushed from the far end first. On a route of 20 steps they lie 8
        // and 17 cells back from the goal, so the last one pushed is the nearest to the unit.
        if (walked % 9 == 0) pushGoal(unit, x, y);
        uint16_t best = cost(x, y);
        int bx = -1, by = -1;
        for (int d : kOrder) {
            const tSearchEntry& n = searchGrid[cCellGrid::index(x + kDirX[d], y + kDirY[d])];
            // The cost must fall strictly, so the walk cannot circle. Straight directions come
            // first in kOrder and win ties against diagonals.
            if (n.firstDir == f && n.cost < best) { best = n.cost; bx = x + kDirX[d]; by = y + kDirY[d]; }
        }
        if (bx < 0) break;
        x = bx & 255;
        y = by & 255;
    }
    return f;
}

// Rings 1..255 around (x, y) over the interior; the first ring with an
// accepted cell answers with its cell nearest to the centre, then nearest to
// (keyX, keyY), then first met. False (cell unchanged) when no ring has one.
bool cMoveGrid::ringWalk(int& x, int& y, bool (*accept)(const cMoveGrid&, int, int, const void*), const void* ctx,
                         int keyX, int keyY) const {
    const int cx = x, cy = y;
    for (int k = 1; k <= kMaxRing; ++k) {
        int bestX = -1, bestY = -1, bestA = 0, bestB = 0;
        auto visit = [&](int px, int py) {
            if (px <= 0 || py <= 0 || px >= width_ - 1 || py >= height_ - 1) return;
            if (!accept(*this, px, py, ctx)) return;
            // Within ring k this distance runs from k at the middle of a side to 2k at a corner,
            // so cells straight across from the centre win over corners.
            const int a = manhattan(px, py, cx, cy), b = manhattan(px, py, keyX, keyY);
            if (bestX < 0 || a < bestA || (a == bestA && b < bestB)) { bestX = px; bestY = py; bestA = a; bestB = b; }
        };
        // Each side starts past the corner the previous one covered, so no cell is visited twice:
        // ring 1 takes 3 + 2 + 2 + 1 = 8 cells. The centre itself is not tested.
        for (int px = cx - k; px <= cx + k; ++px) visit(px, cy - k);
        for (int py = cy - k + 1; py <= cy + k; ++py) visit(cx + k, py);
        for (int px = cx + k - 1; px >= cx - k; --px) visit(px, cy + k);
        for (int py = cy + k - 1; py >= cy - k + 1; --py) visit(cx - k, py);
        if (bestX >= 0) {
            x = bestX;
            y = bestY;
            return true;
        }
    }
    return false;
}

namespace {

// Passed to goalCellAccepted through ringWalk's untyped context pointer, so the two must agree on
// this type.
struct tGoalTest {
    int layer;
    bool acceptSpecial;
    int ownX, ownY;  // always acceptable
};

// In the air only a reservation rules a cell out. On the ground the terrain class must be 0 too,
// unless a special object makes the cell acceptable first.
bool goalCellAccepted(const cMoveGrid& grid, int x, int y, const void* ctx) {
    (void)grid;
    const tGoalTest& t = *static_cast<const tGoalTest*>(ctx);
    if (x == t.ownX && y == t.ownY) return true;
    if (t.layer == LAYER_AIR) return !cellGrid->reserved(LAYER_AIR, x, y);
    if (t.acceptSpecial) {
        const uint16_t id = cellGrid->objTer(x, y);
        if (id != 0 && isSpecialGoalType(objectPool[id].tipo)) return true;
    }
    return !cellGrid->reserved(LAYER_GROUND, x, y) && cellGrid->terrainClass(x, y) == 0;
}

bool cellReached(const cMoveGrid& grid, int x, int y, const void*) { return grid.cost(x, y) != kUnreached; }

}  // namespace

// Moves the goal only when it cannot serve as it stands, to the nearest ring with an acceptable
// cell, ties going toward the unit. When no ring has one the goal stays unchanged, so callers
// cannot take the result as free.
void cMoveGrid::adjustGoal(uint16_t unit, int& x, int& y, bool acceptSpecial) {
    const tObject& o = objectPool[unit];
    const tGoalTest test{objectLayer(o), acceptSpecial, o.xNext, o.yNext};
    // The unit's own claim on its next cell is no obstacle to it.
    if (x == o.xNext && y == o.yNext) return;
    if (test.layer == LAYER_GROUND && acceptSpecial) {
        const uint16_t id = cellGrid->objTer(x, y);
        if (id != 0 && isSpecialGoalType(objectPool[id].tipo)) return;
    }
    if (cellFree(test.layer, x, y)) return;
    ringWalk(x, y, goalCellAccepted, &test, o.xNext, o.yNext);
}

// The ground version for a start point without a unit: the start takes the place of the unit's own
// cell and also settles ties.
void cMoveGrid::adjustGoalGround(int& x, int& y, int startX, int startY, bool acceptSpecial) {
    const tGoalTest test{LAYER_GROUND, acceptSpecial, startX, startY};
    if (x == startX && y == startY) return;
    if (acceptSpecial) {
        const uint16_t id = cellGrid->objTer(x, y);
        if (id != 0 && isSpecialGoalType(objectPool[id].tipo)) return;
    }
    if (cellFree(LAYER_GROUND, x, y)) return;
    ringWalk(x, y, goalCellAccepted, &test, startX, startY);
}

// The rings start at distance 1, so the given cell is not considered, even if it was reached
// itself.
void cMoveGrid::nearestReachedCell(int& x, int& y, int unitX, int unitY) {
    ringWalk(x, y, cellReached, nullptr, unitX, unitY);
}

// Spreads by danger cost alone, with no goal, and picks at random among the cells found with step
// cost 1. Answers 0 with the unit's own cell when there are none.
int cMoveGrid::findSafeCell(uint16_t unit, int& x, int& y) {
    const tObject& o = objectPool[unit];
    const int layer = objectLayer(o);
    const int sx = o.xNext, sy = o.yNext;
    resetQueue(sx, sy);
    tCellNode candidates[128];
    int count = 0, queued = 0;
    auto note = [&](int nx, int ny) {
        if (count < 128 && stepCost(layer, nx, ny, true) == 1) candidates[count++] = {uint8_t(nx), uint8_t(ny), 0};
    };
    for (int d : kExpansionOrder) {
        const int nx = sx + kDirX[d], ny = sy + kDirY[d];
        if (!cellFree(layer, nx, ny)) continue;
        const int c = stepCost(layer, nx, ny, true);
        written(cCellGrid::index(nx, ny)).cost = uint16_t(c);
        if (!pushSeed(nx, ny, c)) break;
        ++queued;
        note(nx, ny);
    }
    curBucket = 1;
    // The limit is checked between expansions, and one expansion queues at most 8 cells, so at
    // most 57 are queued and the 128 candidates are never filled.
    while (queueCount > 0 && queued < 50 && !queueRanOut_) {
        int px = 0, py = 0;
        pop(px, py);
        for (int d : kExpansionOrder) {
            const int nx = px + kDirX[d], ny = py + kDirY[d];
            const int fresh = saturateCost(curCost + stepCost(layer, nx, ny, true));
            const int n = cCellGrid::index(nx, ny);
            tSearchEntry& e = searchGrid[n];
            if (e.cost <= fresh) continue;
            noteWritten(n);
            if (!moveBlocked(layer, px, py, d)) {
                if (!push(nx, ny, fresh)) break;
                ++queued;
                note(nx, ny);
            }
            // A blocked cell gets its cost as well, though it is not queued, so it is passed over
            // when met again at no lower cost.
            e.cost = uint16_t(fresh);
        }
        ++expansions;
    }
    if (count == 0) {
        x = sx;
        y = sy;
        return 0;
    }
    const int pick = rnd->nextInt(count);
    x = candidates[pick].x;
    y = candidates[pick].y;
    return 1;
}

// The arguments come in as sector coordinates and go out as cell coordinates: sector 3 covers
// cells 24 to 31. One pass counts the reached cells, a second stops at the drawn one; without any,
// the answer is the cell at offset 4, here 28.
void cMoveGrid::randomReachedCell(int& sectorX, int& sectorY) {
    const int bx = (sectorX & 31) * 8, by = (sectorY & 31) * 8;
    int count = 0;
    for (int x = bx; x < bx + 8; ++x)
        for (int y = by; y < by + 8; ++y) count += cost(x, y) != kUnreached;
    int n = rnd->nextInt(count);
    for (int x = bx; x < bx + 8; ++x)
        for (int y = by; y < by + 8; ++y)
            if (cost(x, y) != kUnreached && n-- == 0) {
                sectorX = x;
                sectorY = y;
                return;
            }
    sectorX = bx + 4;
    sectorY = by + 4;
}

// Tells whether the last search covered the sector: one open cell left unreached fails it, since
// part of the sector is then cut off.
int cMoveGrid::isSectorOpen(int sectorX, int sectorY) const {
    if (!sectorFlag(sectorX, sectorY)) return 0;
    const int bx = (sectorX & 31) * 8, by = (sectorY & 31) * 8;
    int open = 0;
    for (int x = bx; x < bx + 8; ++x)
        for (int y = by; y < by + 8; ++y) {
            if (cellGrid->terrainClass(x, y) != 0 || cellGrid->reserved(LAYER_GROUND, x, y)) continue;
            if (cost(x, y) == kUnreached) return 0;
            ++open;
        }
    // At least 48 of the 64 cells, three quarters, must be open.
    return open >= 48 ? 1 : 0;
}
