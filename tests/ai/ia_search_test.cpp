// Sites, block scores, threat surveys, the main base and the flying routes of
// the computer player, on the 64 x 64 map (8 x 8 blocks) of the pool world.
#include "ia_pool_world.h"

namespace {

// Checks the map reading of the computer player by writing terrain, objects, bases or sector
// records straight into the world, calling one method of ia_ and comparing the answer with numbers
// worked out by hand. The fixture's helpers shape the terrain, forget the remembered block and
// build bases as linked nodes. Tests that run a table of cases reuse one world, so each pass must
// first wipe what the pass before left in the grid, the object pool, the player state or the block
// cache. Coordinates come in two scales: a cell divided by 8 gives its block.
class IaSearchTest : public IaPoolWorld {
protected:
    // Every cell of the map closed by terrain except the rectangle given.
    void openOnly(int x0, int y0, int x1, int y1) {
        // Both classes are written for the whole map, so a call also undoes the one before it. The
        // bounds are inclusive, and a reversed rectangle such as 0, 0, -1, -1 matches no cell and
        // closes everything.
        for (int x = 0; x < kMapSide; ++x)
            for (int y = 0; y < kMapSide; ++y)
                grid_->setTerrainClass(x, y, x >= x0 && x <= x1 && y >= y0 && y <= y1 ? 0 : 1);
    }
    // sectorValue keeps its answer for the last block asked. No block has the coordinates -1, -1,
    // so the next call has to compute again; without this, a changed sector goes unseen when the
    // same block is asked twice.
    void resetCache() { ia_->sectorCacheX = ia_->sectorCacheY = -1; }
    // One base of the player with one building of each type given.
    void addBase(int32_t player, int x, int y, const std::vector<uint16_t>& types) {
        tPlayerState& s = *table_->state(player);
        // Bases take their index from the order of the calls, and that index is what mainBase is
        // compared with.
        tBase& b = s.baseList[s.numBases++];
        b.xMed = uint8_t(x);
        b.yMed = uint8_t(y);
        b.numConstr = uint16_t(types.size());
        for (uint16_t t : types) {
            // Counting up before use leaves node 0 out of every chain.
            const uint16_t n = ++nodesUsed_;
            // The new node links to the old head and then becomes the head, so the chain runs
            // against the order of the list: for types 12 and 18 the head is 18, which links to
            // 12.
            table_->nodes()[n] = tBaseNode{0, t, uint8_t(x), uint8_t(y), b.ptConstr};
            b.ptConstr = n;
        }
    }
    // Runs on across the bases of one table so that their chains never share a node; it has to
    // return to 0 when the table is allocated again.
    uint16_t nodesUsed_ = 0;
    // Handed to footprintClear beside an explicit class, so the class tested there need not be the
    // 2 that footprintClass gives for 13.
    static constexpr int32_t kHouse = 13;
};

TEST_F(IaSearchTest, FootprintClassesFollowTheBuildingType) {
    // Neighbours such as 12 and 13, 17 and 18, 24 and 25 or 36 and 37 stand on either side of a
    // class change, so a bound moved by one fails a row.
    const std::pair<int32_t, int32_t> rows[] = {{0, 4},  {11, 4}, {12, 4}, {13, 2}, {17, 2}, {18, 0}, {24, 0},
                                                {25, 4}, {36, 4}, {37, 2}, {42, 0}, {43, 0}, {48, 2}, {49, 4}};
    for (const auto& [type, cls] : rows) EXPECT_EQ(cIA::footprintClass(type), cls) << type;
}

// One blocked cell at (30 + dx, 30 + dy) against each mask: a wrong entry in
// a mask row lets a building stand on a closed cell or refuses a free site.
TEST_F(IaSearchTest, EachMaskCellDecidesWhetherTheSiteIsClear) {
    struct Case {
        int32_t cls, dx, dy;
        bool clear;
    };
    // The masks are not symmetric around the site: class 2 needs (-1, -2) and (-2, -1) but neither
    // corner (-2, -2) nor (2, 2). Class 5 needs (0, -3) yet ignores (0, -2), which lies nearer.
    const Case cases[] = {
        {0, 0, 0, false}, {0, 1, 1, true},  {1, 0, 0, true},   {2, 0, 0, false},  {2, -2, -2, true},
        {2, -1, -2, false}, {2, -2, -1, false}, {2, 2, 2, true}, {3, 0, 0, true},   {3, 0, -1, true},
        {3, -1, -1, false}, {3, -2, 0, false}, {3, -1, 0, true}, {4, -3, -2, true}, {4, -3, -1, false},
        {4, -2, -2, false}, {4, 3, 3, true},   {5, -3, 0, false}, {5, -2, 0, true},  {5, -1, -2, false},
        {5, 0, -2, true},   {5, 0, -3, false},
    };
    for (const Case& c : cases) {
        // Closed cells would otherwise pile up: (30, 30) from the first row would still refuse
        // class 0 in the second, which expects a clear site.
        grid_->clear();
        grid_->setTerrainClass(30 + c.dx, 30 + c.dy, 1);
        EXPECT_EQ(ia_->footprintClear(30, 30, c.cls, kHouse), c.clear) << c.cls << " " << c.dx << "," << c.dy;
    }
}

TEST_F(IaSearchTest, ObjectsOnTheSiteAreToleratedOnlyWhenTheyMakeRoom) {
    struct Case {
        const char* name;
        uint16_t type;
        uint8_t owner;
        int dx;  // 0 core cell, 1 margin cell (class 0)
        bool clear;
    };
    // A unit of the player passes on core and margin alike, an enemy's on neither, and the
    // player's own building is refused on the core although its owner is the same.
    const Case cases[] = {
        {"own unit on the core", 4, kAi, 0, true},     {"enemy unit on the core", 4, kEnemy, 0, false},
        {"own building on the core", 13, kAi, 0, false},
        {"enemy unit on the margin", 4, kEnemy, 1, false}, {"own unit on the margin", 4, kAi, 1, true},
    };
    for (const Case& c : cases) {
        grid_->clear();
        clearObjectPool();
        lists_ = std::make_unique<cObjectLists>();
        // The assignment above destroys the previous lists, so the global pointer has to be moved
        // to the new ones before anything is spawned.
        objectLists = lists_.get();
        spawn(c.type, c.owner, 30 + c.dx, 30);
        EXPECT_EQ(ia_->footprintClear(30, 30, 0, kHouse), c.clear) << c.name;
    }
    grid_->clear();
    // The cell has open terrain and no object, so the flag alone causes the refusal.
    grid_->set(30, 30, CELL_KEEP_CLEAR);
    EXPECT_FALSE(ia_->footprintClear(30, 30, 0, kHouse)) << "a cell word with bit 31";
    // Margin cells off the map's interior are not looked at; core cells are.
    EXPECT_TRUE(ia_->footprintClear(1, 30, 0, kHouse));
    EXPECT_FALSE(ia_->footprintClear(0, 30, 0, kHouse));
    // The core of class 2 reaches two cells to the left, to x = -1 here, while class 0 passes at
    // the same place because its core is the single cell x = 1.
    EXPECT_FALSE(ia_->footprintClear(1, 30, 2, kHouse));
}

// A builder clears an obstacle by attacking it: the obstacle is tolerated on a
// site only when the building's builder (0 for a human-side building, 25 for
// a robot-side one, whatever the player's side, as the worker step sends it)
// has a ground-layer weapon for the obstacle's layer. A tree stands in the
// ground grid while its type's layer byte says air, as the demo's trees do.
TEST_F(IaSearchTest, AnObstacleIsToleratedOnlyWhenTheBuildingsBuilderCanClearIt) {
    struct Case {
        const char* name;
        int32_t playerSide, buildingSide;
        uint8_t treeLayer;  // the obstacle type's layer byte: 1 ground, 0 air
        uint8_t humanMask, robotMask, robotAirMask;
        bool clear;
    };
    // In the rows where the two sides differ, the building's side picks the builder: with player 0
    // and building 1, only a weapon of type 25 makes the site clear.
    const Case cases[] = {
        {"builders without weapons", 0, 0, 0, 0, 0, 0, false},
        {"a ground weapon against an air-layer tree", 0, 0, 0, TARGET_GROUND, 0, 0, false},
        {"a weapon that takes the tree's layer", 0, 0, 0, TARGET_AIR, 0, 0, true},
        {"a ground obstacle and a ground weapon", 0, 0, 1, TARGET_GROUND, 0, 0, true},
        {"robot building: the human builder's weapon does not count", 1, 1, 1, TARGET_GROUND, 0, 0, false},
        {"robot building: its own builder's weapon does", 1, 1, 1, 0, TARGET_GROUND, 0, true},
        {"robot building: an air weapon is never fired by a builder", 1, 1, 0, 0, 0, TARGET_AIR, false},
        {"robot building of a human-side player: the robot builder's weapon", 0, 1, 1, 0, TARGET_GROUND, 0, true},
        {"robot building of a human-side player: not the human builder's", 0, 1, 1, TARGET_GROUND, 0, 0, false},
        {"human building of a robot-side player: the human builder's weapon", 1, 0, 1, TARGET_GROUND, 0, 0, true},
    };
    const int32_t building = 37;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_->clear();
        clearObjectPool();
        lists_ = std::make_unique<cObjectLists>();
        objectLists = lists_.get();
        table_->info(kAi)->side = c.playerSide;
        types_[building].side = uint8_t(c.buildingSide);
        types_[224].kind = TYPEKIND_OTHER;
        // The tree has to be spawned as a ground object to enter the ground grid; its layer byte
        // takes the case's value only afterwards.
        types_[224].ground = 1;
        const uint16_t tree = spawn(224, 8, 31, 30);  // a margin cell of class 0, a core cell of class 2
        types_[224].ground = c.treeLayer;
        // All three masks are written in every pass, zeros included, so no weapon is carried over
        // from the case before. Index 0 is the ground-layer weapon and index 1 the air one.
        types_[0].weaponMask[0] = c.humanMask;
        types_[25].weaponMask[0] = c.robotMask;
        types_[25].weaponMask[1] = c.robotAirMask;
        EXPECT_EQ(ia_->footprintClear(30, 30, 0, building), c.clear) << "margin";
        EXPECT_EQ(ia_->footprintClear(30, 30, 2, building), c.clear) << "core";
        // Asking about the site must leave the obstacle standing in the ground grid.
        EXPECT_EQ(cellGrid->objTer(31, 30), tree);
    }
    table_->info(kAi)->side = 0;
}

