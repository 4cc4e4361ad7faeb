// The path searches on the shared workspace: search modes, sector floods and
// the budget, the straight-line probe, goal adjustment and the queries on the
// last search.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "move_sandbox.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/map/map_size.h"
#include "world/movement/move_grid.h"
#include "world/movement/move_unit.h"

namespace {

constexpr uint16_t kUnit = 1;

uint16_t pathTo(cMoveGrid& g, int mode, int x, int y, int limit) {
    tPathQuery q;
    q.object = kUnit;
    q.mode = mode;
    q.targetX = x;
    q.targetY = y;
    q.limit = limit;
    return g.search(q);
}

}  // namespace

TEST(PathSearchTest, PathModesFollowTheEdgeCases) {
    struct Case {
        const char* what;
        int tx, ty, limit;
        uint16_t expected;
    };
    const Case cases[] = {
        {"own cell", 10, 10, 0, 1},
        {"neighbour held by a standing unit", 11, 10, 0, 1},
        {"two steps, negative limit", 10, 12, -50, 1},
        {"three steps", 10, 13, -50, 2},
        {"tree reached through its blocked cell", 10, 5, -50, 4},
        {"eight cells with limit -5", 18, 10, -5, 0},
        {"eight cells without limit", 18, 10, 0, 7},
        {"walled off", 10, 25, 0, 0},
        {"inside a 5 x 5 wall: toward its nearest open cell (27, 10)", 30, 10, 0, 16},
    };
    MoveSandbox box;
    box.place(kUnit, SANDBOX_GROUND, 10, 10);
    box.place(2, SANDBOX_GROUND, 11, 10);
    box.place(3, SANDBOX_TREE, 10, 5);
    for (int x = 1; x < 63; ++x) box.wall(x, 20);
    for (int x = 28; x <= 32; ++x)
        for (int y = 8; y <= 12; ++y) box.wall(x, y);
    for (const Case& c : cases) EXPECT_EQ(pathTo(box.grid(), SEARCH_PATH, c.tx, c.ty, c.limit), c.expected) << c.what;
    tPathQuery from;
    from.mode = SEARCH_PATH_FROM;
    from.startX = 10;
    from.startY = 10;
    from.targetX = 30;
    from.targetY = 10;
    EXPECT_EQ(box.grid().search(from), 16) << "from a cell, the same adjusted goal";
}

TEST(PathSearchTest, NoPathLeadsThroughAReachedBlockedCell) {
    MoveSandbox box;
    box.place(kUnit, SANDBOX_GROUND, 10, 10);
    for (int y = 1; y < 63; ++y) box.wall(20, y);
    box.cells().setTerrainClass(20, 10, 0);
    box.place(3, SANDBOX_TREE, 20, 10);
    EXPECT_EQ(pathTo(box.grid(), SEARCH_PATH, 20, 10, 0), 9);
    EXPECT_EQ(pathTo(box.grid(), SEARCH_PATH, 22, 10, 0), 0);
    EXPECT_EQ(box.grid().cost(21, 10), kUnreached);
}

TEST(PathSearchTest, SectorFloodsMarkWhatTheUnitReaches) {
    MoveSandbox box(256, 256);
    cMoveGrid& g = box.grid();
    box.place(2, SANDBOX_AIR, 30, 30);
    tPathQuery air{2, SEARCH_SECTORS, 0, 0, -24, 0, 0};
    EXPECT_EQ(g.search(air), 1);
    int marked = 0;
    for (int sx = 0; sx < 32; ++sx)
        for (int sy = 0; sy < 32; ++sy) marked += g.sectorFlag(sx, sy);
    EXPECT_EQ(marked, 1024);

    box.place(kUnit, SANDBOX_GROUND, 20, 20);
    for (int y = 1; y < 255; ++y) box.wall(40, y);
    EXPECT_EQ(pathTo(g, SEARCH_SECTORS, 0, 0, 0), 1);
    EXPECT_TRUE(g.sectorFlag(0, 0));
    EXPECT_TRUE(g.sectorFlag(4, 31));
    EXPECT_FALSE(g.sectorFlag(5, 3)) << "a blocked move marks nothing";

    EXPECT_GT(g.expansions, kExpansionBudget) << "the flood ran into debt";
    g.expansions = 0;
    const int before = g.expansions;
    EXPECT_EQ(pathTo(g, SEARCH_SECTORS, 0, 0, -2), 1);
    EXPECT_LT(g.expansions - before, 40) << "the limit ends the flood";

    g.expansions = 2049;
    std::memset(g.sectorReached, 0, sizeof g.sectorReached);
    EXPECT_EQ(pathTo(g, SEARCH_SECTORS, 0, 0, 0), 0);
    EXPECT_EQ(g.search(air), 0);
    EXPECT_FALSE(g.sectorFlag(2, 2)) << "refused by the budget, nothing marked";
    EXPECT_EQ(g.expansions, 2049);
    g.payExpansionDebt();
    EXPECT_EQ(g.expansions, 1);
    g.payExpansionDebt();
    EXPECT_EQ(g.expansions, 0);
}

