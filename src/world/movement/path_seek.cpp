// The searches of moving units: the goal-directed seek with its heading
// penalty, the straight-line probe, the first-step trace, goal adjustment by
// ring walks, the safe-cell search and the queries on the last search.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/empty_hook.h"
#include "base/random.h"
#include "objects/object.h"
#include "world/movement/move_grid.h"
#include "world/movement/move_unit.h"
#include "world/mirror_check.h"

// The switch is g++'s own; other compilers keep their choice.
#if defined(__GNUC__) && !defined(__clang__)
#define SEEK_NO_SLP_VECTORIZE __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define SEEK_NO_SLP_VECTORIZE
#endif

namespace {

bool isSpecialGoalType(int type) { return (type >= 224 && type <= 254) || type == 256; }

// Extra cost of direction d from (x, y) toward the goal: 0 toward it on the
// dominant axis, 2 across, 5 away.
constexpr uint8_t kPenalty[4][8] = {
    {5, 5, 2, 0, 0, 0, 2, 5},  // y dominant, goal below or level
    {0, 0, 2, 5, 5, 5, 2, 0},  // y dominant, goal above
    {2, 0, 0, 0, 2, 5, 5, 5},  // x dominant, goal right or level
    {2, 5, 5, 5, 2, 0, 0, 0},  // x dominant, goal left
};
// The row of kPenalty for a cell (dx, dy) away from the goal: the dominant
// axis (|dx| > |dy|, compared as squares) and the goal's side along it.
constexpr int penaltyRowOf(int dx, int dy) { return dx * dx > dy * dy ? 2 + (dx > 0) : (dy > 0); }
int penaltyRowIndex(int x, int y, int gx, int gy) { return penaltyRowOf(x - gx, y - gy); }
const uint8_t* penaltyRow(int x, int y, int gx, int gy) { return kPenalty[penaltyRowIndex(x, y, gx, gy)]; }

// Index offsets of the eight neighbours (index = x * 256 + y).
constexpr int kNeighbourOffset[8] = {-1, 255, 256, 257, 1, -255, -256, -257};

// The same tables by position in the expansion order, and direction bit
// masks turned into masks by that position, so that the directions a cell
// improves come out lowest bit first.
constexpr std::array<int, 8> kOrderedOffset = [] {
    std::array<int, 8> t{};
    for (int k = 0; k < 8; ++k) t[k] = kNeighbourOffset[kExpansionOrder[k]];
    return t;
}();
constexpr std::array<std::array<uint8_t, 8>, 4> kOrderedPenalty = [] {
    std::array<std::array<uint8_t, 8>, 4> t{};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 8; ++k) t[row][k] = kPenalty[row][kExpansionOrder[k]];
    return t;
}();
constexpr std::array<uint8_t, 256> kOrderedBits = [] {
    std::array<uint8_t, 256> t{};
    for (int m = 0; m < 256; ++m)
        for (int k = 0; k < 8; ++k) t[m] = uint8_t(t[m] | (((m >> kExpansionOrder[k]) & 1) << k));
    return t;
}();
// Cells whose eight neighbours all have indices inside the grid.
constexpr int kFirstInnerIndex = kGridSize + 1;
constexpr int kLastInnerIndex = kGridCells - kGridSize - 2;

int manhattan(int ax, int ay, int bx, int by) { return std::abs(ax - bx) + std::abs(ay - by); }

}  // namespace

// The expansions of one seek, with the queue, the written parts and the
// counters held in locals. The search ends once the goal has been written, or
// when no queue node is left (the expansion that ran out is not counted).
template <bool kDanger>
class cMoveGrid::SeekRun {
public:
    SeekRun(cMoveGrid& grid, int layer, int gx, int gy)
        : g_(grid), masks_(grid.blockMask[layer]), costs_(grid.dangerCost[layer]), gx_(gx), gy_(gy),
          goal_(cCellGrid::index(gx, gy)), goalCost_(goalEntry(grid, goal_)), bucket_(grid.curBucket), cost_(grid.curCost), count_(grid.queueCount),
          done_(uint32_t(grid.expansions)), columns_(grid.writtenColumns_), rows_(grid.writtenRows_),
          freeNode_(grid.queueFree),
          unused_(grid.queueUnused_), trace_(grid.seekPops) {}