TEST_F(IaSearchTest, TheSiteSearchTakesTheNearestClearCellOfTheFirstRingWithOne) {
    openOnly(48, 48, 57, 57);
    int32_t x = 10, y = 10;
    ia_->searchSite(x, y, 13);
    // Type 13 has class 2, whose mask reaches two cells to the left and up. From the open corner
    // at 48 the first fitting cell is therefore 48 + 2 = 50 on both axes.
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 50);
    openOnly(0, 0, -1, -1);  // nothing open: the place stays
    x = 10, y = 12;
    ia_->searchSite(x, y, 13);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 12);
}

// Two open places in the ring at radius 3 around block (3, 3): block (6, 3)
// comes first in the ring's walk, block (0, 3) lies on the map's edge.
TEST_F(IaSearchTest, AnEdgeBlockOutscoresAnInnerOneOfTheSameRing) {
    for (int x = 0; x < kMapSide; ++x)
        for (int y = 0; y < kMapSide; ++y) {
            const bool inner = x >= 48 && x <= 55 && y >= 24 && y <= 31;
            const bool edge = x >= 1 && x <= 7 && y >= 24 && y <= 31;
            grid_->setTerrainClass(x, y, inner || edge ? 0 : 1);
        }
    // Cell 28 lies in block 3, so blocks 6 and 0 are both three blocks away and only their scores
    // can decide.
    int32_t x = 28, y = 28;
    ia_->searchSite(x, y, 13);
    EXPECT_EQ(x / 8, 0);
    EXPECT_EQ(y / 8, 3);
    // Hostile fire makes the edge block worthless (-1): the inner one is taken.
    sector(kAi, 0, 3).hostileFireGround = 10;
    // searchSite overwrites its arguments with the site found, so the start must be set again or
    // the second search would begin in block (0, 3).
    x = 28, y = 28;
    ia_->searchSite(x, y, 13);
    EXPECT_EQ(x / 8, 6);
}

