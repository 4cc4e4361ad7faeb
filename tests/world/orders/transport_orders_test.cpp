// Transport orders and states: the meeting of a transport and its passenger,
// the fit test, the drop cell, the lift and beam cycles and emptying a
// transport at once.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "objects/order_queue.h"
#include "order_fixture.h"
#include "world/orders/transport_orders.h"
#include "world/orders/transport_states.h"
#include "world/life/unit_behaviours.h"

namespace {

constexpr uint16_t T_LIFTER = 8;   // plain transport, flies
constexpr uint16_t T_BEAMER = 32;  // beam transport

// Handlers decide where a unit should go and whether its order still stands; step functions carry
// out the lift or the beam. Tests of the first kind check STEP_ values, those of the second count
// calls. A transport keeps its cargo as a list of two-byte ids starting at OFS_UNIT_KIND, with a
// separate count and total weight.
class TransportOrdersTest : public OrderFixture {
protected:
    void SetUp() override {
        OrderFixture::SetUp();
        types_[T_BEAMER].ground = 0;
        // Offset 577 holds the passenger limit, six for both types.
        types_[T_LIFTER].setU16At(577, 6);
        types_[T_BEAMER].setU16At(577, 6);
        // Offset 617 holds the weight capacity. At 100 it never interferes with a few tanks of
        // weight 3; tests about weight lower it to 10.
        types_[T_LIFTER].setU16At(617, 100);
        types_[T_BEAMER].setU16At(617, 100);
    }
    // A transport waiting for its passenger in the state its order starts.
    uint16_t transport(uint16_t type, int x, int y, uint16_t passenger, uint8_t owner = 0) {
        const uint16_t a = place(type, owner, x, y);
        if (passenger) objectPool[passenger].addRef();  // the load order holds its passenger
        const bool beam = type == T_BEAMER;
        objectPool[a].state = beam ? ST_LOAD_RB : ST_LOAD;
        // The order cell is the transport's own cell, so it starts out in place and only the
        // passenger's position matters.
        objectPool[a].order = {uint8_t(beam ? ORDEM_LOAD_RB : ORDEM_LOAD), uint8_t(x), uint8_t(y), passenger, PATH_NONE};
        return a;
    }
    // Builds a cargo list without running a load: the ids go in boarding order, and each passenger
    // is flagged off the map and gets the reference the list owns. Count and weight are
    // overwritten, not added to, and the grid cells the passengers were placed on are not cleared.
    void carry(uint16_t a, std::initializer_list<uint16_t> ids) {
        int k = 0;
        int weight = 0;
        for (uint16_t id : ids) {
            objectPool[a].set<uint16_t>(OFS_UNIT_KIND + 2 * k++, id);
            objectPool[id].flags |= OBJF_OFF_MAP;
            objectPool[id].addRef();
            weight += passengerWeight(id);
        }
        objectPool[a].set<uint8_t>(OFS_CARRIED_COUNT, uint8_t(k));
        objectPool[a].set<uint16_t>(OFS_CARRIED_WEIGHT, uint16_t(weight));
    }
    int count(uint16_t a) const { return objectPool[a].get<uint8_t>(OFS_CARRIED_COUNT); }
};

// --- orders ----------------------------------------------------------------------------

TEST_F(TransportOrdersTest, APassengerTooHeavyForTheRoomLeftEndsBothMeetingOrders) {
    types_[T_LIFTER].setU16At(617, 10);
    // Research 32 would raise the capacity above the 10 set here and let the heavier load through.
    tree_->setResearchState(32, RSTATE_FORBID, 0);  // no capacity research
    const uint16_t p = place(T_TANK, 0, 20, 22);   // weight 3
    const uint16_t a = transport(T_LIFTER, 20, 20, p);
    // Only the weight field is set, with no ids behind it. A sum equal to the capacity still fits,
    // 7 + 3 = 10, while 8 + 3 = 11 ends the order on both sides.
    objectPool[a].set<uint16_t>(OFS_CARRIED_WEIGHT, 7);
    objectPool[p].order = {ORDEM_TRANSPORT, 20, 22, a, PATH_NONE};
    EXPECT_EQ(loadHandler(a), STEP_REACHED) << "7 + 3 fits 10";
    objectPool[a].set<uint16_t>(OFS_CARRIED_WEIGHT, 8);
    EXPECT_EQ(loadHandler(a), STEP_DONE);
    EXPECT_EQ(transportHandler(p), STEP_DONE);
}

TEST_F(TransportOrdersTest, TheFitTestCountsThePassengerLimitAndTheCapacityResearch) {
    const uint16_t p = place(T_TANK, 0, 20, 22);
    const uint16_t a = transport(T_LIFTER, 20, 20, p);
    types_[T_LIFTER].setU16At(617, 10);
    objectPool[a].set<uint16_t>(OFS_CARRIED_WEIGHT, 12);
    // The research adds 10 to the type's 10, so the 12 aboard plus a tank of 3 makes 15 and fits.
    EXPECT_EQ(transportCapacity(a), 20) << "research 32 adds its effect value";
    EXPECT_TRUE(passengerFits(a, p));
    // Weight still allows the tank, but a count of 6 has reached the limit, and either limit alone
    // is enough to refuse.
    objectPool[a].set<uint8_t>(OFS_CARRIED_COUNT, 6);
    EXPECT_FALSE(passengerFits(a, p)) << "the passenger limit is reached";
    const uint16_t depot = place(15, 0, 40, 40);
    // At 3000 a building is far above any capacity used here, so the weight test alone keeps it
    // out.
    EXPECT_EQ(passengerWeight(depot), 3000) << "a building";
}

TEST_F(TransportOrdersTest, APassengerOfAnotherPlayerEndsTheLoadAndTheTransportOrder) {
    const uint16_t p = place(T_TANK, 1, 20, 22);
    const uint16_t a = transport(T_LIFTER, 20, 20, p);
    // The transport belongs to player 0 and the tank to player 1. Each side checks this for
    // itself, so neither order depends on the other being ended first.
    EXPECT_EQ(loadHandler(a), STEP_DONE);
    objectPool[p].order = {ORDEM_TRANSPORT, 20, 22, a, PATH_NONE};
    EXPECT_EQ(transportHandler(p), STEP_DONE);
}

TEST_F(TransportOrdersTest, TheLoadHandlerCallsThePassengerAndFliesAboveIt) {
    const uint16_t p = place(T_TANK, 0, 20, 30);
    const uint16_t a = transport(T_LIFTER, 20, 20, p);
    // One call does both halves of the meeting: it gives the passenger its matching order and aims
    // the transport two rows above it, 30 - 2 = 28.
    EXPECT_EQ(loadHandler(a), STEP_MOVE);
    EXPECT_EQ(objectPool[p].order.order, ORDEM_TRANSPORT) << "within sight of its order cell";
    EXPECT_EQ(uint16_t(objectPool[p].order.obj), a);
    EXPECT_EQ(objectPool[p].state, ST_WAIT_TRANSPORT);
    EXPECT_EQ(objectPool[a].order.y, 28) << "the cell above the passenger";
    objectPool[a].state = ST_LOAD_DOWN;
    // The transport is still at row 20, far from the cell it was sent to. Once the lift is on its
    // way down, the position is no longer questioned.
    EXPECT_EQ(loadHandler(a), STEP_REACHED) << "a lift under way stands";
    // Both orders now name each other, so each unit must carry the reference the other's order
    // holds.
    auditReferences("after the meeting");
}

TEST_F(TransportOrdersTest, TheTransportHandlerCallsAnIdleTransportAndWalksBelowIt) {
    const uint16_t p = place(T_TANK, 0, 20, 30);
    const uint16_t a = place(T_LIFTER, 0, 20, 20);
    // Issued through give, not written into the object, so that the references are counted as in
    // play and the audit at the end means something.
    give(p, tOrder{ORDEM_TRANSPORT, 0, 0, a, PATH_NONE});
    EXPECT_EQ(transportHandler(p), STEP_MOVE);
    EXPECT_EQ(objectPool[a].order.order, ORDEM_LOAD);
    EXPECT_EQ(uint16_t(objectPool[a].order.obj), p);
    // The passenger's place is two rows below the transport, 20 + 2 = 22, the counterpart of the
    // transport flying two rows above.
    EXPECT_EQ(objectPool[p].order.y, 22) << "the cell below the transport";
    objectPool[p].yNext = 22;
    EXPECT_EQ(transportHandler(p), STEP_GUARD) << "in place";
    auditReferences("after the meeting");
}

TEST_F(TransportOrdersTest, BeamTransportsMeetOneCellOffOnlyWithTheirResearch) {
    // The exact place below the transport is (20, 22), so the tank is one column off.
    const uint16_t p = place(T_TANK, 0, 21, 22);
    const uint16_t a = transport(T_BEAMER, 20, 20, p);
    objectPool[p].state = ST_WAIT_TRANSPORT_RB;
    objectPool[p].order = {ORDEM_TRANSPORT_RB, 20, 22, a, PATH_NONE};
    EXPECT_EQ(loadRbHandler(a), STEP_REACHED);
    EXPECT_EQ(transportRbHandler(p), STEP_GUARD);
    // Without research 110 one cell off is no longer close enough, and the transport moves to
    // column 21 itself. The passenger is content as soon as the transport's next cell lines up.
    tree_->setResearchState(110, RSTATE_FORBID, 0);
    EXPECT_EQ(loadRbHandler(a), STEP_MOVE);
    EXPECT_EQ(objectPool[a].order.x, 21);
    objectPool[a].xNext = 21;
    EXPECT_EQ(transportRbHandler(p), STEP_GUARD) << "now exactly in place";
}

TEST_F(TransportOrdersTest, MeetingCellsStayInsideTheMapRows) {
    const uint16_t p = place(T_TANK, 0, 20, kMapSide - 2);  // the last usable row
    const uint16_t a = place(T_LIFTER, 0, 20, kMapSide - 3);
    int x = 0, y = 0;
    cellAbove(p, x, y);
    EXPECT_EQ(y, kMapSide - 4);
    // Two rows below kMapSide - 3 would be kMapSide - 1, so the result is held at kMapSide - 2.
    cellBelow(a, x, y);
    EXPECT_EQ(y, kMapSide - 2) << "not past the last usable row";
    // Two rows above row 1 would be -1; the result is held at row 1. The next cell is used, not
    // the current one.
    objectPool[p].yNext = 1;
    cellAbove(p, x, y);
    EXPECT_EQ(y, 1);
}

TEST_F(TransportOrdersTest, UnloadWalksToTheDropCellAndEndsWhenThePassengerIsNotAboard) {
    const uint16_t p = place(T_TANK, 0, 30, 30);
    const uint16_t other = place(T_TANK, 0, 31, 31);
    const uint16_t a = place(T_LIFTER, 0, 20, 20);
    carry(a, {p});
    objectPool[a].state = ST_UNLOAD;
    objectPool[a].order = {ORDEM_UNLOAD, 25, 20, 0, PATH_NONE};
    // The drop cell is kept apart from the order cell, because the handler rewrites the order cell
    // to where the transport must hover.
    objectPool[a].set<uint8_t>(OFS_UNLOAD_X, 25);
    objectPool[a].set<uint8_t>(OFS_UNLOAD_Y, 20);
    EXPECT_EQ(unloadHandler(a), STEP_MOVE);
    // Takes over whatever hover cell the handler chose, so the test does not depend on which one
    // it is.
    objectPool[a].xNext = uint8_t(objectPool[a].order.x);
    objectPool[a].yNext = uint8_t(objectPool[a].order.y);
    EXPECT_EQ(unloadHandler(a), STEP_REACHED);
    // A nonzero object asks for that one passenger, and zero means whoever is next. Naming a unit
    // that is not in the list ends the order.
    objectPool[a].order.obj = other;
    EXPECT_EQ(unloadHandler(a), STEP_DONE) << "not carried";
    objectPool[a].order.obj = 0;
    objectPool[a].set<uint8_t>(OFS_CARRIED_COUNT, 0);
    EXPECT_EQ(unloadHandler(a), STEP_DONE) << "nothing aboard";
}

// --- states ----------------------------------------------------------------------------

TEST_F(TransportOrdersTest, ALoadCycleTakesSixStepsDownOneToBoardAndSixUp) {
    const uint16_t p = place(T_TANK, 0, 20, 22);
    const uint16_t a = transport(T_LIFTER, 20, 20, p);
    // The first call only starts the lift: the state changes and the transport stops taking
    // commands, but the altitude is not touched yet.
    loadStep(a);
    EXPECT_EQ(objectPool[a].state, ST_LOAD_DOWN);
    EXPECT_FALSE(objectPool[a].flags & OBJF_COMMANDABLE);
    // Each step lowers the lift by 4, so six steps reach 24. Boarding waits for the step after
    // that.
    for (int k = 1; k <= 6; ++k) {
        loadStep(a);
        EXPECT_EQ(objectPool[a].altitude, 4 * k);
    }
    EXPECT_EQ(count(a), 0);
    loadStep(a);
    EXPECT_EQ(count(a), 1) << "aboard on the step after the lift reached 24";
    EXPECT_EQ(objectPool[a].get<uint16_t>(OFS_UNIT_KIND), p);
    EXPECT_EQ(objectPool[a].get<uint16_t>(OFS_CARRIED_WEIGHT), 3);
    // The order lets go of the passenger on boarding, leaving the transport without a target for
    // the next load.
    EXPECT_EQ(uint16_t(objectPool[a].order.obj), 0);
    EXPECT_EQ(objectPool[p].xNext, 20);
    EXPECT_EQ(objectPool[p].yNext, 20) << "the passenger takes the transport's cell";
    EXPECT_EQ(objectPool[a].state, ST_LOAD_UP);
    // Six steps bring the altitude from 24 back to 0, but the state changes only on the step
    // after. A full cycle is therefore 1 + 6 + 1 + 6 + 1 = 15 calls.
    for (int k = 0; k < 6; ++k) loadStep(a);
    EXPECT_EQ(objectPool[a].altitude, 0);
    EXPECT_EQ(objectPool[a].state, ST_LOAD_UP);
    loadStep(a);
    EXPECT_EQ(objectPool[a].state, ST_LOAD);
    EXPECT_TRUE(objectPool[a].flags & OBJF_COMMANDABLE);
}

// Boarding hands the load order's reference on the passenger to the cargo
// list: the carrier's order keeps no claim on it, so an order that ends later
// naming the passenger gives nothing back, and the drop gives the one back.
TEST_F(TransportOrdersTest, BoardingMovesTheOrdersReferenceToTheCargoListOnce) {
    const uint16_t p = place(T_TANK, 0, 20, 22);
    // Passenger 0 keeps the helper from adding a reference of its own, so the single one counted
    // below is the one taken through takeCurrentOrderRef.
    const uint16_t a = transport(T_LIFTER, 20, 20, 0);
    tObject& t = objectPool[a];
    t.orderRefsKept = 1;  // as object creation leaves it
    t.order.obj = p;
    takeCurrentOrderRef(t, p);  // as the load order's start takes it
    ASSERT_EQ(objectPool[p].refCont, 1);
    // Eight calls are just enough: one to start, six down and one to board.
    for (int k = 0; k < 8 && count(a) == 0; ++k) loadStep(a);
    ASSERT_EQ(count(a), 1);
    EXPECT_EQ(objectPool[p].refCont, 1) << "the cargo list's";
    // Naming the passenger again must change nothing. If the order still held its claim, the count
    // would fall to 0 while the unit is aboard.
    giveBackCurrentOrderRef(t, p);
    EXPECT_EQ(objectPool[p].refCont, 1) << "the order took nothing more to give back";
    // Six steps up and one that returns to ST_LOAD, so the unload starts from a finished cycle.
    for (int k = 0; k < 7; ++k) loadStep(a);
    t.state = ST_UNLOAD;
    t.order = {ORDEM_UNLOAD, 20, 20, 0, PATH_NONE};
    // The unload needs eight calls to set the tank down: one to start, six down and one to drop.
    // The count then reaches 0.
    for (int k = 0; k < 9 && count(a) == 1; ++k) unloadStep(a);
    ASSERT_EQ(count(a), 0);
    EXPECT_EQ(objectPool[p].refCont, 0);
}

TEST_F(TransportOrdersTest, APassengerThatWalksOffMakesTheLiftRiseEmpty) {
    const uint16_t p = place(T_TANK, 0, 20, 22);
    const uint16_t a = transport(T_LIFTER, 20, 20, p);
    loadStep(a);
    loadStep(a);
    // The lift has started and come down one step when the passenger begins to walk. It must turn
    // back at once and not travel the rest of the way down.
    objectPool[p].stMoveGuard = ST_MOVE;
    loadStep(a);
    EXPECT_EQ(objectPool[a].state, ST_LOAD_UP);
    for (int k = 0; k < 10; ++k) loadStep(a);
    EXPECT_EQ(count(a), 0);
    EXPECT_EQ(objectPool[a].state, ST_LOAD);
}

TEST_F(TransportOrdersTest, ASeventhPassengerIsRefused) {
    uint16_t ids[6];
    for (int k = 0; k < 6; ++k) ids[k] = place(T_TANK, 0, 30 + k, 40);
    const uint16_t p = place(T_TANK, 0, 20, 22);
    const uint16_t a = transport(T_BEAMER, 20, 20, p);
    carry(a, {ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]});
    loadRbStep(a);
    EXPECT_EQ(count(a), 6);
    // The refusal leaves the order as it was, so the same passenger can board once there is room.
    EXPECT_EQ(uint16_t(objectPool[a].order.obj), p) << "still waiting";
}

