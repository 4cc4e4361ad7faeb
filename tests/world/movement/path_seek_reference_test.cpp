// The goal-directed seek against a plain, slow form of the same search kept
// in plain_seek.h: over many maps, crowds, danger fields, goals and both
// layers, the two must pop the same cells in the same order and leave the same
// answer, costs, first directions, queue state and expansion count behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "move_sandbox.h"
#include "plain_seek.h"
#include "objects/object.h"
#include "world/movement/move_grid.h"
#include "world/movement/move_unit.h"

namespace {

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
            std::vector<uint16_t> pops;
            g.seekPops = &pops;
            const int got = g.seek(seeker, gx, gy);
            g.seekPops = nullptr;
            SCOPED_TRACE(testing::Message() << "map " << w.size << " query " << i << " from " << sx << "," << sy
                                            << " to " << gx << "," << gy);
            ASSERT_EQ(got, want.result);
            ASSERT_EQ(pops, plain.pops) << "the cells popped and their order";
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
