// The defence module: the base area, tower sites and works, mine sites and
// works, the critter clean-up, troops against an attack and the unit ladder.
#include <algorithm>
#include <cstring>

#include "ia_defence_world.h"
#include "world/economy/research_advice.h"

namespace {

using iadefence::kDefRejected;

class IaDefence : public IaDefenceWorld {
protected:
    // The module started and its base area mapped for the player's buildings.
    void mapBase() {
        ai().curIa = kAi;
        ai().computeBaseArea(4);
    }
    int32_t cellScore(int x, int y, int32_t* type = nullptr) {
        int32_t t = 0;
        const int32_t s = ai().turretCellScore(x, y, t);
        if (type) *type = t;
        return s;
    }
};

// The flood level by level: a cell gets k + 1 when a neighbour has k and its
// ground passes.
std::vector<uint8_t> referenceFlood(const std::vector<std::pair<int, int>>& seeds, const cCellGrid& grid, int maxDist) {
    std::vector<uint8_t> d(256 * 256, 255);
    for (const auto& [x, y] : seeds) d[x * 256 + y] = 0;
    for (int k = 0; k < maxDist; ++k)
        for (int x = 0; x < 256; ++x)
            for (int y = 0; y < 256; ++y) {
                if (d[x * 256 + y] != 255 || grid.terrainClass(x, y) != 0) continue;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < 256 && ny < 256 && d[nx * 256 + ny] == k) d[x * 256 + y] = uint8_t(k + 1);
                    }
            }
    return d;
}

TEST_F(IaDefence, TheBaseAreaMatchesAReferenceFloodOnABaseWithAWideFrontier) {
    battleMapSize.set(256, 256);
    // A wall across the map, then buildings every 9 cells: the first ring
    // alone holds thousands of cells waiting at once.
    for (int y = 0; y < 200; ++y) grid_->setTerrainClass(100, y, 1);
    std::vector<std::pair<int, int>> seeds;
    for (int i = 0; i < 28; ++i)
        for (int j = 0; j < 28; ++j) {
            const int x = 5 + 9 * i, y = 5 + 9 * j;
            if (x == 104 || grid_->terrainClass(x, y) != 0) continue;
            // Towers do not make base area.
            const bool tower = i == j;
            place(tower ? 18 : kHall, kAi, x, y);
            if (!tower) seeds.push_back({x, y});
        }
    // A building whose footprint reaches past the grid's edge.
    types_[14].footprint[0][0] = 1;
    place(14, kAi, 0, 0);
    seeds.push_back({0, 0});
    // A gathering site: the passable cells around it that are still outside.
    types_[255].kind = TYPEKIND_BUILDING;
    types_[255].ground = 1;
    types_[255].footprint[3][4] = 1;
    const uint16_t site = place(255, PLAYER_NEUTRAL, 250, 250);
    mod(IAMOD_GATHER).st = 11;
    block().gather.numWork = 1;
    block().gather.workList[0].x = 250;
    block().gather.workList[0].y = 250;
    grid_->setTerrainClass(251, 251, 1);
    for (int x = 249; x <= 251; ++x)
        for (int y = 249; y <= 251; ++y)
            if ((x != 251 || y != 251) && std::find(seeds.begin(), seeds.end(), std::make_pair(x, y)) == seeds.end())
                seeds.push_back({x, y});
    ASSERT_NE(site, 0);
    // Critters: an enemy's counts, an ally's and one inside a carrier do not.
    place(50, kRival, 40, 41);
    place(50, kFriend, 40, 42);
    objectPool[place(50, kRival, 40, 43)].flags |= OBJF_OFF_MAP;

    mapBase();
    const std::vector<uint8_t> want = referenceFlood(seeds, *grid_, 4);
    int32_t mismatches = 0;
    for (int i = 0; i < 256 * 256; ++i)
        if (ai().baseDist[i] != want[i] && ++mismatches < 5)
            ADD_FAILURE() << "cell " << i / 256 << "," << i % 256 << ": " << int(ai().baseDist[i]) << " want " << int(want[i]);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(dist(100, 50), 255) << "blocked ground stays outside";
    for (int bx = 0; bx < 32; ++bx)
        for (int by = 0; by < 32; ++by) {
            int cells = 0, ring = 0;
            for (int x = bx * 8; x < bx * 8 + 8; ++x)
                for (int y = by * 8; y < by * 8 + 8; ++y)
                    if (want[x * 256 + y] != 255) {
                        ++cells;
                        ring += want[x * 256 + y] > 2;
                    }
            ASSERT_EQ(quad(bx, by).cells, cells) << bx << "," << by;
            ASSERT_EQ(quad(bx, by).ring, ring) << bx << "," << by;
        }
    EXPECT_EQ(quad(5, 5).critters, 1);
}

