// Order validation: the rule table, the operand checks for orders from other
// machines, the repeat rule and the rewrites.
#include <gtest/gtest.h>

#include <functional>

#include "order_fixture.h"

namespace {

// Places one object for each role the tests need and keeps its id in a member, so a test can go
// straight to building a tOrder and asking isOrderValid. Player 0 owns all of them but enemy_ and
// enemyTransport_, which belong to player 1. A test that needs another kind of object places it
// itself, and a test that needs energy, load or research sets that up by hand before it asks.
class OrderValidationTest : public OrderFixture {
protected:
    void SetUp() override {
        OrderFixture::SetUp();
        tank_ = place(T_TANK, 0, 10, 10);
        enemy_ = place(T_TANK, 1, 14, 10);
        friend_ = place(T_TANK, 0, 12, 12);
        builder_ = place(0, 0, 20, 20);
        factory_ = place(13, 0, 30, 30);
        transport_ = place(8, 0, 24, 24);
        enemyTransport_ = place(8, 1, 26, 26);
        lab_ = place(19, 0, 34, 34);
        // The research rows ask a lab that is already in ST_RESEARCH, so the accepted order with
        // id 20 shows that this state alone does not refuse one.
        objectPool[lab_].state = ST_RESEARCH;
        spy_ = place(21, 0, 38, 38);
        tower_ = place(T_TOWER, 0, 40, 40);
        depot_ = place(15, 0, 44, 44);
        robotBuilding_ = place(42, 0, 48, 48);
    }

public:
    // Public because the rows form &F::tank_ through the fixture class itself. TEST_F bodies live
    // in a class derived from it, and C++ refuses that spelling there for protected members.
    uint16_t tank_ = 0, enemy_ = 0, friend_ = 0, builder_ = 0, factory_ = 0, transport_ = 0, enemyTransport_ = 0;
    uint16_t lab_ = 0, spy_ = 0, tower_ = 0, depot_ = 0, robotBuilding_ = 0;
};

// One order and the answer expected for it. The unit is a pointer to member and obj is a function
// of the fixture, so both ids are read from the running test when the row is checked and not when
// it is written down.
struct tValidationRow {
    const char* what;
    uint16_t OrderValidationTest::*unit;
    uint8_t code, x, y;
    std::function<uint16_t(OrderValidationTest&)> obj;
    uint8_t path;
    int expected;
};

// Stands for an order without an operand: obj becomes 0.
uint16_t none(OrderValidationTest&) { return 0; }
// Takes the fixture only to fit the signature of the obj column once its first argument is bound.
uint16_t value(uint16_t v, OrderValidationTest&) { return v; }

// Runs the table against one shared world. Rows only ask for validation and never give the order,
// so an accepted row does not start an action that a later row would meet.
TEST_F(OrderValidationTest, TheRuleTableAndTheOperandChecksDecideEveryOrder) {
    using namespace std::placeholders;
    // Binds a plain number as the operand: obj(4000) yields 4000 whatever fixture it is called
    // with.
    auto obj = [](uint16_t v) { return std::function<uint16_t(OrderValidationTest&)>(std::bind(value, v, _1)); };
    // Yields the id of a fixture object as the operand: ref(&F::enemy_) reads enemy_ when the row
    // runs. The member pointer is captured by value because the returned function outlives this
    // call.
    auto ref = [](uint16_t OrderValidationTest::*m) {
        return std::function<uint16_t(OrderValidationTest&)>([m](OrderValidationTest& f) { return f.*m; });
    };
    using F = OrderValidationTest;
    // The columns are the row's description, the unit, the order code, x, y, the operand, the
    // route path and the expected answer. What the operand means depends on the code: an object id
    // for an attack, a type id for making or building, a list index for a cancel, a player for
    // spying. That is why 65535 turns up with several codes, as it has to be refused under each
    // meaning.
    const tValidationRow rows[] = {
        {"a guard for a unit", &F::tank_, ORDEM_GUARD, 10, 10, none, PATH_NONE, 1},
        {"a move across the map", &F::tank_, ORDEM_MOVE, 30, 11, none, PATH_NONE, 1},
        {"a move off the map", &F::tank_, ORDEM_MOVE, 200, 11, none, PATH_NONE, 0},
        {"a move along a route that does not exist", &F::tank_, ORDEM_MOVE, 30, 11, none, 3, 0},
        {"a move along route 13", &F::tank_, ORDEM_MOVE, 30, 11, none, 13, 0},
        {"a building cannot move", &F::tower_, ORDEM_MOVE, 30, 11, none, PATH_NONE, 0},
        {"an attack on an enemy", &F::tank_, ORDEM_ATTACK, 0, 0, ref(&F::enemy_), PATH_NONE, 1},
        {"an attack on itself", &F::tank_, ORDEM_ATTACK, 0, 0, ref(&F::tank_), PATH_NONE, 0},
        {"an attack on a free id", &F::tank_, ORDEM_ATTACK, 0, 0, obj(4000), PATH_NONE, 0},
        {"an attack on an id past the pool", &F::tank_, ORDEM_ATTACK, 0, 0, obj(65535), PATH_NONE, 0},
        {"a tower's attack needs a target", &F::tower_, ORDEM_ATTACK, 5, 5, none, PATH_NONE, 0},
        {"the internal help order", &F::tank_, ORDEM_HELP, 0, 0, ref(&F::enemy_), PATH_NONE, 0},
        {"the internal death order", &F::tank_, ORDEM_DIE, 0, 0, none, PATH_NONE, 0},
        {"code 93", &F::tank_, 93, 0, 0, none, PATH_NONE, 0},
        {"code 127", &F::tank_, 127, 0, 0, none, PATH_NONE, 0},
        {"a factory makes its own type", &F::factory_, ORDEM_MAKE, 0, 0, obj(4), PATH_NONE, 1},
        {"a factory does not make another's type", &F::factory_, ORDEM_MAKE, 0, 0, obj(8), PATH_NONE, 0},
        {"a type id of 384", &F::factory_, ORDEM_MAKE, 0, 0, obj(384), PATH_NONE, 0},
        {"a type id of 65535", &F::factory_, ORDEM_MAKE, 0, 0, obj(65535), PATH_NONE, 0},
        {"a cancel past the list", &F::factory_, ORDEM_CANCEL_MAKE, 0, 0, obj(0), PATH_NONE, 0},
        {"a cancel of a huge index", &F::factory_, ORDEM_CANCEL_MAKE, 0, 0, obj(60000), PATH_NONE, 0},
        {"a build of a human building", &F::builder_, ORDEM_BUILD, 20, 25, obj(13), PATH_NONE, 1},
        {"a build whose footprint leaves the map", &F::builder_, ORDEM_BUILD, 62, 25, obj(13), PATH_NONE, 0},
        {"a build of a type id past the table", &F::builder_, ORDEM_BUILD, 20, 25, obj(500), PATH_NONE, 0},
        {"a build of a unit type", &F::builder_, ORDEM_BUILD, 20, 25, obj(4), PATH_NONE, 0},
        {"only builders build", &F::tank_, ORDEM_BUILD, 20, 25, obj(13), PATH_NONE, 0},
        {"a demolition of an own building", &F::builder_, ORDEM_DEMOLISH, 0, 0, ref(&F::factory_), PATH_NONE, 1},
        {"a demolition of a unit", &F::builder_, ORDEM_DEMOLISH, 0, 0, ref(&F::tank_), PATH_NONE, 0},
        {"a repair of a damaged own building", &F::builder_, ORDEM_REPAIR, 0, 0, ref(&F::factory_), PATH_NONE, 1},
        {"an escort of a friend", &F::tank_, ORDEM_ESCORT, 0, 0, ref(&F::friend_), PATH_NONE, 1},
        {"an escort of a building", &F::tank_, ORDEM_ESCORT, 0, 0, ref(&F::tower_), PATH_NONE, 0},
        {"an escort without a charge", &F::tank_, ORDEM_ESCORT, 0, 0, none, PATH_NONE, 0},
        {"boarding an own transport", &F::tank_, ORDEM_TRANSPORT, 0, 0, ref(&F::transport_), PATH_NONE, 1},
        {"boarding another player's transport", &F::tank_, ORDEM_TRANSPORT, 0, 0, ref(&F::enemyTransport_), PATH_NONE, 0},
        {"a transport loads an own unit", &F::transport_, ORDEM_LOAD, 0, 0, ref(&F::tank_), PATH_NONE, 1},
        {"a transport loads an enemy", &F::transport_, ORDEM_LOAD, 0, 0, ref(&F::enemy_), PATH_NONE, 0},
        {"an empty transport unloads nothing", &F::transport_, ORDEM_UNLOAD, 24, 24, none, PATH_NONE, 0},
        {"a lab researches", &F::lab_, ORDEM_RESEARCH, 0, 0, obj(20), PATH_NONE, 1},
        {"a research id past the tree", &F::lab_, ORDEM_RESEARCH, 0, 0, obj(152), PATH_NONE, 0},
        {"a research id of 65535", &F::lab_, ORDEM_RESEARCH, 0, 0, obj(65535), PATH_NONE, 0},
        {"spying on another player", &F::spy_, ORDEM_SPY_INFO, 5, 5, obj(1), PATH_NONE, 1},
        {"spying on oneself", &F::spy_, ORDEM_SPY_INFO, 5, 5, obj(0), PATH_NONE, 0},
        {"spying on a player without a seat", &F::spy_, ORDEM_SPY_INFO, 5, 5, obj(7), PATH_NONE, 0},
        {"spying on player 256", &F::spy_, ORDEM_SPY_INFO, 5, 5, obj(256), PATH_NONE, 0},
        {"a market slot of 8", &F::tank_, ORDEM_SELL_UNIT, 0, 8, obj(10), PATH_NONE, 0},
        {"an airstrike at the border", &F::transport_, ORDEM_AIRSTRIKE, 0, 30, none, PATH_NONE, 0},
        {"a fast repeat with energy", &F::tank_, ORDEM_FAST_REPEAT, 0, 0, none, PATH_NONE, 1},
        {"a drop-off that is no drop-off", &F::tank_, ORDEM_RETURN, 0, 0, ref(&F::tower_), PATH_NONE, 0},
        {"self-repair switched on by x", &F::robotBuilding_, ORDEM_REPAIR_RB, 1, 0, none, PATH_NONE, 1},
        {"self-repair switched off while off", &F::robotBuilding_, ORDEM_REPAIR_RB, 0, 0, obj(1), PATH_NONE, 0},
        {"exit point of a factory", &F::factory_, ORDEM_EXIT_POINT, 31, 35, none, PATH_NONE, 1},
        {"exit point of a tank", &F::tank_, ORDEM_EXIT_POINT, 31, 35, none, PATH_NONE, 0},
        {"a virus cancel of index 200", &F::spy_, ORDEM_CANCEL_VIRUS, 0, 0, obj(200), PATH_NONE, 0},
        {"an ignored obj past the pool", &F::tank_, ORDEM_QUAD_DAMAGE, 0, 0, obj(47615), PATH_NONE, 0},
        {"a sale whose price is past the pool's ids", &F::tank_, ORDEM_SELL_UNIT, 1, 2, obj(60000), PATH_NONE, 0},
        {"an order still flagged to wait behind", &F::tank_, ORDEM_SCOUT | ORDER_QUEUE_BEHIND, 0, 0, none, PATH_NONE, 1},
    };
    // The upper 16 bits hold whole energy points, so this is 60 points, enough for the fast repeat
    // row, whose cost is 50.
    objectPool[tank_].sp = 60 << 16;
    // The repair row needs a damaged building, and the demolition row takes the same factory with
    // these hit points.
    objectPool[factory_].hp = 50;
    // Index 3 of the footprint is the anchor column, so index 5 adds 2 to x. A build at x = 62
    // would then cover x = 64, which the table expects to be off the map, while one at x = 20 only
    // reaches 22.
    types_[13].footprint[5][4] = 1;  // reaches two cells east of its anchor
    for (const tValidationRow& r : rows) {
        // The order is built anew for each row because isOrderValid takes it by reference and may
        // rewrite it.
        tOrder order{r.code, r.x, r.y, r.obj(*this), r.path};
        EXPECT_EQ(isOrderValid(this->*r.unit, order), r.expected) << r.what;
    }
}

// The fraction below a whole point does not count. (50 << 16) - 1 is 49 whole points plus the
// largest fraction and is refused, while 50 << 16 is exactly the cost and passes.
TEST_F(OrderValidationTest, EnergyComparesWholePointsOfTheAbilityCost) {
    tOrder order{ORDEM_FAST_REPEAT, 0, 0, 0, PATH_NONE};
    objectPool[tank_].sp = (50 << 16) - 1;
    EXPECT_EQ(isOrderValid(tank_, order), 0) << "just below";
    objectPool[tank_].sp = 50 << 16;
    EXPECT_EQ(isOrderValid(tank_, order), 1);
    // The energy still stands at 50 points here, so the refusal comes from the research state
    // alone.
    tree_->setResearchState(39, RSTATE_FORBID, 0);
    EXPECT_EQ(isOrderValid(tank_, order), 0) << "the ability's research is gone: the cost is out of reach";
}

// The limit is checked against the count before the new entry: 5 held makes this the sixth and
// passes, 6 held would make it the seventh. Only the count byte is written, no list entries.
TEST_F(OrderValidationTest, AFactoryTakesASixthEntryButNotASeventh) {
    tObject& f = objectPool[factory_];
    f.set<uint8_t>(OFS_PROD_COUNT, 5);
    tOrder order{ORDEM_MAKE, 0, 0, 4, PATH_NONE};
    EXPECT_EQ(isOrderValid(factory_, order), 1);
    f.set<uint8_t>(OFS_PROD_COUNT, 6);
    EXPECT_EQ(isOrderValid(factory_, order), 0);
}

// A repair bay holds six: a damaged robot is sent to one (or called in by it)
// only while it holds five or fewer.
TEST_F(OrderValidationTest, ARepairBayTakesASixthRobotButNotASeventh) {
    const uint16_t recycler = place(45, 0, 50, 50), robot = place(33, 0, 52, 52);
    // Both objects are made commandable by hand, since each of them is once the unit that takes
    // the order and once the operand of the other's.
    objectPool[recycler].flags |= OBJF_COMMANDABLE;
    objectPool[robot].flags |= OBJF_COMMANDABLE;
    // One point below the maximum is already damage enough for a repair order to be accepted.
    objectPool[robot].hp = uint16_t(types_[33].maxHp - 1);
    for (int held : {5, 6}) {
        SCOPED_TRACE(held);
        objectPool[recycler].set<uint8_t>(OFS_PROD_COUNT, uint8_t(held));
        // Here the bay is the operand, so its count has to be read from the object the order
        // names. In the order below the bay is the unit itself, and the same count has to be read
        // from there.
        tOrder goIn{ORDEM_GOTO_REPAIR, 50, 50, recycler, PATH_NONE};
        tOrder callIn{ORDEM_REPAIR_UNIT, 52, 52, robot, PATH_NONE};
        EXPECT_EQ(isOrderValid(robot, goIn), held < 6 ? 1 : 0);
        EXPECT_EQ(isOrderValid(recycler, callIn), held < 6 ? 1 : 0);
    }
}

// Two limits apply, the weight and the number of passengers, and either one alone refuses the
// tank. The tank weighs 3: with 7 aboard it fills the capacity of 10 exactly, with 8 it would come
// to 11.
TEST_F(OrderValidationTest, TheTransportCapacityCountsTheLoadExactly) {
    tObject& t = objectPool[transport_];
    tOrder order{ORDEM_TRANSPORT, 0, 0, transport_, PATH_NONE};
    tree_->setResearchState(32, RSTATE_FORBID, 0);  // no extra capacity
    t.set<uint16_t>(OFS_CARRIED_WEIGHT, 7);  // 7 + 3 = 10 = capacity
    EXPECT_EQ(isOrderValid(tank_, order), 1);
    t.set<uint16_t>(OFS_CARRIED_WEIGHT, 8);
    EXPECT_EQ(isOrderValid(tank_, order), 0);
    // The weight goes back to 0 so that the next refusal can only come from the passenger count.
    t.set<uint16_t>(OFS_CARRIED_WEIGHT, 0);
    t.set<uint8_t>(OFS_CARRIED_COUNT, 4);  // the passenger limit
    EXPECT_EQ(isOrderValid(tank_, order), 0);
    // Without this reset the passenger limit would still refuse the tank and hide the effect of
    // the research.
    t.set<uint8_t>(OFS_CARRIED_COUNT, 0);
    tree_->setResearchState(32, RSTATE_ALLOW, 0);
    tree_->setResearchState(32, RSTATE_COMPLETE, 0);
    // With the research complete the capacity is 20, and 17 + 3 fills it exactly.
    t.set<uint16_t>(OFS_CARRIED_WEIGHT, 17);  // the research adds 10
    EXPECT_EQ(isOrderValid(tank_, order), 1);
}

// An order is refused when it asks for what the unit is already doing, so the same order can be
// valid or not depending on the unit's state.
TEST_F(OrderValidationTest, TheRepeatRuleRefusesWhatTheUnitAlreadyDoes) {
    tOrder stay{ORDEM_MOVE, 10, 10, 0, PATH_NONE};
    EXPECT_EQ(isOrderValid(tank_, stay), 0) << "a move to the cell it guards";
    // Only this field changes between the two checks, so it is what turns the move to the tank's
    // own cell from a repeat into a new order.
    objectPool[tank_].stMoveGuard = ST_MOVE;
    EXPECT_EQ(isOrderValid(tank_, stay), 1) << "while moving it is a way back";
    give(tank_, tOrder{ORDEM_ATTACK, 0, 0, enemy_, PATH_NONE});
    // If the attack had not started, the check below would say nothing about repeats, so the test
    // stops here.
    ASSERT_EQ(objectPool[tank_].state, ST_ATTACK);
    tOrder again{ORDEM_ATTACK, 0, 0, enemy_, PATH_NONE};
    EXPECT_EQ(isOrderValid(tank_, again), 0);
    // The same order is accepted for this building in the rule table, which leaves the state as
    // the reason for the refusal.
    objectPool[robotBuilding_].state = ST_DEMOLISHED;
    tOrder any{ORDEM_REPAIR_RB, 1, 0, 0, PATH_NONE};
    EXPECT_EQ(isOrderValid(robotBuilding_, any), 0) << "a building taking itself down takes no order";
}

// Validation may change the order it is handed, so a caller has to go on with the order as it
// stands after the call. The escort goes in with x = 0 and comes out as a guard at the tank's own
// x = 10, with its operand cleared.
TEST_F(OrderValidationTest, RewritesEscortOfItselfAndPatrolInPlaceIntoGuard) {
    tOrder escort{ORDEM_ESCORT, 0, 0, tank_, PATH_NONE};
    ASSERT_EQ(isOrderValid(tank_, escort), 1);
    EXPECT_EQ(escort.order, ORDEM_GUARD);
    EXPECT_EQ(uint16_t(escort.obj), 0);
    EXPECT_EQ(escort.x, 10);
    // The patrol's target is the cell the tank stands on, so there is no way to walk and it
    // becomes a guard as well.
    tOrder patrol{ORDEM_PATROL, 10, 10, 0, PATH_NONE};
    ASSERT_EQ(isOrderValid(tank_, patrol), 1);
    EXPECT_EQ(patrol.order, ORDEM_GUARD);
}

// An effect's id is freed whatever holds it, so an order that named one would
// hand its reference to whatever object takes the id next.
TEST_F(OrderValidationTest, AnEffectIsNoTargetOfAnyOrder) {
    // The id comes from the effect list, and the record is then filled in to look like a tank on
    // the map. Type and position therefore give no reason to refuse it.
    const uint16_t fx = lists_->allocFx();
    objectPool[fx].setType(T_TANK);  // any type: the list decides, not the record
    objectPool[fx].xCel = objectPool[fx].xNext = 20;
    objectPool[fx].yCel = objectPool[fx].yNext = 14;
    // Pairs an order that takes a target with a type of unit that may give it.
    struct tRow { const char* what; uint16_t type; uint8_t code; };
    const tRow rows[] = {
        {"an attack", T_TANK, ORDEM_ATTACK},
        {"a sabotage", 2, ORDEM_SABOTAGE},
        {"an incendiary shot", 9, ORDEM_INCENDIARY},
        {"a kamikaze run", 11, ORDEM_KAMIKAZE},
    };
    for (const tRow& r : rows) {
        const uint16_t u = place(r.type, 0, 14, 14);
        // Energy and sabotage charge are filled for all four types, whichever of them needs it, so
        // that no cost can be the reason for a refusal.
        objectPool[u].sp = 100 << 16;
        objectPool[u].set<int32_t>(OFS_SABOTAGE_CHARGE, kFullCharge);
        tOrder onUnit{r.code, 0, 0, enemy_, PATH_NONE};
        // The same unit must first be allowed the order on a real enemy, otherwise its refusal on
        // the effect would prove nothing.
        ASSERT_EQ(isOrderValid(u, onUnit), 1) << r.what << " on a unit";
        tOrder onFx{r.code, 0, 0, fx, PATH_NONE};
        EXPECT_EQ(isOrderValid(u, onFx), 0) << r.what << " on an effect";
    }
}

// Takes one unit through the whole cycle with real orders: down, raised, down again. Raising and
// dropping share one code, and x tells them apart, 1 to raise and 0 to drop.
TEST_F(OrderValidationTest, AShieldIsDroppedOnlyWhileRaisedAndRaisedOnlyWhileDown) {
    const uint16_t shielder = place(33, 0, 50, 10);
    objectPool[shielder].sp = 100 << 16;
    tOrder raise{ORDEM_SHIELD, 1, 0, 0, PATH_NONE};
    tOrder drop{ORDEM_SHIELD, 0, 0, 0, PATH_NONE};
    EXPECT_EQ(isOrderValid(shielder, drop), 0) << "nothing to drop";
    ASSERT_EQ(isOrderValid(shielder, raise), 1);
    give(shielder, raise);
    // A nonzero holdFx is what marks the shield as raised. The unary plus hands the macro a copy
    // of the value instead of a reference to the field.
    ASSERT_NE(+objectPool[shielder].holdFx, 0) << "the shield stands";
    EXPECT_EQ(isOrderValid(shielder, raise), 0) << "already raised";
    ASSERT_EQ(isOrderValid(shielder, drop), 1) << "the plain order drops a raised shield";
    give(shielder, drop);
    EXPECT_EQ(+objectPool[shielder].holdFx, 0);
}

// The tank may scatter and the tower may not, with the same code and no operand, so the difference
// lies in the kind of object.
TEST_F(OrderValidationTest, TheAutomaticScatterIsAUnitOrderLikeThePlainOne) {
    tOrder scatter{ORDEM_SCATTER_AUTO, 0, 0, 0, PATH_NONE};
    EXPECT_EQ(isOrderValid(tank_, scatter), 1);
    tOrder building{ORDEM_SCATTER_AUTO, 0, 0, 0, PATH_NONE};
    EXPECT_EQ(isOrderValid(tower_, building), 0);
}

// The same order passes for this factory in the rule table, so the freeze counter alone makes the
// difference.
TEST_F(OrderValidationTest, AFrozenBuildingTakesNoOrder) {
    objectPool[factory_].freeze = 3;
    tOrder order{ORDEM_MAKE, 0, 0, 4, PATH_NONE};
    EXPECT_EQ(isOrderValid(factory_, order), 0);
}


TEST_F(OrderValidationTest, AnAirstrikeTargetsACellAtLeastThreeCellsAway) {
    // The transport stands at (24, 24), charged and with no strike under way.
    objectPool[transport_].set<int32_t>(OFS_STRIKE_CHARGE, kFullCharge);
    struct Case {
        uint8_t x, y;
        int valid;
    };
    // The longer of the two axis distances from (24, 24) decides. (26, 26) is 2 away on both axes
    // and is refused although the sum is 4, while (21, 26) is 3 away in x and passes although y
    // differs by only 2.
    for (const Case c : {Case{26, 24, 0}, Case{27, 24, 1}, Case{24, 22, 0}, Case{24, 21, 1}, Case{26, 26, 0},
                         Case{21, 26, 1}, Case{22, 27, 1}}) {
        tOrder order{ORDEM_AIRSTRIKE, c.x, c.y, 0, PATH_NONE};
        EXPECT_EQ(isOrderValid(transport_, order), c.valid) << int(c.x) << "," << int(c.y);
    }
}

TEST_F(OrderValidationTest, ADemolitionOfTheBuildingUnderDemolitionIsARepeat) {
    // The factory is the work target in all the cases, so the last one, which names the depot, is
    // a new job and no repeat.
    objectPool[builder_].set<uint16_t>(OFS_WORK_TARGET, factory_);
    struct Case {
        uint8_t state, code;
        uint16_t OrderValidationTest::*target;
        int valid;
    };
    using F = OrderValidationTest;
    // A refusal needs three things together: a demolishing state, the demolish code and the
    // current work target. The last three cases change one of them each, and the order becomes
    // valid.
    for (const Case c : {Case{ST_INIT_DEMOLISH, ORDEM_DEMOLISH, &F::factory_, 0},
                         Case{ST_DEMOLISH, ORDEM_DEMOLISH, &F::factory_, 0},
                         Case{ST_DEMOLISH, ORDEM_REPAIR, &F::factory_, 1},
                         Case{ST_REPAIR, ORDEM_DEMOLISH, &F::factory_, 1},
                         Case{ST_DEMOLISH, ORDEM_DEMOLISH, &F::depot_, 1}}) {
        objectPool[builder_].state = c.state;
        // Keeps the factory damaged, as the repair case needs something to repair.
        objectPool[factory_].hp = 50;
        tOrder order{c.code, 0, 0, this->*c.target, PATH_NONE};
        EXPECT_EQ(isOrderValid(builder_, order), c.valid) << int(c.state) << " " << int(c.code);
    }
}

// Whether the shield is up is the unit's own state, not the panel's copy of
// it, which the owner's machine holds back while its toggle is in flight.
TEST_F(OrderValidationTest, AShieldIsRaisedOnlyWhenDownAndDroppedOnlyWhenUpWhateverThePanelShows) {
    const uint16_t bearer = place(33, 0, 52, 52);
    tObject& u = objectPool[bearer];
    u.sp = 100 << 16;
    tree_->setResearchState(136, RSTATE_ALLOW, 0);
    tree_->setResearchState(136, RSTATE_COMPLETE, 0);
    // These stay const as patterns. The checks work on copies because isOrderValid needs an order
    // it may write to.
    const tOrder raise{ORDEM_SHIELD, 1, 0, 0, PATH_NONE}, drop{ORDEM_SHIELD, 0, 0, 0, PATH_NONE};
    // Both panel values are tried with the shield down and up, so an answer that followed the
    // panel byte would fail in two of the four combinations.
    for (const uint8_t panel : {0, 1}) {
        u.abilityBytes[1] = panel;
        u.holdFx = 0;
        tOrder r = raise, d = drop;
        EXPECT_EQ(isOrderValid(bearer, r), 1) << "down, panel " << int(panel);
        EXPECT_EQ(isOrderValid(bearer, d), 0) << "down, panel " << int(panel);
        // The rule table uses 4000 as a free id, so a nonzero value is enough for the shield to
        // count as raised, without a real effect behind it.
        u.holdFx = 4000;
        r = raise, d = drop;
        EXPECT_EQ(isOrderValid(bearer, r), 0) << "up, panel " << int(panel);
        EXPECT_EQ(isOrderValid(bearer, d), 1) << "up, panel " << int(panel);
    }
}

}  // namespace