// The lift takes the passenger's commands when it starts down. With the list
// full it must not start, and a list found full at the bottom gives them back:
// otherwise the unit stands there deaf to its player.
TEST_F(TransportOrdersTest, ASeventhPassengerOnTheLiftIsRefusedAndKeepsTakingOrders) {
    uint16_t ids[6];
    for (int k = 0; k < 6; ++k) ids[k] = place(T_TANK, 0, 30 + k, 40);
    const uint16_t p = place(T_TANK, 0, 20, 22);
    const uint16_t a = transport(T_LIFTER, 20, 20, p);
    carry(a, {ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]});
    // Twenty calls are more than the 15 of a whole cycle, so a lift that started after all would
    // be caught at whichever step took the passenger's commands away.
    for (int k = 0; k < 20; ++k) {
        loadStep(a);
        ASSERT_TRUE(objectPool[p].flags & OBJF_COMMANDABLE) << "step " << k;
    }
    EXPECT_EQ(objectPool[a].state, ST_LOAD) << "waits, as a beam carrier does";
    EXPECT_EQ(count(a), 6);
    // Room for one when the lift starts, none left at the bottom.
    objectPool[a].set<uint8_t>(OFS_CARRIED_COUNT, 5);
    loadStep(a);
    ASSERT_EQ(objectPool[a].state, ST_LOAD_DOWN);
    // The list is made full while the lift is under way, by changing the count alone. The lift
    // must then go up empty and give the passenger its commands back.
    objectPool[a].set<uint8_t>(OFS_CARRIED_COUNT, 6);
    for (int k = 0; k < 8 && objectPool[a].state == ST_LOAD_DOWN; ++k) loadStep(a);
    EXPECT_EQ(objectPool[a].state, ST_LOAD_UP);
    EXPECT_FALSE(objectPool[p].flags & OBJF_OFF_MAP);
    EXPECT_TRUE(objectPool[p].flags & OBJF_COMMANDABLE);
}

