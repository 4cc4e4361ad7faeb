// Cell searches: the ring walk order, what each search accepts, and wanted
// cells at the edge of the map.
#include "world/movement/cell_search.h"

#include <utility>
#include <vector>

#include "objects/order.h"
#include "spatial_fixture.h"
#include "world/economy/research_tree.h"

namespace {

using CellSearchTest = SpatialFixture;
using Cell = std::pair<int, int>;

TEST(RingWalk, RingOneStartsTopLeftAndGoesEastSouthWestNorth) {
    // Eight cells make up ring 1, and the last one, (9, 10), lies directly below the first, (9,
    // 9), so the walk closes without coming back to its start.
    const std::vector<Cell> expected = {{9, 9},   {10, 9},  {11, 9},  {11, 10},
                                        {11, 11}, {10, 11}, {9, 11},  {9, 10}};
    for (int i = 0; i < 8; ++i) {
        Cell c;
        ringCell(10, 10, 1, i, c.first, c.second);
        EXPECT_EQ(c, expected[size_t(i)]) << "index " << i;
    }
}

// The ring at distance k has exactly 8 * k cells: 8 for k = 1, 32 for k = 4. That many different
// cells, each at the right distance, must therefore cover the whole ring. Distance here is the
// larger of the two offsets, so corners count as k and not more.
TEST(RingWalk, EveryRingVisitsEachCellAtItsDistanceOnceEndingBelowItsStart) {
    for (int k = 1; k <= 4; ++k) {
        std::vector<Cell> seen;
        for (int i = 0; i < 8 * k; ++i) {
            Cell c;
            ringCell(0, 0, k, i, c.first, c.second);
            EXPECT_EQ(std::max(std::abs(c.first), std::abs(c.second)), k);
            for (const Cell& s : seen) EXPECT_NE(s, c);
            seen.push_back(c);
        }
        // For k = 2 the walk ends at (-2, -1), one row below its start (-2, -2).
        EXPECT_EQ(seen.back(), Cell(-k, -k + 1));
    }
}

TEST_F(CellSearchTest, AFreeCellIsKeptAndABlockedOneMovesToTheFirstInWalkOrder) {
    int x = 20, y = 20;
    findFreeGroundCell(x, y);
    EXPECT_EQ(Cell(x, y), Cell(20, 20));
    // Ring 1 free only at (x + 1, y - 1) and (x, y + 1): the first in walk order wins.
    spawn(T_HARVESTER, 0, 20, 20);
    // Reserving the other six cells leaves walk indices 2, (21, 19), and 5, (20, 21), so a search
    // that ran in another order could end on the wrong one.
    for (int i = 0; i < 8; ++i) {
        int cx, cy;
        ringCell(20, 20, 1, i, cx, cy);
        if (Cell(cx, cy) != Cell(21, 19) && Cell(cx, cy) != Cell(20, 21)) grid_->set(cx, cy, CELL_RESERV_TER);
    }
    findFreeGroundCell(x, y);
    EXPECT_EQ(Cell(x, y), Cell(21, 19));
}

TEST_F(CellSearchTest, FreeAirAcceptsGroundObjectsAndEveryTerrainButClassThree) {
    spawn(T_TANK, 0, 20, 20);
    int x = 20, y = 20;
    findFreeAirCell(x, y);
    EXPECT_EQ(Cell(x, y), Cell(20, 20));
    grid_->setTerrainClass(20, 20, 2);
    findFreeAirCell(x, y);
    EXPECT_EQ(Cell(x, y), Cell(20, 20));
    // Class 3 closes the wanted cell to air, so the answer becomes index 0 of ring 1, (19, 19).
    grid_->setTerrainClass(20, 20, 3);
    findFreeAirCell(x, y);
    EXPECT_EQ(Cell(x, y), Cell(19, 19));
}

TEST_F(CellSearchTest, ClearCellNearSpentSitesGivesUpAfterFiveRings) {
    for (int x = 1; x < kMapSide - 1; x += 2)
        for (int y = 1; y < kMapSide - 1; y += 2) grid_->setObjTer(x, y, spawn(T_HARVESTER, 8, 0, 0));
    // Ids start at 1 because 0 in the grid means no object. The type is changed after spawning,
    // and the grid cells keep pointing at the same ids.
    for (int id = 1; id < kObjectPoolSize; ++id)
        if (objectLists->isUnit(id)) objectPool[id].setType(16);  // spent sites: byte 0
    // Each cell near (20, 20) has an odd cell in its 3 x 3 neighbourhood, so no ring offers a
    // clear one. A failed search leaves x and y as they were.
    int x = 20, y = 20;
    findClearCellNear(x, y);
    EXPECT_EQ(Cell(x, y), Cell(20, 20));
    for (int id = 1; id < kObjectPoolSize; ++id)
        if (objectLists->isUnit(id)) objectPool[id].set<uint8_t>(OFS_SITE_KIND, 1);
    findClearCellNear(x, y);
    EXPECT_EQ(Cell(x, y), Cell(20, 20));
}

TEST_F(CellSearchTest, DropAndHoverSearchesKeepTheirRowLimits) {
    // Row 62 is already past the limit of y < 61 on a map of 64. Ring 1 covers rows 61 to 63 and
    // fails as a whole; the first cell of ring 2 is in row 60 and passes.
    const uint16_t flyer = spawn(T_FLYER, 0, 30, 62);
    int x = 30, y = 62;
    findAirDropCell(flyer, x, y);
    EXPECT_LT(y, kMapSide - 3);
    EXPECT_EQ(Cell(x, y), Cell(28, 60));  // ring 2 starts at (28, 60)
    // Hovering: the unit's own cell when the air two rows above is free.
    const uint16_t tank = spawn(T_TANK, 0, 40, 40);
    x = 40, y = 40;
    findCellWithFreeAirAbove(tank, x, y);
    EXPECT_EQ(Cell(x, y), Cell(40, 40));
    // The air cell tested for (40, 40) is (40, 38). Once it is reserved the search takes (39, 39),
    // whose own air cell (39, 37) is still free.
    grid_->set(40, 38, CELL_RESERV_AER);
    findCellWithFreeAirAbove(tank, x, y);
    EXPECT_EQ(Cell(x, y), Cell(39, 39));
}

TEST_F(CellSearchTest, ClearAreaAndPlacementMasks) {
    int x = 20, y = 20;
    EXPECT_EQ(findClearArea(1, x, y, 6), 1);
    EXPECT_TRUE(isAreaClear(2, 20, 20));
    grid_->set(23, 17, CELL_KEEP_CLEAR);  // a corner cell mask 2 leaves out
    EXPECT_TRUE(isAreaClear(2, 20, 20));
    // Offset (3, -1) lies on the edge of the 7 x 7 patch but is not a corner, so mask 2 does look
    // at it.
    grid_->set(23, 19, CELL_KEEP_CLEAR);
    EXPECT_FALSE(isAreaClear(2, 20, 20));
    // Of three neighbouring cells in a row one has a sum divisible by 3, so the pattern leaves no
    // patch free of class 1 terrain. The search then returns 0 and must not move x and y.
    for (int cx = 0; cx < kMapSide; ++cx)
        for (int cy = 0; cy < kMapSide; ++cy)
            if ((cx + cy) % 3 == 0) grid_->setTerrainClass(cx, cy, 1);
    EXPECT_EQ(findClearArea(1, x, y, 6), 0);
    EXPECT_EQ(Cell(x, y), Cell(20, 20));
}

TEST_F(CellSearchTest, WantedCellsAtTheMapEdgeNeverReadOutsideTheMap) {
    // Within three rings of the first two lies a clear 7 x 7 patch; the others
    // are off the 64 x 64 map by more than three rings.
    const struct {
        int x, y, area;
    } edges[] = {{0, 0, 1}, {63, 63, 1}, {255, 255, 0}, {0, 255, 0}, {200, 3, 0}};
    for (const auto& e : edges) {
        int x = e.x, y = e.y;
        findFreeGroundCell(x, y);
        EXPECT_TRUE(battleMapSize.interior(x, y)) << e.x << "," << e.y;
        // The first search has moved x and y, so the wanted cell is restored before the next one.
        x = e.x, y = e.y;
        EXPECT_EQ(findClearArea(2, x, y, 3), e.area) << e.x << "," << e.y;
        // Either the search found a centre, which must also pass mask 0, or it failed and left the
        // wanted cell in place.
        EXPECT_TRUE(isAreaClear(0, x, y) || (x == e.x && y == e.y));
        tOrder order{ORDEM_MOVE, uint8_t(e.x), uint8_t(e.y), 0, 0};
        EXPECT_EQ(findBuildingEntranceCell(order, 1), 0);
    }
    // The patch around (0, 0) reaches to -3, off the map, and counts as not clear. Mask 7 is
    // refused on ground where mask 2 is accepted.
    EXPECT_FALSE(isAreaClear(0, 0, 0));
    EXPECT_FALSE(isAreaClear(7, 20, 20));
}

TEST_F(CellSearchTest, AnOrderOnAnAlliedEntranceMovesToTheLastFreeNeighbour) {
    // Footprint indices are column then row, offset by 3 and 4 from the anchor: [3][3] is (20 + 0,
    // 20 - 1), or (20, 19).
    types_[T_TOWER].footprint[3][3] = 3;  // entrance north of the anchor (20, 19)
    spawn(T_TOWER, 2, 20, 20);
    const uint16_t unit = spawn(T_TANK, 0, 10, 10);
    tOrder order{ORDEM_MOVE, 20, 19, 0, 0};
    EXPECT_EQ(findBuildingEntranceCell(order, unit), 1);
    EXPECT_EQ(Cell(order.x, order.y), Cell(19, 18));  // north-west
    grid_->set(19, 18, CELL_RESERV_TER);
    // The call before rewrote the order's cell, so the order is built anew for each check.
    order = {ORDEM_MOVE, 20, 19, 0, 0};
    findBuildingEntranceCell(order, unit);
    EXPECT_EQ(Cell(order.x, order.y), Cell(19, 19));  // west
    const uint16_t enemy = spawn(T_TANK, 1, 12, 12);
    order = {ORDEM_MOVE, 20, 19, 0, 0};
    // For a unit of player 1 the result is 0 and the order keeps its cell.
    EXPECT_EQ(findBuildingEntranceCell(order, enemy), 0);
    EXPECT_EQ(Cell(order.x, order.y), Cell(20, 19));
}


TEST_F(CellSearchTest, ClearCellNearReachesRingFiveButNotSix) {
    // Spent sites on every odd cell leave each cell one in its neighbourhood;
    // taking two away clears (25, 19) to (25, 21), met first at (25, 19).
    for (int x = 1; x < kMapSide - 1; x += 2)
        for (int y = 1; y < kMapSide - 1; y += 2)
            if (Cell(x, y) != Cell(25, 19) && Cell(x, y) != Cell(25, 21)) {
                const uint16_t site = spawn(T_HARVESTER, 8, x, y);
                objectPool[site].setType(16);
            }
    // (25, 19) is max(5, 1) = 5 away from (20, 20). The walk comes down the east side of the ring,
    // so it meets row 19 before rows 20 and 21. From (19, 20) the same cell is 6 away and the
    // search gives up.
    int x = 20, y = 20;
    findClearCellNear(x, y);
    EXPECT_EQ(Cell(x, y), Cell(25, 19)) << "ring 5";
    x = 19, y = 20;
    findClearCellNear(x, y);
    EXPECT_EQ(Cell(x, y), Cell(19, 20)) << "ring 6 is not searched";
}

TEST_F(CellSearchTest, AnEntranceMarkedFourIsOnlyForTypeZero) {
    types_[T_TOWER].footprint[3][3] = 4;  // north of the anchor (20, 19)
    spawn(T_TOWER, 0, 20, 20);
    struct Case {
        uint16_t type;
        int found;
    };
    for (const Case c : {Case{0, 1}, Case{T_TANK, 0}, Case{T_HARVESTER, 0}}) {
        // The row depends on the type so that units left over from earlier cases do not share a
        // cell. Tower and units belong to player 0, which leaves the type alone to decide.
        const uint16_t unit = spawn(c.type, 0, 10, 10 + 2 * c.type);
        tOrder order{ORDEM_MOVE, 20, 19, 0, 0};
        EXPECT_EQ(findBuildingEntranceCell(order, unit), c.found) << c.type;
    }
}

}  // namespace