TEST(PathSearchTest, SectorFloodFromAStartFirstMovesItToFreeGround) {
    MoveSandbox box(256, 256);
    moveGridHooks.findFreeGroundCell = [](int* x, int* y) {
        *x = 100;
        *y = 37;
    };
    tPathQuery q{0, SEARCH_SECTORS_FROM, 0, 0, -1, 5, 5};
    EXPECT_EQ(box.grid().search(q), 1);
    EXPECT_TRUE(box.grid().sectorFlag(12, 4));
    EXPECT_FALSE(box.grid().sectorFlag(0, 0));
}

TEST(PathSearchTest, DropOffScoresLoadsAndPathCost) {
    MoveSandbox box;
    box.place(kUnit, SANDBOX_GROUND, 10, 10);
    box.place(20, SANDBOX_REFINERY, 10, 17);  // cells y 16..18, path cost 6
    box.place(21, SANDBOX_SILO, 17, 10);      // cells x 16..18, path cost 6
    objectPool[21].set<int32_t>(OFS_STORED, 40);
    EXPECT_EQ(pathTo(box.grid(), SEARCH_DROPOFF_A, 0, 0, 0), 20) << "0 x 2 + 6 beats 40 + 6";
    objectPool[20].set<int32_t>(OFS_STORED + 4, 30);
    EXPECT_EQ(pathTo(box.grid(), SEARCH_DROPOFF_A, 0, 0, 0), 21) << "30 x 2 + 6 loses to 40 + 6";
    objectPool[21].freeze = 3;
    EXPECT_EQ(pathTo(box.grid(), SEARCH_DROPOFF_A, 0, 0, 0), 20) << "a frozen building is no drop-off";
    objectPool[20].player = 1;
    EXPECT_EQ(pathTo(box.grid(), SEARCH_DROPOFF_A, 0, 0, 0), 0);
    moveGridHooks.totalOfType = [](int, int) { return 0; };
    const int before = box.grid().expansions;
    EXPECT_EQ(pathTo(box.grid(), SEARCH_DROPOFF_A, 0, 0, 0), 0);
    EXPECT_EQ(box.grid().expansions, before) << "no building of the types: no search";
}

// A silo's dock cell lies below it. Built against the map's bottom edge it
// has its dock outside the map, and loaded gatherers sent to it found nowhere
// to unload, turned back and were sent to it again for good: the search passes
// it by for a refinery farther off. Its dock on closed ground counts the same;
// one row up, on open ground, the nearer silo wins again.
TEST(PathSearchTest, ADropOffWhoseDockIsOffTheMapOrOnClosedGroundIsPassedBy) {
    struct Case {
        const char* name;
        int siloY;          // the dock is at y + 2
        bool closedDock;
        uint16_t expected;
    };
    const Case cases[] = {
        {"the dock on the map's border row", 61, false, 20},
        {"the dock off the map", 62, false, 20},
        {"the dock on closed ground", 58, true, 20},
        {"the dock on open ground", 58, false, 21},
    };
    const tMapSize saved = battleMapSize;
    battleMapSize.set(64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveSandbox box(64, 64);
        box.type(SANDBOX_SILO).footprint[3][6] = 3;
        box.place(kUnit, SANDBOX_GROUND, 10, 56);
        box.place(20, SANDBOX_REFINERY, 30, 56);  // names no dock: docked anywhere
        box.place(21, SANDBOX_SILO, 12, c.siloY);
        if (c.closedDock) box.cells().setTerrainClass(12, c.siloY + 2, 2);
        EXPECT_EQ(pathTo(box.grid(), SEARCH_DROPOFF_A, 0, 0, 0), c.expected);
    }
    battleMapSize = saved;
}