TEST_F(IaDefence, AnEmptyBaseHasNoAreaAndEveryIdleTowerWorkWaits) {
    setTurn(1000);
    economyOf(50000, 5000);
    startModule(IAMOD_DEF);
    ASSERT_EQ(mod(IAMOD_DEF).st, 13);
    ASSERT_EQ(def().numTurretWork, 3);
    EXPECT_EQ(def().numMineWork, 2);
    run(IAMOD_DEF);
    for (int i = 0; i < 256 * 256; ++i) ASSERT_EQ(ai().baseDist[i], 255);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(def().turretWork[k].state, 1);
        EXPECT_EQ(def().turretWork[k].freeze, 1600) << k;
    }
    EXPECT_TRUE(requestsOf(IAMOD_DEF).empty());
}

TEST_F(IaDefence, TheWorksInUseFollowTheDifficultyAndLowLevelsLeaveTheModuleOff) {
    const int32_t cases[][3] = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}};
    for (const auto& c : cases) {
        startAi({kAi}, c[0]);
        ai().curIa = kAi;
        startModule(IAMOD_DEF);
        EXPECT_EQ(def().numTurretWork, c[1]);
        EXPECT_EQ(def().numMineWork, c[2]);
        EXPECT_EQ(def().aboClean, 1);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(def().turretWork[k].state, k < c[1] ? 1 : 0);
    }
    block().agLev = IALEVEL_PASSIVE;
    startModule(IAMOD_DEF);
    EXPECT_EQ(mod(IAMOD_DEF).st, 0);
}

TEST_F(IaDefence, TowerCellsAreRejectedForEachRule) {
    meet(kRival);
    place(kHall, kAi, 20, 20);
    mapBase();
    ASSERT_EQ(dist(24, 20), 4);
    ASSERT_EQ(dist(23, 20), 3);
    // s: 150 at distance 3, plus twice the closeness to the met rival's start on each axis.
    int32_t type = 0;
    EXPECT_EQ(cellScore(24, 20, &type), 2 * (256 - 36) + 2 * (256 - 40));
    EXPECT_EQ(type, 18);
    EXPECT_EQ(cellScore(23, 20), 150 + 2 * (256 - 37) + 2 * (256 - 40));
    EXPECT_EQ(cellScore(1, 20), kDefRejected);
    EXPECT_EQ(cellScore(20, kMapSide - 2), kDefRejected);

    grid_->set(24, 20, CELL_HAS_MINE);
    EXPECT_EQ(cellScore(24, 20), kDefRejected) << "a mine";
    grid_->clearBits(24, 20, CELL_HAS_MINE);
    const uint16_t stranger = place(4, kRival, 25, 21);
    EXPECT_EQ(cellScore(24, 20), kDefRejected) << "a foreign unit in the footprint's margin";
    grid_->setObjTer(25, 21, 0);
    (void)stranger;

    // An open tower work asks for a cell 15 away (sum of axes): too close; 16 is not.
    def().numTurretWork = 1;
    def().turretWork[0].state = 2;
    def().turretWork[0].nReq = ai().addRequest(kAi, IAMOD_DEF, requestOf(IAREQ_BUILD, 4, 18, 24, 35));
    EXPECT_EQ(cellScore(24, 20), kDefRejected);
    req(def().turretWork[0].nReq).y = 36;
    EXPECT_GE(cellScore(24, 20), 0);

    // An enemy tower that guards the cell.
    const uint16_t enemyTower = place(18, kRival, 28, 20);
    guard(enemyTower);
    EXPECT_EQ(cellScore(24, 20), kDefRejected) << "threatened";
}

