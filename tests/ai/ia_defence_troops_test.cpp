// The defence module's troops: an attack on a base block is noticed, the
// nearest guarding units able to fight it are sent in groups, the groups
// follow the attack, and everything is let go when it ends.
#include "ia_defence_world.h"

namespace {

class IaDefenceTroops : public IaDefenceWorld {
protected:
    void SetUp() override {
        IaDefenceWorld::SetUp();
        clearSectors();
        for (auto& column : table_->state(kAi)->baseRegion)
            for (uint8_t& r : column) r = 255;
        table_->state(kAi)->baseRegion[2][2] = 0;
        setTurn(500);
        startModule(IAMOD_DEF);
        def().numTurretWork = def().numMineWork = 0;
    }
    // A unit of the player standing guard, with its hit points.
    uint16_t guardUnit(uint16_t type, int x, int y, uint16_t hp) {
        const uint16_t id = unit(type, kAi, x, y);
        objectPool[id].hp = hp;
        return id;
    }
    std::vector<tIaStep> moves(uint16_t group) {
        std::vector<tIaStep> out;
        for (const tIaStep& r : requestsOf(IAMOD_DEF))
            if (r.request == IAREQ_MOVE_UNIT && r.num == group) out.push_back(r);
        return out;
    }
    // The works bind and deliver every request of a group.
    void deliver(uint16_t group) {
        for (uint16_t r = mod(IAMOD_DEF).ptReq; r != 0; r = req(r).next)
            if (req(r).num == group) {
                req(r).status = IAREQST_GRANTED;
                req(r).obj = req(r).transp[0];
                ai().objList[req(r).transp[0]].alloc = int16_t(r);
            }
    }
};

TEST_F(IaDefenceTroops, OnlyAnAttackTouchingABaseBlockRaisesTheAlarm) {
    sector(kAi, 10, 10).hostileGround = 5000;
    run(IAMOD_DEF);
    EXPECT_EQ(def().underAttack, 0) << "far from every base block";
    sector(kAi, 3, 3).hostileAir = 700;
    run(IAMOD_DEF);
    EXPECT_EQ(def().underAttack, 1);
    EXPECT_EQ(def().xAttack, 2);
    EXPECT_EQ(def().yAttack, 2);
    EXPECT_EQ(def().troopWork[0].state, 1);
    EXPECT_EQ(def().troopWork[1].state, 0);
    EXPECT_EQ(def().troopWork[0].freeze, 500);
}

TEST_F(IaDefenceTroops, TheNearestFittingUnitsGoUntilTheirHitPointsMeetTheNeed) {
    const uint16_t near = guardUnit(T_TANK, 22, 20, 400);
    const uint16_t flyer = guardUnit(T_FLYER, 30, 20, 300);   // 10 cells, halved for a flyer
    const uint16_t far = guardUnit(T_TANK, 40, 20, 300);
    guardUnit(T_AA, 21, 20, 900);                              // hits air only: not needed
    guardUnit(0, 20, 21, 900);                                 // a builder never goes
    const uint16_t busy = guardUnit(T_TANK, 20, 22, 900);
    objectPool[busy].stMoveGuard = ST_GUARD_ATACANDO;
    const uint16_t moving = guardUnit(T_TANK, 21, 21, 900);
    objectPool[moving].order.order = ORDEM_MOVE;
    const uint16_t held = guardUnit(T_TANK, 19, 19, 900);
    ai().objList[held].alloc = int16_t(ai().addRequest(kAi, IAMOD_MAINT, requestOf(IAREQ_UNIT, 1, 4)));
    // Units an attack holds may be taken.
    const uint16_t attacker = guardUnit(T_TANK, 35, 20, 50);
    ai().objList[attacker].alloc = int16_t(ai().addRequest(kAi, IAMOD_ATTACK, requestOf(IAREQ_UNIT, 1, 4)));

    sector(kAi, 2, 2).hostileGround = 1000;  // need 1000 x 0.6 = 600
    run(IAMOD_DEF);
    ASSERT_EQ(def().underAttack, 1);
    // The run that raises the alarm only raises it: the troops are gathered
    // from the next run on.
    EXPECT_TRUE(moves(1).empty());
    EXPECT_EQ(def().troopWork[0].state, 1);
    run(IAMOD_DEF);
    const std::vector<tIaStep> sent = moves(1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].transp[0], near);
    EXPECT_EQ(sent[1].transp[0], flyer);
    for (const tIaStep& r : sent) {
        EXPECT_EQ(r.numTransp, 1);
        EXPECT_EQ(r.flag, 1);
        EXPECT_EQ(r.x, 20);  // all blocks equal: the attacked block's centre
        EXPECT_EQ(r.y, 20);
    }
    EXPECT_EQ(def().troopWork[0].state, 2);
    EXPECT_EQ(mod(IAMOD_DEF).prior, 100);
    // A need beyond the near units reaches the attacker's unit before the far one.
    (void)far;
    sector(kAi, 2, 2).hostileGround = 1250;  // 750: near 400 + flyer 300 + attacker 50
    for (uint16_t r = mod(IAMOD_DEF).ptReq; r != 0; r = mod(IAMOD_DEF).ptReq) ai().removeRequest(kAi, IAMOD_DEF, r);
    EXPECT_EQ(ai().gatherTroops(0, 1250, 0), 3);
    EXPECT_EQ(moves(1).back().transp[0], attacker);
}