TEST_F(TransportOrdersTest, ABeamTransportTakesItsPassengerInOneStepAndWaitsToBeamOutWithoutAFreeCell) {
    const uint16_t p = place(T_TANK, 0, 20, 22);
    const uint16_t a = transport(T_BEAMER, 20, 20, p);
    // A beam transport has no lift to turn back, so it does nothing until the passenger stands
    // still; then one call takes it aboard.
    objectPool[p].stMoveGuard = ST_MOVE;
    loadRbStep(a);
    EXPECT_EQ(count(a), 0) << "a walking passenger is waited for";
    objectPool[p].stMoveGuard = ST_GUARD_WAITING;
    loadRbStep(a);
    EXPECT_EQ(objectPool[a].state, ST_LOADING_RB);
    EXPECT_EQ(count(a), 1);
    EXPECT_EQ(uint16_t(objectPool[a].order.obj), 0);
    // Every cell around the landing cell is taken: the passenger stays aboard.
    objectPool[a].state = ST_UNLOAD_RB;
    // Reserves the full 3 x 3 block around the landing cell (20, 22), which leaves the beam no
    // place to put the tank. Waiting with the passenger aboard is the expected result, not
    // dropping or losing it.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) grid_->set(20 + dx, 22 + dy, CELL_RESERV_TER);
    unloadRbStep(a);
    EXPECT_EQ(count(a), 1);
}