    // Straight-line vectorising packs the loop's bookkeeping into vector
    // registers, which costs more than it saves here.
    SEEK_NO_SLP_VECTORIZE bool run() {
        while (*goalCost_ == kUnreached && count_ > 0) {
            const int here = pop();
            if (trace_) trace_->push_back(uint16_t(here));
            VESKARN_MIRROR_CHECK(masks_[here] == 0xFF || !superseded() || !improvesAny(here, masks_[here]),
                                 "a seek cell passed over as queued again");
            // A superseded cell is passed over before its ways are read.
            if (unsigned blocked; !superseded() && (blocked = masks_[here]) != 0xFF) {
                // The penalty row leads straight to the open cell's own code.
                const int row = penaltyRowOf((here >> 8) - gx_, (here & 0xFF) - gy_);
                const bool inner = here >= kFirstInnerIndex && here <= kLastInnerIndex;
                if (blocked == 0 && inner && cost_ <= kCostCeiling - 255) {
                    switch (row) {
                    case 0: expandOpen<0>(here); break;
                    case 1: expandOpen<1>(here); break;
                    case 2: expandOpen<2>(here); break;
                    default: expandOpen<3>(here); break;
                    }
                } else {
                    expandMixed(here, row, blocked, inner);
                }
                if (full_) break;
            }
            ++done_;
        }
        g_.curBucket = bucket_;
        g_.curCost = cost_;
        g_.queueCount = count_;
        g_.expansions = int32_t(done_);
        g_.writtenColumns_ = columns_;
        g_.writtenRows_ = rows_;
        g_.queueFree = uint16_t(freeNode_);
        g_.queueUnused_ = uint16_t(unused_);
        g_.queueRanOut_ = g_.queueRanOut_ || full_;
        return *goalCost_ != kUnreached && !goalLost_;
    }

private:
    static const uint16_t* goalEntry(const cMoveGrid& grid, int goal) {
        static constexpr uint16_t kNever = kUnreached;
        const uint16_t* const cost = &grid.searchGrid[goal].cost;
        return *cost == 0 ? &kNever : cost;
    }

    // The last node of the lowest non-empty bucket; the cost becomes its
    // cell's cost now.
    __attribute__((always_inline)) int pop() {
        uint16_t* const heads = g_.bucketHead;
        tQueueNode* const nodes = g_.queueNodes;
        while (heads[bucket_] == 0) bucket_ = (bucket_ + 1) & (kBuckets - 1);
        const unsigned popped = heads[bucket_];
        heads[bucket_] = nodes[popped].next;
        nodes[popped].next = uint16_t(freeNode_);
        freeNode_ = popped;
        --count_;
        const int here = nodes[popped].cell;
        cost_ = g_.searchGrid[here].cost;
        return here;
    }

    // Every node waits in the bucket of the cost it was queued with (modulo
    // the buckets), and no step costs a whole round of buckets. A popped
    // cell whose cost now falls in another bucket was queued again at that
    // lower cost, popped there first and expanded at the cost it still has:
    // expanding it again would improve no neighbour, so only its pop counts.
    __attribute__((always_inline)) bool superseded() const { return (cost_ & (kBuckets - 1)) != bucket_; }

    // Whether expanding `here` now would lower any open neighbour's cost.
    bool improvesAny(int here, unsigned blocked) const {
        const uint8_t* const pen = kPenalty[penaltyRowIndex(here >> 8, here & 0xFF, gx_, gy_)];
        for (int d = 0; d < 8; ++d) {
            if ((blocked >> d) & 1) continue;
            const int n = (here + kNeighbourOffset[d]) & (kGridCells - 1);
            if (g_.searchGrid[n].cost > saturateCost(cost_ + pen[d] + (kDanger ? costs_[n] : 1))) return true;
        }
        return false;
    }