TEST(PathSearchTest, CheckedPathsAvoidDangerousSectorsBetweenTheEnds) {
    MoveSandbox box;
    box.place(kUnit, SANDBOX_GROUND, 4, 4);
    static int dangerousX = -1;
    moveGridHooks.sectorThreat = [](int, int sx, int sy) { return sx == dangerousX && sy == 0 ? 5 : 0; };
    dangerousX = 0;  // the start's own sector
    EXPECT_EQ(pathTo(box.grid(), SEARCH_PATH_CHECKED, 20, 4, -100), 15);
    dangerousX = 2;  // the target's own sector
    EXPECT_EQ(pathTo(box.grid(), SEARCH_PATH_CHECKED, 20, 4, -100), 15);
    dangerousX = 1;  // a sector between them
    EXPECT_EQ(pathTo(box.grid(), SEARCH_PATH_CHECKED, 20, 4, -100), 0);
}

TEST(PathSearchTest, ProbeLineWalksTheStraightLineAndContinuesIt) {
    MoveSandbox box;
    cMoveGrid& g = box.grid();
    tObject& u = objectPool[box.place(kUnit, SANDBOX_GROUND, 10, 10)];
    u.flags |= OBJF_RESTART_LINE;
    EXPECT_EQ(g.probeLine(kUnit, 15, 10), 2);
    g.raiseCost(13, 10, 0, LAYER_GROUND, 10);
    u.flags |= OBJF_RESTART_LINE;
    EXPECT_EQ(g.probeLine(kUnit, 15, 10), -1) << "danger 11 on the line";
    u.statusFlags |= STATUSF_MOVE_MARK;
    u.flags |= OBJF_RESTART_LINE;
    EXPECT_EQ(g.probeLine(kUnit, 15, 10), 2) << "unless the unit ignores danger";
    u.statusFlags = 0;

    // A line of slope 1/3 toward (16, 12): the directions come one call at a
    // time from the cell reached, continuing the same error term.
    u.flags |= OBJF_RESTART_LINE;
    std::vector<int> walked;
    for (int i = 0; i < 6; ++i) {
        const int d = g.probeLine(kUnit, 16, 12);
        ASSERT_GE(d, 0);
        walked.push_back(d);
        u.xNext = uint8_t(u.xNext + kDirX[d]);
        u.yNext = uint8_t(u.yNext + kDirY[d]);
    }
    EXPECT_EQ(walked, (std::vector<int>{2, 3, 2, 2, 3, 2}));
    EXPECT_EQ(std::make_pair(int(u.xNext), int(u.yNext)), std::make_pair(16, 12));
    EXPECT_FALSE(u.flags & OBJF_RESTART_LINE);

    box.place(5, SANDBOX_GROUND, 11, 20);
    u.xNext = 10;
    u.yNext = 20;
    u.flags |= OBJF_RESTART_LINE;
    EXPECT_EQ(g.probeLine(kUnit, 15, 20), -1) << "the first step sees every held cell";
}

TEST(PathSearchTest, AdjustGoalPrefersTheNearestThenTheUnitsSide) {
    MoveSandbox box;
    cMoveGrid& g = box.grid();
    box.place(kUnit, SANDBOX_GROUND, 30, 30);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) box.wall(20 + dx, 20 + dy);
    box.cells().setTerrainClass(21, 21, 0);  // diagonal
    box.cells().setTerrainClass(20, 21, 0);  // orthogonal
    int x = 20, y = 20;
    g.adjustGoal(kUnit, x, y, false);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(20, 21)) << "Manhattan 1 before 2";
    box.cells().setTerrainClass(21, 20, 0);
    x = 20, y = 20;
    g.adjustGoal(kUnit, x, y, false);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(21, 20)) << "both 19 from the unit: the first met";
    objectPool[kUnit].xNext = 10;
    objectPool[kUnit].yNext = 30;
    x = 20, y = 20;
    g.adjustGoal(kUnit, x, y, false);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(20, 21)) << "nearer to the unit";
}

