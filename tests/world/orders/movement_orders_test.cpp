// Movement orders and the conventions the order handlers share: the target
// test, the access-cell search, arrival and routes, and the guard, escort,
// patrol, harass, retreat, scout and critter handlers.
#include <gtest/gtest.h>

#include "base/random.h"
#include "order_fixture.h"
#include "world/map/battle_map.h"
#include "world/movement/move_grid.h"
#include "world/orders/movement_orders.h"
#include "world/movement/route_table.h"

namespace {

// Drives the order handlers one call at a time rather than through game ticks. A test places a
// unit, writes its order straight into the object pool, calls the handler and checks the returned
// STEP_ code along with what the handler left in the order, flags and state. Travel is faked by
// writing xNext or yNext, because arrival and distance are judged from the next cell. The route
// table, random generator, move grid and scout hooks are globals, so the fixture resets or
// restores them around each test.
constexpr uint16_t kDepotType = 15;  // a building type of the order fixture

class MovementOrdersTest : public OrderFixture {
protected:
    void SetUp() override {
        OrderFixture::SetUp();
        savedRnd_ = rnd;
        rnd = &random_;
        routeTable.clear();
    }
    void TearDown() override {
        rnd = savedRnd_;
        moveGrid = savedGrid_;
        scoutHooks = {};
        routeTable.clear();
        OrderFixture::TearDown();
    }
    void useMoveGrid() {
        savedGrid_ = moveGrid;
        moveGrid_ = std::make_unique<cMoveGrid>();
        moveGrid = moveGrid_.get();
    }
    // A route of the player through the cells, in order.
    uint8_t route(int player, int number, std::initializer_list<std::pair<int, int>> cells, int kind = 0) {
        // Points are appended, so a number used twice in a test needs the table cleared in
        // between. The version read afterwards goes into the path byte and ties it to the route as
        // it is now.
        for (auto [x, y] : cells) routeTable.addPoint(player, number, x, y);
        routeTable.setKind(player, number, kind);
        return makePath(uint8_t(number), uint8_t(routeTable.version(player, number)), false);
    }
    // Writes the order without leaveOrder or startOrder, so neither the state nor any reference
    // count follows; a test that needs a certain state sets it itself.
    void setOrder(uint16_t id, uint8_t code, int x, int y, uint16_t obj = 0, uint8_t path = PATH_NONE) {
        objectPool[id].order = {code, uint8_t(x), uint8_t(y), obj, path};
    }

