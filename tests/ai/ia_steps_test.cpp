// The computer player's step kinds: the planning limits, the walking bound
// and the transports, the builders kept back, and the unloading spot.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ia_work_world.h"

namespace {

class IaStepsTest : public IaWorkWorld {
protected:
    // Work 0 made of the steps given, all in use, serving request r.
    void workOf(std::initializer_list<tIaStep> steps, uint16_t r = 1) {
        int32_t i = 0;
        for (tIaStep s : steps) {
            s.next = 1;
            s.num = r;
            step(0, i++) = s;
        }
        ai().sortWorks();
    }
    static tIaStep kindOf(uint8_t kind, uint16_t tipo, int x = 0, int y = 0) { return requestOf(kind, 1, tipo, x, y); }
    // Buildings of the player, entered in its lists, on a row out of the way.
    void buildings(int n, uint16_t type = 15) {
        for (int k = 0; k < n; ++k) unit(type, kAi, 2 + (k % 60), 60 - (k / 60) * 2);
    }
};

TEST_F(IaStepsTest, PlanningStopsAtTheBuildingLimitsAndTheLastSlot) {
    struct Case {
        const char* what;
        int buildings;
        uint16_t tipo;
        int32_t slot;
        int32_t result;
    };
    const Case cases[] = {
        {"99 buildings: one more", 99, 13, 0, 1},
        {"100 buildings: none", 100, 13, 0, 3},
        {"94 buildings: still an ordinary one", 94, 13, 0, 1},
        {"94 buildings: no turret", 94, 18, 0, 3},
        {"93 buildings: a turret too", 93, 18, 0, 1},
        {"the eleventh slot may add the twelfth", 0, 13, 10, 1},
        {"the twelfth slot has no room for a prerequisite", 0, 13, 11, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshWorld();
        buildings(c.buildings);
        std::memset(&block().reqWork[0], 0, sizeof(tIaWork));
        step(0, c.slot) = kindOf(IAREQ_BUILD, c.tipo, 24, 20);
        step(0, c.slot).next = 1;
        tIaStep out{};
        EXPECT_EQ(ai().planStep(0, c.slot, out), c.result);
        if (c.result == 1) {
            EXPECT_EQ(out.request, IAREQ_WORKER);
            EXPECT_EQ(out.tipo, 0);
            EXPECT_EQ(out.x, 24);
        }
    }
}

// With nothing on the map a unit needs a factory, which needs a builder,
// which needs a base, which needs a builder, and so on: the chain runs out
// of step slots and the request fails whole.
TEST_F(IaStepsTest, AChainNeedingAThirteenthStepFailsItsRequest) {
    moduleOn(4, 50);
    const uint16_t r = file(4, requestOf(IAREQ_UNIT, 1, 2));
    ai().startWork();
    ASSERT_EQ(depth(0), 1);
    ai().runWork(0);
    EXPECT_EQ(req(r).status, IAREQST_FAILED);
    EXPECT_EQ(depth(0), 0);
    EXPECT_EQ(block().commitCred, 0);
}

TEST_F(IaStepsTest, SingleBuildingsAreNeverDoubledAndOthersWaitTheirTurn) {
    struct Case {
        uint16_t tipo;
        uint16_t timeOut;
        int32_t result;
    };
    // One factory of the type stands, held by another work; with no income
    // the wait is 240 player ticks per factory of the type.
    for (const Case& c : {Case{12, 5000, 0}, Case{13, 239, 0}, Case{13, 240, 1}}) {
        freshWorld();
        unit(0, kAi, 20, 20);
        const uint16_t existing = unit(c.tipo, kAi, 40, 40);
        ai().objList[existing].alloc = 77;
        std::memset(&block().reqWork[0], 0, sizeof(tIaWork));
        step(0, 0) = kindOf(IAREQ_FACTORY, c.tipo);
        step(0, 0).next = 1;
        step(0, 0).timeOut = c.timeOut;
        EXPECT_EQ(ai().factoryWait(c.tipo), 240) << c.tipo;
        tIaStep out{};
        EXPECT_EQ(ai().planStep(0, 0, out), c.result) << c.tipo << " after " << c.timeOut;
    }
}

TEST_F(IaStepsTest, TheWalkingBoundDependsOnSideAndDistance) {
    struct Case {
        int32_t side, cost, distance;
        bool walks;
    };
    const Case cases[] = {
        {0, 0, 10, false},  {0, 19, 10, true},   {0, 20, 10, false},  {0, 124, 100, true},
        {0, 125, 100, false}, {1, 127, 100, true}, {1, 128, 100, false}, {1, 19, 10, true},
    };
    for (const Case& c : cases) {
        setSide(kAi, c.side);
        EXPECT_EQ(ai().canWalk(c.cost, c.distance), c.walks) << c.side << " " << c.cost << " " << c.distance;
    }
}

// A transport step decides between walking and a transport, and makes a
// transport only when none is owned or after waiting more than 14 ticks.
TEST_F(IaStepsTest, TransportStepsWalkFlyOrWaitForATransport) {
    const uint16_t walker = unit(2, kAi, 10, 12);
    // A wall of closed terrain between the walker and the place.
    for (int y = 1; y < kMapSide - 1; ++y) grid_->setTerrainClass(30, y, 1);
    moveGrid_->rebuildBlockMasks(kMapSide, kMapSide);
    tIaStep walking = kindOf(IAREQ_TRANSPORT, 8, 50, 12);
    walking.transp[0] = walker;
    walking.numTransp = 1;
    workOf({kindOf(IAREQ_MOVE_UNIT, 0, 50, 12), walking});
    EXPECT_EQ(ai().bindStep(0, 1), 0);
    EXPECT_EQ(step(0, 1).state, 2);
    tIaStep out{};
    EXPECT_EQ(ai().planStep(0, 1, out), 1) << "no transport of the type: one is made at once";
    EXPECT_EQ(out.request, IAREQ_FACTORY);
    EXPECT_EQ(out.tipo, 12);

    // A transport of the type exists, busy for another request.
    const uint16_t transport = unit(8, kAi, 12, 40);
    ai().objList[transport].alloc = 99;
    step(0, 1).timeOut = 14;
    EXPECT_EQ(ai().bindStep(0, 1), 0);
    EXPECT_EQ(ai().planStep(0, 1, out), 0) << "one is owned: wait";
    step(0, 1).timeOut = 15;
    EXPECT_EQ(ai().planStep(0, 1, out), 1);

    ai().objList[transport].alloc = 0;
    EXPECT_EQ(ai().bindStep(0, 1), 1);
    EXPECT_EQ(step(0, 1).obj, transport);
    EXPECT_EQ(step(0, 1).state, 5);
    EXPECT_EQ(ai().objList[transport].alloc, 1);

    // A passenger that flies needs none.
    tIaStep flying = walking;
    flying.transp[0] = transport;
    workOf({kindOf(IAREQ_MOVE_UNIT, 0, 50, 12), flying});
    EXPECT_EQ(ai().bindStep(0, 1), 1);
    EXPECT_EQ(step(0, 1).state, 3);
}

// The walk keeps out of sectors known to be dangerous while a transport can
// be had; a player that holds none and can make none walks through them
// (an army whose every road passed an enemy base waited for a transport that
// never came, and never fought). Through closed ground nobody walks.
TEST_F(IaStepsTest, APlayerWithoutATransportWalksThroughDanger) {
    struct Case {
        const char* what;
        bool danger, wall, transportOwned;
        int32_t credits;
        uint8_t state;  // 3 walks, 2 waits for a transport, 5 binds the one it has
    };
    const Case cases[] = {
        {"a safe road: walk", false, false, false, 0, 3},
        {"danger, no transport, none paid for: walk through it", true, false, false, 0, 3},
        {"danger, a transport owned: ride", true, false, true, 0, 5},
        {"danger, a transport's producer paid for: wait for one", true, false, false, 1000000, 2},
        {"closed ground, no transport: no walk", false, true, false, 0, 2},
    };
    const tMoveGridHooks saved = moveGridHooks;
    // Every sector of cells 24..31 across the map is dangerous.
    moveGridHooks.sectorThreat = [](int, int sx, int) { return sx == 3 ? 1 : 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshWorld();
        if (c.wall)
            for (int y = 1; y < kMapSide - 1; ++y) grid_->setTerrainClass(30, y, 1);
        moveGrid_->rebuildBlockMasks(kMapSide, kMapSide);
        if (!c.danger) moveGridHooks.sectorThreat = [](int, int, int) { return 0; };
        setCredits(c.credits);
        const uint16_t walker = unit(2, kAi, 10, 12);
        if (c.transportOwned) unit(8, kAi, 12, 40);
        tIaStep walking = kindOf(IAREQ_TRANSPORT, 8, 50, 12);
        walking.transp[0] = walker;
        walking.numTransp = 1;
        workOf({kindOf(IAREQ_MOVE_UNIT, 0, 50, 12), walking});
        ai().bindStep(0, 1);
        EXPECT_EQ(step(0, 1).state, c.state);
        moveGridHooks.sectorThreat = [](int, int sx, int) { return sx == 3 ? 1 : 0; };
        if (c.wall)
            for (int y = 1; y < kMapSide - 1; ++y) grid_->setTerrainClass(30, y, 0);
    }
    moveGridHooks = saved;
}

// A group walks when one of its passengers finds the way: the first one,
// boxed in where it stands (every cell around it taken), says nothing about
// the road the others open for it. Only a group none of whose passengers
// finds a way rides the transport it has (an army judged by a soldier in the
// middle of its crowd waited thousands of turns for a transport).
TEST_F(IaStepsTest, AGroupWalksWhenOneOfItsPassengersFindsTheWay) {
    struct Case {
        const char* what;
        int boxed;      // how many of the three passengers, from the first, are boxed in
        uint8_t state;  // 3 walks, 5 binds the transport it has
    };
    const Case cases[] = {
        {"the first boxed in, the others free: walk", 1, 3},
        {"only the last free: walk", 2, 3},
        {"every one boxed in: ride", 3, 5},
    };
    const tMoveGridHooks saved = moveGridHooks;
    moveGridHooks.sectorThreat = [](int, int, int) { return 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshWorld();
        tIaStep group = kindOf(IAREQ_TRANSPORT, 8, 50, 12);
        for (int k = 0; k < 3; ++k) {
            const int x = 10 + 4 * k, y = 12;
            group.transp[group.numTransp++] = unit(2, kAi, x, y);
            if (k >= c.boxed) continue;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx != 0 || dy != 0) grid_->setTerrainClass(x + dx, y + dy, 1);
        }
        moveGrid_->rebuildBlockMasks(kMapSide, kMapSide);
        unit(8, kAi, 12, 40);
        workOf({kindOf(IAREQ_GROUP, 0, 50, 12), group});
        ai().bindStep(0, 1);
        EXPECT_EQ(step(0, 1).state, c.state);
        for (int x = 8; x < 24; ++x)
            for (int y = 10; y < 15; ++y) grid_->setTerrainClass(x, y, 0);
    }
    moveGridHooks = saved;
}

// The transport flies to its passenger, loads it, carries it and sets it
// down at the place, each phase waiting for the one before.
TEST_F(IaStepsTest, ATransportFetchesLoadsCarriesAndUnloads) {
    const uint16_t transport = unit(8, kAi, 10, 20);
    const uint16_t walker = unit(2, kAi, 10, 12);
    tIaStep carry = kindOf(IAREQ_TRANSPORT, 8, 40, 30);
    carry.transp[0] = walker;
    carry.numTransp = 1;
    carry.obj = transport;
    carry.state = 5;
    carry.status = IASTEP_BOUND;
    workOf({kindOf(IAREQ_MOVE_UNIT, 0, 40, 30), carry});
    ai().objList[transport].alloc = 1;

    ai().executeStep(0, 1);
    EXPECT_EQ(step(0, 1).state, 6);
    EXPECT_EQ(step(0, 0).status, IASTEP_ORDERED);
    ASSERT_FALSE(recorder.of(transport).empty());
    EXPECT_EQ(recorder.of(transport)[0].order, ORDEM_MOVE);
    EXPECT_EQ(recorder.of(transport)[0].x, 10);
    EXPECT_EQ(recorder.of(transport)[0].y, 10) << "two rows above the passenger";

    ai().executeStep(0, 1);
    EXPECT_EQ(step(0, 1).state, 6) << "the move is still queued";
    recorder.clear();
    objectPool[transport].contOrders = 0;
    ai().executeStep(0, 1);
    EXPECT_EQ(step(0, 1).state, 7);
    ai().executeStep(0, 1);
    EXPECT_EQ(step(0, 1).state, 8);
    ASSERT_EQ(recorder.of(transport).size(), 1u);
    EXPECT_EQ(recorder.of(transport)[0].order, ORDEM_LOAD);
    EXPECT_EQ(recorder.of(transport)[0].obj, walker);

    ai().executeStep(0, 1);
    EXPECT_EQ(step(0, 1).state, 8) << "loading";
    recorder.clear();
    objectPool[transport].contOrders = 0;
    ai().executeStep(0, 1);
    EXPECT_EQ(step(0, 1).state, 9);
    const std::vector<tOrder> route = recorder.of(transport);
    ASSERT_FALSE(route.empty());
    for (const tOrder& o : route) EXPECT_EQ(o.order, ORDEM_MOVE | ORDER_QUEUE_BEHIND);
    EXPECT_EQ(route.back().x, 40);
    EXPECT_EQ(route.back().y, 28) << "two rows above the place";

    // Arrived without the passenger aboard: load again.
    recorder.clear();
    objectPool[transport].contOrders = 0;
    ai().executeStep(0, 1);
    EXPECT_EQ(step(0, 1).state, 7);
    // Aboard and near the place: unload there.
    objectPool[transport].set<uint8_t>(OFS_CARRIED_COUNT, 1);
    grid_->setObjAer(10, 20, 0);
    objectPool[transport].xCel = objectPool[transport].xNext = 40;
    objectPool[transport].yCel = objectPool[transport].yNext = 29;
    grid_->setObjAer(40, 29, transport);
    step(0, 1).state = 9;
    ai().executeStep(0, 1);
    EXPECT_EQ(step(0, 1).state, 10);
    ASSERT_EQ(recorder.of(transport).size(), 1u);
    EXPECT_EQ(recorder.of(transport)[0].order, ORDEM_UNLOAD);
    EXPECT_EQ(recorder.of(transport)[0].x, 40);
    EXPECT_EQ(recorder.of(transport)[0].y, 30);
}

// A group that joins a transport after it has set out adds a passenger who
// stands far behind. Short of it away from the place, the transport goes back
// to load it; at the place, those aboard get off: sent back from there, the
// melee's airlift stood over the place with five soldiers aboard until the
// move's time-out, 3,000 turns on, and the first attack came after twenty
// game minutes.
TEST_F(IaStepsTest, AtThePlaceThoseAboardGetOffThoughAPassengerIsStillMissing) {
    const uint16_t transport = unit(8, kAi, 10, 20);
    tIaStep carry = kindOf(IAREQ_TRANSPORT, 8, 40, 30);
    carry.transp[0] = unit(2, kAi, 10, 12);
    carry.transp[1] = unit(2, kAi, 4, 4);
    carry.numTransp = 2;
    carry.obj = transport;
    carry.state = 9;
    carry.status = IASTEP_BOUND;
    workOf({kindOf(IAREQ_MOVE_UNIT, 0, 40, 30), carry});
    ai().objList[transport].alloc = 1;
    step(0, 0).status = IASTEP_ORDERED;  // under way
    objectPool[transport].set<uint8_t>(OFS_CARRIED_COUNT, 1);
    ai().executeStep(0, 1);
    EXPECT_EQ(step(0, 1).state, 7) << "away from the place: back for the one missing";
    grid_->setObjAer(10, 20, 0);
    objectPool[transport].xCel = objectPool[transport].xNext = 40;
    objectPool[transport].yCel = objectPool[transport].yNext = 29;
    grid_->setObjAer(40, 29, transport);
    step(0, 1).state = 9;
    recorder.clear();
    ai().executeStep(0, 1);
    EXPECT_EQ(step(0, 1).state, 10);
    ASSERT_EQ(recorder.of(transport).size(), 1u);
    EXPECT_EQ(recorder.of(transport)[0].order, ORDEM_UNLOAD);
}

TEST_F(IaStepsTest, BuildersAreKeptBackForTheFirstFactories) {
    struct Case {
        const char* what;
        int32_t side;
        int builders;
        uint16_t finished;  // a finished building of this type, 0 none
        int32_t product;
        bool given;
    };
    const Case cases[] = {
        {"robot: the last free builder waits for a factory", 1, 1, 0, 38, false},
        {"robot: it may build the first factory", 1, 1, 0, 36, true},
        {"robot: or 37", 1, 1, 0, 37, true},
        {"robot: two free builders", 1, 2, 0, 38, true},
        {"robot: a factory exists", 1, 1, 37, 38, true},
        {"human: three builders wait for a base", 0, 3, 0, 15, false},
        {"human: the base itself", 0, 3, 0, 12, true},
        {"human: a factory itself", 0, 3, 0, 13, true},
        {"human: a finished base", 0, 3, 12, 15, true},
        {"human: a finished factory", 0, 3, 13, 15, true},
        {"human: four builders", 0, 4, 0, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshWorld(c.side);
        const uint16_t type = c.side == 1 ? 25 : 0;
        for (int k = 0; k < c.builders; ++k) unit(type, kAi, 10 + k, 10);
        if (c.finished) unit(c.finished, kAi, 40, 40);
        const uint16_t given = c.side == 1 ? ai().chooseRobotBuilder(c.product, 5, 10, 10)
                                           : ai().chooseHumanBuilder(c.product, 5, 10, 10);
        EXPECT_EQ(given != 0, c.given);
    }
}

TEST_F(IaStepsTest, TheNearestFreeUnitIsChosenUnlessTheRequestHoldsOne) {
    const uint16_t far = unit(2, kAi, 40, 10);
    const uint16_t near = unit(2, kAi, 12, 10);
    const uint16_t busy = unit(2, kAi, 10, 10);
    const uint16_t aboard = unit(2, kAi, 10, 11);
    ai().objList[busy].alloc = 9;
    objectPool[aboard].flags |= OBJF_OFF_MAP;
    EXPECT_EQ(ai().nearestFree(2, 5, 10, 10), near);
    ai().objList[far].alloc = 5;
    EXPECT_EQ(ai().nearestFree(2, 5, 10, 10), far);
    ai().objList[aboard].alloc = 5;
    ai().objList[far].alloc = 0;
    EXPECT_EQ(ai().nearestFree(2, 5, 10, 10), near) << "a unit in a carrier is never chosen";
}

class IaUnloadSpotTest : public IaStepsTest {
protected:
    void SetUp() override {
        IaStepsTest::SetUp();
        types_[230].kind = TYPEKIND_OTHER;
        types_[230].ground = 1;
        transport_ = unit(8, kAi, 40, 30);
    }
    uint16_t transport_ = 0;
};

TEST_F(IaUnloadSpotTest, AFreePlaceIsUsedAsItIs) {
    int32_t x = 30, y = 30;
    EXPECT_EQ(ai().unloadSpot(transport_, x, y), 0);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 30);
}

// The place is taken: the first roomy cell of the nearest ring that can
// still be reached, nearest to the transport (walk order on ties); an
// obstacle there comes back so the transport can clear it.
TEST_F(IaUnloadSpotTest, ATakenPlaceMovesToTheNearestRoomyCell) {
    unit(2, 1, 30, 30);
    int32_t x = 30, y = 30;
    EXPECT_EQ(ai().unloadSpot(transport_, x, y), 0);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 28);