    // Writes the neighbour and queues it; false when no node is left.
    __attribute__((always_inline)) bool take(int n, int fresh, uint16_t first) {
        return take(n, g_.searchGrid[n], fresh, first);
    }
    // The same with the neighbour's entry at hand.
    __attribute__((always_inline)) bool take(int n, tSearchEntry& entry, int fresh, uint16_t first) {
        tQueueNode* const nodes = g_.queueNodes;
        columns_ |= columnGroupBit(n);
        rows_ |= rowBandBit(n);
        entry = {uint16_t(fresh), first};
        unsigned node = freeNode_;
        if (node != 0) freeNode_ = nodes[node].next;
        else if (unused_ < unsigned(kQueueNodes)) node = unused_++;
        else {
            goalLost_ = n == goal_;
            return false;
        }
        const int b = (bucket_ + fresh - cost_) & (kBuckets - 1);
        nodes[node] = {uint16_t(n), g_.bucketHead[b]};
        g_.bucketHead[b] = uint16_t(node);
        ++count_;
        return true;
    }

    // All eight ways open and a cost far from the ceiling: the neighbours are
    // checked one by one without tests for blocked ways or saturation, with
    // the row's penalties built into the code.
    template <int kRow>
    __attribute__((always_inline)) void expandOpen(int here) {
        // Neighbours by offsets from the cell's own entries.
        tSearchEntry* const at = g_.searchGrid + here;
        const uint8_t* const danger = costs_ + here;
        const uint16_t first = at->firstDir;
        auto relax = [&](auto d) __attribute__((always_inline)) {
            constexpr int kOffset = kNeighbourOffset[d()];
            const int fresh = cost_ + kPenalty[kRow][d()] + (kDanger ? danger[kOffset] : 1);
            return at[kOffset].cost <= fresh || take(here + kOffset, at[kOffset], fresh, first);
        };
        full_ = !relax(std::integral_constant<int, 1>{}) || !relax(std::integral_constant<int, 3>{}) ||
                !relax(std::integral_constant<int, 5>{}) || !relax(std::integral_constant<int, 7>{}) ||
                !relax(std::integral_constant<int, 0>{}) || !relax(std::integral_constant<int, 2>{}) ||
                !relax(std::integral_constant<int, 4>{}) || !relax(std::integral_constant<int, 6>{});
    }

    // Finds every open neighbour the cell improves, then writes and queues
    // them in expansion order; a write only touches its own neighbour, so
    // this is the order of checking them one by one. Only interior cells
    // have open ways, but an edge cell reads nothing outside the grid.
    __attribute__((always_inline)) void expandMixed(int here, int row, unsigned blocked, bool inner) {
        const uint8_t* const pen = kOrderedPenalty[row].data();
        const tSearchEntry* const grid = g_.searchGrid;
        const unsigned open = kOrderedBits[blocked ^ 0xFFu];
        int fresh[8];
        unsigned improve = 0;
        auto check = [&](int k) __attribute__((always_inline)) {
            const int n = (here + kOrderedOffset[k]) & (kGridCells - 1);
            fresh[k] = saturateCost(cost_ + pen[k] + (kDanger ? costs_[n] : 1));
            improve |= unsigned(grid[n].cost > fresh[k]) << k;
        };
        if (inner) {
#pragma GCC unroll 8
            for (int k = 0; k < 8; ++k) check(k);
            improve &= open;
        } else {
            for (int k = 0; k < 8; ++k)
                if ((open >> k) & 1) check(k);
        }
        const uint16_t first = grid[here].firstDir;
        while (improve != 0 && !full_) {
            const int k = std::countr_zero(improve);
            improve &= improve - 1;
            full_ = !take((here + kOrderedOffset[k]) & (kGridCells - 1), fresh[k], first);
        }
    }

    cMoveGrid& g_;
    const uint8_t* const masks_;
    const uint8_t* const costs_;
    const int gx_, gy_, goal_;
    // The goal's cost: written means reached. A goal at the start (cost 0)
    // is never written, so it watches an entry that stays unreached.
    const uint16_t* const goalCost_;
    int bucket_, cost_, count_;
    uint32_t done_;  // wraps as countExpansion does
    uint64_t columns_;
    uint32_t rows_;
    unsigned freeNode_, unused_;
    std::vector<uint16_t>* const trace_;
    // The write that found no node left was the goal's: not reached.
    bool goalLost_ = false, full_ = false;
};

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
        written(cCellGrid::index(nx, ny)) = {uint16_t(c), uint16_t(d)};
        // Seeds go to the bucket of their own cost; curCost only records
        // that something was seeded.
        pushSeed(nx, ny, c);
        curCost = c;
        reached = reached || (nx == gx && ny == gy);
    }
    if (queueCount == 0) return 0;
    curBucket = 1;
    if (reached) return 1;
    const bool found = danger ? SeekRun<true>(*this, layer, gx, gy).run() : SeekRun<false>(*this, layer, gx, gy).run();
    return found ? 1 : 0;
}