TEST_F(IaDefence, TowersKeepTheirSpacingWhichWidensWhileTheBaseIsIncomplete) {
    place(kHall, kAi, 20, 20);
    mapBase();
    ASSERT_TRUE(ai().baseIncomplete());
    // Spacing 8 while incomplete; Chebyshev distances.
    const uint16_t near = unit(18, kAi, 24, 27);
    EXPECT_EQ(cellScore(24, 20), kDefRejected) << "a tower 7 away";
    objectPool[near].yCel = 28;
    EXPECT_EQ(cellScore(24, 20), 10 * 8) << "s 0 + 10 x the mean distance";
    // Complete: laboratory, both factories, and 21 and 23 as their research is allowed.
    for (uint16_t t : {19, 13, 14, 21}) unit(t, kAi, 30 + t, 50);
    EXPECT_TRUE(ai().baseIncomplete()) << "type 23 is missing";
    unit(23, kAi, 55, 55);
    EXPECT_FALSE(ai().baseIncomplete());
    objectPool[near].yCel = 24;
    EXPECT_EQ(cellScore(24, 20), 10 * 4) << "difficulty 2 spaces by 4";
    objectPool[near].yCel = 23;
    EXPECT_EQ(cellScore(24, 20), kDefRejected);
    // Two towers in reach: the mean of their distances.
    objectPool[near].yCel = 26;
    unit(18, kAi, 34, 20);
    EXPECT_EQ(cellScore(24, 20), 10 * (6 + 10) / 2);
}

TEST_F(IaDefence, RobotTowersWeighAirAgainstGroundAndNeedTheAirResearch) {
    freshWorld(1);
    place(kRobotHall, kAi, 20, 20);
    mapBase();
    int32_t type = 0;
    def().sumEnemyHpAer = 5000;
    def().sumEnemyHpTer = 1000;
    EXPECT_EQ(cellScore(24, 20, &type), 5000);
    EXPECT_EQ(type, 43);
    def().sumEnemyHpAer = 500;
    EXPECT_EQ(cellScore(24, 20, &type), 1000);
    EXPECT_EQ(type, 42);
    // 800 per known enemy tower lowers the ground value.
    def().sumEnemyTurret = 1;
    EXPECT_EQ(cellScore(24, 20, &type), 500);
    EXPECT_EQ(type, 43);
    // Without research 88 the air tower is never chosen.
    openTree({{88, 10}});
    def().sumEnemyHpAer = 50000;
    EXPECT_EQ(cellScore(24, 20, &type), 200);
    EXPECT_EQ(type, 42);
}

// The robots space their towers one cell wider than the humans: 9 while the
// base is incomplete, where a human tower 8 away would do.
TEST_F(IaDefence, RobotTowersKeepOneCellMoreSpacing) {
    freshWorld(1);
    place(kRobotHall, kAi, 20, 20);
    mapBase();
    ASSERT_TRUE(ai().baseIncomplete());
    def().sumEnemyHpTer = 1000;
    const uint16_t tower = unit(42, kAi, 24, 29);  // 9 away
    int32_t type = 0;
    EXPECT_GT(cellScore(24, 20, &type), 0);
    EXPECT_EQ(type, 42);
    objectPool[tower].yCel = 28;  // 8 away: too near for another ground tower
    cellScore(24, 20, &type);
    EXPECT_EQ(type, 43);
}

