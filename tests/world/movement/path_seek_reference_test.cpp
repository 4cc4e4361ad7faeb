// The goal-directed seek against a plain, slow form of the same search kept
// here: over many maps, crowds, danger fields, goals and both layers, the two
// must leave the same answer, costs, first directions, queue state and
// expansion count behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "move_sandbox.h"
#include "objects/object.h"
#include "world/movement/move_grid.h"
#include "world/movement/move_unit.h"

namespace {

// The seek written out plainly: a bucket queue of 256 LIFO lists over at most
// 4,095 nodes, diagonals first, costs that saturate below "unreached", and a
// search that ends once the goal has been written.
class PlainSeek {
public:
    struct Outcome {
        int result;
        int expansions;
        int curCost;
        int queueCount;
        bool ranOut;
    };

    Outcome run(const cMoveGrid& g, int layer, bool danger, int sx, int sy, int gx, int gy) {
        grid.assign(kGridCells, tSearchEntry{kUnreached, kUnreached});
        buckets.assign(kBuckets, {});
        live = 0;
        ranOut = false;
        curCost = 0;
        curBucket = 0;
        grid[cCellGrid::index(sx, sy)].cost = 0;
        bool reached = false;
        const uint8_t* pen = penalty(sx, sy, gx, gy);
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
            --live;
            curCost = grid[here].cost;
            const int x = here >> 8, y = here & 255;
            pen = penalty(x, y, gx, gy);
            for (int d : kExpansionOrder) {
                if ((g.mask(layer, x, y) >> d) & 1) continue;
                const int nx = x + kDirX[d], ny = y + kDirY[d];
                const int n = cCellGrid::index(nx, ny);
                const int fresh = saturateCost(curCost + pen[d] + (danger ? g.danger(layer, nx, ny) : 1));
                if (grid[n].cost <= fresh) continue;
                grid[n] = {uint16_t(fresh), grid[here].firstDir};
                if (!push(n, (curBucket + fresh - curCost) & (kBuckets - 1)))
                    return {reached ? 1 : 0, expansions, curCost, live, ranOut};
                reached = reached || (nx == gx && ny == gy);
            }
            ++expansions;
        }
        return {reached ? 1 : 0, expansions, curCost, live, ranOut};
    }