TEST_F(IaSearchTest, SectorValuesWeighTheBlockAndItsTwoRings) {
    struct Case {
        const char* name;
        int dx, dy;
        int16_t tReconSector::*field;
        int16_t value;
        int32_t expected;
    };
    // One point of fire weighs 750 in the block itself, 125 in ring 1 and 60 in ring 2, negative
    // when hostile. Two points in ring 1 thus give 2 * 125 = 250.
    const Case cases[] = {
        {"own ground fire in the block", 0, 0, &tReconSector::friendlyFireGround, 1, 750},
        {"own air fire in ring 1", 1, 1, &tReconSector::friendlyFireAir, 2, 250},
        {"hostile ground fire in ring 2", 2, -2, &tReconSector::hostileFireGround, 1, -60},
        {"hostile air fire in ring 1", -1, 0, &tReconSector::hostileFireAir, 1, -125},
        {"beyond ring 2", 3, 0, &tReconSector::friendlyFireGround, 5, 0},
    };
    for (const Case& c : cases) {
        *table_->state(kAi) = tPlayerState{};
        // Every case asks for block (3, 3), so without the reset the first case's 750 would come
        // back each time.
        resetCache();
        sector(kAi, 3 + c.dx, 3 + c.dy).*c.field = c.value;
        EXPECT_EQ(ia_->sectorValue(3, 3, nullptr), c.expected) << c.name;
    }
    *table_->state(kAi) = tPlayerState{};
    resetCache();
    sector(kAi, 3, 3).friendlyBuildings = 2;
    sector(kAi, 4, 4).hostileBuildings = 1;
    sector(kAi, 2, 3).ownBuildings = 1;
    int32_t extra = 0;
    // Buildings count five times as much as fire: 7500 for the two friendly ones less 625 for the
    // hostile one in ring 1 makes 6875. The entry in ownBuildings changes neither this value nor
    // extra.
    EXPECT_EQ(ia_->sectorValue(3, 3, &extra), 5 * 2 * 750 - 5 * 125);
    EXPECT_EQ(extra, 2 - 1);
    sector(kAi, 3, 3).friendlyBuildings = 0;
    EXPECT_EQ(ia_->sectorValue(3, 3, nullptr), 5 * 2 * 750 - 5 * 125) << "the last block asked is cached";
}