TEST_F(IaDefence, ATowerWorkFilesItsBuildAndRestsAfterItEnds) {
    setTurn(1000);
    economyOf(8000, 2000);  // enough for work 0 only (1500, 2250, 3000)
    place(kHall, kAi, 20, 20);
    startModule(IAMOD_DEF);
    // The best cell: the highest block and cell score over the ring.
    mapBase();
    int32_t best = -1;
    for (int x = 0; x < kMapSide; ++x)
        for (int y = 0; y < kMapSide; ++y)
            if (dist(x, y) == 3 || dist(x, y) == 4) {
                int32_t t = 0;
                best = std::max(best, ai().turretCellScore(x, y, t) + ai().turretBlockScore(x / 8, y / 8));
            }
    ASSERT_GE(best, 0);
    run(IAMOD_DEF);
    const std::vector<tIaStep> r = requestsOf(IAMOD_DEF);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].request, IAREQ_BUILD);
    EXPECT_EQ(r[0].num, 4);
    EXPECT_EQ(r[0].tipo, 18);
    EXPECT_EQ(r[0].state, 1);
    EXPECT_TRUE(dist(r[0].x, r[0].y) == 3 || dist(r[0].x, r[0].y) == 4);
    EXPECT_EQ(def().turretWork[0].state, 2);
    EXPECT_EQ(def().turretWork[1].state, 1);
    const tIaStep filed = r[0];
    def().turretWork[0].state = 1;  // the cell scored as before the request
    int32_t t = 0;
    EXPECT_EQ(ai().turretCellScore(filed.x, filed.y, t) + ai().turretBlockScore(filed.x / 8, filed.y / 8), best);
    def().turretWork[0].state = 2;

    req(def().turretWork[0].nReq).status = IAREQST_FAILED;
    setTurn(1100);
    run(IAMOD_DEF);
    EXPECT_TRUE(requestsOf(IAMOD_DEF).empty());
    EXPECT_EQ(def().turretWork[0].state, 1);
    EXPECT_EQ(def().turretWork[0].nReq, 0);
    EXPECT_EQ(def().turretWork[0].freeze, 1100 - 8000 / 40 + 900);
}

TEST_F(IaDefence, TheTowerBlockScoreWeighsTheBlockAndTwoRings) {
    auto s = [&](int bx, int by) -> tReconSector& { return sector(kAi, bx, by); };
    clearSectors();
    s(4, 4).friendlyBuildings = 1;           // 80 at the centre
    s(5, 4).hostileFireGround = 100;         // ring 1
    s(6, 6).friendlyFireAir = 50;            // ring 2
    s(7, 4).hostileFireAir = 1000;           // outside
    EXPECT_EQ(ai().turretBlockScore(4, 4), 1000 + 6 * 80 + 2 * 100 - 50);
    // Blocks off the map count nothing.
    s(0, 0).friendlyBuildings = 2;
    EXPECT_EQ(ai().turretBlockScore(0, 0), 1000 + 6 * 160);
}

