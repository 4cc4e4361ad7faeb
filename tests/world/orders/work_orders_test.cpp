// The building-work orders walking their units to a site or building: the
// build site's footprint check, the switch to repair, stepping off the site,
// the gatherer's roads, and the trips to a market or recycler.
#include <gtest/gtest.h>

#include <vector>

#include "order_fixture.h"
#include "world/works/gathering_bays.h"
#include "world/life/object_creation.h"
#include "world/orders/work_orders.h"

namespace {

// These ids index types_. T_TANK, T_HARVESTER and T_FLYER, used further down, come from the base
// fixture.
enum : uint16_t { T_BUILDER = 0, T_PLANT = 13, T_DEPOT = 15, T_MARKET = 20, T_RECYCLER = 45, T_RAW = 256 };

struct AiEvent {
    int32_t player, event, type, x, y;
};
// The hook set in SetUp is a lambda without captures, so it can reach this list because the list
// has static storage. The list outlives a test, which is why SetUp empties it first.
std::vector<AiEvent> aiEvents;

class WorkOrdersTest : public OrderFixture {
protected:
    void SetUp() override {
        OrderFixture::SetUp();
        aiEvents.clear();
        workOrderHooks.aiEvent = [](int32_t p, int32_t e, int32_t t, int x, int y) { aiEvents.push_back({p, e, t, x, y}); };
        // The plant covers 2 x 2 cells from its anchor; its two access cells
        // lie below the left column and below the right one.
        tTypeInfo& plant = types_[T_PLANT];
        // Clearing the record first leaves just the footprint entries named below. Entry [3][4] is
        // the anchor, so [i][j] stands for the cell (x + i - 3, y + j - 4). With the anchor at
        // (10, 10), the covered entry [4][5] is (11, 11), and the access entries [3][6] and [4][6]
        // are (10, 12) and (11, 12).
        plant = tTypeInfo{};
        plant.kind = TYPEKIND_BUILDING;
        plant.ground = 1;
        plant.maxHp = 500;
        plant.footprint[3][4] = plant.footprint[4][4] = plant.footprint[3][5] = plant.footprint[4][5] = 1;
        plant.footprint[3][6] = plant.footprint[4][6] = 2;
        // Gatherers reach raw sites and drop-offs by entries 3 only.
        for (uint16_t id : {T_DEPOT, T_RAW}) {
            // By the same offsets, a site at (20, 20) covers its own cell and has its entry 3 at
            // (20, 21) and its entry 2 at (21, 20). The gatherer tests can thus tell from y, 21 or
            // 20, which one was chosen.
            tTypeInfo& t = types_[id];
            t.kind = TYPEKIND_BUILDING;
            t.ground = 1;
            t.maxHp = 1000;
            t.footprint[3][4] = 1;
            t.footprint[3][5] = 3;
            t.footprint[4][4] = 2;
        }
        types_[T_HARVESTER].setU32At(436, 300);
        // The recycler's layout: access cells left and right of its cell.
        types_[T_RECYCLER].footprint[2][4] = types_[T_RECYCLER].footprint[4][4] = 2;
    }
    void TearDown() override {
        workOrderHooks = {};
        OrderFixture::TearDown();
    }

