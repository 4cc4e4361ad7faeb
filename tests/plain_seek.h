// The goal-directed seek written out plainly and slowly, as the reference the
// fast seek must match pop for pop: a bucket queue of 256 LIFO lists over at
// most 4,095 nodes, diagonals first, costs that saturate below "unreached",
// and a search that ends once the goal has been written.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "world/map/cell_grid.h"
#include "world/movement/move_grid.h"

class PlainSeek {
public:
    // result is 1 once the goal has been written and 0 otherwise. expansions counts completed
    // expansions only, and queueCount is what was still queued at the end.
    struct Outcome {
        int result;
        int expansions;
        int curCost;
        int queueCount;
        bool ranOut;
    };

    Outcome run(const cMoveGrid& g, int layer, bool danger, int sx, int sy, int gx, int gy) {
        grid.assign(kGridCells, tSearchEntry{kUnreached, kUnreached});
        pops.clear();
        buckets.assign(kBuckets, {});
        live = 0;
        ranOut = false;
        curCost = 0;
        curBucket = 0;
        grid[cCellGrid::index(sx, sy)].cost = 0;
        bool reached = false;
        const uint8_t* pen = penalty(sx, sy, gx, gy);
        // The start's neighbours are tested with free() and record their own direction as
        // firstDir. Later cells copy firstDir from the cell they were reached from, so the goal
        // ends up holding the first step of the route.
        for (int d : kExpansionOrder) {
            const int nx = sx + kDirX[d], ny = sy + kDirY[d];
            if (!free(layer, nx, ny)) continue;
            const int c = pen[d] + (danger ? g.danger(layer, nx, ny) : 1);
            grid[cCellGrid::index(nx, ny)] = {uint16_t(c), uint16_t(d)};
            push(cCellGrid::index(nx, ny), c);
            curCost = c;
            reached = reached || (nx == gx && ny == gy);
        }
        if (live == 0) return {0, 0, curCost, live, ranOut};
        curBucket = 1;
        int expansions = 0;
        while (!reached && live > 0) {
            while (buckets[curBucket].empty()) curBucket = (curBucket + 1) & (kBuckets - 1);
            const int here = buckets[curBucket].back();
            buckets[curBucket].pop_back();
            pops.push_back(uint16_t(here));
            --live;
            // A cell that became cheaper is queued again while its older entry stays, so a pop
            // uses the cost now in the grid and not the one it was queued with.
            curCost = grid[here].cost;
            const int x = here >> 8, y = here & 255;
            pen = penalty(x, y, gx, gy);
            for (int d : kExpansionOrder) {
                if ((g.mask(layer, x, y) >> d) & 1) continue;
                const int nx = x + kDirX[d], ny = y + kDirY[d];
                const int n = cCellGrid::index(nx, ny);
                const int fresh = saturateCost(curCost + pen[d] + (danger ? g.danger(layer, nx, ny) : 1));
                // An equal cost does not replace the earlier one, so the order of kExpansionOrder
                // decides ties.
                if (grid[n].cost <= fresh) continue;
                grid[n] = {uint16_t(fresh), grid[here].firstDir};
                // The bucket is relative to the current one and wraps: from bucket 254 a step of 6
                // goes to 260 & 255 = 4. If the queue is full, the cell keeps its new cost in the
                // grid but does not count towards reached.
                if (!push(n, (curBucket + fresh - curCost) & (kBuckets - 1)))
                    return {reached ? 1 : 0, expansions, curCost, live, ranOut};
                // Reaching the goal does not cut the expansion short; the remaining directions are
                // still tried before the loop ends.
                reached = reached || (nx == gx && ny == gy);
            }
            ++expansions;
        }
        return {reached ? 1 : 0, expansions, curCost, live, ranOut};
    }

    std::vector<tSearchEntry> grid;
    // The cells in the order they were popped.
    std::vector<uint16_t> pops;

private:
    static const uint8_t* penalty(int x, int y, int gx, int gy) {
        static constexpr uint8_t kRows[4][8] = {
            {5, 5, 2, 0, 0, 0, 2, 5}, {0, 0, 2, 5, 5, 5, 2, 0}, {2, 0, 0, 0, 2, 5, 5, 5}, {2, 5, 5, 5, 2, 0, 0, 0}};
        // The longer axis picks the row, and a tie goes to y. From (10, 5) to (20, 8), 10 > 3 and
        // x <= gx give row 2, where directions 1 to 3 cost nothing extra.
        if (std::abs(x - gx) > std::abs(y - gy)) return kRows[x <= gx ? 2 : 3];
        return kRows[y <= gy ? 0 : 1];
    }
    static bool free(int layer, int x, int y) {
        if (layer == LAYER_AIR) return !cellGrid->reserved(LAYER_AIR, x, y);
        return !cellGrid->reserved(LAYER_GROUND, x, y) && cellGrid->terrainClass(x, y) == 0;
    }
    bool push(int cell, int bucket) {
        if (live == kQueueNodes - 1) {
            ranOut = true;
            return false;
        }
        buckets[bucket & (kBuckets - 1)].push_back(cell);
        ++live;
        return true;
    }

    std::vector<std::vector<int>> buckets;
    int live = 0;
    bool ranOut = false;
    int curCost = 0;
    int curBucket = 0;
};