TEST_F(IaSearchTest, ThreatAndDangerSumTheBlockAndItsNeighboursOnTheMap) {
    sector(kAi, 0, 0).hostileFireGround = 3;
    sector(kAi, 1, 1).hostileFireAir = 4;
    sector(kAi, 2, 2).hostileFireGround = 100;  // two blocks away
    sector(kAi, 0, 1).friendlyFireGround = 5;
    sector(kAi, 1, 0).friendlyFireAir = 1;
    EXPECT_EQ(ia_->blockThreat(0, 0), 7);
    // The result is friendly fire less hostile fire, here 6 - 7 = -1, so a negative value means
    // the enemy is stronger.
    EXPECT_EQ(ia_->blockDanger(0, 0), 5 + 1 - 7);
    EXPECT_EQ(ia_->blockThreat(7, 7), 0);
}

TEST_F(IaSearchTest, TheBlockSurveySumsTheNineBlocksAndTheEnemiesMines) {
    sector(kAi, 7, 7).hostileGround = 10;
    sector(kAi, 7, 7).hostileFireAir = 20;
    sector(kAi, 6, 6).hostileGround = 5;
    sector(kAi, 6, 6).hostilePower = 2;
    sector(kAi, 6, 7).aiValue = 9;
    sector(kAi, 7, 6).hostileUnits = 3;
    sector(kAi, 7, 6).ownersMet = 0x2;
    sector(kAi, 6, 6).ownersMet = 0x4;
    sector(kAi, 5, 5).hostileGround = 100;  // outside the nine
    // Mines are read from the other players' own states, not from the sectors of the computer
    // player, and the enemy's four end up in friendlyGround.
    table_->state(kEnemy)->minesPerSector[6][7] = 4;
    table_->state(kAlly)->minesPerSector[6][7] = 50;
    tBlockSurvey out;
    ia_->surveyBlocks(7, 7, out, false);
    EXPECT_EQ(out.hostileGround, 15);
    EXPECT_EQ(out.hostileFireAir, 20);
    EXPECT_EQ(out.hostilePower, 2);
    EXPECT_EQ(out.aiValue, 9);
    EXPECT_EQ(out.hostileUnits, 3);
    EXPECT_EQ(out.ownersMet, 0x6);
    EXPECT_EQ(out.friendlyGround, 4) << "only enemies' mines";
}