    std::vector<tSearchEntry> grid;

private:
    static const uint8_t* penalty(int x, int y, int gx, int gy) {
        static constexpr uint8_t kRows[4][8] = {
            {5, 5, 2, 0, 0, 0, 2, 5}, {0, 0, 2, 5, 5, 5, 2, 0}, {2, 0, 0, 0, 2, 5, 5, 5}, {2, 5, 5, 5, 2, 0, 0, 0}};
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

struct tWorld {
    int size;
    int wallPercent;
    int dangerSpots;
    int crowd;          // standing units that close cells
    bool harshDanger;   // random danger 1 or 250 on every cell
};

void buildWorld(MoveSandbox& box, const tWorld& w, cRandom& r) {
    for (int x = 1; x < w.size - 1; ++x)
        for (int y = 1; y < w.size - 1; ++y)
            if (r.nextInt(100) < w.wallPercent) box.wall(x, y);
    for (int i = 0; i < w.dangerSpots; ++i)
        box.grid().raiseCost(1 + r.nextInt(w.size - 2), 1 + r.nextInt(w.size - 2), 1 + r.nextInt(3),
                             r.nextInt(2) ? LAYER_GROUND : LAYER_AIR, 10 + r.nextInt(60));
    if (w.harshDanger)
        for (int x = 0; x < 256; ++x)
            for (int y = 0; y < 256; ++y)
                box.grid().dangerCost[LAYER_GROUND][cCellGrid::index(x, y)] = uint8_t(r.nextInt(10) < 3 ? 250 : 1);
    for (int i = 0; i < w.crowd; ++i) {
        const int x = 1 + r.nextInt(w.size - 2), y = 1 + r.nextInt(w.size - 2);
        if (box.cells().freeForGroundUnit(x, y)) box.place(uint16_t(100 + i), SANDBOX_GROUND, x, y);
    }
}

// A start anywhere inside the map (on a wall or next to the border too) and a
// goal that is often walled in, taken, next to the start or the start itself.
void pickQuery(cRandom& r, int size, int& sx, int& sy, int& gx, int& gy) {
    sx = 1 + r.nextInt(size - 2);
    sy = 1 + r.nextInt(size - 2);
    switch (r.nextInt(4)) {
    case 0: gx = sx + r.nextInt(3) - 1; gy = sy + r.nextInt(3) - 1; break;
    default: gx = 1 + r.nextInt(size - 2); gy = 1 + r.nextInt(size - 2); break;
    }
}

}  // namespace

TEST(PathSeekReferenceTest, TheSeekMatchesItsPlainFormEverywhere) {
    const tWorld worlds[] = {
        {64, 0, 0, 0, false},    {64, 25, 6, 40, false},  {64, 45, 10, 200, false},
        {128, 10, 20, 600, false}, {256, 20, 30, 300, false}, {256, 0, 0, 0, true},
    };
    cRandom r;
    r.setSeed(2024);
    PlainSeek plain;
    int unreachedGoals = 0, ranOut = 0;
    for (const tWorld& w : worlds) {
        MoveSandbox box(w.size, w.size);
        box.record = false;
        buildWorld(box, w, r);
        cMoveGrid& g = box.grid();
        for (int i = 0; i < 40; ++i) {
            int sx = 0, sy = 0, gx = 0, gy = 0;
            pickQuery(r, w.size, sx, sy, gx, gy);
            const bool air = r.nextInt(5) == 0;
            const uint16_t seeker = 1;
            box.place(seeker, air ? SANDBOX_AIR : SANDBOX_GROUND, sx, sy);
            objectPool[seeker].statusFlags = r.nextInt(4) == 0 ? STATUSF_MOVE_MARK : 0;
            // Another search first, so the seek starts on a dirty workspace.
            if (i % 3 == 0) g.search({seeker, SEARCH_SECTORS_FROM, 0, 0, -20, sx, sy});
            const int layer = air ? LAYER_AIR : LAYER_GROUND;
            const bool danger = !moveunit::ignoresDanger(objectPool[seeker]);
            const PlainSeek::Outcome want = plain.run(g, layer, danger, sx, sy, gx, gy);
            g.expansions = 0;
            const int got = g.seek(seeker, gx, gy);
            SCOPED_TRACE(testing::Message() << "map " << w.size << " query " << i << " from " << sx << "," << sy
                                            << " to " << gx << "," << gy);
            ASSERT_EQ(got, want.result);
            ASSERT_EQ(g.expansions, want.expansions);
            ASSERT_EQ(g.curCost, want.curCost);
            ASSERT_EQ(g.queueCount, want.queueCount);
            ASSERT_EQ(g.queueRanOut(), want.ranOut);
            for (int c = 0; c < kGridCells; ++c) {
                ASSERT_EQ(g.searchGrid[c].cost, plain.grid[c].cost) << "cell " << (c >> 8) << "," << (c & 255);
                ASSERT_EQ(g.searchGrid[c].firstDir, plain.grid[c].firstDir) << "cell " << (c >> 8) << "," << (c & 255);
            }
            unreachedGoals += want.result == 0 && want.expansions > 100;
            ranOut += want.ranOut;
            box.cells().setObject(layer, sx, sy, 0);
            box.cells().clearBits(sx, sy, cCellGrid::reservBit(layer) | cCellGrid::anchorBit(layer));
            g.unblockCell(sx, sy, layer);
        }
    }
    EXPECT_GT(unreachedGoals, 10) << "floods toward goals that cannot be reached are among the cases";
    EXPECT_GT(ranOut, 0) << "searches that run out of queue nodes are among the cases";
}
