// Fixed queries against golden results, so that a change of any tie order
// in the searches shows; and the workspace's limits: a full queue, costs that
// would pass the "unreached" value, ring walks without an answer.
// Run with VESKARN_PRINT_GOLDEN=1 to print the table for path_golden.inc after an
// intended change of the searches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "move_sandbox.h"
#include "objects/object.h"
#include "world/movement/move_grid.h"

namespace {

// Builds one fixed map, runs fifty seeded queries on it, and reduces each to a result, an
// expansion count and a hash of the search grid, compared with the recorded row of the same index.
// The queries share the map, the unit slot and one random stream, so skipping or reordering one
// changes the inputs of those after it. The remaining tests drive the same workspace to its limits
// with hand-set danger, walls or search entries.
struct tGolden {
    int result;
    int expansions;
    uint32_t hash;
};

const tGolden kGolden[] = {
#include "path_golden.inc"
};

// An FNV-1a style fold that takes a whole cost or direction per step instead of a byte. It depends
// on cell order and wraps modulo 2^32.
uint32_t hashWorkspace(const cMoveGrid& g) {
    uint32_t h = 2166136261u;
    for (const tSearchEntry& e : g.searchGrid) {
        h = (h ^ e.cost) * 16777619u;
        h = (h ^ e.firstDir) * 16777619u;
    }
    return h;
}

// A 64 x 64 map, a quarter of it walls, danger around a few spots.
void buildGoldenMap(MoveSandbox& box) {
    // No seed is set, so the recorded rows rely on the generator's default starting state.
    cRandom walls;
    for (int x = 1; x < 63; ++x)
        for (int y = 1; y < 63; ++y)
            if (walls.nextInt(100) < 25) box.wall(x, y);
    for (int i = 0; i < 6; ++i) box.grid().raiseCost(10 + 9 * i, 50 - 7 * i, 2, LAYER_GROUND, 10);
}

void freeCell(cRandom& r, MoveSandbox& box, int& x, int& y) {
    // Rejected cells consume draws too, so any change to which cells are free shifts all later
    // queries. With no free cell the loop would not end.
    do {
        x = 1 + r.nextInt(62);
        y = 1 + r.nextInt(62);
    } while (!box.cells().freeForGroundUnit(x, y));
}

tGolden runQuery(int i, cRandom& r, MoveSandbox& box) {
    cMoveGrid& g = box.grid();
    int ux = 0, uy = 0, gx = 0, gy = 0;
    freeCell(r, box, ux, uy);
    // The goal is drawn before the unit is placed, so it may equal the start.
    freeCell(r, box, gx, gy);
    box.place(1, SANDBOX_GROUND, ux, uy);
    // Case 4 repeats the seek of case 0 with the mark set, which makes the unit ignore danger.
    objectPool[1].statusFlags = i % 5 == 4 ? STATUSF_MOVE_MARK : 0;
    // Expansion debt left by earlier queries could make the budget refuse a sector flood.
    g.expansions = 0;
    int result = 0;
    switch (i % 5) {
    case 0:
    case 4: result = g.seek(1, gx, gy); break;
    case 1: result = g.search({1, SEARCH_PATH, gx, gy, 0, 0, 0}); break;
    case 2: result = g.search({1, SEARCH_SECTORS, 0, 0, -24, 0, 0}); break;
    default: result = g.search({0, SEARCH_PATH_FROM, gx, gy, -40, ux, uy}); break;
    }
    tGolden out{result, g.expansions, hashWorkspace(g)};
    // Undoes the placement, so that the start cell is free again for later queries.
    box.cells().setObjTer(ux, uy, 0);
    box.cells().clearBits(ux, uy, CELL_RESERV_TER | CELL_GROUND_ANCHOR);
    g.unblockCell(ux, uy, LAYER_GROUND);
    return out;
}

}  // namespace

TEST(PathGoldenTest, FiftyFixedQueriesGiveTheirRecordedResults) {
    MoveSandbox box;
    buildGoldenMap(box);
    cRandom r;
    r.setSeed(4242);
    const bool print = std::getenv("VESKARN_PRINT_GOLDEN") != nullptr;
    for (int i = 0; i < 50; ++i) {
        const tGolden got = runQuery(i, r, box);
        if (print) std::printf("    {%d, %d, 0x%08xu},\n", got.result, got.expansions, got.hash);
        // Printing skips the row comparisons, but the size check after the loop still runs.
        if (print || i >= int(std::size(kGolden))) continue;
        EXPECT_EQ(got.result, kGolden[i].result) << "query " << i;
        EXPECT_EQ(got.expansions, kGolden[i].expansions) << "query " << i;
        EXPECT_EQ(got.hash, kGolden[i].hash) << "query " << i;
    }
    EXPECT_EQ(std::size(kGolden), 50u);
}

