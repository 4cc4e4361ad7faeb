// Order dispatch and combat reach: the results of the attack and help steps,
// the weapon range with its bonuses, and the layers a unit can fire at.
#include <gtest/gtest.h>

#include <utility>

#include "order_fixture.h"

namespace {

// Puts a few units on the map, gives them attack or help orders, and checks what a single step of
// the order answers and what it leaves behind: the order's cell, the queue and the reference
// counts on the targets. Where a case writes the order straight into the object, it also takes the
// target's reference by hand, because a plain assignment counts nothing. The last cases ask
// directly for a unit's weapon range and the layers it can hit, switching researches off to tell
// base values from bonuses.
class OrderDispatchTest : public OrderFixture {};

// The enemy starts 4 cells away, inside range 6. Three steps take it from x 14 to x 17, which is 7
// cells away, so the next step has to follow. With both bonuses left on, the range would be 26 and
// the target would never get out of reach.
TEST_F(OrderDispatchTest, AnAttackFiresInReachFollowsOutOfItAndEndsOnALostTarget) {
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    const uint16_t enemy = place(T_TANK, 1, 14, 10);
    tree_->setResearchState(60, RSTATE_FORBID, 0);  // range 6 without its bonuses
    tree_->setResearchState(61, RSTATE_FORBID, 0);
    give(tank, tOrder{ORDEM_ATTACK, 0, 0, enemy, PATH_NONE});
    EXPECT_EQ(stepOrder(tank), STEP_REACHED) << "within range 6";
    step(enemy, 2);
    step(enemy, 2);
    step(enemy, 2);
    EXPECT_EQ(stepOrder(tank), STEP_MOVE);
    EXPECT_EQ(objectPool[tank].order.x, 17) << "the order cell follows the target";
    objectPool[tank].freeze = 2;
    EXPECT_EQ(stepOrder(tank), STEP_GUARD) << "frozen";
    objectPool[tank].freeze = 0;
    objectPool[enemy].flags |= OBJF_OFF_MAP;
    EXPECT_EQ(stepOrder(tank), STEP_DONE);
}

// Five steps take the enemy from x 14 to x 19, 9 cells from the tower and past its range of 7.
// Where the tank of the case above answers STEP_MOVE, the tower answers STEP_DONE, so its attack
// ends instead of following.
TEST_F(OrderDispatchTest, ADefensiveBuildingDropsATargetThatLeftItsRange) {
    const uint16_t tower = place(T_TOWER, 0, 10, 10);
    const uint16_t enemy = place(T_TANK, 1, 14, 10);
    tree_->setResearchState(46, RSTATE_FORBID, 0);  // range 7 without its bonus
    give(tower, tOrder{ORDEM_ATTACK, 0, 0, enemy, PATH_NONE});
    ASSERT_EQ(objectPool[tower].state, ST_ATTACK);
    EXPECT_EQ(stepOrder(tower), STEP_REACHED);
    for (int i = 0; i < 5; ++i) step(enemy, 2);
    EXPECT_EQ(stepOrder(tower), STEP_DONE);
}

// The enemy stands on the neighbouring cell, too close for the flyer to fire. The step does not
// end the attack: it puts a scatter order in its place and parks the attack in the queue.
TEST_F(OrderDispatchTest, ATargetInsideTheMinimumRangeMakesTheUnitBackOff) {
    const uint16_t flyer = place(T_FLYER, 0, 10, 10);
    const uint16_t enemy = place(T_TANK, 1, 11, 10);
    give(flyer, tOrder{ORDEM_ATTACK, 0, 0, enemy, PATH_NONE});
    ASSERT_EQ(objectPool[flyer].state, ST_ATTACK);
    EXPECT_EQ(stepOrder(flyer), STEP_GUARD);
    EXPECT_EQ(objectPool[flyer].order.order, ORDEM_SCATTER);
    // The interrupted attack waits at the front of the queue and holds the target.
    int attacks = 0;
    // The parked attack carries the 0x80 bit on its code, so comparing with plain ORDEM_ATTACK
    // would miss it. The count must be exactly 1, and the enemy's single reference shows that the
    // target is not counted twice.
    queue_->forEach(flyer, [&](const tOrder& q, bool) { attacks += q.order == (ORDEM_ATTACK | 0x80) && q.obj == enemy; });
    EXPECT_EQ(attacks, 1);
    EXPECT_EQ(objectPool[enemy].refCont, 1);
}

// Both codes are written straight into the object, since only the step's own lookup is under test.
// Each answers STEP_REACHED, the same result as an attack that is in reach.
TEST_F(OrderDispatchTest, CodesPastTheTableAndCodesWithoutAHandlerStepNothing) {
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    objectPool[tank].order.order = 100;
    EXPECT_EQ(stepOrder(tank), STEP_REACHED);
    objectPool[tank].order.order = ORDEM_MAKE;
    EXPECT_EQ(stepOrder(tank), STEP_REACHED);
}

TEST_F(OrderDispatchTest, HelpEndsBeyondItsLeashAndTakesAnotherTargetWhenItsOwnIsGone) {
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    const uint16_t enemy = place(T_TANK, 1, 14, 10);
    const uint16_t other = place(T_TANK, 1, 12, 12);
    tObject& o = objectPool[tank];
    // The order to go back to has to be saved before the help order overwrites it.
    o.savedOrder = o.order;
    o.order = {ORDEM_HELP, 14, 10, enemy, PATH_NONE};
    objectPool[enemy].addRef();
    o.xMem = 10;
    o.yMem = 10;
    o.chaseRange = 250;  // 6 + 250 stays 255 rather than wrapping to 0
    guard(tank);
    objectPool[enemy].state = ST_DYING;
    lista_->pickBestTarget(tank);
    // Without a best target in the guard map the step would have nothing to switch to, and the
    // checks below would say nothing about the switch.
    ASSERT_NE(lista_->guardBest[tank], 0);
    EXPECT_EQ(stepOrder(tank), STEP_GUARD);
    EXPECT_EQ(uint16_t(o.order.obj), other);
    // Changing targets moves the reference along: the dying enemy drops from 1 to 0 and the new
    // target rises from 0 to 1.
    EXPECT_EQ(objectPool[enemy].refCont, 0);
    EXPECT_EQ(objectPool[other].refCont, 1);
    o.chaseRange = 0;
    // The guard cell now lies 30 cells from the tank on both axes and the extra chase range is
    // gone, so the help order ends although its target is still alive.
    o.xMem = 40;
    o.yMem = 40;
    EXPECT_EQ(stepOrder(tank), STEP_DONE) << "the guard cell is far away";
}

// A helper on the move that already has a target keeps it while that target
// can fire back; an unfinished tower cannot, so it goes after its charge's
// attacker instead.
TEST_F(OrderDispatchTest, AHelperLeavesAnUnfinishedTowerForTheEnemyThatFiresBack) {
    // The attacker is 30 cells away, beyond the tank's 26 with both range bonuses, so turning to
    // it shows up as STEP_MOVE. The tower is only 3 cells away.
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    const uint16_t attacker = place(T_TANK, 1, 40, 10);
    const uint16_t tower = place(T_TOWER, 1, 13, 10);
    tObject& o = objectPool[tank];
    o.savedOrder = o.order;
    o.order = {ORDEM_HELP, 40, 10, attacker, PATH_NONE};
    objectPool[attacker].addRef();
    o.xMem = 10;
    o.yMem = 10;
    o.chaseRange = 100;
    o.stMoveGuard = ST_MOVE;
    o.moveTarget = tower;
    objectPool[tower].addRef();
    EXPECT_EQ(stepOrder(tank), STEP_GUARD) << "a finished tower fires back: it stays the target";
    objectPool[tower].state = ST_INCOMPLETE;
    EXPECT_EQ(stepOrder(tank), STEP_MOVE) << "an unfinished one does not";
}

// The sum is capped rather than wrapped: 250 + 10 + 10 would be 270, and 255 comes back. With both
// researches forbidden the plain 250 is returned, which shows that the cap leaves smaller values
// alone.
TEST_F(OrderDispatchTest, WeaponRangeAddsItsResearchBonusesAndStopsAt255) {
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    EXPECT_EQ(weaponRange(tank), 6 + 10 + 10) << "researches 60 and 61 of the fixture add 10 each";
    types_[T_TANK].range = 250;
    EXPECT_EQ(weaponRange(tank), 255);
    tree_->setResearchState(60, RSTATE_FORBID, 0);
    tree_->setResearchState(61, RSTATE_FORBID, 0);
    EXPECT_EQ(weaponRange(tank), 250);
    const uint16_t flyer = place(T_FLYER, 0, 12, 12);
    EXPECT_EQ(weaponRange(flyer), 4) << "type 9 has no range research";
    EXPECT_EQ(weaponRange(4000), 0) << "no object";
}

// Layer 0 is the ground and layer 1 the air. The answer depends on more than the type: the flyer
// loses layer 1 with its research, the tower loses layer 0 while unfinished, and the tank loses it
// once its owner has lost.
TEST_F(OrderDispatchTest, CanAttackLayerFollowsTheTypeTableResearchAndTheOwnersState) {
    const uint16_t tank = place(T_TANK, 0, 10, 10);
    const uint16_t flyer = place(T_FLYER, 0, 12, 12);
    const uint16_t aa = place(T_AA, 0, 14, 14);
    const uint16_t tower = place(T_TOWER, 0, 20, 20);
    EXPECT_EQ(canAttackLayer(tank, 0), 1);
    EXPECT_EQ(canAttackLayer(tank, 1), 0);
    EXPECT_EQ(canAttackLayer(flyer, 1), 1) << "research 41 is done";
    tree_->setResearchState(41, RSTATE_FORBID, 0);
    EXPECT_EQ(canAttackLayer(flyer, 1), 0);
    EXPECT_EQ(canAttackLayer(aa, 1), 1);
    EXPECT_EQ(canAttackLayer(tower, 0), 1);
    objectPool[tower].state = ST_INCOMPLETE;
    EXPECT_EQ(canAttackLayer(tower, 0), 0);
    table_->state(0)->battleStatus = PLSTATUS_LOST;
    EXPECT_EQ(canAttackLayer(tank, 0), 0) << "a beaten owner's units fire no more";
}


TEST_F(OrderDispatchTest, EachAirWeaponWaitsForItsOwnResearch) {
    struct Case {
        uint16_t type;
        int research;
    };
    const Case cases[] = {{9, 41}, {28, 114}, {33, 116}};
    // The layer rule and the guard map's copy of it (its air mask) agree.
    auto airWeapon = [](uint16_t u) { return std::make_pair(canAttackLayer(u, 1), cLista::airMask(u) != 0); };
    int x = 10;
    for (const Case& c : cases) {
        // Gives the type a weapon for the air layer, so that the research alone decides the
        // answers below.
        types_[c.type].weaponMask[1] = 2;
        const uint16_t u = place(c.type, 0, x, 30);
        x += 3;
        EXPECT_EQ(airWeapon(u), std::make_pair(1, true)) << c.type << " with its research";
        // Forbidding the other two researches first shows that the type does not depend on them;
        // forbidding its own afterwards shows that it does depend on that one.
        for (const Case& other : cases)
            if (other.research != c.research) tree_->setResearchState(other.research, RSTATE_FORBID, 0);
        EXPECT_EQ(airWeapon(u), std::make_pair(1, true)) << c.type << " without the others' research";
        tree_->setResearchState(c.research, RSTATE_FORBID, 0);
        EXPECT_EQ(airWeapon(u), std::make_pair(0, false)) << c.type << " without its research";
        // Puts all three researches back, since the next case starts by expecting its weapon to
        // work.
        for (const Case& other : cases) tree_->setResearchState(other.research, RSTATE_ALLOW, 0);
    }
    tree_->setResearchState(41, RSTATE_FORBID, 0);
    EXPECT_EQ(canAttackLayer(place(T_AA, 0, 40, 30), 1), 1) << "type 10 needs none";
}

}  // namespace