TEST_F(IaDefence, MineCellsNeedTheirSidesPatternOutsideTheBase) {
    place(kHall, kAi, 20, 20);
    mapBase();
    struct Case {
        int32_t side;
        int x, y;
        bool fits;
        const char* why;
    };
    // Side 0 uses (0,0), (1,0), (0,1), (1,1); side 1 the plus around the cell.
    const Case cases[] = {
        {0, 30, 30, true, "open ground"},     {0, 24, 20, true, "distance 4 counts"},
        {0, 23, 20, false, "distance 3"},     {0, 30, 23, true, "outside the area"},
        {0, kMapSide - 2, 30, false, "the pattern leaves the border"},
        {1, 24, 20, false, "side 1 reaches (-1, 0) at distance 3"}, {1, 25, 20, true, "side 1 at distance 4"},
        {1, 30, 30, true, "side 1 open ground"}, {1, 30, 1, false, "side 1 reaches row 0"},
    };
    for (const Case& c : cases) {
        setSide(kAi, c.side);
        EXPECT_EQ(ai().mineCellFits(c.x, c.y), c.fits) << c.why;
    }
    setSide(kAi, 0);
    const auto blocked = [&](auto change, auto undo, const char* why) {
        change();
        EXPECT_FALSE(ai().mineCellFits(30, 30)) << why;
        undo();
        EXPECT_TRUE(ai().mineCellFits(30, 30)) << why;
    };
    blocked([&] { grid_->set(31, 31, CELL_HAS_MINE); }, [&] { grid_->clearBits(31, 31, CELL_HAS_MINE); }, "a mine");
    blocked([&] { grid_->set(31, 30, CELL_KEEP_CLEAR); }, [&] { grid_->clearBits(31, 30, CELL_KEEP_CLEAR); }, "kept clear");
    blocked([&] { grid_->setTerrainClass(30, 31, 2); }, [&] { grid_->setTerrainClass(30, 31, 0); }, "terrain");
    const uint16_t wall = place(kHall, kRival, 31, 31);
    blocked([] {}, [&] { grid_->setObjTer(31, 31, 0); }, "a building");
    (void)wall;
    place(4, kRival, 31, 31);
    EXPECT_TRUE(ai().mineCellFits(30, 30)) << "a unit is allowed";
}

TEST_F(IaDefence, AMineWorkAsksForAWorkerAndCreditsThenLaysTheMine) {
    setTurn(1000);
    economyOf(50000, 5000);
    place(kHall, kAi, 20, 20);
    startModule(IAMOD_DEF);
    def().numTurretWork = 0;
    def().numMineWork = 1;
    RndDrawCounter draws;
    run(IAMOD_DEF);
    EXPECT_GT(draws.count(), 1) << "a draw per scored block and one for the cell";
    std::vector<tIaStep> r = requestsOf(IAMOD_DEF);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].request, IAREQ_WORKER);
    EXPECT_EQ(r[0].num, 3);
    EXPECT_EQ(r[0].tipo, 0);
    EXPECT_TRUE(ai().mineCellFits(r[0].x, r[0].y));
    EXPECT_EQ(r[1].request, IAREQ_CREDITS);
    EXPECT_EQ(r[1].credits, 40);
    tIaMineWork& w = def().mineWork[0];
    EXPECT_EQ(w.state, 2);
    // Granted worker, credits still waiting: nothing yet.
    const uint16_t worker = unit(0, kAi, 10, 10);
    req(w.nReq).status = IAREQST_GRANTED;
    req(w.nReq).obj = worker;
    run(IAMOD_DEF);
    EXPECT_TRUE(recorder.of(worker).empty());
    req(w.nReqCred).status = IAREQST_GRANTED;
    run(IAMOD_DEF);
    const std::vector<tOrder> orders = recorder.of(worker);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].order, ORDEM_INSTALL_MINE);
    EXPECT_EQ(orders[0].x, r[0].x);
    EXPECT_EQ(orders[0].y, r[0].y);
    EXPECT_EQ(w.state, 4);
    // While the worker lays it the work waits; once it does something else
    // both requests go and the work rests by the credits.
    objectPool[worker].order.order = ORDEM_INSTALL_MINE;
    run(IAMOD_DEF);
    EXPECT_EQ(w.state, 4);
    objectPool[worker].order.order = ORDEM_GUARD;
    setTurn(2000);
    run(IAMOD_DEF);
    EXPECT_EQ(w.state, 1);
    EXPECT_EQ(w.freeze, 2000 - 50000 / 25 + 1500);
    EXPECT_TRUE(requestsOf(IAMOD_DEF).empty());
}

