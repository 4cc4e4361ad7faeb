// Strike orders: the airstrike and sabotage phase
// machines, the mine limit and candidate cells, and the reach and energy
// rules of the orders that close in on a target.
#include "order_fixture.h"

#include "world/map/cell_grid.h"
#include "world/orders/strike_orders.h"
#include "world/player_table.h"

namespace {

// The tests call the order handlers directly with an object id and check the STEP_ value returned,
// along with what the handler wrote into the object's order, state and saved fields. Nothing runs
// between two calls, so a test moves a unit by writing its cells itself.
class SpecialOrdersTest : public OrderFixture {
protected:
    // Writes state and order straight into the pool instead of issuing the order, so whatever an
    // order's start would set up, such as home, work cell or strike count, has to be filled in by
    // the test. No reference is taken on the object the order names.
    uint16_t withOrder(uint16_t type, uint8_t owner, int x, int y, uint8_t state, tOrder order) {
        const uint16_t id = place(type, owner, x, y);
        objectPool[id].state = state;
        objectPool[id].order = order;
        return id;
    }
    tObject& at(uint16_t id) { return objectPool[id]; }
};

TEST_F(SpecialOrdersTest, AnAirstrikeTurnsHomeOnItsTargetCellOrWhenBlockedClose) {
    struct Case {
        int x;
        bool blocked;
        int result;
        bool turnedHome;
    };
    // The plane stands at (10, 10), heading for (x, 10), home at (2, 2).
    const Case cases[] = {
        {10, false, STEP_MOVE, true},   // on the cell, no longer moving
        {14, false, STEP_MOVE, false},  // on its way
        {15, true, STEP_MOVE, true},    // blocked five cells short
        {16, true, STEP_MOVE, false},   // blocked six cells short: keeps trying
    };
    // Only x and the blocked flag differ between rows. With the plane at x 10, a blocked target at
    // 15 is 5 cells away and counts as struck, while 16 is 6 away and the plane flies on.
    for (const Case& c : cases) {
        const uint16_t plane = withOrder(8, 0, 10, 10, ST_AIRSTRIKE, {ORDEM_AIRSTRIKE, uint8_t(c.x), 10, 0, PATH_NONE});
        at(plane).set<uint8_t>(OFS_BASE_X, 2);
        at(plane).set<uint8_t>(OFS_BASE_Y, 2);
        at(plane).set<uint8_t>(OFS_STRIKE_COUNT, 3);
        if (c.blocked) at(plane).flags |= OBJF_BLOCKED;
        EXPECT_EQ(airstrikeHandler(plane), c.result) << c.x;
        EXPECT_EQ(at(plane).state == ST_AIRSTRIKE_RETURN, c.turnedHome) << c.x;
        // The checks below describe the swap made on turning home, so they hold only for rows that
        // turned.
        if (!c.turnedHome) continue;
        // Turning home exchanges the two cells: the order now names home (2, 2) and the base
        // fields keep the strike cell. The strike count drops from 3 to 0 and the blocked flag is
        // cleared.
        EXPECT_EQ(at(plane).order.x, 2) << c.x;
        EXPECT_EQ(at(plane).get<uint8_t>(OFS_BASE_X), c.x) << c.x;
        EXPECT_EQ(at(plane).get<uint8_t>(OFS_STRIKE_COUNT), 0) << c.x;
        EXPECT_EQ(at(plane).flags & OBJF_BLOCKED, 0u) << c.x;
    }
    // Still moving onto the cell: it guards in place; home at last: done.
    const uint16_t plane = withOrder(8, 0, 20, 20, ST_AIRSTRIKE, {ORDEM_AIRSTRIKE, 20, 20, 0, PATH_NONE});
    at(plane).set<uint8_t>(OFS_STRIKE_COUNT, 3);
    // The same position as the first row, on the order cell, but with the unit still in motion.
    // That alone changes the answer from STEP_MOVE with a turn home to STEP_GUARD.
    at(plane).stMoveGuard = ST_MOVE;
    EXPECT_EQ(airstrikeHandler(plane), STEP_GUARD);
    // The order still names (20, 20), where the plane stands, so in the return state this cell
    // counts as home and the order is over.
    at(plane).state = ST_AIRSTRIKE_RETURN;
    EXPECT_EQ(airstrikeHandler(plane), STEP_DONE);
}

TEST_F(SpecialOrdersTest, ASaboteurBesideItsHomeMirrorsItAndTriesAgainWhenItsDeployCellIsTaken) {
    const uint16_t target = place(13, 1, 20, 20);
    const uint16_t sab = withOrder(2, 0, 19, 20, ST_SABOTAGE, {ORDEM_SABOTAGE, 20, 20, target, PATH_NONE});
    // Home is (18, 21), one column left of the saboteur and one row below it. The expected values
    // further down are computed from this cell.
    at(sab).set<uint8_t>(OFS_BASE_X, 18);
    at(sab).set<uint8_t>(OFS_BASE_Y, 21);
    // Beside the target: deploy here, the way home mirrored away from it.
    EXPECT_EQ(sabotageHandler(sab), STEP_MOVE);
    // The way home is the saboteur's own cell reflected through its home: x is 18 - (19 - 18) = 17
    // and y is 21 + (21 - 20) = 22. From here on the order holds that cell and the base fields
    // hold the deploy cell (19, 20).
    EXPECT_EQ(at(sab).state, ST_SABOTAGE_DEPLOY);
    EXPECT_EQ(at(sab).order.x, 17);
    EXPECT_EQ(at(sab).order.y, 22);
    EXPECT_EQ(at(sab).get<uint8_t>(OFS_BASE_X), 19);
    // Standing on the deploy cell it waits; once another unit took it, it
    // goes back to the target.
    EXPECT_EQ(sabotageHandler(sab), STEP_MOVE);
    EXPECT_EQ(at(sab).state, ST_SABOTAGE_DEPLOY);
    // The saboteur is taken off the deploy cell in the grid and shifted to x 18, with current and
    // next cell alike so that it is not between cells. Only then can the foreign unit occupy (19,
    // 20).
    grid_->setObjTer(19, 20, 0);
    at(sab).xCel = at(sab).xNext = 18;
    place(0, 1, 19, 20);
    EXPECT_EQ(sabotageHandler(sab), STEP_MOVE);
    EXPECT_EQ(at(sab).state, ST_SABOTAGE);
    // Falling back swaps the cells again: the order aims at the target's column 20, and the
    // mirrored home, x 17, returns to the base fields. It does not go back to the first home at x
    // 18.
    EXPECT_EQ(at(sab).order.x, 20);
    EXPECT_EQ(at(sab).get<uint8_t>(OFS_BASE_X), 17);
    // A lost target sends it home.
    at(target).state = ST_DYING;
    // The home kept in the base fields becomes the order cell, x 17. The call that notices the
    // loss answers STEP_GUARD, not STEP_MOVE.
    EXPECT_EQ(sabotageHandler(sab), STEP_GUARD);
    EXPECT_EQ(at(sab).state, ST_SABOTAGE_RETURN);
    EXPECT_EQ(at(sab).order.x, 17);
}

TEST_F(SpecialOrdersTest, TheChargeGoesDownOnAFreeDeployCellWithTheSaboteursValues) {
    // Two values of the saboteur's type, 30 and 400, which must turn up as the countdowns of the
    // charge it lays. They differ so that a mix-up of the two would show.
    types_[2].setU16At(596, 30);
    types_[2].setU16At(598, 400);
    // The charge is found through the grid below, so its type needs a footprint cell to occupy.
    types_[63].footprint[3][4] = 1;
    testsupport::AllowEmptyHook base("creation.addBaseBuilding");
    // In the deploy state the base fields name the deploy cell (31, 30) and the order names the
    // way home (34, 30). The saboteur stands one cell beside the deploy cell, not on it, and the
    // order names no target.
    const uint16_t sab = withOrder(2, 0, 30, 30, ST_SABOTAGE_DEPLOY, {ORDEM_SABOTAGE, 34, 30, 0, PATH_NONE});
    at(sab).set<uint8_t>(OFS_BASE_X, 31);
    at(sab).set<uint8_t>(OFS_BASE_Y, 30);
    // The charge store keeps whole points in the upper 16 bits. Laying one charge takes 100
    // points, so 150 leaves the 50 checked at the end.
    at(sab).set<int32_t>(OFS_SABOTAGE_CHARGE, 150 << 16);
    EXPECT_EQ(sabotageHandler(sab), STEP_MOVE);
    EXPECT_EQ(at(sab).state, ST_SABOTAGE_RETURN);
    const uint16_t charge = grid_->objTer(31, 30);
    // An id of 0 means an empty cell, and the lines below read the object behind the id, so the
    // test has to stop here if nothing was laid.
    ASSERT_NE(charge, 0);
    EXPECT_EQ(int(at(charge).tipo), 63);
    EXPECT_EQ(at(charge).get<uint16_t>(OFS_COUNTDOWN_A), 30);
    EXPECT_EQ(at(charge).get<uint16_t>(OFS_COUNTDOWN_B), 400);
    EXPECT_EQ(at(sab).get<int32_t>(OFS_SABOTAGE_CHARGE), 50 << 16);
}

TEST_F(SpecialOrdersTest, AHundredMinesEndMineAndFreezeOrdersAtOnce) {
    // Both units already stand on their order cells, so distance plays no part and only the
    // owner's mine count decides the result.
    const uint16_t layer = withOrder(0, 0, 10, 10, ST_INSTALL_MINE, {ORDEM_INSTALL_MINE, 10, 10, 0, PATH_NONE});
    const uint16_t freezer = withOrder(25, 0, 12, 10, ST_INSTALL_FREEZE, {ORDEM_INSTALL_FREEZE, 12, 10, 0, PATH_NONE});
    at(layer).set<uint8_t>(OFS_WORK_X, 10);
    at(layer).set<uint8_t>(OFS_WORK_Y, 10);
    // One count of the player governs both orders. At 99 there is room for another mine and both
    // handlers report arrival; at kMineLimit itself both orders end, so the limit is the first
    // refused value.
    players->state(0)->mines = 99;
    EXPECT_EQ(installMineHandler(layer), STEP_REACHED);
    EXPECT_EQ(installFreezeHandler(freezer), STEP_REACHED);
    players->state(0)->mines = kMineLimit;
    EXPECT_EQ(installMineHandler(layer), STEP_DONE);
    EXPECT_EQ(installFreezeHandler(freezer), STEP_DONE);
}

TEST_F(SpecialOrdersTest, TheMineLayerTakesTheFirstFreeOfItsFourCandidatesOrGivesUp) {
    const uint16_t layer = withOrder(0, 0, 5, 5, ST_INSTALL_MINE, {ORDEM_INSTALL_MINE, 10, 10, 0, PATH_NONE});
    // The work cell is the mine site. The candidates are tried in a fixed order from it: (10, 10),
    // (11, 10), (10, 11) and (11, 11), numbered from 0.
    at(layer).set<uint8_t>(OFS_WORK_X, 10);
    at(layer).set<uint8_t>(OFS_WORK_Y, 10);
    place(6, 1, 10, 10);                             // a unit on the site cell
    grid_->set(11, 10, CELL_KEEP_CLEAR);             // the second is blocked
    EXPECT_EQ(installMineHandler(layer), STEP_MOVE);
    // Candidate 0 holds a unit and candidate 1 must stay clear, so index 2 is chosen, and the
    // order cell is moved to it at (10, 11).
    EXPECT_EQ(at(layer).get<uint16_t>(OFS_MINE_CANDIDATE), 2);
    EXPECT_EQ(at(layer).order.x, 10);
    EXPECT_EQ(at(layer).order.y, 11);
    // The layer stands on its candidate: it lays there, unless a mine lies there.
    at(layer).xNext = 10;
    at(layer).yNext = 11;
    // The grid has to agree with the new position: the old cell is freed and the candidate names
    // the layer itself, which must not count as an obstacle to its own mine.
    grid_->setObjTer(5, 5, 0);
    grid_->setObjTer(10, 11, layer);
    EXPECT_EQ(installMineHandler(layer), STEP_REACHED);
    grid_->set(10, 11, CELL_HAS_MINE);
    // With a mine on candidate 2 and closed terrain on candidate 3, all four are refused, and the
    // order ends.
    grid_->setTerrainClass(11, 11, 1);
    EXPECT_EQ(installMineHandler(layer), STEP_DONE);
}

TEST_F(SpecialOrdersTest, AnIncendiaryShotNeedsItsEnergyAndKeepsOutsideItsMinimumRange) {
    // The target is 10 cells away at first. Range 6 and minimum range 2 split the approach into
    // three answers: move at distance 10, reached at 5, done at 1.
    tTypeInfo& t = types_[5];
    t.kind = TYPEKIND_UNIT;
    t.ground = 1;
    t.maxHp = 200;
    t.abilityCost = 50;
    t.range = 6;
    t.minRange = 2;
    const uint16_t target = place(6, 1, 30, 20);
    const uint16_t gunner = withOrder(5, 0, 20, 20, ST_INCENDIARY, {ORDEM_INCENDIARY, 30, 20, target, PATH_NONE});
    // Energy is held with 16 fractional bits. 49 points are below the cost of 50, so the order
    // ends even though the target is also out of range; exactly 50 is enough.
    at(gunner).sp = 49 << 16;
    EXPECT_EQ(incendiaryHandler(gunner), STEP_DONE) << "too little energy ends it before it moves";
    EXPECT_EQ(at(gunner).order.x, 30);
    at(gunner).sp = 50 << 16;
    EXPECT_EQ(incendiaryHandler(gunner), STEP_MOVE);
    EXPECT_EQ(at(gunner).order.x, 30);
    // Only the next cell is changed, while the current cell stays at x 20, so the handler is shown
    // to measure from where the unit is going.
    at(gunner).xNext = 25;
    EXPECT_EQ(incendiaryHandler(gunner), STEP_REACHED);
    at(gunner).xNext = 29;
    EXPECT_EQ(incendiaryHandler(gunner), STEP_DONE);
    // At a cell: the same rings around the order cell.
    at(gunner).order = {ORDEM_RADIOACTIVE_FOG, 30, 20, 0, PATH_NONE};
    // This order names no object, so the distance comes from its cell (30, 20). The same three
    // positions must give the same three answers.
    at(gunner).xNext = 20;
    EXPECT_EQ(radioactiveFogHandler(gunner), STEP_MOVE);
    at(gunner).xNext = 25;
    EXPECT_EQ(radioactiveFogHandler(gunner), STEP_REACHED);
    at(gunner).xNext = 29;
    EXPECT_EQ(radioactiveFogHandler(gunner), STEP_DONE);
}

TEST_F(SpecialOrdersTest, DominationAndIncubationRefuseTargetsAlreadyTaken) {
    // The order starts without a target; each row below fills in its own.
    const uint16_t agent = withOrder(3, 0, 20, 20, ST_DOMINATION, {ORDEM_DOMINATION, 0, 0, 0, PATH_NONE});
    types_[3].range = 4;
    struct Case {
        uint16_t type;
        int (*handler)(uint16_t);
        void (*mark)(tObject&);
        int result;
    };
    // The target is 3 cells away within a range of 4, so only the marks decide. An attached effect
    // refuses type 6 but not the foreign type 51, and for type 50 an incubator value of 8 is
    // accepted while 1 is refused.
    const Case cases[] = {
        {6, dominationHandler, [](tObject&) {}, STEP_REACHED},
        {6, dominationHandler, [](tObject& t) { t.fxAttached = 99; }, STEP_DONE},
        {51, dominationHandler, [](tObject& t) { t.fxAttached = 99; }, STEP_REACHED},  // a foreign critter
        {6, incubationHandler, [](tObject&) {}, STEP_REACHED},
        {6, incubationHandler, [](tObject& t) { t.flags |= OBJF_INCUBATED; }, STEP_DONE},
        {50, incubationHandler, [](tObject& t) { t.set<uint8_t>(OFS_INCUBATOR, 8); }, STEP_REACHED},
        {50, incubationHandler, [](tObject& t) { t.set<uint8_t>(OFS_INCUBATOR, 1); }, STEP_DONE},
        {51, incubationHandler, [](tObject& t) { t.set<uint8_t>(OFS_CRITTER_MARK, 0); }, STEP_DONE},
        {6, incinerateHandler, [](tObject& t) { t.state = ST_DYING; }, STEP_DONE},
    };
    int row = 0;
    for (const Case& c : cases) {
        const uint16_t target = place(c.type, 1, 23, 20);
        c.mark(at(target));
        at(agent).order.obj = target;
        EXPECT_EQ(c.handler(agent), c.result) << "row " << row++;
        // The cell is cleared and the object freed, so the next row can place its target at (23,
        // 20) and starts without the marks set here.
        grid_->setObjTer(23, 20, 0);
        lists_->freeUnit(target);
    }
}

TEST_F(SpecialOrdersTest, AKamikazeStrikesOnItsCellOrWhenBlockedInReach) {
    types_[11].range = 3;
    const uint16_t target = place(6, 1, 30, 20);
    // The order names its own cell and no target, so the bomber strikes at once where it stands.
    const uint16_t bomber = withOrder(11, 0, 20, 20, ST_KAMIKAZE, {ORDEM_KAMIKAZE, 20, 20, 0, PATH_NONE});
    EXPECT_EQ(kamikazeHandler(bomber), STEP_REACHED);
    at(bomber).order = {ORDEM_KAMIKAZE, 25, 20, target, PATH_NONE};
    EXPECT_EQ(kamikazeHandler(bomber), STEP_MOVE);
    // The order cell was given as x 25 while the target stands at 30; the handler corrects it to
    // the target's position.
    EXPECT_EQ(at(bomber).order.x, 30);
    // Two cells from the target and within range 3, but not on its cell. Being blocked there is
    // what lets the strike go off; a dying target then ends the order from the same position.
    at(bomber).xNext = 28;
    at(bomber).stMoveGuard = ST_GUARD_BLOCKED;
    EXPECT_EQ(kamikazeHandler(bomber), STEP_REACHED);
    at(target).state = ST_DYING;
    EXPECT_EQ(kamikazeHandler(bomber), STEP_DONE);
}

}  // namespace