TEST_F(IaDefenceTroops, ANeedOfNothingSendsNoOneAndTriesAgainLater) {
    guardUnit(T_TANK, 22, 20, 400);
    sector(kAi, 2, 2).hostileGround = 1;  // 1 x 0.6 truncates to 0
    run(IAMOD_DEF);
    run(IAMOD_DEF);
    EXPECT_TRUE(moves(1).empty());
    EXPECT_EQ(def().troopWork[0].state, 1);
    EXPECT_EQ(def().troopWork[0].freeze, 800);
}

TEST_F(IaDefenceTroops, GroupsArriveFollowTheAttackAndAreLetGoWhenItEnds) {
    const uint16_t a = guardUnit(T_TANK, 22, 20, 400);
    const uint16_t b = guardUnit(T_TANK, 40, 30, 400);
    sector(kAi, 2, 2).hostileGround = 600;  // need 360: one tank per group
    run(IAMOD_DEF);
    run(IAMOD_DEF);
    ASSERT_EQ(moves(1).size(), 1u);
    run(IAMOD_DEF);
    EXPECT_EQ(def().troopWork[0].state, 2) << "still on the way";
    deliver(1);
    run(IAMOD_DEF);
    EXPECT_EQ(def().troopWork[0].state, 3);
    EXPECT_EQ(mod(IAMOD_DEF).prior, 15);
    EXPECT_EQ(def().troopWork[1].state, 1) << "the second group starts once the first is there";
    run(IAMOD_DEF);
    ASSERT_EQ(moves(2).size(), 1u);
    EXPECT_EQ(moves(2)[0].transp[0], b);
    // The attack moves within the 3 x 3 blocks: group 1 is sent after it.
    sector(kAi, 3, 2).hostileGround = 2000;
    recorder.clear();
    run(IAMOD_DEF);
    const std::vector<tOrder> orders = recorder.of(a);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].order, ORDEM_ATTACK);
    EXPECT_EQ(orders[0].x, 3 * 8 + 4);
    EXPECT_EQ(orders[0].y, 2 * 8 + 4);
    EXPECT_EQ(def().troopWork[0].xTarget, 28);
    // Group 1 is lost: group 2 takes its place as group 1.
    for (uint16_t r = mod(IAMOD_DEF).ptReq; r != 0; r = req(r).next)
        if (req(r).num == 1) req(r).status = IAREQST_FAILED;
    run(IAMOD_DEF);
    EXPECT_TRUE(moves(2).empty());
    ASSERT_EQ(moves(1).size(), 1u);
    EXPECT_EQ(moves(1)[0].transp[0], b);
    EXPECT_EQ(def().troopWork[0].state, 2);
    EXPECT_EQ(def().troopWork[1].state, 0);
    // The area empties: the alarm ends and the units are let go to guard.
    deliver(1);
    sector(kAi, 2, 2).hostileGround = 0;
    sector(kAi, 3, 2).hostileGround = 0;
    recorder.clear();
    run(IAMOD_DEF);
    EXPECT_EQ(def().underAttack, 0);
    EXPECT_TRUE(moves(1).empty());
    EXPECT_EQ(mod(IAMOD_DEF).prior, 15);
    const std::vector<tOrder> letGo = recorder.of(b);
    ASSERT_EQ(letGo.size(), 1u);
    EXPECT_EQ(letGo[0].order, ORDEM_GUARD);
}

}  // namespace