namespace {

// The rest of a straight line after its first step: true when it meets the
// goal within the map's size without a blocked way or (kDanger) a dangerous
// cell. While a cell and the one it steps to both lie inside the grid the walk
// moves by index offsets; a step from an edge cell wraps as coordinates do.
template <bool kDanger>
bool lineReachesGoal(const uint8_t* masks, const uint8_t* costs, const moveunit::tLineState& line, int x, int y,
                     int e, int gx, int gy) {
    const int axisDir = line.axisDir & 7, diagDir = line.diagDir & 7;
    const int axisOffset = kDirX[axisDir] * kGridSize + kDirY[axisDir];
    const int diagOffset = kDirX[diagDir] * kGridSize + kDirY[diagDir];
    const int goal = cCellGrid::inGrid(gx, gy) ? cCellGrid::index(gx, gy) : -1;
    int idx = cCellGrid::index(x, y);
    // Steps 1..255, as a line toward its goal meets it within that.
    int left = kGridSize - 1;
    while (left > 0 && idx != goal) {
        x = idx >> 8;
        y = idx & 0xFF;
        // Each step moves at most one cell on each axis.
        const int inside = std::min(std::min(x, kGridSize - 1 - x), std::min(y, kGridSize - 1 - y));
        if (inside == 0) {
            const bool axis = e < 0;
            const int d = axis ? axisDir : diagDir;
            e += axis ? line.axisInc : line.diagInc;
            if ((masks[idx] >> d) & 1) return false;
            idx = cCellGrid::index(x + kDirX[d], y + kDirY[d]);
            if (kDanger && costs[idx] > 1) return false;
            --left;
            continue;
        }
        for (int run = std::min(inside, left); run > 0 && idx != goal; --run, --left) {
            const bool axis = e < 0;
            const int d = axis ? axisDir : diagDir;
            e += axis ? line.axisInc : line.diagInc;
            if ((masks[idx] >> d) & 1) return false;
            idx += axis ? axisOffset : diagOffset;
            if (kDanger && costs[idx] > 1) return false;
        }
    }
    return idx == goal;
}

}  // namespace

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
        const int index = 4 * (gx > x0) + 2 * (gy > y0) + (adx > ady);
        moveunit::setLine(o, {int16_t(2 * minor - major), int16_t(2 * (minor - major)), int16_t(2 * minor),
                              kAxis[index], kDiag[index]});
    }
    moveunit::tLineState line = moveunit::line(o);
    const int layer = objectLayer(o);
    const bool danger = !moveunit::ignoresDanger(o);
    // The first step sees every held cell, not only the blocked ways.
    int e = line.error;
    const int firstDir = e < 0 ? line.axisDir & 7 : line.diagDir & 7;
    e += e < 0 ? line.axisInc : line.diagInc;
    const int nx = x0 + kDirX[firstDir], ny = y0 + kDirY[firstDir];
    if (!cellFree(layer, nx, ny) || (danger && stepCost(layer, nx, ny, true) > 1)) return -1;
    const uint8_t* const masks = blockMask[layer];
    const uint8_t* const costs = dangerCost[layer];
    const bool reached = danger ? lineReachesGoal<true>(masks, costs, line, nx & 255, ny & 255, e, gx, gy)
                                : lineReachesGoal<false>(masks, costs, line, nx & 255, ny & 255, e, gx, gy);
    if (!reached) return -1;
    line.error = int16_t(e);
    moveunit::setLine(o, line);
    return firstDir;
}