TEST_F(IaSearchTest, TheMainBaseIsTheBestScoringBaseNotTheLastAboveZero) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::vector<uint16_t>>> bases;  // x = y, types
        bool hostileCorner;
        uint8_t expected;
    };
    // The winner stands first in one row and in the middle in the next, so taking simply the first
    // or the last base fails. In the third row the buildings are equal and the base at 60 wins by
    // lying farther from block (0, 0).
    const Case cases[] = {
        {"weights 20, 1, 3", {{20, {12}}, {40, {1}}, {60, {18}}}, false, 0},
        {"weights 10, 1, 2", {{20, {1}}, {40, {19}}, {60, {1, 1}}}, false, 1},
        {"distance from hostile buildings", {{20, {1}}, {60, {1}}}, true, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(table_->allocate(3), 1);
        table_->info(kAi)->kind = PLKIND_COMPUTER;
        table_->info(kAi)->startX = 5;
        // The start cell (5, 6) matches no base of the table, so falling back to it would show in
        // mainX and mainY.
        table_->info(kAi)->startY = 6;
        nodesUsed_ = 0;
        for (const auto& [at, types] : c.bases) addBase(kAi, at, at, types);
        if (c.hostileCorner) sector(kAi, 0, 0).hostileBuildings = 1;
        ASSERT_EQ(ia_->init(), 1);
        ia_->curIa = kAi;
        own(12, 30, 30);  // a base building: no builder stands for the base
        ia_->findMainBase(kAi);
        const int at = c.bases[c.expected].first;
        EXPECT_EQ(ia_->cur().mainBase, c.expected) << c.name;
        EXPECT_EQ(ia_->cur().mainX, at) << c.name;
        EXPECT_EQ(ia_->cur().mainY, at) << c.name;
    }
}

TEST_F(IaSearchTest, WithoutBaseBuildingsTheFirstBuilderOnTheMapIsTheMainBase) {
    table_->info(kAi)->startX = 5;
    table_->info(kAi)->startY = 6;
    const uint16_t carried = own(0, 40, 40);
    objectPool[carried].flags |= OBJF_OFF_MAP;
    own(0, 22, 23);  // entered after: first in the list, but look at both
    ia_->findMainBase(kAi);
    EXPECT_EQ(ia_->cur().mainX, 22);
    EXPECT_EQ(ia_->cur().mainY, 23);
    // The head of the builder list is the one at (22, 23), entered last. With it off the map as
    // well, no builder is left to stand for the base.
    objectPool[ia_->cur().objType[0]].flags |= OBJF_OFF_MAP;
    ia_->findMainBase(kAi);
    EXPECT_EQ(ia_->cur().mainX, 5) << "no builder outside a carrier: the start cell";
    EXPECT_EQ(ia_->cur().mainBase, IA_NO_BASE);
}