    // Besides making the unit under test, this serves to block cells: buildHandler and
    // morphHandler see the reserved cell as taken.
    uint16_t builderAt(int x, int y) {
        const uint16_t id = place(T_BUILDER, 0, x, y);
        cellGrid->set(x, y, CELL_RESERV_TER);  // a unit reserves the cell it stands on
        return id;
    }
    // The order's fourth field holds the type to build here, while a repair order holds the id of
    // the building in the same place. Coordinates are narrowed to a byte.
    void build(uint16_t unit, int x, int y, uint16_t type = T_PLANT) {
        give(unit, tOrder{ORDEM_BUILD, uint8_t(x), uint8_t(y), type, PATH_NONE});
    }
    const tObject& u(uint16_t id) const { return objectPool[id]; }
};

// The handler writes its chosen destination into the order, so order.x and order.y change from the
// site to the access cell. The second builder already stands on (10, 12), and its own reservation
// there does not keep it from starting.
TEST_F(WorkOrdersTest, ABuilderWalksToTheNearestFreeAccessCellAndStartsThere) {
    const uint16_t b = builderAt(10, 20);
    build(b, 10, 10);
    ASSERT_EQ(u(b).state, ST_INIT_BUILD);
    EXPECT_EQ(buildHandler(b), STEP_MOVE);
    EXPECT_EQ(u(b).order.x, 10);
    EXPECT_EQ(u(b).order.y, 12) << "the access cell below the left column";
    const uint16_t c = builderAt(10, 12);
    build(c, 10, 10);
    EXPECT_EQ(buildHandler(c), STEP_REACHED);
    EXPECT_TRUE(aiEvents.empty());
}

// Both halves return STEP_GUARD, so the step alone does not tell them apart. The order does: it
// becomes a repair with the building's id as work target, or stays a build order and reports one
// event with the type and position of the site.
TEST_F(WorkOrdersTest, ABuilderAtASiteWhereItsOwnersBuildingStandsSwitchesToRepairingIt) {
    const uint16_t plant = place(T_PLANT, 0, 10, 10);
    const uint16_t b = builderAt(10, 12);
    build(b, 10, 10);
    EXPECT_EQ(buildHandler(b), STEP_GUARD);
    EXPECT_EQ(u(b).order.order, ORDEM_REPAIR);
    EXPECT_EQ(u(b).get<uint16_t>(OFS_WORK_TARGET), plant);
    // Another player's building is no reason to repair: the site is occupied.
    const uint16_t other = builderAt(30, 12);
    place(T_PLANT, 1, 30, 10);
    build(other, 30, 10);
    EXPECT_EQ(buildHandler(other), STEP_GUARD);
    EXPECT_EQ(u(other).order.order, ORDEM_BUILD);
    ASSERT_EQ(aiEvents.size(), 1u);
    EXPECT_EQ(aiEvents[0].event, AIEV_BUILD_SITE_TAKEN);
    EXPECT_EQ(aiEvents[0].type, T_PLANT);
    EXPECT_EQ(aiEvents[0].x, 30);
}

// The first builder stands on (10, 10), inside the footprint, while (10, 12) and (11, 12) are
// reserved by the other two. Waiting there would keep the site blocked, so its order is replaced.
// The builder at (10, 20) blocks nothing and may walk up to a taken cell.
TEST_F(WorkOrdersTest, ABuilderStandingOnItsSiteWithEveryAccessCellTakenStepsAside) {
    const uint16_t b = builderAt(10, 10);
    builderAt(10, 12);
    builderAt(11, 12);
    build(b, 10, 10);
    EXPECT_EQ(buildHandler(b), STEP_GUARD);
    EXPECT_EQ(u(b).order.order, ORDEM_SCATTER) << "the automatic scatter is stored as a scatter";
    // Off the site, it walks to the nearest taken cell and waits there.
    const uint16_t c = builderAt(10, 20);
    build(c, 10, 10);
    EXPECT_EQ(buildHandler(c), STEP_MOVE);
    EXPECT_EQ(u(c).order.y, 12);
}

TEST_F(WorkOrdersTest, ABuildingThatCannotStandOnTheSiteEndsTheOrder) {
    struct Case {
        const char* what;
        int x, y;
        uint16_t type;
        bool rocky;
    };
    // The wall (type 20) reaches one column left of its anchor.
    const Case cases[] = {
        {"rocky terrain under the footprint", 10, 10, T_PLANT, true},
        {"a footprint reaching past the first column", 0, 30, T_MARKET, false},
        {"a footprint reaching past the last column", kMapSide - 1, 30, T_PLANT, false},
        {"a footprint reaching past the last row", 30, kMapSide - 1, T_PLANT, false},
    };
    for (const Case& c : cases) {
        // The rock goes on (11, 11), the plant's far corner, so a check of the anchor alone would
        // miss it. In the other cases the footprint leaves the map: the market at x 0 needs column
        // -1, and the plant at kMapSide - 1 needs column or row kMapSide.
        if (c.rocky) cellGrid->setTerrainClass(c.x + 1, c.y + 1, 1);
        const uint16_t b = builderAt(20, 20);
        build(b, c.x, c.y, c.type);
        EXPECT_EQ(buildHandler(b), STEP_DONE) << c.what;
    }
}

// Full is the type's maxHp of 500. The builder stays at (10, 20) throughout, so STEP_REACHED comes
// from the ST_REPAIR state set by hand and not from its position. A demolished target ends the
// order even though its hit points are still 300.
TEST_F(WorkOrdersTest, ARepairEndsOnItsFirstStepAtFullHitPointsAndWalksOtherwise) {
    const uint16_t plant = place(T_PLANT, 0, 10, 10);
    const uint16_t b = builderAt(10, 20);
    objectPool[plant].hp = 500;
    give(b, tOrder{ORDEM_REPAIR, 10, 10, plant, PATH_NONE});
    EXPECT_EQ(repairHandler(b), STEP_DONE);
    objectPool[plant].hp = 300;
    EXPECT_EQ(repairHandler(b), STEP_MOVE);
    objectPool[b].state = ST_REPAIR;
    EXPECT_EQ(repairHandler(b), STEP_REACHED);
    objectPool[plant].state = ST_DEMOLISHED;
    EXPECT_EQ(repairHandler(b), STEP_DONE);
}

// The order starts with a cell and no site. From (20, 30) the handler just walks; from (20, 24) it
// finds the site and stores its id in the order. The full load is acted on by the next call, so
// the site is known before the order turns into a return.
TEST_F(WorkOrdersTest, AFullGathererWithASiteGoesHomeAndWithoutOneLooksForASiteFirst) {
    const uint16_t site = place(T_RAW, kNeutralPlayer, 20, 20);
    const uint16_t h = place(T_HARVESTER, 0, 20, 30);
    objectPool[h].set<int32_t>(OFS_LOADS, 300);
    give(h, tOrder{ORDEM_GATHER, 20, 20, 0, PATH_NONE});
    EXPECT_EQ(gatherHandler(h), STEP_MOVE) << "too far to see the cell: walk there first";
    // Moving the unit by hand stands in for the walk. Both the current and the next cell are set
    // so that they agree.
    objectPool[h].xNext = objectPool[h].xCel = 20;
    objectPool[h].yNext = objectPool[h].yCel = 24;
    EXPECT_EQ(gatherHandler(h), STEP_GUARD);
    EXPECT_EQ(u(h).order.order, ORDEM_GATHER);
    EXPECT_EQ(int(u(h).order.obj), site);
    EXPECT_EQ(gatherHandler(h), STEP_GUARD) << "full, with a site";
    EXPECT_EQ(u(h).order.order, ORDEM_RETURN);
}

// Losing the site clears the order's object but keeps the order and its cell, so the next call
// searches around the old place. When that search finds nothing and the load is empty, the order
// becomes a guard.
TEST_F(WorkOrdersTest, AGathererWalksToTheSitesDropCellAndLooksElsewhereWhenTheSiteIsLost) {
    const uint16_t site = place(T_RAW, kNeutralPlayer, 20, 20);
    const uint16_t h = place(T_HARVESTER, 0, 20, 30);
    give(h, tOrder{ORDEM_GATHER, 20, 20, site, PATH_NONE});
    EXPECT_EQ(gatherHandler(h), STEP_MOVE);
    EXPECT_EQ(u(h).order.x, 20);
    EXPECT_EQ(u(h).order.y, 21) << "entry 3 only; the entry-2 cell beside it is not the gatherer's";
    objectPool[site].state = ST_DYING;  // emptied by another gatherer
    EXPECT_EQ(gatherHandler(h), STEP_GUARD);
    EXPECT_EQ(u(h).order.order, ORDEM_GATHER);
    EXPECT_EQ(int(u(h).order.obj), 0);
    EXPECT_EQ(u(h).order.x, 20);
    // Nothing near and nothing carried: it stands guard.
    objectPool[h].xNext = 20;
    objectPool[h].yNext = 22;
    EXPECT_EQ(gatherHandler(h), STEP_GUARD);
    EXPECT_EQ(u(h).order.order, ORDEM_GUARD);
}

TEST_F(WorkOrdersTest, AnEmptyGathererGoesBackToItsLastSiteAndAFrozenDropOffIsSearchedAgain) {
    const uint16_t site = place(T_RAW, kNeutralPlayer, 20, 20);
    const uint16_t depot = place(T_DEPOT, 0, 10, 10);
    const uint16_t h = place(T_HARVESTER, 0, 10, 20);
    // This first order is what the harvester remembers: after the return order replaces it, the
    // last step expects the same site id back. In between, the frozen depot is dropped from the
    // order and the state moves to ST_CALC_RETURN, where the search goes on until the load is
    // gone.
    give(h, tOrder{ORDEM_GATHER, 20, 20, site, PATH_NONE});
    objectPool[h].set<int32_t>(OFS_LOADS + 4, 50);
    give(h, tOrder{ORDEM_RETURN, 0, 0, depot, PATH_NONE});
    ASSERT_EQ(u(h).state, ST_INIT_RETURN);
    EXPECT_EQ(returnHandler(h), STEP_MOVE);
    EXPECT_EQ(u(h).order.y, 11);
    objectPool[depot].freeze = 5;
    EXPECT_EQ(returnHandler(h), STEP_GUARD);
    EXPECT_EQ(u(h).order.order, ORDEM_RETURN);
    EXPECT_EQ(int(u(h).order.obj), 0);
    EXPECT_EQ(u(h).state, ST_CALC_RETURN);
    EXPECT_EQ(returnHandler(h), STEP_GUARD) << "the state looks for a drop-off";
    objectPool[h].set<int32_t>(OFS_LOADS + 4, 0);
    EXPECT_EQ(returnHandler(h), STEP_GUARD);
    EXPECT_EQ(u(h).order.order, ORDEM_GATHER);
    EXPECT_EQ(int(u(h).order.obj), site);
    auditReferences("after the round trip");
}

TEST_F(WorkOrdersTest, AMarketTripToABuildingUnderConstructionEndsAtOnce) {
    const uint16_t market = place(T_MARKET, 0, 20, 20);
    // This gives the market an access cell at (20, 21), so that the tank has somewhere to walk
    // while the market is complete.
    types_[T_MARKET].footprint[3][5] = 2;
    const uint16_t tank = place(T_TANK, 0, 20, 30);
    give(tank, tOrder{ORDEM_GOTO_MARKET, 20, 20, market, PATH_NONE});
    EXPECT_EQ(gotoMarketHandler(tank), STEP_MOVE);
    objectPool[market].state = ST_INCOMPLETE;
    EXPECT_EQ(gotoMarketHandler(tank), STEP_DONE);
}

// Each unit starts nearest to the cell reserved in the other layer: the flyer at x 30 is next to
// 21, the tank at x 10 next to 19. A handler that mixed up the layers would send both to the far
// side.
TEST_F(WorkOrdersTest, AnAirUnitOnARecycleTripCountsOnlyAirReservationsAsTaken) {
    const uint16_t recycler = place(T_RECYCLER, 1, 20, 20);
    const uint16_t flyer = place(T_FLYER, 1, 30, 20);
    const uint16_t tank = place(T_TANK, 1, 10, 20);
    // The right access cell is reserved on the ground, the left one in the air.
    cellGrid->set(21, 20, CELL_RESERV_TER);
    cellGrid->set(19, 20, CELL_RESERV_AER);
    give(flyer, tOrder{ORDEM_GOTO_RECYCLE, 20, 20, recycler, PATH_NONE});
    give(tank, tOrder{ORDEM_GOTO_RECYCLE, 20, 20, recycler, PATH_NONE});
    EXPECT_EQ(gotoRecycleRepairHandler(flyer), STEP_MOVE);
    EXPECT_EQ(u(flyer).order.x, 21) << "free in the air";
    EXPECT_EQ(gotoRecycleRepairHandler(tank), STEP_MOVE);
    EXPECT_EQ(u(tank).order.x, 19) << "free on the ground";
    // Standing on an access cell: it waits while frozen.
    objectPool[tank].xNext = 19;
    cellGrid->set(19, 20, CELL_RESERV_TER);
    EXPECT_EQ(gotoRecycleRepairHandler(tank), STEP_REACHED);
    objectPool[tank].freeze = 2;
    EXPECT_EQ(gotoRecycleRepairHandler(tank), STEP_GUARD);
}

// A morph goes to the anchor itself, not to an access cell. On arrival the unit's own id in the
// grid lets the handler discount its reservation, but the builder at (11, 11) lies inside the 2 x
// 2 footprint and is reported once.
TEST_F(WorkOrdersTest, AMorphWaitsOnItsSiteAndReportsAnOccupiedOne) {
    const uint16_t unit = builderAt(10, 20);
    give(unit, tOrder{ORDEM_MORPH, 10, 10, T_PLANT, PATH_NONE});
    ASSERT_EQ(u(unit).state, ST_MORPH);
    EXPECT_EQ(morphHandler(unit), STEP_MOVE);
    objectPool[unit].xNext = 10;
    objectPool[unit].yNext = 10;
    cellGrid->set(10, 10, CELL_RESERV_TER);
    cellGrid->setObjTer(10, 10, unit);
    EXPECT_EQ(morphHandler(unit), STEP_REACHED) << "its own cell does not count";
    builderAt(11, 11);
    EXPECT_EQ(morphHandler(unit), STEP_GUARD);
    ASSERT_EQ(aiEvents.size(), 1u);
    EXPECT_EQ(aiEvents[0].event, AIEV_MORPH_SITE_TAKEN);
}

// Of the three footprint entries of T_RAW, just the one with value 1 may be entered in the grid.
// Reserving (20, 21) as well would close the cell that gatherers must stand on.
TEST_F(WorkOrdersTest, ACreatedSiteOccupiesOnlyItsOwnCellsSoThatGatherersCanStandAtItsAccessCells) {
    const uint16_t site = createSite(T_RAW, kNeutralPlayer, 20, 20, 500, 2, 0, false);
    ASSERT_NE(site, 0);
    EXPECT_EQ(cellGrid->objTer(20, 20), site);
    EXPECT_TRUE(cellGrid->has(20, 20, CELL_RESERV_TER));
    for (const auto& [x, y] : {std::pair{20, 21}, std::pair{21, 20}}) {
        EXPECT_EQ(cellGrid->objTer(x, y), 0) << x << "," << y;
        EXPECT_FALSE(cellGrid->has(x, y, CELL_RESERV_TER)) << x << "," << y;
    }
}

}  // namespace