// Each layer moves its goal off cells held on its own layer only, and the
// unit's own next cell is always acceptable.
TEST(PathSearchTest, AdjustGoalReadsTheUnitsOwnLayerAndAcceptsItsOwnCell) {
    struct tCase {
        const char* what;
        uint16_t type;
        uint32_t ringBits;   // set on every ring-1 cell but the one kept open
        int openX, openY;    // the ring-1 cell left without those bits
        int unitX, unitY;
        int wantX, wantY;
    };
    const tCase cases[] = {
        {"ground: an air reservation is no obstacle", SANDBOX_GROUND, CELL_RESERV_AER, 21, 21, 30, 30, 21, 20},
        {"air: a ground reservation is no obstacle", SANDBOX_AIR, CELL_RESERV_TER, 21, 21, 30, 30, 21, 20},
        {"ground: held ring, the open diagonal", SANDBOX_GROUND, CELL_RESERV_TER, 21, 21, 30, 30, 21, 21},
        {"air: held ring, the open diagonal", SANDBOX_AIR, CELL_RESERV_AER, 19, 19, 30, 30, 19, 19},
        {"ground: held ring, the unit's own cell", SANDBOX_GROUND, CELL_RESERV_TER, 21, 21, 20, 21, 20, 21},
        {"air: held ring, the unit's own cell", SANDBOX_AIR, CELL_RESERV_AER, 21, 21, 19, 20, 19, 20},
    };
    for (const tCase& c : cases) {
        MoveSandbox box;
        cMoveGrid& g = box.grid();
        box.place(kUnit, c.type, c.unitX, c.unitY);
        const uint32_t held = c.type == SANDBOX_AIR ? CELL_RESERV_AER : CELL_RESERV_TER;
        box.cells().set(20, 20, held);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((dx || dy) && !(20 + dx == c.openX && 20 + dy == c.openY)) box.cells().set(20 + dx, 20 + dy, c.ringBits);
        int x = 20, y = 20;
        g.adjustGoal(kUnit, x, y, false);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.wantX, c.wantY)) << c.what;
    }
}

TEST(PathSearchTest, SafeCellsAndRandomCellsComeFromTheLastSearch) {
    MoveSandbox box;
    cMoveGrid& g = box.grid();
    box.place(kUnit, SANDBOX_GROUND, 30, 30);
    int x = 0, y = 0;
    EXPECT_EQ(g.findSafeCell(kUnit, x, y), 1);
    EXPECT_LE(std::abs(x - 30), 1);
    g.raiseCost(30, 30, 6, LAYER_GROUND, 10);
    EXPECT_EQ(g.findSafeCell(kUnit, x, y), 0) << "50 cells queued inside the zone";
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(30, 30));

    int sx = 7, sy = 7;
    g.randomReachedCell(sx, sy);
    EXPECT_EQ(std::make_pair(sx, sy), std::make_pair(60, 60)) << "an untouched sector gives its centre";
    sx = 3, sy = 3;
    g.randomReachedCell(sx, sy);
    EXPECT_NE(g.cost(sx, sy), kUnreached);
    EXPECT_EQ(sx >> 3, 3);
}

TEST(PathSearchTest, SectorIsOpenWhenAllOfAtLeast48FreeCellsWereReached) {
    MoveSandbox box;
    cMoveGrid& g = box.grid();
    box.place(kUnit, SANDBOX_GROUND, 12, 12);
    EXPECT_EQ(pathTo(g, SEARCH_SECTORS, 0, 0, 0), 1);
    EXPECT_EQ(g.isSectorOpen(2, 2), 1);
    EXPECT_EQ(g.isSectorOpen(0, 0), 1) << "49 cells inside the border";
    for (int x = 32; x < 40; ++x)
        for (int y = 32; y < 34; ++y) box.cells().setTerrainClass(x, y, 2);
    EXPECT_EQ(g.isSectorOpen(4, 4), 1) << "48 free cells, all reached";
    box.cells().setTerrainClass(32, 34, 2);
    EXPECT_EQ(g.isSectorOpen(4, 4), 0) << "47 free cells";
    box.cells().setTerrainClass(33, 34, 0);
    box.cells().set(33, 35, CELL_RESERV_TER);
    EXPECT_EQ(g.isSectorOpen(4, 4), 0) << "a held cell is not free ground";
    EXPECT_EQ(g.isSectorOpen(10, 10), 0) << "a sector off the map is never flagged";
}