int cMoveGrid::traceFirstStep(int gx, int gy, uint16_t unit) {
    static constexpr int kOrder[8] = {0, 2, 4, 6, 1, 3, 5, 7};
    const tObject& o = objectPool[unit];
    const uint16_t f = firstDir(gx, gy);
    // A goal the last seek never reached has no first step.
    if (f > 7) return -1;
    written(cCellGrid::index(o.xNext, o.yNext)).firstDir = f;
    int x = gx & 255, y = gy & 255;
    for (int walked = 1; !(x == o.xNext && y == o.yNext) && walked <= kGridCells; ++walked) {
        if (walked % 9 == 0) pushGoal(unit, x, y);
        const int here = cCellGrid::index(x, y);
        uint16_t best = searchGrid[here].cost;
        int bestDir = -1;
        // Away from the edges the neighbours lie at fixed offsets; at an
        // edge they wrap around within their row and column.
        if (x >= 1 && x <= kGridSize - 2 && y >= 1 && y <= kGridSize - 2) {
            // The lowest cost, then the first in order, as one minimum of
            // cost * 8 + place in order: which neighbour wins follows the
            // path, so no branch guesses it.
            const uint32_t bar = uint32_t(best) << 3;
            uint32_t key = ~0u;
#pragma GCC unroll 8
            for (int i = 0; i < 8; ++i) {
                const tSearchEntry& n = searchGrid[here + kNeighbourOffset[kOrder[i]]];
                const uint32_t other = 0u - uint32_t(n.firstDir != f);  // all ones: another first step
                const uint32_t k = (uint32_t(n.cost) << 3) | uint32_t(i) | other;
                key = std::min(key, k);
            }
            if (key < bar) bestDir = kOrder[key & 7];
        } else {
            for (int d : kOrder) {
                const tSearchEntry& n = searchGrid[cCellGrid::index(x + kDirX[d], y + kDirY[d])];
                if (n.firstDir == f && n.cost < best) { best = n.cost; bestDir = d; }
            }
        }
        if (bestDir < 0) break;
        x = (x + kDirX[bestDir]) & 255;
        y = (y + kDirY[bestDir]) & 255;
    }
    return f;
}

namespace {

// The best accepted cell of one ring: nearest to the centre, then nearest to
// the key cell, then first met.
struct tRingBest {
    int cx, cy, keyX, keyY;
    int x = -1, y = -1, a = 0, b = 0;
};

[[gnu::always_inline]] inline void noteRingCell(tRingBest& best, int px, int py) {
    const int a = manhattan(px, py, best.cx, best.cy), b = manhattan(px, py, best.keyX, best.keyY);
    if (best.x < 0 || a < best.a || (a == best.a && b < best.b)) {
        best.x = px;
        best.y = py;
        best.a = a;
        best.b = b;
    }
}

}  // namespace

// Rings 1..255 around (x, y) over the interior; the first ring with an
// accepted cell answers with its cell nearest to the centre, then nearest to
// (keyX, keyY), then first met. False (cell unchanged) when no ring has one.
// Every cell passed to `accept` lies in the interior, so no further than 254
// on either axis (the map is at most the grid's size).
template <class Accept>
bool cMoveGrid::ringWalk(int& x, int& y, Accept accept, int keyX, int keyY) const {
    const int cx = x, cy = y;
    for (int k = 1; k <= kMaxRing; ++k) {
        tRingBest best{cx, cy, keyX, keyY};
        const int x0 = cx - k, x1 = cx + k, y0 = cy - k, y1 = cy + k;
        if (x0 > 0 && y0 > 0 && x1 < width_ - 1 && y1 < height_ - 1) {
            // A ring wholly inside the interior needs no test per cell.
            for (int px = x0; px <= x1; ++px)
                if (accept(px, y0)) noteRingCell(best, px, y0);
            for (int py = y0 + 1; py <= y1; ++py)
                if (accept(x1, py)) noteRingCell(best, x1, py);
            for (int px = x1 - 1; px >= x0; --px)
                if (accept(px, y1)) noteRingCell(best, px, y1);
            for (int py = y1 - 1; py >= y0 + 1; --py)
                if (accept(x0, py)) noteRingCell(best, x0, py);
        } else {
            auto visit = [&](int px, int py) {
                if (px <= 0 || py <= 0 || px >= width_ - 1 || py >= height_ - 1) return;
                if (accept(px, py)) noteRingCell(best, px, py);
            };
            for (int px = x0; px <= x1; ++px) visit(px, y0);
            for (int py = y0 + 1; py <= y1; ++py) visit(x1, py);
            for (int px = x1 - 1; px >= x0; --px) visit(px, y1);
            for (int py = y1 - 1; py >= y0 + 1; --py) visit(x0, py);
        }
        if (best.x >= 0) {
            x = best.x;
            y = best.y;
            return true;
        }
    }
    return false;
}