    const uint16_t rock = place(230, 8, 32, 28);
    x = 30;
    y = 30;
    EXPECT_EQ(ai().unloadSpot(transport_, x, y), rock);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 28);
}

TEST_F(IaUnloadSpotTest, WithoutARoomyCellTheNearestFreeOneOfTheFirstRingServes) {
    // A corridor one cell wide: no cell has eight free neighbours.
    for (int x = 1; x < kMapSide - 1; ++x)
        for (int y = 1; y < kMapSide - 1; ++y) grid_->setTerrainClass(x, y, y == 30 ? 0 : 1);
    moveGrid_->rebuildBlockMasks(kMapSide, kMapSide);
    unit(2, 1, 30, 30);
    int32_t x = 30, y = 30;
    EXPECT_EQ(ai().unloadSpot(transport_, x, y), 0);
    EXPECT_EQ(x, 31);
    EXPECT_EQ(y, 30);
}

}  // namespace

namespace {

// Demolishing and repairing: which builder is planned and in which state,
// and a robot-side object that repairs itself.
TEST_F(IaStepsTest, DemolishAndRepairPlanTheBuilderOfTheTargetsSide) {
    struct Case {
        const char* what;
        uint8_t kind;
        uint16_t targetType;
        uint16_t replacement;
        bool dying;
        int32_t result;
        uint16_t builder;
        uint8_t state;
        uint8_t order;  // given to the target, 0 none
    };
    const Case cases[] = {
        {"human building: a human builder demolishes", IAREQ_DEMOLISH, 13, 0, false, 1, 0, 1, 0},
        {"robot building: it demolishes itself", IAREQ_DEMOLISH, 38, 0, false, 1, 25, 3, 0},
        {"already falling, to be replaced: clear the site", IAREQ_DEMOLISH, 13, 15, true, 1, 0, 0, 0},
        {"human object: a builder repairs", IAREQ_REPAIR, 13, 0, false, 1, 0, 1, 0},
        {"robot object: repairs itself and the step waits", IAREQ_REPAIR, 38, 0, false, 0, 0, 0, ORDEM_REPAIR_RB},
        {"a dying object is not repaired", IAREQ_REPAIR, 13, 0, true, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshWorld();
        const uint16_t target = unit(c.targetType, kAi, 24, 20);
        if (c.dying) objectPool[target].state = ST_DYING;
        tIaStep s = kindOf(c.kind, c.replacement, 24, 20);
        s.transp[0] = target;
        s.numTransp = 1;
        workOf({s});
        tIaStep out{};
        EXPECT_EQ(ai().planStep(0, 0, out), c.result);
        if (c.result == 1) {
            EXPECT_EQ(out.request, IAREQ_WORKER);
            EXPECT_EQ(out.tipo, c.builder);
            EXPECT_EQ(out.state, c.state);
            EXPECT_EQ(out.transp[0], target);
        }
        const std::vector<tOrder> given = recorder.of(target);
        EXPECT_EQ(given.empty() ? 0 : given[0].order, c.order);
        if (c.order) {
            EXPECT_EQ(given[0].x, 1);
        }
    }
}

// A builder clears its site by attacking the obstacle on it; one it cannot hit
// (the world would only walk it to the obstacle's cell, on every tick, until
// the request timed out) fails the work at once.
TEST_F(IaStepsTest, ABuilderAttacksAnObstacleOnItsSiteOnlyWhenItCanClearIt) {
    for (const bool armed : {false, true}) {
        SCOPED_TRACE(armed ? "a weapon for the tree's layer" : "no weapon for it");
        freshWorld();
        types_[224].kind = TYPEKIND_OTHER;
        types_[224].ground = 0;  // a tree: in the ground grid, its layer byte air
        types_[0].weaponMask[0] = armed ? TARGET_AIR : TARGET_GROUND;
        const uint16_t tree = place(224, 8, 25, 21);
        grid_->setObjAer(25, 21, 0);
        grid_->setObjTer(25, 21, tree);
        const uint16_t builder = unit(0, kAi, 20, 20);
        tIaStep build = kindOf(IAREQ_BUILD, 13, 24, 20);
        tIaStep worker = kindOf(IAREQ_WORKER, 0, 24, 20);
        worker.obj = builder;
        worker.status = IASTEP_BOUND;
        workOf({build, worker});
        EXPECT_EQ(ai().executeStep(0, 1), armed ? 2 : 3);
        const std::vector<tOrder> given = recorder.of(builder);
        ASSERT_EQ(given.size(), armed ? 1u : 0u);
        if (armed) {
            EXPECT_EQ(given[0].order, ORDEM_ATTACK);
            EXPECT_EQ(given[0].obj, tree);
            EXPECT_EQ(given[0].x, 25);
            EXPECT_EQ(given[0].y, 21);
            EXPECT_EQ(step(0, 1).state, 0) << "the site is cleared before the build order";
        }
    }
}

// A robot building asked to go: it is told to demolish itself once, and the
// step waits for it to fall.
TEST_F(IaStepsTest, ARobotBuildingIsToldToDemolishItself) {
    const uint16_t target = unit(38, kAi, 24, 20);
    tIaStep demolish = kindOf(IAREQ_DEMOLISH, 0, 24, 20);
    demolish.transp[0] = target;
    tIaStep worker = kindOf(IAREQ_WORKER, 25, 24, 20);
    worker.transp[0] = target;
    worker.numTransp = 1;
    worker.state = 3;
    worker.status = IASTEP_BOUND;
    demolish.status = IASTEP_ORDERED;
    workOf({demolish, worker});
    EXPECT_EQ(ai().bindStep(0, 1), 1) << "a robot builder step in state 3 stays bound without a builder";
    EXPECT_EQ(ai().executeStep(0, 1), 2);
    ASSERT_EQ(recorder.of(target).size(), 1u);
    EXPECT_EQ(recorder.of(target)[0].order, ORDEM_DEMOLISH_RB);
    objectPool[target].state = ST_DEMOLISHED;
    recorder.clear();
    ai().executeStep(0, 1);
    EXPECT_TRUE(recorder.of(target).empty());
    objectPool[target].state = ST_DYING;
    EXPECT_EQ(ai().bindStep(0, 0), 1) << "the demolition is done";
}

}  // namespace