    cRandom random_;
    cRandom* savedRnd_ = nullptr;
    std::unique_ptr<cMoveGrid> moveGrid_;
    // Initialised to the current grid, not to null, because TearDown restores it even when
    // useMoveGrid was never called.
    cMoveGrid* savedGrid_ = moveGrid;
};

// --- the target test -------------------------------------------------------------------

TEST_F(MovementOrdersTest, InvalidTargetTruthTable) {
    stance(0, 1, STATUS_ENEMY);
    // The paired rows show that cloaking and stealth work in opposite ways: a cloaked ally is
    // refused but a cloaked enemy is not, while a stealthed type 10 enemy is refused and a
    // stealthed ally is not. The kind byte is stored at OFS_ABILITY_ON.
    struct Case {
        const char* what;
        uint8_t owner;
        uint16_t type;
        uint32_t flags;
        uint8_t state;
        uint8_t kindByte;
        int expected;
    } cases[] = {
        {"an enemy on the map", 1, T_TANK, 0, ST_GUARD, 0, 0},
        {"a dying unit", 1, T_TANK, 0, ST_DYING, 0, 1},
        {"a carried unit", 1, T_TANK, OBJF_OFF_MAP, ST_GUARD, 0, 1},
        {"an untargetable unit", 1, T_TANK, OBJF_UNTARGETABLE, ST_GUARD, 0, 1},
        {"a cloaked enemy stays a target", 1, T_TANK, OBJF_CLOAKED, ST_GUARD, 0, 0},
        {"a cloaked ally is no target", 0, T_TANK, OBJF_CLOAKED, ST_GUARD, 0, 1},
        {"a stealthed type 10 enemy", 1, T_AA, 0, ST_GUARD, 1, 1},
        {"a stealthed type 10 ally", 0, T_AA, 0, ST_GUARD, 1, 0},
        {"a type 10 enemy without stealth", 1, T_AA, 0, ST_GUARD, 0, 0},
    };
    for (const Case& c : cases) {
        const uint16_t t = place(c.type, c.owner, 20, 20);
        objectPool[t].flags |= c.flags;
        objectPool[t].state = c.state;
        objectPool[t].set<uint8_t>(OFS_ABILITY_ON, c.kindByte);
        EXPECT_EQ(isInvalidTarget(t, 0), c.expected) << c.what;
        grid_->setObjTer(20, 20, 0);
        lists_->freeUnit(t);
    }
    EXPECT_EQ(isInvalidTarget(0, 0), 1) << "no object";
}

TEST_F(MovementOrdersTest, RangeTestsMeasureFromTheNextCellWithTheMinimumRange) {
    types_[T_TANK].range = 4;
    types_[T_TANK].minRange = 2;
    // The fixture marks these two as completed, so they must be forbidden for the range to stay at
    // exactly 4.
    tree_->setResearchState(60, RSTATE_FORBID, 0);  // no range bonuses
    tree_->setResearchState(61, RSTATE_FORBID, 0);
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    const uint16_t near = place(T_HARVESTER, 1, 11, 10);
    const uint16_t mid = place(T_HARVESTER, 1, 13, 10);
    const uint16_t far = place(T_HARVESTER, 1, 20, 10);
    EXPECT_FALSE(lista_->inWeaponRange(tank, near)) << "inside the minimum range";
    EXPECT_TRUE(lista_->inMinimumRange(tank, near));
    EXPECT_TRUE(lista_->inWeaponRange(tank, mid));
    EXPECT_FALSE(lista_->inMinimumRange(tank, mid));
    EXPECT_FALSE(lista_->inWeaponRange(tank, far));
    // Only the next cell moves; the distance to x = 20 falls from 10 to 3, which is within 2 to 4.
    objectPool[tank].xNext = 17;  // on its way: the next cell counts
    EXPECT_TRUE(lista_->inWeaponRange(tank, far));
}

// --- the access-cell search ------------------------------------------------------------

class AccessCellsTest : public MovementOrdersTest {
protected:
    void SetUp() override {
        MovementOrdersTest::SetUp();
        // An entry f[c][r] laid over (x, y) lands on (x + c - 3, y + r - 4), so f[5][1] over (30,
        // 31) is (32, 28).
        auto& f = types_[kDepotType].footprint;
        std::memset(f, 0, sizeof f);
        f[3][4] = 1;
        // Laid over (30, 31), in scan order (row outer, column inner): (30, 28)
        // entry 2, (32, 28) entry 3 in row y - 3; (29, 31) entry 4 and
        // (31, 31) entry 2 in row y.
        f[3][1] = 2;
        f[5][1] = 3;
        f[2][4] = 4;
        f[0][4] = 0;
        f[4][4] = 2;
    }
};

TEST_F(AccessCellsTest, TheFirstOfEqualDistanceInScanOrderWins) {
    // From (31, 28) both row-28 cells lie one step away; (30, 28) is scanned first.
    const uint16_t u = place(T_TANK, 0, 31, 28);
    const tAccessCells c = findAccessCells(u, kDepotType, 30, 31);
    ASSERT_TRUE(c.hasFree());
    EXPECT_EQ(c.freeDist, 1);
    EXPECT_EQ(c.freeX, 30);
    EXPECT_EQ(c.freeY, 28);
    EXPECT_FALSE(c.hasTaken());
    EXPECT_EQ(walkToAccessCell(u, c), STEP_MOVE);
    EXPECT_EQ(objectPool[u].order.x, 30);
    EXPECT_EQ(objectPool[u].order.y, 28);
}

TEST_F(AccessCellsTest, ReservedAndBlockedCellsAreTakenAndChosenOnlyWithoutAFreeOne) {
    const uint16_t u = place(T_TANK, 0, 31, 40);
    grid_->set(30, 28, CELL_RESERV_TER);
    grid_->setTerrainClass(32, 28, 1);
    grid_->set(29, 31, CELL_RESERV_TER);
    tAccessCells c = findAccessCells(u, kDepotType, 30, 31);
    EXPECT_EQ(c.freeX, 31) << "the only free cell";
    EXPECT_EQ(c.takenX, 29) << "the nearest taken one";
    grid_->set(31, 31, CELL_RESERV_TER);
    c = findAccessCells(u, kDepotType, 30, 31);
    EXPECT_FALSE(c.hasFree());
    // From (31, 40), the cell (31, 31) is nine rows away in a straight line while (29, 31) is two
    // columns off as well, so it wins although (29, 31) is scanned first.
    EXPECT_EQ(walkToAccessCell(u, c), STEP_MOVE);
    EXPECT_EQ(objectPool[u].order.x, 31) << "walks to the nearest taken cell";
    EXPECT_EQ(objectPool[u].order.y, 31);
    // The drop-off search only counts entries equal to 3; the open-ground rule
    // skips a cell with terrain class bits altogether.
    EXPECT_EQ(findAccessCells(u, kDepotType, 30, 31, 3).takenX, 32);
    // The one entry 3 is (32, 28), which was given a terrain class above, so nothing is left to
    // choose.
    EXPECT_FALSE(findAccessCells(u, kDepotType, 30, 31, 3, ACCESS_OPEN_GROUND).hasTaken());
}

TEST_F(AccessCellsTest, AUnitOnAnAccessCellIsInPlaceAndNoAccessCellEndsTheOrder) {
    const uint16_t u = place(T_TANK, 0, 31, 31);
    const tAccessCells c = findAccessCells(u, kDepotType, 30, 31);
    EXPECT_TRUE(c.inPlace());
    EXPECT_EQ(walkToAccessCell(u, c), STEP_REACHED);
    EXPECT_EQ(walkToAccessCell(u, findAccessCells(u, T_TANK, 30, 31)), STEP_DONE) << "a type without access cells";
}

TEST_F(AccessCellsTest, CellsOffTheMapAreNeverCandidates) {
    const uint16_t u = place(T_TANK, 0, 2, 2);
    // Laid over (1, 1) only (2, 1) lies inside the interior.
    const tAccessCells c = findAccessCells(u, kDepotType, 1, 1);
    // The four entries fall on (1, -2), (3, -2), (0, 1) and (2, 1); column 0 is refused along with
    // the negative rows, as the outer edge is not part of the interior.
    EXPECT_EQ(c.freeX, 2);
    EXPECT_EQ(c.freeY, 1);
    EXPECT_FALSE(c.hasTaken());
    const tAccessCells none = findAccessCells(u, kDepotType, 30, 0);
    EXPECT_FALSE(none.hasFree() || none.hasTaken());
}

// --- guard, escort, patrol -------------------------------------------------------------

TEST_F(MovementOrdersTest, GuardEndsOneCellShortOfACellThatCannotBeEntered) {
    const uint16_t u = place(T_TANK, 0, 10, 10);
    setOrder(u, ORDEM_GUARD, 12, 10);
    EXPECT_EQ(guardHandler(u), STEP_MOVE);
    objectPool[u].xNext = 11;
    EXPECT_EQ(guardHandler(u), STEP_MOVE) << "the cell ahead is open";
    place(T_HARVESTER, 0, 12, 10);
    grid_->set(12, 10, CELL_RESERV_TER);
    EXPECT_EQ(guardHandler(u), STEP_GUARD);
    EXPECT_EQ(objectPool[u].order.x, 11) << "the order cell becomes the cell it stands on";
    EXPECT_TRUE(objectPool[u].flags & OBJF_READY);
}

TEST_F(MovementOrdersTest, ScatterTurnsIntoGuardOnArrival) {
    const uint16_t u = place(T_TANK, 0, 10, 10);
    objectPool[u].state = ST_SCATTER;
    setOrder(u, ORDEM_SCATTER, 10, 10);
    EXPECT_EQ(guardHandler(u), STEP_GUARD);
    EXPECT_EQ(objectPool[u].state, ST_GUARD);
    EXPECT_EQ(objectPool[u].order.order, ORDEM_GUARD);
}

TEST_F(MovementOrdersTest, GuardAlongARouteWalksItsWaypointsThenStands) {
    const uint16_t u = place(T_TANK, 0, 10, 10);
    // The first waypoint is where the tank stands, so the first call goes straight on to the
    // second.
    const uint8_t path = route(0, 2, {{10, 10}, {14, 10}});
    setOrder(u, ORDEM_GUARD, 10, 10, 0, path);
    objectPool[u].set<uint8_t>(OFS_WAYPOINT, 0);
    EXPECT_EQ(guardHandler(u), STEP_MOVE);
    EXPECT_EQ(objectPool[u].order.x, 14);
    objectPool[u].xNext = 14;
    EXPECT_EQ(guardHandler(u), STEP_GUARD) << "the route has ended";
    EXPECT_EQ(objectPool[u].order.path, PATH_NONE);
}

TEST_F(MovementOrdersTest, EscortAssistsWithinFourCellsAndWalksAtFive) {
    const uint16_t charge = place(T_TANK, 0, 20, 20);
    const uint16_t u = place(T_TANK, 0, 16, 20);
    setOrder(u, ORDEM_ESCORT, 0, 0, charge);
    EXPECT_EQ(escortHandler(u), STEP_GUARD);
    EXPECT_TRUE(objectPool[u].flags & OBJF_ASSIST);
    // Five columns from the charge instead of four: the handler drops the assist flag and aims the
    // order at the charge's cell.
    objectPool[u].xNext = 15;
    EXPECT_EQ(escortHandler(u), STEP_MOVE);
    EXPECT_FALSE(objectPool[u].flags & OBJF_ASSIST);
    EXPECT_EQ(objectPool[u].order.x, 20);
    objectPool[charge].flags |= OBJF_UNTARGETABLE;
    EXPECT_EQ(escortHandler(u), STEP_DONE) << "the charge is lost";
}

TEST_F(MovementOrdersTest, PatrolTurnsAtItsEndAndAtOnceWhenBlocked) {
    const uint16_t u = place(T_TANK, 0, 10, 10);
    // The order cell is the end being walked to, and OFS_FAR_X and OFS_FAR_Y keep the other end;
    // turning swaps them, here 15 and 5.
    setOrder(u, ORDEM_PATROL, 15, 10);
    objectPool[u].set<uint8_t>(OFS_FAR_X, 5);
    objectPool[u].set<uint8_t>(OFS_FAR_Y, 10);
    EXPECT_EQ(patrolHandler(u), STEP_MOVE);
    EXPECT_EQ(objectPool[u].order.x, 15) << "on its way";
    // The handler clears this flag as it turns; left set, it would turn the unit again on the next
    // call.
    objectPool[u].flags |= OBJF_BLOCKED;
    EXPECT_EQ(patrolHandler(u), STEP_MOVE);
    EXPECT_EQ(objectPool[u].order.x, 5) << "blocked: turned back";
    EXPECT_EQ(objectPool[u].get<uint8_t>(OFS_FAR_X), 15);
    EXPECT_FALSE(objectPool[u].flags & OBJF_BLOCKED);
    objectPool[u].xNext = 5;
    // xNext already equals the end while the step is under way, so the handler also needs
    // stMoveGuard to tell arriving from arrived.
    objectPool[u].stMoveGuard = ST_MOVE;
    EXPECT_EQ(patrolHandler(u), STEP_GUARD) << "still stepping into the end cell";
    objectPool[u].stMoveGuard = ST_GUARD_WAITING;
    EXPECT_EQ(patrolHandler(u), STEP_MOVE);
    EXPECT_EQ(objectPool[u].order.x, 15) << "turned at the end";
}

TEST_F(MovementOrdersTest, APatrolRouteEndsWhenItHasNoFurtherWaypoint) {
    const uint16_t u = place(T_TANK, 0, 10, 10);
    const uint8_t path = route(0, 1, {{10, 10}});
    setOrder(u, ORDEM_PATROL, 10, 10, 0, path);
    // The only waypoint is the tank's own cell, so the first call finds nothing further and marks
    // the path 254; the second call ends on meeting that mark.
    EXPECT_EQ(patrolHandler(u), STEP_DONE);
    EXPECT_EQ(objectPool[u].order.path, 254);
    EXPECT_EQ(patrolHandler(u), STEP_DONE) << "walked";
}

TEST_F(MovementOrdersTest, RouteModesWalkOneWayThereAndBackOrInALoop) {
    const uint16_t u = place(T_TANK, 0, 10, 10);
    // Expected x after each call, starting from waypoint 0 at x = 10; 0 means no move. Kind 1
    // turns round at both ends (12, 11, 10, 11), kind 2 jumps from 12 back to 10.
    struct Case {
        int kind;
        int cells[5];
    } cases[] = {
        {0, {11, 12, 0, 0, 0}},  // one way: ends after the last
        {1, {11, 12, 11, 10, 11}},
        {2, {11, 12, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        routeTable.clear();
        const uint8_t path = route(0, 3, {{10, 5}, {11, 5}, {12, 5}}, c.kind);
        setOrder(u, ORDEM_GUARD, 10, 5, 0, path);
        objectPool[u].set<uint8_t>(OFS_WAYPOINT, 0);
        for (int expected : c.cells) {
            // The unit never leaves (10, 10) here, so the function advances without checking
            // arrival; that check is left to the handlers.
            const bool moved = nextRouteWaypoint(u, 0, 1, 2);
            EXPECT_EQ(moved, expected != 0) << "kind " << c.kind;
            if (moved) {
                EXPECT_EQ(objectPool[u].order.x, expected) << "kind " << c.kind;
            }
        }
    }
    // Clearing raises the version from 0 to 1 while the path still carries 0. The mismatch makes
    // the path invalid, and the next attempt to advance drops it.
    routeTable.clearRoute(0, 3);  // an edited route no longer holds
    EXPECT_FALSE(routeStillValid(u, objectPool[u].order.path));
    EXPECT_FALSE(nextRouteWaypoint(u, 0, 1, 2));
    EXPECT_EQ(objectPool[u].order.path, PATH_NONE);
}

// --- harass, retreat ----------------------------------------------------------------------

TEST_F(MovementOrdersTest, HarassResultsFollowItsState) {
    const uint16_t u = place(T_TANK, 0, 10, 10);
    const uint8_t path = route(0, 4, {{10, 10}});
    setOrder(u, ORDEM_HARASS, 10, 10, 0, path);
    objectPool[u].state = ST_HARASS_WAIT;
    EXPECT_EQ(harassHandler(u), STEP_GUARD);
    objectPool[u].state = ST_HARASS_ATTACK;
    objectPool[u].moveTarget = place(T_TANK, 1, 30, 30);
    EXPECT_EQ(harassHandler(u), STEP_REACHED) << "attacking its move target";
    objectPool[u].moveTarget = 0;
    EXPECT_EQ(harassHandler(u), STEP_REACHED) << "at the route's end: path kept";
    EXPECT_EQ(objectPool[u].order.path, path);
    objectPool[u].state = ST_HARASS_RETREAT;
    objectPool[u].flags |= OBJF_BLOCKED;
    EXPECT_EQ(harassHandler(u), STEP_REACHED);
    EXPECT_FALSE(objectPool[u].flags & OBJF_BLOCKED);
    objectPool[u].xNext = 14;
    EXPECT_EQ(harassHandler(u), STEP_MOVE) << "not arrived";
    // Back on the order cell, so the STEP_DONE that follows comes from the edited route and not
    // from the walk.
    objectPool[u].xNext = 10;
    routeTable.clearRoute(0, 4);
    EXPECT_EQ(harassHandler(u), STEP_DONE) << "the route was edited";
}

TEST_F(MovementOrdersTest, RetreatWalksItsRouteAndEndsAtHomeOrWhenOver) {
    const uint16_t u = place(T_TANK, 0, 10, 10);
    const uint8_t path = route(0, 5, {{10, 10}, {10, 14}});
    setOrder(u, ORDEM_RETREAT, 10, 10, 0, path);
    objectPool[u].homeRoute = path;
    EXPECT_EQ(retreatHandler(u), STEP_MOVE);
    EXPECT_EQ(objectPool[u].order.y, 14);
    EXPECT_EQ(retreatHandler(u), STEP_MOVE) << "not arrived";
    objectPool[u].yNext = 14;
    EXPECT_EQ(retreatHandler(u), STEP_DONE) << "home";
    // The value 254 in homeRoute ends the retreat. The unit is also moved back off the last
    // waypoint, so that arrival can't be the cause.
    objectPool[u].homeRoute = 254;
    objectPool[u].yNext = 10;
    EXPECT_EQ(retreatHandler(u), STEP_DONE) << "the retreat is over";
}

// --- scout, critter --------------------------------------------------------------------

TEST_F(MovementOrdersTest, AScoutWithoutSearchBudgetStandsAndAsksAgain) {
    useMoveGrid();
    const uint16_t u = place(T_TANK, 0, 10, 10);
    setOrder(u, ORDEM_SCOUT, 10, 10);
    // One above the budget, so the handler makes no search. On its order cell the scout then
    // stands; blocked away from it, it keeps walking.
    moveGrid_->expansions = kExpansionBudget + 1;
    // The seed is compared at the end because a stray draw would shift every later result from the
    // same generator.
    const int64_t seed = random_.seed();
    EXPECT_EQ(scoutHandler(u), STEP_GUARD);
    objectPool[u].stMoveGuard = ST_GUARD_BLOCKED;
    objectPool[u].xNext = 11;
    EXPECT_EQ(scoutHandler(u), STEP_MOVE) << "blocked on its way";
    EXPECT_EQ(random_.seed(), seed) << "no draw without a search";
}

TEST_F(MovementOrdersTest, AnAirScoutTakesTheBestScoredSectorAndARandomCellInIt) {
    useMoveGrid();
    const uint16_t u = place(T_FLYER, 0, 10, 10);
    setOrder(u, ORDEM_SCOUT, 10, 10);
    // Sector (5, 2) and all of column 6 share the top score of 7. For (5, 2) to win as the first,
    // sectors must be scanned with sx outermost; row by row, (6, 0) would come earlier.
    scoutHooks.scoutScore = [](uint16_t, int sx, int sy, int32_t) { return int32_t(sx == 5 && sy == 2 ? 7 : sx == 6 ? 7 : 1); };
    cRandom expected;
    expected.setSeed(random_.seed());
    // This second generator must make the same draws in the same order: two are used up before the
    // cell is chosen, then x, then y. Sectors are 8 cells wide, so x falls in 40 to 47 and y in 16
    // to 23.
    expected.nextInt(8);
    expected.nextInt(8);
    const int x = 5 * 8 + expected.nextInt(8), y = 2 * 8 + expected.nextInt(8);
    EXPECT_EQ(scoutHandler(u), STEP_MOVE);
    EXPECT_EQ(objectPool[u].order.x, x) << "the first sector of the best score";
    EXPECT_EQ(objectPool[u].order.y, y);
}

TEST_F(MovementOrdersTest, ACritterRevoltsOnlyWhenTheDrawFallsBelowTheRateAndItShows) {
    auto map = std::make_unique<cBattleMap>();
    cBattleMap* savedMap = battleMap;
    battleMap = map.get();
    const uint16_t u = place(50, kNeutralPlayer, 10, 10);
    setOrder(u, ORDEM_ABOMINABLE, 10, 10);
    objectPool[u].state = ST_CRITTER;
    map->revoltAbo = 1000000;  // every draw
    EXPECT_EQ(critterHandler(u), STEP_REACHED) << "hidden: bit 13 of its first part clear";
    EXPECT_EQ(objectPool[u].state, ST_CRITTER);
    objectPool[u].parts[0].pose |= POSE_VISIBLE;
    EXPECT_EQ(critterHandler(u), STEP_REACHED) << "revolted, standing, nothing in reach";
    EXPECT_EQ(objectPool[u].state, ST_ABOMINABLE);
    EXPECT_TRUE((objectPool[u].flags & (OBJF_GUARD | OBJF_ASSIST)) == (OBJF_GUARD | OBJF_ASSIST));
    // Once revolted, the result depends on movement: mid-step on the order cell gives STEP_GUARD,
    // and a next cell other than the order cell gives STEP_MOVE.
    objectPool[u].stMoveGuard = ST_MOVE;
    EXPECT_EQ(critterHandler(u), STEP_GUARD);
    objectPool[u].xNext = 11;
    EXPECT_EQ(critterHandler(u), STEP_MOVE);
    battleMap = savedMap;
}

}  // namespace