TEST_F(TransportOrdersTest, UnloadingWithTargetZeroPutsTheFirstLoadedDownFirst) {
    const uint16_t first = place(T_TANK, 0, 30, 30), second = place(T_TANK, 0, 31, 30);
    const uint16_t a = place(T_LIFTER, 0, 20, 20);
    carry(a, {first, second});
    objectPool[a].state = ST_UNLOAD;
    // Object 0 names no particular passenger, so the first entry of the list is chosen.
    objectPool[a].order = {ORDEM_UNLOAD, 20, 20, 0, PATH_NONE};
    unloadStep(a);
    EXPECT_EQ(objectPool[a].state, ST_UNLOAD_DOWN);
    // The landing cell is two rows below the transport. It is reserved when the lift starts, so no
    // other unit can move in during the descent.
    EXPECT_TRUE(grid_->has(20, 22, CELL_RESERV_TER)) << "the landing cell is reserved";
    // Six steps down and one to set the tank down.
    for (int k = 0; k < 7; ++k) unloadStep(a);
    EXPECT_EQ(grid_->objTer(20, 22), first) << "set down on the landing cell";
    EXPECT_EQ(objectPool[a].state, ST_UNLOAD_UP);
    EXPECT_EQ(count(a), 1);
    // The first slot now holds the second tank, so the list has no gap and the next unload can
    // again start at slot 0.
    EXPECT_EQ(objectPool[a].get<uint16_t>(OFS_UNIT_KIND), second) << "the rest close up";
    EXPECT_FALSE(objectPool[first].flags & OBJF_OFF_MAP);
}