// Each tower and mine work opens at its own average income and not a credit
// below: the works before it are kept busy, so only the work of the row can
// file a request.
TEST_F(IaDefence, EachWorkOpensAtItsIncomeThresholdAndNotOneCreditBelow) {
    struct Case {
        bool mine;
        int32_t work, income;
    };
    for (const Case c : {Case{false, 0, 1500}, Case{false, 1, 2250}, Case{false, 2, 3000}, Case{true, 0, 2500},
                         Case{true, 1, 4000}}) {
        for (const int32_t below : {1, 0}) {
            SCOPED_TRACE(testing::Message() << (c.mine ? "mine work " : "tower work ") << c.work << " at "
                                            << c.income - below);
            freshWorld();
            setTurn(1000);
            economyOf(50000, c.income - below);
            place(kHall, kAi, 20, 20);
            startModule(IAMOD_DEF);
            def().numTurretWork = c.mine ? 0 : uint8_t(c.work + 1);
            def().numMineWork = c.mine ? uint8_t(c.work + 1) : 0;
            for (int k = 0; k < c.work; ++k) {
                if (c.mine) def().mineWork[k].state = 2;
                else def().turretWork[k].state = 2;
            }
            run(IAMOD_DEF);
            const uint16_t state = c.mine ? def().mineWork[c.work].state : def().turretWork[c.work].state;
            EXPECT_EQ(state, below ? 1 : 2);
            EXPECT_EQ(requestsOf(IAMOD_DEF).empty(), below == 1);
        }
    }
}

TEST_F(IaDefence, MineWorksWaitOnFailuresFullMinefieldsAndLowIncome) {
    setTurn(1000);
    economyOf(50000, 5000);
    place(kHall, kAi, 20, 20);
    startModule(IAMOD_DEF);
    def().numTurretWork = 0;
    run(IAMOD_DEF);
    tIaMineWork& w = def().mineWork[0];
    ASSERT_EQ(w.state, 2);
    req(w.nReqCred).status = IAREQST_FAILED;
    run(IAMOD_DEF);
    EXPECT_EQ(w.state, 1);
    EXPECT_EQ(w.freeze, 1600);
    EXPECT_EQ(w.nReq, 0);
    // Work 1 needs an income of 4000; the player at 100 mines lays none.
    EXPECT_EQ(def().mineWork[1].state, 2);
    setTurn(5000);
    table_->state(kAi)->mines = 100;
    const size_t before = requestsOf(IAMOD_DEF).size();
    run(IAMOD_DEF);
    EXPECT_EQ(w.state, 1);
    EXPECT_EQ(requestsOf(IAMOD_DEF).size(), before);
}

// With the request pool full no work can file its request: tower and mine
// works rest briefly instead of searching the whole base on every run.
TEST_F(IaDefence, AFullRequestPoolRestsTowerAndMineWorksBrieflyWithoutASearch) {
    setTurn(1000);
    economyOf(50000, 5000);
    place(kHall, kAi, 20, 20);
    startModule(IAMOD_DEF);
    def().numTurretWork = 1;
    def().numMineWork = 1;
    while (ai().addRequest(kAi, IAMOD_MAINT, requestOf(IAREQ_UNIT, 1, 4)) != 0) {
    }
    run(IAMOD_DEF);
    EXPECT_EQ(def().turretWork[0].state, 1);
    EXPECT_EQ(def().turretWork[0].freeze, 1030);
    EXPECT_EQ(def().mineWork[0].state, 1);
    EXPECT_EQ(def().mineWork[0].freeze, 1030);
    // Room again: both file their requests once the rest is over.
    ai().removeRequest(kAi, IAMOD_MAINT, mod(IAMOD_MAINT).ptReq);
    ai().removeRequest(kAi, IAMOD_MAINT, mod(IAMOD_MAINT).ptReq);
    ai().removeRequest(kAi, IAMOD_MAINT, mod(IAMOD_MAINT).ptReq);
    setTurn(1030);
    run(IAMOD_DEF);
    EXPECT_EQ(def().turretWork[0].state, 2);
    EXPECT_EQ(def().mineWork[0].state, 2);
}

