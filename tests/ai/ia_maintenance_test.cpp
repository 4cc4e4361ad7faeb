// The maintenance module: what a repair is worth, which building is repaired
// under the budget, robot vehicles sent to the repair building, and the
// maintenance level on the hardest difficulty.
#include "ia_upkeep_world.h"

namespace {

class IaMaint : public IaUpkeepWorld {};

TEST_F(IaMaint, ARepairIsWorthThePriceOfTheLostHitPointsAndNothingWhenItMustNotBeMade) {
    // Fixture types: price 300, 200 hit points.
    struct Case {
        const char* what;
        uint16_t type;
        uint16_t hp;
        int32_t value;
        void (*change)(uint16_t, cIA&);
    };
    const Case cases[] = {
        {"building at half", 13, 100, 300 * 100 / 200 / 20, nullptr},
        {"unit at half", 2, 100, 300 * 100 / 200, nullptr},
        {"unit at a quarter", 2, 50, 300 * 150 / 200, nullptr},
        {"unharmed", 2, 200, 0, nullptr},
        {"other side's type", 26, 100, 0, nullptr},
        {"building under construction", 13, 100, 0, [](uint16_t id, cIA&) { objectPool[id].state = ST_INCOMPLETE; }},
        {"building demolished", 13, 100, 0, [](uint16_t id, cIA&) { objectPool[id].state = ST_DEMOLISHED; }},
        {"locked", 13, 100, 0, [](uint16_t id, cIA&) { objectPool[id].freeze = 3; }},
        {"unit held by a work", 2, 100, 0, [](uint16_t id, cIA& ai) { ai.objList[id].alloc = 5; }},
        {"hologram", 2, 100, 0, [](uint16_t id, cIA&) { objectPool[id].flags |= OBJF_HOLOGRAM; }},
        {"inside a transport", 2, 100, 0, [](uint16_t id, cIA&) { objectPool[id].flags |= OBJF_OFF_MAP; }},
        {"hero", 2, 100, 0, [](uint16_t id, cIA&) { objectPool[id].variant = 1; }},
        {"dying", 2, 100, 0, [](uint16_t id, cIA&) { objectPool[id].state = ST_DYING; }},
    };
    for (const Case& c : cases) {
        const uint16_t id = unit(c.type, kAi, 20, 20);
        objectPool[id].hp = c.hp;
        if (c.change) c.change(id, ai());
        EXPECT_EQ(ai().repairValue(id), c.value) << c.what;
        grid_->setObjTer(20, 20, 0);
    }
    // A type without hit points (a map's variant record may say 0) is never
    // repaired and nothing is divided by it.
    types_[3].maxHp = 0;
    const uint16_t empty = unit(3, kAi, 22, 22);
    objectPool[empty].hp = 0;
    EXPECT_EQ(ai().repairValue(empty), 0);
}

TEST_F(IaMaint, RepairPrioritiesFollowTheBuildingsRole) {
    for (int t : {16, 17, 22, 23, 40, 41, 47, 48}) EXPECT_EQ(cIA::repairPriority(t), 1) << t;
    for (int t : {12, 13, 14, 15, 36, 37, 38, 39}) EXPECT_EQ(cIA::repairPriority(t), 2) << t;
    for (int t : {18, 19, 20, 21, 24, 45}) EXPECT_EQ(cIA::repairPriority(t), 3) << t;
}

TEST_F(IaMaint, TheMostValuableRepairBelowTheBudgetIsAskedForAtMostFourAtATime) {
    // Budget: 100,000 credits / 100 + a balance of 0 = 1000.
    startModule(IAMOD_MAINT);
    ASSERT_EQ(block().mod[IAMOD_MAINT].st, 14);
    types_[15].price = 20000;                     // value 20000 x 100 / 200 / 20 = 500
    types_[14].price = 40000;                     // value 1000: equals the budget, not chosen
    types_[14].kind = TYPEKIND_BUILDING;
    types_[14].side = 0;
    types_[14].maxHp = 200;
    const uint16_t cheap = unit(13, kAi, 10, 10);
    const uint16_t dear = unit(15, kAi, 14, 10);
    const uint16_t tooDear = unit(14, kAi, 18, 10);
    for (uint16_t id : {cheap, dear, tooDear}) objectPool[id].hp = 100;
    ai().runModule(IAMOD_MAINT);
    std::vector<tIaStep> reqs = requestsOf(IAMOD_MAINT);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].request, IAREQ_REPAIR);
    EXPECT_EQ(reqs[0].transp[0], dear);
    EXPECT_EQ(reqs[0].num, 2) << "a depot's priority";
    EXPECT_EQ(reqs[0].tipo, 15);
    EXPECT_EQ(reqs[0].x, 14);

    // The open repair's value comes off the budget (1000 - 500): the cheap one
    // (7) still fits; with four works open nothing more is asked.
    ai().runModule(IAMOD_MAINT);
    EXPECT_EQ(block().maint.numWorkConstr, 2);
    EXPECT_EQ(requestsOf(IAMOD_MAINT)[1].transp[0], cheap);
    for (int i = 0; i < 4; ++i) ai().runModule(IAMOD_MAINT);
    EXPECT_EQ(block().maint.numWorkConstr, 4);
    EXPECT_EQ(requestsOf(IAMOD_MAINT).size(), 4u);

    // A served or failed repair is dropped with its request, the list packed.
    const uint16_t first = block().maint.workConstr[0].nReq;
    const uint16_t last = block().maint.workConstr[3].nReq;
    req(first).status = IAREQST_FINISHED;
    setCredits(kAi, 0);
    ai().runModule(IAMOD_MAINT);
    EXPECT_EQ(block().maint.numWorkConstr, 3);
    EXPECT_EQ(block().maint.workConstr[0].nReq, last);
    EXPECT_EQ(requestsOf(IAMOD_MAINT).size(), 3u);
}