TEST_F(TransportOrdersTest, LeavingTheUnloadHalfWayGivesBackTheLandingCell) {
    const uint16_t p = place(T_TANK, 0, 30, 30);
    const uint16_t a = place(T_LIFTER, 0, 20, 20);
    carry(a, {p});
    objectPool[a].state = ST_UNLOAD;
    unloadStep(a);
    ASSERT_TRUE(grid_->has(20, 22, CELL_RESERV_TER));
    // Replacing the order in the middle of the descent has to release the reservation, or the cell
    // would stay closed with nobody coming.
    give(a, tOrder{ORDEM_GUARD, 20, 20, 0, PATH_NONE});
    EXPECT_FALSE(grid_->has(20, 22, CELL_RESERV_TER));
    // A unit standing on the landing cell keeps its own reservation.
    const uint16_t b = place(T_LIFTER, 0, 40, 20);
    place(T_TANK, 0, 40, 22);
    grid_->set(40, 22, CELL_RESERV_TER);
    // The state is forced, as if this transport were unloading here. The cell is occupied, so the
    // reservation is taken to belong to the tank and must stay.
    objectPool[b].state = ST_UNLOAD_DOWN;
    releaseLandingCell(b);
    EXPECT_TRUE(grid_->has(40, 22, CELL_RESERV_TER));
}