// A mine work files two requests (worker and credits): with room for only one
// it rests as with none, rather than searching the base, filing the worker
// and taking it back on every run.
TEST_F(IaDefence, AMineWorkNeedsRoomForBothItsRequests) {
    setTurn(1000);
    economyOf(50000, 5000);
    place(kHall, kAi, 20, 20);
    startModule(IAMOD_DEF);
    def().numTurretWork = 0;
    def().numMineWork = 1;
    struct Case {
        int32_t freeRecords;
        bool files;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.freeRecords);
        for (int32_t k : {IAMOD_DEF, IAMOD_MAINT})
            while (mod(k).ptReq != 0) ai().removeRequest(kAi, k, mod(k).ptReq);
        def().mineWork[0] = tIaMineWork{};
        def().mineWork[0].state = 1;
        std::vector<uint16_t> filler;
        while (const uint16_t r = ai().addRequest(kAi, IAMOD_MAINT, requestOf(IAREQ_UNIT, 1, 4))) filler.push_back(r);
        for (int32_t k = 0; k < c.freeRecords; ++k) {
            ai().removeRequest(kAi, IAMOD_MAINT, filler.back());
            filler.pop_back();
        }
        run(IAMOD_DEF);
        EXPECT_EQ(requestsOf(IAMOD_DEF).size(), c.files ? 2u : 0u);
        EXPECT_EQ(def().mineWork[0].state, c.files ? 2 : 1);
        EXPECT_EQ(def().mineWork[0].freeze, c.files ? 0 : 1030);
    }
}

TEST_F(IaDefence, MineBlocksAvoidHostilesOwnMinesAndOpenWorks) {
    place(kHall, kAi, 20, 20);
    mapBase();
    clearSectors();
    startModule(IAMOD_DEF);
    mapBase();
    // No enemy base known: a = 48. ring of block (3, 2) cells.
    const int32_t ring = quad(3, 2).ring;
    ASSERT_GT(ring, 0);
    random_.setSeed(1000);
    const int32_t first = ai().mineBlockScore(3, 2);
    random_.setSeed(1000);
    const int32_t draw = random_.nextInt(40);
    EXPECT_EQ(first, 10 * ring + 40 * (64 - 48) + draw);
    // Own mines in the block (the grid at +55078) and friendly towers lower it.
    table_->state(kAi)->minesPerSector[3][2] = 2;
    sector(kAi, 3, 2).friendlyDefences = 3;
    random_.setSeed(1000);
    EXPECT_EQ(ai().mineBlockScore(3, 2), first - 160 - 15);
    // A known enemy base 6 blocks away on each axis: a = 12.
    meet(kRival);
    tPlayerState& e = *table_->state(kRival);
    e.numBases = 1;
    e.baseList[0].numConstr = 3;
    e.baseList[0].xMed = 9 * 8 + 3;
    e.baseList[0].yMed = 8 * 8;
    random_.setSeed(1000);
    EXPECT_EQ(ai().mineBlockScore(3, 2), first - 160 - 15 + 40 * (48 - 12));
    RndDrawCounter draws;
    sector(kAi, 3, 2).hostileUnits = 1;
    EXPECT_EQ(ai().mineBlockScore(3, 2), kDefRejected);
    sector(kAi, 3, 2).hostileUnits = 0;
    sector(kAi, 3, 2).hostileDefences = 1;
    EXPECT_EQ(ai().mineBlockScore(3, 2), kDefRejected);
    sector(kAi, 3, 2).hostileDefences = 0;
    def().mineWork[0].state = 2;
    def().mineWork[0].nReq = ai().addRequest(kAi, IAMOD_DEF, requestOf(IAREQ_WORKER, 3, 0, 3 * 8 + 5, 2 * 8 + 1));
    EXPECT_EQ(ai().mineBlockScore(3, 2), kDefRejected);
    EXPECT_EQ(draws.count(), 0) << "a rejected block draws nothing";
}

