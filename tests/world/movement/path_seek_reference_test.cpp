// The goal-directed seek against a plain, slow form of the same search kept
// in plain_seek.h: over many maps, crowds, danger fields, goals and both
// layers, the two must pop the same cells in the same order and leave the same
// answer, costs, first directions, queue state and expansion count behind.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// The straight-line probe's walk, one cell at a time by coordinates: the
// first step sees every held cell, later ones the blocked ways; every cell
// entered may be too dangerous. The direction of the first step, or -1.
int plainLineWalk(const cMoveGrid& g, int layer, bool danger, int x, int y, const moveunit::tLineState& line, int gx,
                  int gy, int& firstError) {
    int e = line.error, firstDir = -1;
    for (int walked = 0; walked < kGridSize && !(x == gx && y == gy); ++walked) {
        const int d = e < 0 ? line.axisDir & 7 : line.diagDir & 7;
        e += e < 0 ? line.axisInc : line.diagInc;
        const int nx = x + kDirX[d], ny = y + kDirY[d];
        const uint32_t w = cellGrid->word(nx, ny);
        const bool held = layer == LAYER_AIR ? (w & CELL_RESERV_AER) != 0
                                             : (w & CELL_RESERV_TER) != 0 || cellGrid->terrainClass(nx, ny) != 0;
        const bool blocked = walked == 0 ? held : ((g.blockMask[layer][cCellGrid::index(x, y)] >> d) & 1) != 0;
        if (walked == 0) {
            firstDir = d;
            firstError = e;
        }
        if (blocked || (danger && g.dangerCost[layer][cCellGrid::index(nx, ny)] > 1)) return -1;
        x = nx & 255;
        y = ny & 255;
    }
    return x == gx && y == gy ? firstDir : -1;
}

// The line a unit starts toward (gx, gy) from (x, y).
moveunit::tLineState freshLine(int x, int y, int gx, int gy) {
    static constexpr uint8_t kAxis[8] = {0, 6, 4, 6, 0, 2, 4, 2};
    static constexpr uint8_t kDiag[8] = {7, 7, 5, 5, 1, 1, 3, 3};
    const int adx = std::abs(gx - x), ady = std::abs(gy - y);
    const int major = std::max(adx, ady), minor = std::min(adx, ady);
    const int i = 4 * (gx > x) + 2 * (gy > y) + (adx > ady);
    return {int16_t(2 * minor - major), int16_t(2 * (minor - major)), int16_t(2 * minor), kAxis[i], kDiag[i]};
}

}  // namespace

// Lines across open and walled maps up to the grid's own edges (where steps
// wrap), through danger, and kept lines whose goal moved away from them.
TEST(PathSeekReferenceTest, TheLineProbeMatchesItsPlainWalk) {
    cRandom r;
    r.setSeed(77);
    int reached = 0;
    for (int world = 0; world < 4; ++world) {
        MoveSandbox box(world < 2 ? 64 : 256, world < 2 ? 64 : 256);
        box.record = false;
        cMoveGrid& g = box.grid();
        const int size = g.mapWidth();
        if (world == 1 || world == 2) buildWorld(box, {size, 8, 12, size * 2, false}, r);
        if (world == 3) {
            // Ways and danger set directly on the whole grid, border and edges included.
            for (int layer = 0; layer < 2; ++layer)
                for (int c = 0; c < kGridCells; ++c) {
                    g.blockMask[layer][c] = r.nextInt(40) == 0 ? uint8_t(1 << r.nextInt(8)) : 0;
                    g.dangerCost[layer][c] = r.nextInt(60) == 0 ? 30 : 1;
                }
            for (int c = 0; c < kGridCells; ++c) {
                box.cells().cells[c] = 0;
                box.cells().terrainPlane[c] = 0;
            }
        }
        for (int i = 0; i < 400; ++i) {
            const int span = world == 3 ? 256 : size - 2;
            const int base = world == 3 ? 0 : 1;
            const int sx = base + r.nextInt(span), sy = base + r.nextInt(span);
            const int gx = base + r.nextInt(span), gy = base + r.nextInt(span);
            const bool air = r.nextInt(4) == 0;
            const uint16_t unit = 1;
            if (world == 3) {
                objectPool[unit].tipo = air ? SANDBOX_AIR : SANDBOX_GROUND;
                objectPool[unit].xNext = uint8_t(sx);
                objectPool[unit].yNext = uint8_t(sy);
            } else {
                box.place(unit, air ? SANDBOX_AIR : SANDBOX_GROUND, sx, sy);
            }
            tObject& o = objectPool[unit];
            o.statusFlags = r.nextInt(4) == 0 ? STATUSF_MOVE_MARK : 0;
            moveunit::tLineState line = freshLine(sx, sy, gx, gy);
            if (r.nextInt(4) == 0) line = freshLine(sx, sy, base + r.nextInt(span), base + r.nextInt(span));
            if (world == 3 && r.nextInt(3) == 0) line.error = int16_t(r.nextInt(200) - 100);
            moveunit::setLine(o, line);
            o.flags &= ~OBJF_RESTART_LINE;
            const int layer = air ? LAYER_AIR : LAYER_GROUND;
            int wantError = line.error;
            const int want = sx == gx && sy == gy ? -1
                                                  : plainLineWalk(g, layer, !moveunit::ignoresDanger(o), sx, sy,
                                                                  line, gx, gy, wantError);
            SCOPED_TRACE(testing::Message() << "world " << world << " line " << i << " from " << sx << "," << sy
                                            << " to " << gx << "," << gy);
            ASSERT_EQ(g.probeLine(unit, gx, gy), want);
            EXPECT_EQ(moveunit::line(o).error, want >= 0 ? wantError : line.error) << "kept only when it reaches";
            reached += want >= 0;
            if (world != 3) {
                box.cells().setObject(layer, sx, sy, 0);
                box.cells().clearBits(sx, sy, cCellGrid::reservBit(layer) | cCellGrid::anchorBit(layer));
                g.unblockCell(sx, sy, layer);
            }
        }
        if (world == 3) {
            // A kept line along +x from (250, 100) wraps past the grid's edge
            // to the goal at (4, 100); a blocked way just past the edge stops it.
            tObject& o = objectPool[1];
            o.tipo = SANDBOX_GROUND;
            o.statusFlags = 0;
            for (int x = 0; x < 256; ++x) {
                g.blockMask[LAYER_GROUND][cCellGrid::index(x, 100)] = 0;
                g.dangerCost[LAYER_GROUND][cCellGrid::index(x, 100)] = 1;
            }
            const moveunit::tLineState along{-1, 0, 0, 2, 3};
            for (const int blockedAt : {-1, 1}) {
                if (blockedAt >= 0) g.blockMask[LAYER_GROUND][cCellGrid::index(blockedAt, 100)] = 1 << 2;
                o.xNext = 250;
                o.yNext = 100;
                moveunit::setLine(o, along);
                EXPECT_EQ(g.probeLine(1, 4, 100), blockedAt < 0 ? 2 : -1) << "blocked at " << blockedAt;
            }
        }
    }
    EXPECT_GT(reached, 200) << "many lines reach their goal";
}