// A one-cell corridor east from the unit: a loaded silo behind it is found at
// once, an empty refinery ahead scores better. The search stops at the first
// neighbour it relaxes from a node of cost 24, which from the node at x 34 is
// the cell north-east of it.
TEST(PathSearchTest, ADropOffSearchStopsOnItsFirstRelaxationFromCost24) {
    struct Case {
        int refineryX;
        uint16_t expected;
    };
    for (const Case c : {Case{36, 21}, Case{37, 20}}) {
        MoveSandbox box;
        box.place(kUnit, SANDBOX_GROUND, 10, 10);
        box.place(20, SANDBOX_SILO, 6, 10);  // cells x 5..7
        objectPool[20].set<int32_t>(OFS_STORED, 100);
        box.place(21, SANDBOX_REFINERY, c.refineryX, 10);
        for (int x = 8; x < c.refineryX - 1; ++x) {
            box.wall(x, 9);
            box.wall(x, 11);
        }
        EXPECT_EQ(pathTo(box.grid(), SEARCH_DROPOFF_A, 0, 0, 0), c.expected) << c.refineryX;
    }
}

// A corridor closed behind the unit queues one cell per expansion: the 50th
// queued cell is the last one the safe-cell search looks at.
TEST(PathSearchTest, TheSafeCellSearchLooksAtFiftyQueuedCells) {
    struct Case {
        int firstSafeX;  // cells from x 11 up to it carry danger
        int found;
        int x;
    };
    for (const Case c : {Case{60, 1, 60}, Case{61, 0, 10}}) {
        MoveSandbox box;
        cMoveGrid& g = box.grid();
        box.place(kUnit, SANDBOX_GROUND, 10, 10);
        box.wall(9, 10);
        for (int x = 9; x < 63; ++x) {
            box.wall(x, 9);
            box.wall(x, 11);
        }
        for (int x = 11; x < c.firstSafeX; ++x) g.raiseCost(x, 10, 0, LAYER_GROUND, 1);
        int x = 0, y = 0;
        EXPECT_EQ(g.findSafeCell(kUnit, x, y), c.found) << c.firstSafeX;
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, 10)) << c.firstSafeX;
    }
}

// From the target the trace takes the cheapest neighbour, west first on a tie:
// the straight way back stays in the ends' own row of sectors, the diagonal
// ties would lead into the dangerous rows above and below.
TEST(PathSearchTest, TheCheckedTraceBreaksTiesWestFirst) {
    MoveSandbox box;
    box.place(kUnit, SANDBOX_GROUND, 4, 12);
    moveGridHooks.sectorThreat = [](int, int, int sy) { return sy == 1 ? 0 : 5; };
    EXPECT_EQ(pathTo(box.grid(), SEARCH_PATH_CHECKED, 20, 12, -100), 15);
}

// The counter grows by every expansion of every search and only the per-step
// payment lowers it: a long crowded battle carries it past the largest 32-bit
// value. It goes on as a 32-bit count that the budget reads as signed, so
// the wrapped debt reads as none, the gate opens and the next payment clears it.
TEST(PathSearchTest, TheExpansionCountWrapsPastItsLargestValueAndTheWrappedDebtIsClearedByThePayment) {
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
    MoveSandbox box;
    cMoveGrid& g = box.grid();
    box.place(kUnit, SANDBOX_GROUND, 30, 30);
    struct Search {
        const char* what;
        std::function<void()> run;
    };
    const Search searches[] = {
        {"path search", [&] { pathTo(g, SEARCH_PATH, 40, 30, 0); }},
        {"seek", [&] { g.seek(kUnit, 40, 30); }},
        {"safe cell", [&] {
             int x = 0, y = 0;
             g.findSafeCell(kUnit, x, y);
         }},
    };
    for (const Search& s : searches) {
        g.expansions = 0;
        s.run();
        const int32_t done = g.expansions;
        ASSERT_GT(done, 1) << s.what;
        g.expansions = kLargest;
        s.run();
        EXPECT_EQ(g.expansions, std::numeric_limits<int32_t>::min() + (done - 1)) << s.what;
        EXPECT_EQ(pathTo(g, SEARCH_SECTORS, 0, 0, -2), 1) << s.what << ": the wrapped debt does not gate";
        g.payExpansionDebt();
        EXPECT_EQ(g.expansions, 0) << s.what;
    }
}