TEST_F(IaDefence, TowersFireAtCrittersInTheBaseOneOrderPerRun) {
    place(kHall, kAi, 20, 20);
    const uint16_t tower = unit(18, kAi, 22, 22);
    guard(tower);
    const uint16_t c1 = place(50, kRival, 21, 19);
    startModule(IAMOD_DEF);
    def().aboClean = 5;
    run(IAMOD_DEF);
    EXPECT_TRUE(recorder.of(tower).empty()) << "three critters needed before the countdown ends";
    EXPECT_EQ(def().aboClean, 4);
    place(50, kRival, 19, 21);
    place(50, kRival, 19, 22);
    run(IAMOD_DEF);
    std::vector<tOrder> orders = recorder.of(tower);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].order, ORDEM_ATTACK);
    // Cells x outer, y inner: the one at (19, 21) first.
    EXPECT_EQ(orders[0].x, 19);
    EXPECT_EQ(orders[0].y, 21);
    recorder.clear();
    // A lone critter once the countdown runs out; the countdown reloads to
    // a draw of 60 + 60 at difficulty 2.
    grid_->setObjTer(19, 21, 0);
    grid_->setObjTer(19, 22, 0);
    def().aboClean = 1;
    random_.setSeed(777);
    run(IAMOD_DEF);
    orders = recorder.of(tower);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].obj, c1);
    random_.setSeed(777);
    EXPECT_EQ(def().aboClean, random_.nextInt(60) + 60);
}

TEST_F(IaDefence, TheLadderAsksForTheNextLevelWhenAMetRivalIsAhead) {
    // Side-0 rungs 16, 18..24, 24; side 1 96, 98, 98, 99..104.
    const int32_t rungs[][3] = {{0, 0, 16}, {1, 0, 18}, {8, 0, 24}, {7, 0, 24}, {0, 1, 96}, {2, 1, 98}, {3, 1, 99}, {8, 1, 104}};
    for (const auto& r : rungs) EXPECT_EQ(cIA::ladderResearch(r[0], r[1]), r[2]) << r[0] << " side " << r[1];
    // Rungs above level 5 (22, 101) are open; 24 is not allowed in this battle.
    treeWith({23, 102, 103, 104}, {24});
    EXPECT_EQ(ai().unitTechLevel(kAi), 5) << "the level is the highest rung of either side";
    startModule(IAMOD_DEF);
    ai().defResearch();
    EXPECT_EQ(mod(IAMOD_DEF).pesqMod.pesq, 0);
    researchTree->completeResearch(103, kRival);
    EXPECT_EQ(ai().unitTechLevel(kRival), 7);
    ai().defResearch();
    EXPECT_EQ(mod(IAMOD_DEF).pesqMod.pesq, 0) << "not met";
    meet(kRival);
    ai().defResearch();
    // Level 7's rung 24 is not allowed: level 6's rung 23.
    EXPECT_EQ(mod(IAMOD_DEF).pesqMod.pesq, 23);
    EXPECT_EQ(mod(IAMOD_DEF).pesqMod.prior, uint16_t(researchScore(23, kAi) + 30 * (6 - 5)));
    // An ally ahead, a player who lost or one not presented weigh nothing.
    for (int c = 0; c < 3; ++c) {
        if (c == 0) stance(kAi, kRival, STATUS_ALLY);
        if (c == 1) table_->state(kRival)->battleStatus = PLSTATUS_LOST;
        if (c == 2) table_->info(kRival)->hidden = 1;
        ai().defResearch();
        EXPECT_EQ(mod(IAMOD_DEF).pesqMod.pesq, 0) << c;
        EXPECT_EQ(mod(IAMOD_DEF).pesqMod.prior, 0) << c;
        stance(kAi, kRival, STATUS_ENEMY);
        table_->state(kRival)->battleStatus = PLSTATUS_PLAYING;
        table_->info(kRival)->hidden = 0;
    }
}

}  // namespace