namespace {

// The back-trace from a reached goal, one neighbour at a time: of the cells
// with the goal's first direction, the cheapest below the current one, the
// first in the order straight ways then diagonals on a tie; every ninth cell
// becomes a path goal. The goals in the order the chain holds them (newest
// first).
std::vector<std::pair<int, int>> plainTrace(const cMoveGrid& g, int gx, int gy, int sx, int sy) {
    static constexpr int kOrder[8] = {0, 2, 4, 6, 1, 3, 5, 7};
    const uint16_t f = g.firstDir(gx, gy);
    std::vector<std::pair<int, int>> goals;
    int x = gx, y = gy;
    for (int walked = 1; !(x == sx && y == sy) && walked <= kGridCells; ++walked) {
        if (walked % 9 == 0) goals.insert(goals.begin(), {x, y});
        uint16_t best = g.searchGrid[cCellGrid::index(x, y)].cost;
        int bestDir = -1;
        for (int d : kOrder) {
            const tSearchEntry& n = g.searchGrid[cCellGrid::index((x + kDirX[d]) & 255, (y + kDirY[d]) & 255)];
            if (n.firstDir == f && n.cost < best) {
                best = n.cost;
                bestDir = d;
            }
        }
        if (bestDir < 0) break;
        x = (x + kDirX[bestDir]) & 255;
        y = (y + kDirY[bestDir]) & 255;
    }
    return goals;
}

}  // namespace

// After seeks over walled, crowded and dangerous maps, the first-step trace
// walks back the same cells as its plain form and leaves the same path goals.
TEST(PathSeekReferenceTest, TheFirstStepTraceMatchesItsPlainWalkBack) {
    const tWorld worlds[] = {{64, 25, 6, 40, false}, {128, 10, 20, 600, false}, {256, 0, 0, 0, true}};
    cRandom r;
    r.setSeed(99);
    int traced = 0;
    for (const tWorld& w : worlds) {
        MoveSandbox box(w.size, w.size);
        box.record = false;
        buildWorld(box, w, r);
        cMoveGrid& g = box.grid();
        for (int i = 0; i < 60; ++i) {
            int sx = 0, sy = 0, gx = 0, gy = 0;
            pickQuery(r, w.size, sx, sy, gx, gy);
            const uint16_t seeker = 1;
            box.place(seeker, SANDBOX_GROUND, sx, sy);
            if (g.seek(seeker, gx, gy) == 1 && g.firstDir(gx, gy) <= 7) {
                const std::vector<std::pair<int, int>> want = plainTrace(g, gx, gy, sx, sy);
                g.clearGoals(seeker);
                SCOPED_TRACE(testing::Message() << "map " << w.size << " query " << i << " from " << sx << "," << sy
                                                << " to " << gx << "," << gy);
                EXPECT_EQ(g.traceFirstStep(gx, gy, seeker), int(g.firstDir(gx, gy)));
                std::vector<std::pair<int, int>> got;
                for (uint16_t n = g.goalHead[seeker]; n != 0; n = g.goalNodes[n].next)
                    got.emplace_back(g.goalNodes[n].x, g.goalNodes[n].y);
                EXPECT_EQ(got, want);
                traced += want.size() >= 2;
                g.clearGoals(seeker);
            }
            box.cells().setObject(LAYER_GROUND, sx, sy, 0);
            box.cells().clearBits(sx, sy, cCellGrid::reservBit(LAYER_GROUND) | cCellGrid::anchorBit(LAYER_GROUND));
            g.unblockCell(sx, sy, LAYER_GROUND);
        }
    }
    EXPECT_GT(traced, 10) << "traces long enough to leave several goals are among the cases";
}