TEST_F(IaMaint, AHumanSideBuildingWithHostileUnitsAroundIsNotRepaired) {
    const uint16_t id = unit(13, kAi, 20, 20);
    objectPool[id].hp = 100;
    ASSERT_GT(ai().repairValue(id), 0);
    players->state(kAi)->sectors[3][3].hostileUnits = 1;  // a neighbour of sector (2, 2)
    EXPECT_EQ(ai().repairValue(id), 0);
    players->state(kAi)->sectors[4][2].hostileUnits = 1;  // two sectors away: ignored
    players->state(kAi)->sectors[3][3].hostileUnits = 0;
    EXPECT_GT(ai().repairValue(id), 0);
}

TEST_F(IaMaint, OnlyARobotPlayerBringsDamagedVehiclesToTheRepairBuilding) {
    startModule(IAMOD_MAINT);
    const uint16_t human = unit(2, kAi, 10, 10);
    objectPool[human].hp = 50;
    const uint16_t farShop = unit(45, kAi, 14, 10);
    objectPool[farShop].hp = 200;
    ai().runModule(IAMOD_MAINT);
    EXPECT_EQ(block().maint.numWorkVeic, 0) << "a human-side player never sends vehicles";

    restart(1, 2);
    startModule(IAMOD_MAINT);
    const uint16_t tank = unit(30, kAi, 30, 30);
    objectPool[tank].hp = 50;
    const uint16_t shop = unit(45, kAi, 34, 30);
    objectPool[shop].hp = 200;
    ai().runModule(IAMOD_MAINT);
    ASSERT_EQ(block().maint.numWorkVeic, 1);
    const uint16_t r = block().maint.workVeic[0].nReq;
    EXPECT_EQ(block().maint.workVeic[0].state, 3);
    EXPECT_EQ(req(r).request, IAREQ_MOVE_UNIT);
    EXPECT_EQ(req(r).transp[0], tank);
    EXPECT_EQ(req(r).x, 34);
    EXPECT_EQ(req(r).y, 30);

    // Brought near: the unit is ordered into the repair building.
    req(r).status = IAREQST_GRANTED;
    req(r).obj = tank;
    ai().objList[tank].alloc = int16_t(r);  // as the works hand a brought unit over
    recorder.clear();
    ai().runModule(IAMOD_MAINT);
    const std::vector<tOrder> orders = recorder.of(tank);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].order, ORDEM_GOTO_REPAIR);
    EXPECT_EQ(orders[0].obj, shop);
    EXPECT_EQ(orders[0].x, 34);
    EXPECT_EQ(block().maint.workVeic[0].state, 4);
    // It stays while on its way, and is let go once it does something else.
    objectPool[tank].order.order = ORDEM_GOTO_REPAIR;
    ai().runModule(IAMOD_MAINT);
    EXPECT_EQ(block().maint.numWorkVeic, 1);
    objectPool[tank].order.order = ORDEM_GUARD;
    objectPool[tank].hp = 200;
    ai().runModule(IAMOD_MAINT);
    EXPECT_EQ(block().maint.numWorkVeic, 0);
    EXPECT_TRUE(requestsOf(IAMOD_MAINT).empty());
}

TEST_F(IaMaint, TheHardestDifficultyDropsTheMaintenanceLevelWhenMoneyRunsShortAndRaisesItWhenUnitsSuffer) {
    // The averaged balance of the fixture is 0, below 250.
    const uint16_t u = unit(2, kAi, 10, 10);
    objectPool[u].set<uint8_t>(OFS_MAINT, 100);
    players->state(kAi)->maint = 100;
    restart(0, 1);
    startModule(IAMOD_MAINT);
    ai().runModule(IAMOD_MAINT);
    EXPECT_EQ(players->state(kAi)->maint, 100) << "below difficulty 2 the level is left alone";

    restart(0, 2);
    startModule(IAMOD_MAINT);
    ai().runModule(IAMOD_MAINT);
    EXPECT_EQ(players->state(kAi)->maint, 0);
    EXPECT_EQ(block().maint.stSlider, 1);
    objectPool[u].set<uint8_t>(OFS_MAINT, 91);
    ai().runModule(IAMOD_MAINT);
    EXPECT_EQ(players->state(kAi)->maint, 0);
    objectPool[u].set<uint8_t>(OFS_MAINT, 90);
    ai().runModule(IAMOD_MAINT);
    EXPECT_EQ(players->state(kAi)->maint, 100);
    EXPECT_EQ(block().maint.stSlider, 2);
    ai().runModule(IAMOD_MAINT);
    EXPECT_EQ(block().maint.stSlider, 2) << "waits for every unit back at 100";
    objectPool[u].set<uint8_t>(OFS_MAINT, 100);
    ai().runModule(IAMOD_MAINT);
    EXPECT_EQ(block().maint.stSlider, 0);
}

}  // namespace