namespace {

struct tGoalTest {
    int layer;
    bool acceptSpecial;
    int ownX, ownY;  // always acceptable
};

// A ground cell a goal may move to: not held and open terrain.
[[gnu::always_inline]] inline bool openGroundCell(const cCellGrid& cells, int x, int y) {
    return (cells.word(x, y) & CELL_RESERV_TER) == 0 && cells.terrainClass(x, y) == 0;
}

bool goalCellAccepted(const tGoalTest& t, int x, int y) {
    if (x == t.ownX && y == t.ownY) return true;
    if (t.layer == LAYER_AIR) return !cellGrid->reserved(LAYER_AIR, x, y);
    if (t.acceptSpecial) {
        const uint16_t id = cellGrid->objTer(x, y);
        if (id != 0 && isSpecialGoalType(objectPool[id].tipo)) return true;
    }
    return openGroundCell(*cellGrid, x, y);
}

}  // namespace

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
    // A moving unit's own goal takes its layer's test inline; a goal that may
    // rest on a special object reads it through the whole rule.
    const cCellGrid& cells = *cellGrid;
    const int ownX = test.ownX, ownY = test.ownY;
    if (test.layer == LAYER_AIR) {
        ringWalk(
            x, y,
            [&cells, ownX, ownY](int px, int py) {
                return (cells.cells[px * kGridSize + py] & CELL_RESERV_AER) == 0 || (px == ownX && py == ownY);
            },
            ownX, ownY);
        return;
    }
    if (!acceptSpecial) {
        ringWalk(
            x, y,
            [&cells, ownX, ownY](int px, int py) {
                const int i = px * kGridSize + py;
                return ((cells.cells[i] & CELL_RESERV_TER) == 0 && (cells.terrainPlane[i] & TERRAIN_CLASS_MASK) == 0) ||
                       (px == ownX && py == ownY);
            },
            ownX, ownY);
        return;
    }
    ringWalk(x, y, [&test](int px, int py) { return goalCellAccepted(test, px, py); }, o.xNext, o.yNext);
}

void cMoveGrid::adjustGoalGround(int& x, int& y, int startX, int startY, bool acceptSpecial) {
    const tGoalTest test{LAYER_GROUND, acceptSpecial, startX, startY};
    if (x == startX && y == startY) return;
    if (acceptSpecial) {
        const uint16_t id = cellGrid->objTer(x, y);
        if (id != 0 && isSpecialGoalType(objectPool[id].tipo)) return;
    }
    if (cellFree(LAYER_GROUND, x, y)) return;
    ringWalk(x, y, [&test](int px, int py) { return goalCellAccepted(test, px, py); }, startX, startY);
}

void cMoveGrid::nearestReachedCell(int& x, int& y, int unitX, int unitY) {
    ringWalk(x, y, [this](int px, int py) { return cost(px, py) != kUnreached; }, unitX, unitY);
}

int cMoveGrid::findSafeCell(uint16_t unit, int& x, int& y) {
    const tObject& o = objectPool[unit];
    const int layer = objectLayer(o);
    const int sx = o.xNext, sy = o.yNext;
    resetQueue(sx, sy);
    tCellNode candidates[128];
    int count = 0, queued = 0;
    // Every queued cell without danger is a candidate; a full queue ends the
    // search below through queueRanOut_.
    auto note = [&](int nx, int ny) {
        ++queued;
        if (count < 128 && stepCost(layer, nx, ny, true) == 1) candidates[count++] = {uint8_t(nx), uint8_t(ny), 0};
    };
    auto goOn = [](auto...) { return int(EXPAND_ON); };
    seedNeighbours(layer, sx, sy, true, goOn, note);
    curBucket = 1;
    while (queueCount > 0 && queued < 50 && !queueRanOut_) {
        expandNext(layer, true, goOn, note);
        countExpansion();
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
    return open >= 48 ? 1 : 0;
}