TEST_F(IaSearchTest, AGroundUnitGetsOneOrderAndAFlyerInOneBlockOnlyTheFinalOne) {
    const uint16_t tank = own(4, 10, 10);
    // The last argument asks for an attack instead of a move; the one before it puts the orders
    // behind those already queued.
    ia_->moveUnit(tank, 40, 41, false, true);
    const std::vector<tOrder> a = orders(tank);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].order, ORDEM_ATTACK);
    EXPECT_EQ(a[0].x, 40);
    EXPECT_EQ(a[0].y, 41);
    EXPECT_EQ(a[0].path, PATH_NONE);
    const uint16_t flyer = own(9, 10, 10);
    types_[9].ground = 0;
    // Cells (10, 10) and (14, 13) both lie in block (1, 1), so there is no block to cross and no
    // waypoint.
    ia_->moveUnit(flyer, 14, 13, true, false);
    const std::vector<tOrder> b = orders(flyer);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].order, ORDEM_MOVE | ORDER_QUEUE_BEHIND);
}

TEST_F(IaSearchTest, AFlyerCrossesOneWaypointPerBlockNearestTheWayAlreadyFlown) {
    types_[9].ground = 0;
    const uint16_t flyer = own(9, 2, 2);
    ia_->moveUnit(flyer, 2, 36, false, false);
    const std::vector<tOrder> got = orders(flyer);
    // The flight goes from block (0, 0) to (0, 4). Blocks 1 to 3 on the way give one cell each, at
    // y = 8, 16 and 24, and the last block gives only the cell asked for.
    const std::vector<std::pair<int, int>> cells = {{0, 8}, {0, 16}, {0, 24}, {2, 36}};
    ASSERT_EQ(got.size(), cells.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].x, cells[k].first) << k;
        EXPECT_EQ(got[k].y, cells[k].second) << k;
        EXPECT_EQ(got[k].order, k == 0 ? ORDEM_MOVE : ORDEM_MOVE | ORDER_QUEUE_BEHIND) << k;
    }
}

TEST_F(IaSearchTest, AFlyerGoesRoundTheAntiAirFireItKnowsOf) {
    types_[9].ground = 0;
    const uint16_t flyer = own(9, 4, 4);
    // The fire closes columns 0 to 4 of block row 3, leaving columns 5 to 7 as the only gap
    // between start and goal.
    for (int bx = 0; bx < 5; ++bx) sector(kAi, bx, 3).hostileFireAir = 400;
    ia_->moveUnit(flyer, 4, 60, false, false);
    const std::vector<tOrder> got = orders(flyer);
    ASSERT_GE(got.size(), 2u);
    bool crossedAtTheOpenSide = false;
    for (const tOrder& o : got) {
        EXPECT_FALSE(o.x / 8 < 5 && o.y / 8 == 3) << int(o.x) << "," << int(o.y);
        // Without this check a route with no waypoint at all in row 3 would pass, though it might
        // fly straight through the fire.
        crossedAtTheOpenSide |= o.y / 8 == 3 && o.x / 8 >= 5;
    }
    EXPECT_TRUE(crossedAtTheOpenSide);
    EXPECT_EQ(got.back().x, 4);
    EXPECT_EQ(got.back().y, 60);
}

TEST_F(IaSearchTest, ResourceKindsBeyondTheTableGiveNothing) {
    struct Case {
        int32_t kind, scaled, divided, remainder;
    };
    const Case cases[] = {{0, 150, 100, 0}, {1, 100, 66, 60}, {2, 225, 150, 0}, {3, 0, 0, 0}, {-1, 0, 0, 0}};
    for (const Case& c : cases) {
        // The odd start value shows that the remainder is written even for kinds 3 and -1, where
        // it must become 0.
        int32_t rest = -7;
        EXPECT_EQ(cIA::scaleByTable(100, c.kind), c.scaled) << c.kind;
        EXPECT_EQ(cIA::divideByTable(100, c.kind, &rest), c.divided) << c.kind;
        EXPECT_EQ(rest, c.remainder) << c.kind;
    }
}

}  // namespace