TEST_F(TransportOrdersTest, AnUnloadOverTheLastRowReservesNothingPastTheMap) {
    const uint16_t p = place(T_TANK, 0, 30, 30);
    // From this row the landing cell would be row kMapSide, just past the map. The lift starts all
    // the same, only without a reservation.
    const uint16_t a = place(T_LIFTER, 0, 20, kMapSide - 2);
    carry(a, {p});
    objectPool[a].state = ST_UNLOAD;
    unloadStep(a);
    EXPECT_EQ(objectPool[a].state, ST_UNLOAD_DOWN);
    // The grid has more rows than the map, so a reservation outside the map would land in these
    // rows unnoticed. Row 0 is checked as well, in case the row number wraps round.
    for (int y = kMapSide; y < kGridSize; ++y) EXPECT_FALSE(grid_->has(20, y, CELL_RESERV_TER)) << "row " << y;
    EXPECT_FALSE(grid_->has(20, 0, CELL_RESERV_TER));
}

TEST_F(TransportOrdersTest, EjectingSixPassengersAmongBlockedCellsKillsThoseWithoutACell) {
    uint16_t ids[6];
    for (int k = 0; k < 6; ++k) ids[k] = place(T_TANK, 0, 40 + k, 50);
    const uint16_t a = place(T_LIFTER, 0, 20, 20);
    carry(a, {ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]});
    // Four of the nine cells are blocked: reserved, occupied, closed terrain.
    grid_->set(20, 22, CELL_RESERV_TER);
    place(T_TANK, 1, 19, 21);
    grid_->setTerrainClass(21, 21, 1);
    grid_->setTerrainClass(19, 22, 2);
    // The nine cells are the columns -1 to 1 in the three rows below the transport. With (0, 2),
    // (-1, 1), (1, 1) and (-1, 2) closed, five remain for six tanks, and the last in the list gets
    // none.
    ejectPassengers(a);
    EXPECT_EQ(count(a), 0);
    EXPECT_EQ(objectPool[a].get<uint16_t>(OFS_CARRIED_WEIGHT), 0);
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(objectPool[ids[k]].flags & OBJF_OFF_MAP) << "placed " << k;
    EXPECT_EQ(objectPool[ids[5]].state, ST_DYING) << "no cell left";
    // The passenger that dies must give up the cargo list's reference too, or its id could not be
    // cleared of all claims.
    EXPECT_EQ(objectPool[ids[5]].refCont, 0);
    EXPECT_EQ(objectPool[ids[0]].xCel, 20);
    EXPECT_EQ(objectPool[ids[0]].yCel, 21) << "(0, 1) is the first usable cell";
}