TEST(PathWorkspaceTest, AFullQueueEndsTheSearchTheSameWayEveryTime) {
    MoveSandbox box(256, 256);
    cMoveGrid& g = box.grid();
    cRandom r;
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) g.dangerCost[LAYER_GROUND][cCellGrid::index(x, y)] = uint8_t(r.nextInt(10) < 3 ? 250 : 1);
    box.place(1, SANDBOX_GROUND, 128, 128);
    const tPathQuery q{1, SEARCH_PATH, 250, 250, 0, 0, 0};
    const uint16_t first = g.search(q);
    ASSERT_TRUE(g.queueRanOut()) << "the frontier outgrows 4,095 nodes";
    const uint32_t hash = hashWorkspace(g);
    EXPECT_EQ(first, 0);
    // The repeat starts on the workspace the exhausted search left behind, so leftovers that
    // influenced it would show here.
    EXPECT_EQ(g.search(q), first);
    EXPECT_EQ(hashWorkspace(g), hash);
    EXPECT_LE(g.queueCount, kQueueNodes - 1);
}

TEST(PathWorkspaceTest, CostsStopBelowUnreached) {
    MoveSandbox box(256, 256);
    cMoveGrid& g = box.grid();
    // A serpentine of 25-cell corridors: the way to the far end is thousands
    // of cells of danger 250.
    for (int x = 3; x < 254; x += 2)
        for (int y = 1; y < 255; ++y)
            if ((x / 2) % 2 ? y != 1 : y != 254) box.wall(x, y);
    std::memset(g.dangerCost[LAYER_GROUND], 250, kGridCells);
    box.place(1, SANDBOX_GROUND, 1, 1);
    g.search({1, SEARCH_PATH, 254, 254, 0, 0, 0});
    // The gaps alternate between y 1 and y 254, so over a hundred corridors are walked end to end
    // before this cell. Cell (2, 200) is about 199 steps from the start, near 50,000 at 250 a
    // step.
    EXPECT_EQ(g.cost(252, 200), kCostCeiling);
    EXPECT_LT(g.cost(2, 200), 60000);
}

TEST(PathWorkspaceTest, RingWalksGiveUpAfterRing255) {
    MoveSandbox box(256, 256);
    cMoveGrid& g = box.grid();
    // All bytes 0xFF make each cost 0xFFFF, which counts as unreached.
    std::memset(g.searchGrid, 0xFF, sizeof g.searchGrid);
    int x = 100, y = 100;
    g.nearestReachedCell(x, y, 5, 5);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(100, 100)) << "nothing reached: the cell stays";
    g.searchGrid[cCellGrid::index(254, 254)].cost = 9;
    x = 1, y = 1;
    g.nearestReachedCell(x, y, 5, 5);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(254, 254)) << "ring 253 is still walked";
}

TEST(PathWorkspaceTest, RingWalksNeverAnswerWithAnEdgeCell) {
    MoveSandbox box(256, 256);
    cMoveGrid& g = box.grid();
    struct Case {
        int fromX, fromY;  // next to an edge
        int edgeX, edgeY;  // reached, one ring out, on the edge
        int wantX, wantY;  // reached, two rings out, inside
    };
    const Case cases[] = {
        {1, 5, 0, 5, 3, 5},
        {5, 1, 5, 0, 5, 3},
        {254, 9, 255, 9, 252, 9},
        {9, 254, 9, 255, 9, 252},
    };
    for (const Case& c : cases) {
        std::memset(g.searchGrid, 0xFF, sizeof g.searchGrid);
        // The edge cell is both nearer and cheaper than the wanted one: from (1, 5), (0, 5) is in
        // ring 1 at cost 4 and (3, 5) in ring 2 at cost 9.
        g.searchGrid[cCellGrid::index(c.edgeX, c.edgeY)].cost = 4;
        g.searchGrid[cCellGrid::index(c.wantX, c.wantY)].cost = 9;
        int x = c.fromX, y = c.fromY;
        g.nearestReachedCell(x, y, c.fromX, c.fromY);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.wantX, c.wantY)) << "from " << c.fromX << "," << c.fromY;
    }
}