TEST_F(TransportOrdersTest, CarriedUnitsFollowTheirTransport) {
    const uint16_t p = place(T_TANK, 0, 30, 30);
    const uint16_t a = place(T_LIFTER, 0, 20, 20);
    carry(a, {p});
    // Only the transport's current cell is changed; its next cell still says 20. Both cells of the
    // passenger follow the current one.
    objectPool[a].xCel = 25;
    moveCarried(a);
    EXPECT_EQ(objectPool[p].xCel, 25);
    EXPECT_EQ(objectPool[p].xNext, 25);
}

// A passenger entry whose id was freed and given to a unit on the map: the
// transport neither drags that unit along nor ejects or kills it.
TEST_F(TransportOrdersTest, APassengerIdReusedByAUnitOnTheMapIsLeftAlone) {
    const uint16_t p = place(T_TANK, 0, 30, 30);
    const uint16_t a = place(T_LIFTER, 0, 20, 20);
    carry(a, {p});
    const uint16_t other = place(T_TANK, 1, 40, 40);
    // The second slot names a unit without OBJF_OFF_MAP, which a true passenger always carries
    // here. That flag is how a stale entry is told from a real one.
    objectPool[a].set<uint16_t>(OFS_UNIT_KIND + 2, other);
    objectPool[a].set<uint8_t>(OFS_CARRIED_COUNT, 2);
    const uint16_t refs = objectPool[other].refCont;
    objectPool[a].xCel = 25;
    moveCarried(a);
    EXPECT_EQ(objectPool[p].xCel, 25);
    EXPECT_EQ(objectPool[other].xCel, 40);
    ejectPassengers(a);
    EXPECT_FALSE(objectPool[p].flags & OBJF_OFF_MAP);
    EXPECT_EQ(std::pair(int(objectPool[other].xCel), int(objectPool[other].yCel)), std::pair(40, 40));
    EXPECT_NE(int(objectPool[other].state), ST_DYING);
    // The list never took a reference on this unit, so ejecting must not give one back.
    EXPECT_EQ(objectPool[other].refCont, refs);
    EXPECT_EQ(count(a), 0);
}


TEST_F(TransportOrdersTest, EjectedPassengersTakeTheNineCellsInTheirFixedOrder) {
    using Cell = std::pair<int, int>;
    struct Case {
        int blocked;  // the first cells of the order taken away
        std::vector<Cell> cells;
    };
    // Cells are offsets from the transport. The second row takes away the first three, so the six
    // tanks move on to the last six, which together with the first row shows the whole order of
    // nine.
    const Case cases[] = {
        {0, {{0, 2}, {-1, 1}, {0, 1}, {1, 1}, {-1, 2}, {1, 2}}},
        {3, {{1, 1}, {-1, 2}, {1, 2}, {-1, 3}, {0, 3}, {1, 3}}},
    };
    const Cell order[3] = {{0, 2}, {-1, 1}, {0, 1}};
    int ax = 20;
    for (const Case& c : cases) {
        uint16_t ids[6];
        for (int k = 0; k < 6; ++k) ids[k] = place(T_TANK, 0, ax + k, 50);
        const uint16_t a = place(T_LIFTER, 0, ax, 20);
        carry(a, {ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]});
        for (int k = 0; k < c.blocked; ++k) grid_->set(ax + order[k].first, 20 + order[k].second, CELL_RESERV_TER);
        ejectPassengers(a);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(Cell(objectPool[ids[k]].xCel - ax, objectPool[ids[k]].yCel - 20), c.cells[size_t(k)])
                << c.blocked << " blocked, passenger " << k;
        // The next case plays ten columns further on, clear of the tanks and reservations this one
        // leaves behind.
        ax += 10;
    }
}

}  // namespace
