// The basic attack: assembling its army through unit requests, the group
// moves to the approach block, the engagement's advance and fights, the
// retreat of a group that would lose, the end of the tactic, and the load
// check of a saved record.
#include <cstring>
#include <vector>

#include "ia_attack_world.h"

namespace {

class IaAttackBasicTest : public IaAttackWorld {
protected:
    static constexpr int32_t kEnemy = 1;

    void SetUp() override {
        IaAttackWorld::SetUp();
        // The army types are researched and their factory stands: their
        // missing units can be made.
        useResearch({{24, 256}, {20, 256}, {16, 256}, {22, 256}});
        factory_ = unit(kFactory, kAi, 60, 60);
        ai().difficulty = 2;
        setCredits(0);
    }
    static constexpr uint16_t kFactory = 13;  // makes the types 2..7
    uint16_t factory_ = 0;
    // A record aimed at a position around (36, 36) for an army of two types.
    tTacticBasic tactic(uint16_t tipo1, uint16_t tipo2, int32_t ratio) {
        tTacticBasic t{};
        t.position = positionAt(36, 36);
        t.tipo1 = tipo1;
        t.tipo2 = tipo2;
        t.ratio = ratio;
        return t;
    }
    // Grants request r with a new unit of its type at (x, y).
    uint16_t grant(uint16_t r, int x, int y) {
        const uint16_t u = unit(req(r).tipo, kAi, x, y);
        req(r).status = IAREQST_GRANTED;
        req(r).obj = u;
        ai().objList[u].alloc = int16_t(r);
        return u;
    }
    int32_t attackRequests() { return block().mod[IAMOD_ATTACK].numReq; }
    int32_t army(const tTacticBasic& t) { return t.num1 + t.num2; }
};

TEST_F(IaAttackBasicTest, ABatchAsksForTheRatioOfTheMainTypeAndOneOfTheOther) {
    struct Case {
        uint16_t tipo1, tipo2;
        int32_t ratio, num1, num2;
    };
    const Case cases[] = {{7, 4, 2, 2, 1}, {7, 7, 2, 3, 0}, {2, 6, 3, 3, 1}};
    for (const Case& c : cases) {
        tTacticBasic t = tactic(c.tipo1, c.tipo2, c.ratio);
        EXPECT_EQ(ai().runBasicAttack(t, TACOP_START), TACTIC_ASSEMBLING);
        EXPECT_EQ(t.num1, c.num1);
        EXPECT_EQ(t.num2, c.num2);
        for (int i = 0; i < army(t); ++i) {
            const tIaStep& r = req(t.veicReq[i]);
            EXPECT_EQ(r.tipo, i < c.num1 ? c.tipo1 : c.tipo2) << i;
            EXPECT_EQ(r.request, IAREQ_WORKER);
            EXPECT_EQ(r.flag, 1);
            EXPECT_EQ(r.num, 1);
        }
        EXPECT_EQ(t.veicReq[army(t)], 0);
        ai().runBasicAttack(t, TACOP_STOP);
        EXPECT_EQ(attackRequests(), 0);
    }
}

TEST_F(IaAttackBasicTest, AssemblingRetriesFailedRequestsAndGrowsASmallArmy) {
    tTacticBasic t = tactic(7, 4, 2);
    ai().runBasicAttack(t, TACOP_START);
    // Money for either unit (500, 400) at hand: the requests failed for
    // another reason, and 1,000 credits add nothing to 4 + min(8, credits / 25,000).
    setCredits(1000);
    req(t.veicReq[0]).status = IAREQST_FAILED;
    req(t.veicReq[1]).status = IAREQST_FINISHED;
    // Three units, fewer than 4 + min(4 x 2, 0): one more batch.
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_ASSEMBLING);
    EXPECT_EQ(req(t.veicReq[0]).status, IAREQST_DEFERRED);
    EXPECT_EQ(req(t.veicReq[0]).timeOut, 5);
    EXPECT_EQ(req(t.veicReq[1]).status, IAREQST_DEFERRED);
    EXPECT_EQ(army(t), 6);
    // Six asked, none granted: fewer than 6 - 2 - 1 waits without asking more.
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_ASSEMBLING);
    EXPECT_EQ(army(t), 6);
    for (int i = 0; i < 3; ++i) grant(t.veicReq[i], 20 + i, 20);
    // Three granted of 6 = 6 - 2 - 1; 6 is not below 4 + min(8, 0 / 25,000).
    setCredits(100000);
    // With 100,000 credits 6 is below 4 + min(8, 4): the army grows again.
    ai().runBasicAttack(t, TACOP_STEP);
    EXPECT_EQ(army(t), 9);
}

// Units that can never be had (their factory cannot be built) fail their
// requests one after another: once none is held or on its way any more the
// attack gives up instead of asking again for the rest of the battle, and
// its stop lets every request go.
TEST_F(IaAttackBasicTest, AnArmyWithNoUnitHeldOrOnItsWayGivesTheAttackUp) {
    tTacticBasic t = tactic(7, 4, 2);
    ai().runBasicAttack(t, TACOP_START);
    setCredits(1000);  // the failures are not for want of money
    const auto failAllBut = [&](int32_t kept) {
        for (int i = 0; i < army(t); ++i) req(t.veicReq[i]).status = i == kept ? IAREQST_TAKEN : IAREQST_FAILED;
    };
    failAllBut(army(t) - 1);  // the last one still being served
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_ASSEMBLING);
    failAllBut(-1);  // a tick later it fails too
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_FAILED);
    ai().runBasicAttack(t, TACOP_STOP);
    EXPECT_EQ(attackRequests(), 0);
    // One unit held keeps the army assembling.
    tTacticBasic held = tactic(7, 4, 2);
    ai().runBasicAttack(held, TACOP_START);
    for (int i = 0; i < army(held); ++i) req(held.veicReq[i]).status = IAREQST_FINISHED;
    grant(held.veicReq[0], 20, 20);
    EXPECT_EQ(ai().runBasicAttack(held, TACOP_STEP), TACTIC_ASSEMBLING);
}

TEST_F(IaAttackBasicTest, AStrongOrDearArmyAsksForFreeUnitsOnceThenStandsReady) {
    ai().difficulty = 0;  // 4 + min(0, ...) units suffice; 2,500 credits a batch
    tTacticBasic t = tactic(7, 4, 2);
    t.numEnemy = 10;
    ai().runBasicAttack(t, TACOP_START);
    ai().requestArmyBatch(t);
    for (int i = 0; i < army(t); ++i) grant(t.veicReq[i], 20 + i, 20);
    // Free units: 6 of type 7 (3 may join), 4 of type 4 (2 may join).
    for (int i = 0; i < 6; ++i) unit(7, kAi, 40 + i, 10);
    for (int i = 0; i < 4; ++i) unit(4, kAi, 40 + i, 12);
    // Cost 4 x 500 + 2 x 400 is past 2,500: no batch, the free units are
    // asked for, although they take the army's price further past it.
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_ASSEMBLING);
    EXPECT_EQ(t.freeReq, 1);
    EXPECT_EQ(t.num1, 4 + 3);
    EXPECT_EQ(t.num2, 2 + 2);
    // Asked once: it waits for them, then stands ready.
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_ASSEMBLING);
    EXPECT_EQ(army(t), 11);
    for (int i = 6; i < army(t); ++i) grant(t.veicReq[i], 20 + i, 22);
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_READY);
}

// A unit request that neither money nor income will ever pay for would keep
// the army assembling for good: it sets out with the units it has.
TEST_F(IaAttackBasicTest, AnArmyWhoseLastUnitCanNeverBePaidSetsOutWithoutIt) {
    struct Case {
        int32_t credits, income, costs;
        int32_t status, num1, num2;
        uint16_t saving = 0;  // a dearer request of the gathering module the scheduler saves for
    };
    // The missing unit is of type 4, at 400 credits: a balance (income less
    // upkeep and research) of 40 a window pays for it in 600 ticks, the
    // longest an army waits; an income that upkeep eats pays for nothing.
    // While the scheduler saves for another module's request it buys the
    // unit only after that one: the money for the unit is not enough, the
    // balance must pay both within 600 ticks (1,000 + 400 - 400 credits at
    // 100 a window: 600 ticks).
    const Case cases[] = {{0, 0, 0, TACTIC_READY, 4, 1},          {399, 0, 0, TACTIC_READY, 4, 1},
                          {400, 0, 0, TACTIC_ASSEMBLING, 4, 2},   {0, 100, 0, TACTIC_ASSEMBLING, 4, 2},
                          {0, 100, 100, TACTIC_READY, 4, 1},      {0, 100, 60, TACTIC_ASSEMBLING, 4, 2},
                          {0, 100, 61, TACTIC_READY, 4, 1},
                          {400, 100, 0, TACTIC_ASSEMBLING, 4, 2, 1000},
                          {400, 100, 0, TACTIC_READY, 4, 1, 1002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.credits << " credits, income " << c.income << ", costs " << c.costs
                                        << ", saving for " << c.saving);
        ai().difficulty = 0;
        tTacticBasic t = tactic(7, 4, 2);
        t.numEnemy = 10;
        ai().runBasicAttack(t, TACOP_START);
        ai().requestArmyBatch(t);
        ASSERT_EQ(army(t), 6);
        for (int i = 0; i < 5; ++i) grant(t.veicReq[i], 20 + i, 20);
        const uint16_t missing = t.veicReq[5];
        // The free units asked for (none), then the decision.
        EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_ASSEMBLING);
        EXPECT_EQ(t.freeReq, 1);
        economy_->credit(kAi, 4 * c.income, CRED_INCOME);
        economy_->debit(kAi, 4 * c.costs, CRED_MAINT);
        for (int32_t w = 0; w < 4; ++w)
            for (int32_t k = 0; k < kHistoryWindowTurns; ++k) economy_->tickHistory();
        ASSERT_EQ(economy_->averageBalance(kAi), c.income - c.costs);
        setCredits(c.credits);
        if (c.saving != 0) {
            moduleOn(IAMOD_GATHER, 95);
            tIaStep dear = requestOf(IAREQ_CREDITS, 1, 0);
            dear.credits = c.saving;
            file(IAMOD_GATHER, dear);
        }
        EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), c.status);
        EXPECT_EQ(t.num1, c.num1);
        EXPECT_EQ(t.num2, c.num2);
        EXPECT_EQ(attackRequests(), army(t)) << "a dropped request is removed";
        EXPECT_EQ(t.veicReq[army(t)], 0);
        if (c.status == TACTIC_READY) {
            for (int i = 0; i < army(t); ++i) EXPECT_EQ(req(t.veicReq[i]).status, IAREQST_GRANTED) << i;
        } else {
            EXPECT_EQ(t.veicReq[5], missing);
        }
        ai().runBasicAttack(t, TACOP_STOP);
        TearDown();
        SetUp();
    }
}

// An army short of most of its units (fewer granted than its size less the
// ratio and one) whose missing units neither money nor income will pay for
// would wait until the player falls: it sets out with the units it holds,
// or with none gives the attack up. Money for the cheapest missing unit, or
// any income, keeps it assembling, also an income that upkeep eats: only an
// army that holds most of its units sets out for want of a balance.
TEST_F(IaAttackBasicTest, AnArmyShortOfUnitsNoMoneyWillPayForSetsOutOrGivesUp) {
    struct Case {
        int32_t credits, income, costs, granted;
        int32_t status, army;
        bool researched = true;  // whether the player has researched the two types
        bool factory = true;     // whether their factory stands
    };
    // Six asked (four of type 7 at 500, two of type 4 at 400); fewer than
    // 6 - 2 - 1 = 3 granted is short of most. Units of types the player has
    // not researched (an army planned from the units it held), or whose
    // factory does not stand and may not be built, are never served,
    // whatever the income or the money. Money for the cheapest missing unit,
    // or any income, keeps it assembling, also an income that upkeep eats:
    // that wait ends when its requests time out (below).
    const Case cases[] = {{0, 0, 0, 1, TACTIC_READY, 1},        {399, 0, 0, 2, TACTIC_READY, 2},
                          {0, 0, 0, 0, TACTIC_FAILED, 6},       {400, 0, 0, 1, TACTIC_ASSEMBLING, 6},
                          {0, 100, 0, 1, TACTIC_ASSEMBLING, 6}, {0, 0, 0, 3, TACTIC_READY, 3},
                          {0, 100, 100, 1, TACTIC_ASSEMBLING, 6},
                          {0, 100, 0, 1, TACTIC_READY, 1, false},
                          {5000, 100, 0, 3, TACTIC_READY, 3, false},
                          {5000, 100, 0, 1, TACTIC_READY, 1, true, false},
                          {5000, 100, 0, 0, TACTIC_FAILED, 6, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.credits << " credits, income " << c.income << ", costs " << c.costs
                                        << ", " << c.granted << " granted" << (c.researched ? "" : ", not researched")
                                        << (c.factory ? "" : ", no factory"));
        if (!c.researched) useResearch({});
        if (!c.factory) ai().removeFromUnitList(factory_, kAi);
        ai().difficulty = 0;
        tTacticBasic t = tactic(7, 4, 2);
        t.numEnemy = 10;
        ai().runBasicAttack(t, TACOP_START);
        ai().requestArmyBatch(t);
        ASSERT_EQ(army(t), 6);
        for (int i = 0; i < c.granted; ++i) grant(t.veicReq[i], 20 + i, 20);
        economy_->credit(kAi, 4 * c.income, CRED_INCOME);
        economy_->debit(kAi, 4 * c.costs, CRED_MAINT);
        for (int32_t w = 0; w < 4; ++w)
            for (int32_t k = 0; k < kHistoryWindowTurns; ++k) economy_->tickHistory();
        setCredits(c.credits);
        // Three granted is most of the army: the free units are asked for
        // first (none), then the same decision.
        if (c.granted == 3) {
            EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_ASSEMBLING);
        }
        EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), c.status);
        EXPECT_EQ(army(t), c.army);
        EXPECT_EQ(attackRequests(), army(t)) << "a dropped request is removed";
        EXPECT_EQ(t.veicReq[army(t)], 0);
        if (c.status == TACTIC_READY) {
            for (int i = 0; i < army(t); ++i) EXPECT_EQ(req(t.veicReq[i]).status, IAREQST_GRANTED) << i;
        }
        ai().runBasicAttack(t, TACOP_STOP);
        EXPECT_EQ(attackRequests(), 0);
        TearDown();
        SetUp();
    }
}

// A researched type counts as one the player can make only where a building
// that makes it stands, or one it may build is paid for: by a work that
// holds its price, by the credits (a builder pays the whole price from them),
// or by a balance that brings the credits to it within 1,800 ticks (thirty
// income windows). The factory (13) costs 1,200 here.
TEST_F(IaAttackBasicTest, ATypeIsMakeableOnlyWhereABuildingMakesItOrOneIsPaidFor) {
    struct Case {
        const char* name;
        bool factory, factoryResearched;
        int32_t credits, balance;
        bool reserved;
        bool makeable;
    };
    const Case cases[] = {
        {"factory stands", true, false, 0, 0, false, true},
        {"credits cover it", false, true, 1200, 0, false, true},
        {"credits short of it", false, true, 1199, 0, false, false},
        {"balance pays it in 1,800 ticks", false, true, 0, 40, false, true},
        {"balance pays it in 1,847 ticks", false, true, 0, 39, false, false},
        {"a work holds its price", false, true, 0, 0, true, true},
        {"money, but the factory is not researched", false, false, 5000, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.factoryResearched) useResearch({{24, 256}, {5, 256}});
        else useResearch({{24, 256}});
        types_[kFactory].price = 1200;
        if (!c.factory) ai().removeFromUnitList(factory_, kAi);
        setWindows(c.balance, 0);
        setCredits(c.credits);
        if (c.reserved) {
            tIaStep& s0 = block().reqWork[3].step[0];
            s0.next = 1;
            s0.request = IAREQ_BUILD;
            s0.tipo = kFactory;
            s0.credits = 1200;
        }
        ai().curIa = kAi;
        EXPECT_EQ(ai().unitMakeable(7), c.makeable);
        TearDown();
        SetUp();
    }
    // Nothing makes a type whose own research is missing, whatever stands.
    useResearch({});
    EXPECT_FALSE(ai().unitMakeable(7));
    // A builder (0) is made by the headquarters (12) or the factory (13).
    useResearch({{14, 256}});
    ai().removeFromUnitList(factory_, kAi);
    EXPECT_FALSE(ai().unitMakeable(0));
    unit(12, kAi, 62, 62);
    EXPECT_TRUE(ai().unitMakeable(0));
}

// A request that failed (its wait timed out, or its work failed) is asked
// again only while its unit can be had: a free one, or one a factory that
// stands makes with money that comes. One that waited for a factory still to
// be built (though 5,000 credits would pay its 1,200), or for money that
// upkeep eats, ends the attack: holding units, the army sets out with them,
// holding none it gives up. Asked again for ever, it held the army when the
// factory was never built, or with a factory and credits near 0.
TEST_F(IaAttackBasicTest, ARequestThatWaitedInVainForAFactoryStillToBeBuiltEndsTheAssembling) {
    struct Case {
        const char* name;
        bool factory;
        int32_t free, granted;
        int32_t status, army;
        bool broke = false;  // no credits, and upkeep eats the whole income
    };
    const Case cases[] = {{"factory stands", true, 0, 2, TACTIC_ASSEMBLING, 6},
                          {"a free unit of the type", false, 1, 2, TACTIC_ASSEMBLING, 6},
                          {"factory still to build, two held", false, 0, 2, TACTIC_READY, 2},
                          {"factory still to build, none held", false, 0, 0, TACTIC_FAILED, 0},
                          {"factory stands, upkeep eats the income, two held", true, 0, 2, TACTIC_READY, 2, true},
                          {"factory stands, upkeep eats the income, none held", true, 0, 0, TACTIC_FAILED, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useResearch({{24, 256}, {20, 256}, {5, 256}});  // types 7, 4 and their factory
        types_[kFactory].price = 1200;
        if (c.broke) setWindows(100, 100);
        setCredits(c.broke ? 0 : 5000);
        if (!c.factory) ai().removeFromUnitList(factory_, kAi);
        for (int i = 0; i < c.free; ++i) unit(7, kAi, 50 + i, 50);
        tTacticBasic t = tactic(7, 4, 2);
        t.numEnemy = 10;
        ai().runBasicAttack(t, TACOP_START);
        ai().requestArmyBatch(t);
        ASSERT_EQ(army(t), 6);
        for (int i = 0; i < c.granted; ++i) grant(t.veicReq[i], 20 + i, 20);
        // Waiting for the factory, the army holds (its factory is paid for).
        EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_ASSEMBLING);
        EXPECT_EQ(army(t), 6);
        const uint16_t lapsed = t.veicReq[3];  // a unit of type 7, not granted
        ASSERT_EQ(req(lapsed).tipo, 7);
        req(lapsed).status = IAREQST_FAILED;  // its wait timed out
        EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), c.status);
        EXPECT_EQ(army(t), c.army);
        if (c.status == TACTIC_ASSEMBLING) {
            EXPECT_EQ(req(lapsed).status, IAREQST_DEFERRED);
        }
        if (c.status != TACTIC_ASSEMBLING) {
            EXPECT_EQ(attackRequests(), c.granted) << "the requests not granted are removed";
            for (int i = 0; i < army(t); ++i) EXPECT_EQ(req(t.veicReq[i]).status, IAREQST_GRANTED) << i;
        }
        ai().runBasicAttack(t, TACOP_STOP);
        TearDown();
        SetUp();
    }
}

// Half of the free units of each type join in the army's ratio while the
// army stays within 32 units and the whole army, its batches and the units
// that join, stays within the difficulty's budget (2,500, 7,500, 15,000);
// where the batches leave no room for the join's first step only the joins
// are charged.
TEST_F(IaAttackBasicTest, ReinforcementsTakeHalfTheFreeUnitsWithinTheDifficultysBudget) {
    struct Case {
        const char* name;
        int32_t difficulty, price7, price4, batches, free1, free2, num1, num2;
    };
    // A batch holds 2 of type 7 and 1 of type 4; at 1,000 and 400 it costs
    // 2,400 and each step of the join adds 2 + 1 more, 2,400 too.
    const Case cases[] = {
        {"no room for a step: the joins alone, 2,400", 0, 1000, 400, 1, 6, 4, 2 + 2, 1 + 1},
        {"two batches pass the budget: the joins alone, 2,400", 0, 1000, 400, 2, 6, 4, 4 + 2, 2 + 1},
        // At 300 and 400 a batch and each step cost 1,000.
        {"2,000 in all; 3,000 would pass", 0, 300, 400, 1, 6, 4, 2 + 2, 1 + 1},
        {"every free one, 6,200 in all", 1, 1000, 400, 1, 6, 4, 2 + 3, 1 + 2},
        {"7,200 in all; 9,600 would pass", 1, 1000, 400, 1, 24, 12, 2 + 4, 1 + 2},
        {"14,400 in all; 16,800 would pass", 2, 1000, 400, 1, 24, 12, 2 + 10, 1 + 5},
        // Type 7 runs out after 5; each later step adds one of type 4 at 500.
        {"15,000 exactly", 2, 1000, 500, 1, 10, 40, 2 + 5, 1 + 15},
        {"nothing free: nothing asked", 0, 1000, 400, 1, 0, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshWorld();
        ai().difficulty = c.difficulty;
        types_[7].price = c.price7;
        types_[4].price = c.price4;
        for (int i = 0; i < c.free1; ++i) unit(7, kAi, 30 + i % 32, 10 + i / 32);
        for (int i = 0; i < c.free2; ++i) unit(4, kAi, 30 + i % 32, 14 + i / 32);
        tTacticBasic t = tactic(7, 4, 2);
        std::vector<uint16_t> expected;
        for (int b = 0; b < c.batches; ++b) {
            ai().requestArmyBatch(t);
            expected.insert(expected.end(), {7, 7, 4});
        }
        ai().requestReinforcements(t);
        EXPECT_EQ(t.num1, c.num1);
        EXPECT_EQ(t.num2, c.num2);
        EXPECT_EQ(attackRequests(), army(t));
        expected.insert(expected.end(), size_t(c.num1 - 2 * c.batches), uint16_t(7));
        expected.insert(expected.end(), size_t(c.num2 - c.batches), uint16_t(4));
        std::vector<uint16_t> asked;
        for (int i = 0; i < army(t); ++i) asked.push_back(req(t.veicReq[i]).tipo);
        EXPECT_EQ(asked, expected);
    }
}

// The 32 units bound the join before any budget does.
TEST_F(IaAttackBasicTest, ReinforcementsNeverTakeTheArmyPastThirtyTwoUnits) {
    ai().difficulty = 2;
    types_[7].price = 10;
    types_[4].price = 10;
    for (int i = 0; i < 64; ++i) unit(7, kAi, 30 + i % 32, 10 + i / 32);
    for (int i = 0; i < 20; ++i) unit(4, kAi, 30 + i, 14);
    tTacticBasic t = tactic(7, 4, 2);
    ai().requestArmyBatch(t);
    ai().requestReinforcements(t);
    EXPECT_EQ(t.num1, 2 + 18);  // one more step of 2 + 1 would make 33
    EXPECT_EQ(t.num2, 1 + 9);
}

TEST_F(IaAttackBasicTest, AFullPoolStoresNoRequestAndStopSkipsTheEmptyEntries) {
    while (file(IAMOD_SCRIPT, requestOf(IAREQ_CREDITS, 1, 0)) != 0) {
    }
    const int32_t total = ai().totalReq;
    tTacticBasic t = tactic(7, 4, 2);
    t.ratio = 0;  // a damaged ratio must not stall the reinforcement count
    ai().runBasicAttack(t, TACOP_START);
    EXPECT_EQ(army(t), 0);
    EXPECT_EQ(t.veicReq[0], 0);
    unit(7, kAi, 40, 10);
    unit(7, kAi, 41, 10);
    ai().requestReinforcements(t);
    EXPECT_EQ(army(t), 0);
    t.num1 = 2;  // entries of 0 as an older record may hold them
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STOP), TACTIC_FAILED);
    EXPECT_EQ(ai().totalReq, total);
}

TEST_F(IaAttackBasicTest, StopRemovesEveryRequestAndKeepsADoneAttackDone) {
    tTacticBasic t = tactic(7, 4, 2);
    ai().runBasicAttack(t, TACOP_START);
    t.trReq[1] = file(IAMOD_ATTACK, requestOf(IAREQ_GROUP, 1, 0));
    EXPECT_EQ(attackRequests(), 4);
    t.status = TACTIC_DONE;
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STOP), TACTIC_DONE);
    EXPECT_EQ(attackRequests(), 0);
    EXPECT_EQ(t.trReq[1], 0);
    EXPECT_EQ(army(t), 0);
    t.status = TACTIC_MOVING;
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STOP), TACTIC_FAILED);
    EXPECT_EQ(ai().runBasicAttack(t, 7), TACTIC_FAILED);
    t.status = TACTIC_ASSEMBLING;
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_PLAN), TACTIC_ASSEMBLING);   // only when ready
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_ENGAGE), TACTIC_ASSEMBLING); // only in position
}

TEST_F(IaAttackBasicTest, TheApproachIsDrawnPerEntryWithItsClassesDistanceAndTheArmysPlace) {
    tTacticBasic t = tactic(7, 2, 1);
    ai().runBasicAttack(t, TACOP_START);
    grant(t.veicReq[0], 10, 12);
    grant(t.veicReq[1], 14, 16);
    // The entries as the choice sees them: the ground-less ones dropped by
    // moving the last entry into their place.
    tAttackPos probe = t.position;
    tIaEntry list[IA_MAX_ENTRIES];
    int32_t n = ai().findEntryBlocks(probe, list);
    for (int32_t i = 0; i < n;) {
        if (list[i].ground == 0) list[i] = list[--n];
        else ++i;
    }
    ASSERT_GT(n, 1);
    cRandom copy = random_;
    int32_t best = -1000000000, pick = -1;
    for (int32_t i = 0; i < n; ++i) {
        const int ex = list[i].bx * 8 + 4, ey = list[i].by * 8 + 4;
        const int score = copy.nextInt(10) + 5 * (5 * (list[i].air + list[i].ground) +
                                                  2 * std::max(std::abs(36 - ex), std::abs(36 - ey)) -
                                                  std::abs(12 - ex) - std::abs(14 - ey));
        if (score > best) {
            best = score;
            pick = i;
        }
    }
    RndDrawCounter draws;
    t.status = TACTIC_READY;
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_PLAN), TACTIC_MOVING);
    EXPECT_EQ(draws.count(), n);
    EXPECT_EQ(t.entryX, list[pick].bx);
    EXPECT_EQ(t.entryY, list[pick].by);
    EXPECT_EQ(t.tipoTer, list[pick].ground);
    EXPECT_EQ(std::memcmp(t.reconMask, moveGrid_->sectorReached, sizeof t.reconMask), 0);
    // No unit granted: no approach is chosen and the tactic fails.
    tTacticBasic none = tactic(7, 2, 1);
    ai().runBasicAttack(none, TACOP_START);
    none.status = TACTIC_READY;
    EXPECT_EQ(ai().runBasicAttack(none, TACOP_PLAN), TACTIC_FAILED);
}

TEST_F(IaAttackBasicTest, GroupMovesHoldSixUnitsAndGroundUnitsNearTheFirst) {
    types_[8].setU16At(613, 100);
    types_[7].setU16At(607, 10);
    tTacticBasic t = tactic(7, 4, 8);
    ai().requestArmyBatch(t);  // 8 of type 7, 1 of type 4
    ai().requestArmyBatch(t);
    const int near[8][2] = {{21, 21}, {20, 21}, {22, 21}, {21, 20}, {21, 22}, {20, 20}, {22, 22}, {21, 23}};
    for (int i = 0; i < 8; ++i) grant(t.veicReq[i], near[i][0], near[i][1]);
    grant(t.veicReq[8], 30, 30);   // air
    grant(t.veicReq[9], 50, 50);   // type 7, far from the others
    grant(t.veicReq[10], 51, 50);  // type 7 of the second batch, beside it
    t.entryX = 2;
    t.entryY = 5;
    ai().requestGroupMoves(t);
    ASSERT_EQ(t.numTr, 4);
    const int32_t sizes[4] = {6, 1, 2, 2};
    for (int g = 0; g < 4; ++g) {
        const tIaStep& r = req(t.trReq[g]);
        EXPECT_EQ(r.numTransp, sizes[g]) << g;
        EXPECT_EQ(r.request, IAREQ_GROUP);
        EXPECT_EQ(r.state, 1);
        EXPECT_EQ(r.x, 20);
        EXPECT_EQ(r.y, 44);
    }
    EXPECT_EQ(req(t.trReq[0]).transp[0], t.veicReq[0]);
    EXPECT_EQ(req(t.trReq[1]).transp[0], t.veicReq[8]);
    EXPECT_EQ(req(t.trReq[2]).transp[0], t.veicReq[6]);
    EXPECT_EQ(req(t.trReq[3]).transp[0], t.veicReq[9]);
}

TEST_F(IaAttackBasicTest, AGroundGroupCarriesNoMoreThanTheTransportersLoad) {
    struct Case {
        std::map<int, int> research;
        int32_t groups;
    };
    // Loads of 10 against 25, or 25 + 10 once research 32 adds its effect.
    for (const Case& c : {Case{{}, 3}, Case{{{32, 10}}, 2}}) {
        freshWorld();
        useResearch(c.research);
        types_[8].setU16At(613, 25);
        types_[7].setU16At(607, 10);
        tTacticBasic t = tactic(7, 7, 5);
        ai().requestArmyBatch(t);  // six of type 7
        for (int i = 0; i < 6; ++i) grant(t.veicReq[i], 20 + i % 2, 20 + i / 2);
        ai().requestGroupMoves(t);
        EXPECT_EQ(t.numTr, c.groups);
        int32_t members = 0;
        for (int g = 0; g < t.numTr; ++g) members += req(t.trReq[g]).numTransp;
        EXPECT_EQ(members, 6);
    }
}

TEST_F(IaAttackBasicTest, WhenTheMovesEndUnitsShortOfTheApproachLeaveTheArmy) {
    tTacticBasic t = tactic(7, 4, 1);
    ai().requestArmyBatch(t);
    t.entryX = 2;
    t.entryY = 2;
    grant(t.veicReq[0], 20, 20);  // at the approach
    grant(t.veicReq[1], 60, 60);  // far away
    t.trReq[0] = file(IAMOD_ATTACK, requestOf(IAREQ_GROUP, 1, 0));
    t.trReq[1] = file(IAMOD_ATTACK, requestOf(IAREQ_GROUP, 1, 0));
    t.numTr = 2;
    t.status = TACTIC_MOVING;
    req(t.trReq[0]).status = IAREQST_FINISHED;
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_MOVING);
    req(t.trReq[1]).status = IAREQST_FAILED;
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_IN_POSITION);
    EXPECT_EQ(t.numTr, 0);
    EXPECT_EQ(t.trReq[0], 0);
    EXPECT_EQ(t.num1, 1);
    EXPECT_EQ(t.num2, 0);
    EXPECT_EQ(attackRequests(), 1);
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_ENGAGE), TACTIC_ENGAGED);
    EXPECT_EQ(t.xAtual, 20);
    EXPECT_EQ(t.yDest, 20);
    EXPECT_EQ(t.inDest1 + t.inDest2, 2);
}

TEST_F(IaAttackBasicTest, AGroupThatWouldLoseGoesBackUnlessTheDifficultyIsZero) {
    // Group 1 (type 7) cannot hit the enemy flyer and meets ground fire;
    // group 2 (type 4) can win alone.
    for (const int32_t difficulty : {2, 0}) {
        freshWorld();
        knowAllBlocks();
        ai().difficulty = difficulty;
        tTacticBasic t = tactic(7, 4, 1);
        ai().requestArmyBatch(t);
        const uint16_t ground = grant(t.veicReq[0], 20, 20);
        const uint16_t flyer = grant(t.veicReq[1], 21, 20);
        const uint16_t foe = place(4, kEnemy, 28, 26);
        known(3, 3).hostileAir = 400;
        known(3, 3).hostileFireGround = 500;
        t.status = TACTIC_ENGAGED;
        t.xAtual = 20;
        t.yAtual = 20;
        t.xDest = 28;
        t.yDest = 28;
        t.inDest1 = t.inDest2 = 1;
        EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_ENGAGED);
        const std::vector<tOrder> back = recorder.of(ground);
        if (difficulty == 2) {
            ASSERT_EQ(back.size(), 1u);
            EXPECT_EQ(back[0].order, ORDEM_MOVE);
            EXPECT_EQ(back[0].x, 20);
            EXPECT_EQ(t.inDest1, 0);
        } else {
            EXPECT_TRUE(back.empty());
            EXPECT_EQ(t.inDest1, 1);
        }
        const std::vector<tOrder> fight = recorder.of(flyer);
        ASSERT_EQ(fight.size(), 1u) << difficulty;
        EXPECT_EQ(fight[0].order, ORDEM_ATTACK);
        EXPECT_EQ(fight[0].x, objectPool[foe].xCel);
        EXPECT_EQ(fight[0].y, objectPool[foe].yCel);
    }
}

// The flyers' type is credited with weapon values, so by the estimate they
// would win alone. Armed, they take the enemy flyer and the ground group that
// would lose goes back; unarmed (a transport), they can hit nothing in the
// block, and the ground group must not wait for them at the waypoint for good:
// it attacks.
TEST_F(IaAttackBasicTest, AGroupThatCanHitNothingNeverCountsAsWinningAlone) {
    for (const uint8_t flyersMask : {uint8_t(TARGET_AIR), uint8_t(0)}) {
        SCOPED_TRACE(testing::Message() << "the flyers' weapon mask " << int(flyersMask));
        freshWorld();
        knowAllBlocks();
        types_[4].weaponMask[0] = flyersMask;
        tTacticBasic t = tactic(7, 4, 1);
        ai().requestArmyBatch(t);
        const uint16_t ground = grant(t.veicReq[0], 20, 20);
        grant(t.veicReq[1], 21, 20);
        const uint16_t foe = place(6, kEnemy, 28, 26);
        place(4, kEnemy, 30, 26);  // an enemy flyer the armed flyers would take
        known(3, 3).hostileAir = 400;
        known(3, 3).hostileFireGround = 500;
        t.status = TACTIC_ENGAGED;
        t.xAtual = t.yAtual = 20;
        t.xDest = t.yDest = 28;
        t.inDest1 = t.inDest2 = 1;
        EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_ENGAGED);
        const std::vector<tOrder> orders = recorder.of(ground);
        ASSERT_EQ(orders.size(), 1u);
        if (flyersMask != 0) {
            EXPECT_EQ(orders[0].order, ORDEM_MOVE) << "back to the waypoint";
            EXPECT_EQ(orders[0].x, 20);
            EXPECT_EQ(t.inDest1, 0);
        } else {
            EXPECT_EQ(orders[0].order, ORDEM_ATTACK);
            EXPECT_EQ(orders[0].x, objectPool[foe].xCel);
            EXPECT_EQ(orders[0].y, objectPool[foe].yCel);
            EXPECT_EQ(t.inDest1, 1);
        }
    }
}

// The weapon values credit type 2 against air; whether its units fire at a
// flyer is the type's weapons' to say. An army sent at a flyer it cannot hit
// walked under it and stood idle there again on every tick, as long as the
// flyer lived, and the attack never moved on.
TEST_F(IaAttackBasicTest, AFlyerTheArmysWeaponsCannotReachIsNoTargetAndTheAdvanceGoesOn) {
    constexpr uint8_t kSurface = TARGET_GROUND | TARGET_BUILDING;
    for (const uint8_t mask : {uint8_t(kSurface | TARGET_AIR), kSurface}) {
        SCOPED_TRACE(testing::Message() << "weapon mask " << int(mask));
        freshWorld();
        knowAllBlocks();
        ai().difficulty = 0;  // no group goes back
        types_[2].weaponMask[0] = mask;
        tTacticBasic t = tactic(2, 2, 1);
        ai().requestArmyBatch(t);
        const uint16_t a = grant(t.veicReq[0], 20, 20);
        const uint16_t b = grant(t.veicReq[1], 21, 20);
        const uint16_t flyer = place(4, kEnemy, 28, 26);
        t.status = TACTIC_ENGAGED;
        t.xAtual = t.yAtual = 20;
        t.xDest = t.yDest = 28;
        t.inDest1 = t.inDest2 = 1;
        EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_ENGAGED);
        if (mask & TARGET_AIR) {
            for (uint16_t u : {a, b}) {
                ASSERT_EQ(recorder.of(u).size(), 1u) << u;
                EXPECT_EQ(recorder.of(u)[0].order, ORDEM_ATTACK);
                EXPECT_EQ(recorder.of(u)[0].x, objectPool[flyer].xCel);
                EXPECT_EQ(recorder.of(u)[0].y, objectPool[flyer].yCel);
            }
            EXPECT_EQ(t.xAtual, 20) << "the army fights in the block";
        } else {
            for (uint16_t u : {a, b})
                for (const tOrder& o : recorder.of(u))
                    EXPECT_FALSE(o.x == objectPool[flyer].xCel && o.y == objectPool[flyer].yCel) << "sent at the flyer";
            EXPECT_EQ(t.xAtual, 28) << "the destination counts as reached and the advance goes on";
        }
    }
}

TEST_F(IaAttackBasicTest, AnArmyStandingInThePositionsBlockIsDone) {
    tTacticBasic t = tactic(7, 4, 1);
    ai().requestArmyBatch(t);
    grant(t.veicReq[0], 36, 36);
    grant(t.veicReq[1], 37, 36);
    t.status = TACTIC_ENGAGED;
    t.xAtual = t.xDest = 36;
    t.yAtual = t.yDest = 36;
    t.inDest1 = t.inDest2 = 1;
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_DONE);
    EXPECT_EQ(army(t), 0);
    EXPECT_EQ(attackRequests(), 0);
    // No unit left: the engagement fails.
    tTacticBasic gone = tactic(7, 4, 1);
    ai().requestArmyBatch(gone);
    gone.status = TACTIC_ENGAGED;
    EXPECT_EQ(ai().runBasicAttack(gone, TACOP_STEP), TACTIC_FAILED);
}

// Transporters whose soldiers fell carry no weapon: the army gives up rather
// than stand engaged for the rest of the battle. One armed group keeps it on.
TEST_F(IaAttackBasicTest, AnArmyLeftWithoutAWeaponGivesTheAttackUp) {
    struct Case {
        const char* name;
        bool groundLeft;   // the type 7 unit is granted too
        uint8_t second;    // the type 4 units' second weapon mask
        bool engaged;
    };
    const Case cases[] = {
        {"an armed unit left", true, 0, true},
        {"only unarmed units left", false, 0, false},
        {"a unit armed only on its second weapon left", false, TARGET_AIR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshWorld();
        knowAllBlocks();
        types_[4].weaponMask[0] = 0;
        types_[4].weaponMask[1] = c.second;
        tTacticBasic t = tactic(7, 4, 1);
        ai().requestArmyBatch(t);
        if (c.groundLeft) grant(t.veicReq[0], 20, 20);
        grant(t.veicReq[1], 21, 20);
        t.status = TACTIC_ENGAGED;
        t.xAtual = t.yAtual = 20;
        t.xDest = t.yDest = 28;
        t.inDest1 = t.inDest2 = 1;
        EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), c.engaged ? TACTIC_ENGAGED : TACTIC_FAILED);
        EXPECT_EQ(attackRequests(), c.engaged ? 2 : 0) << "a failed army lets its units go";
    }
}

TEST_F(IaAttackBasicTest, TheAdvanceSendsBothGroupsAndWaitsForHalfOfEach) {
    tTacticBasic t = tactic(7, 4, 2);
    ai().requestArmyBatch(t);
    const uint16_t a = grant(t.veicReq[0], 10, 10);
    const uint16_t b = grant(t.veicReq[1], 10, 11);
    const uint16_t c = grant(t.veicReq[2], 11, 10);
    for (uint16_t u : {a, b}) objectPool[u].order.order = ORDEM_MOVE;  // busy elsewhere
    t.status = TACTIC_ENGAGED;
    t.xAtual = 12;
    t.yAtual = 12;
    t.xDest = 20;
    t.yDest = 12;
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_ENGAGED);
    for (uint16_t u : {a, b, c}) {
        ASSERT_EQ(recorder.of(u).size(), 1u) << u;
        EXPECT_EQ(recorder.of(u)[0].order, ORDEM_ATTACK);
        EXPECT_EQ(recorder.of(u)[0].x, 20);
        EXPECT_EQ(recorder.of(u)[0].y, 12);
    }
    EXPECT_EQ(t.inDest1 + t.inDest2, 2);
    EXPECT_EQ(t.xAtual, 12);  // none of group 1 has arrived: the army waits
    recorder.clear();
    for (uint16_t u : {a, b, c}) {
        objectPool[u].order.order = ORDEM_GUARD;
        objectPool[u].contOrders = 0;
    }
    EXPECT_EQ(ai().runBasicAttack(t, TACOP_STEP), TACTIC_ENGAGED);
    EXPECT_EQ(t.xAtual, 20);  // the waypoint is reached; the next one is chosen
    EXPECT_TRUE(recorder.orders().empty());
}

TEST_F(IaAttackBasicTest, AnAirArmyAdvancesOnlyWithinThreeBlocksOfItsTarget) {
    tTacticBasic t = tactic(4, 4, 1);
    t.position = positionAt(12, 12);
    t.xAtual = 6 * 8 + 4;
    t.yAtual = 6 * 8 + 4;
    EXPECT_EQ(ai().nextWaypoint(t, 2, 0, 0), 0);
    EXPECT_EQ(t.xDest, 12);  // no block in reach: the position itself
    EXPECT_EQ(t.reconMask[4 * 32 + 4], 1);
    EXPECT_EQ(t.reconMask[5 * 32 + 4], 0);
    t.xAtual = 5 * 8 + 4;
    t.yAtual = 5 * 8 + 4;
    EXPECT_EQ(ai().nextWaypoint(t, 2, 0, 0), 0);
    EXPECT_EQ(t.xDest / 8, 4);  // the one neighbour inside the mask
    EXPECT_EQ(t.yDest / 8, 4);
    // A block with hostile air units is a target block: it wins over a
    // nearer empty one and the advance reports it.
    known(4, 3).hostileAir = 50;
    t.xAtual = 4 * 8 + 4;
    t.yAtual = 4 * 8 + 4;
    EXPECT_EQ(ai().nextWaypoint(t, 2, 0, 0), 1);
    EXPECT_EQ(t.xDest / 8, 4);
    EXPECT_EQ(t.yDest / 8, 3);
    known(4, 3).hostileAir = 0;
    EXPECT_EQ(ai().nextWaypoint(t, 2, 0, 0), 0);
    EXPECT_EQ(t.xDest / 8, 3);  // the empty block nearest the target
    EXPECT_EQ(t.yDest / 8, 3);
}

// The weapon values credit the stalkers with air fire their weapon lacks. A
// block whose only enemies fly was a target block for them: led there, they
// found nothing to fight, were sent on towards the target, and were led back
// again on the next step, for good. Enemies on the ground, or a weapon that
// reaches the air, still make it one.
TEST_F(IaAttackBasicTest, ABlockWhoseOnlyEnemiesFlyIsATargetOnlyForAnArmyThatFiresAtTheAir) {
    constexpr uint16_t kStalker = 26;
    IaAttackWorld::army(kStalker, 250, 5, true, 350, TARGET_GROUND | TARGET_BUILDING);
    struct Case {
        const char* name;
        uint16_t type;
        bool air;  // the far block's enemies fly (else they stand on the ground)
        int32_t target;
    };
    for (const Case c : {Case{"ground weapons, enemies in the air", kStalker, true, 0},
                         Case{"ground weapons, enemies on the ground", kStalker, false, 1},
                         Case{"a weapon for the air, enemies in the air", 2, true, 1}}) {
        SCOPED_TRACE(c.name);
        knowAllBlocks();
        tTacticBasic t = tactic(c.type, c.type, 1);
        t.position = positionAt(6 * 8 + 4, 6 * 8 + 4);
        t.xAtual = t.yAtual = 4 * 8 + 4;
        std::memset(t.reconMask, 1, sizeof t.reconMask);  // the advance may enter every block
        (c.air ? known(3, 4).hostileAir : known(3, 4).hostileGround) = 50;
        EXPECT_EQ(ai().nextWaypoint(t, 2, 0, 0), c.target);
        // The far block with enemies, else the empty block nearest the target.
        EXPECT_EQ(t.xDest / 8, c.target ? 3 : 5);
        EXPECT_EQ(t.yDest / 8, c.target ? 4 : 5);
    }
}

// The saved record's counts bound the request lists it walks.
class IaAttackSaveTest : public AiFixture {
protected:
    void SetUp() override {
        AiFixture::SetUp();
        startAi({1});
    }
    std::vector<uint8_t> savedWith(int32_t strat, int slot, void (*damage)(tTacticBasic&)) {
        tDataIA& d = ai().dataIA[1];
        d.attack.curStrat = strat;
        tTacticBasic t{};
        t.num1 = 20;
        t.num2 = 12;
        t.numTr = 32;
        damage(t);
        std::memcpy(d.attack.tactic[slot], &t, sizeof t);
        std::vector<uint8_t> out;
        ai().save(out);
        return out;
    }
};

TEST_F(IaAttackSaveTest, ABasicAttackWhoseCountsPassTheListsIsRefused) {
    struct Case {
        const char* name;
        int32_t strat;
        int slot;
        void (*damage)(tTacticBasic&);
        int32_t loads;
    };
    const Case cases[] = {
        {"32 units and 32 moves", ATKSTRAT_BASIC, 0, [](tTacticBasic&) {}, 1},
        {"33 units", ATKSTRAT_BASIC, 0, [](tTacticBasic& t) { t.num2 = 13; }, 0},
        {"a negative count", ATKSTRAT_DOUBLE, 1, [](tTacticBasic& t) { t.num1 = -1; }, 0},
        // Each count is bounded before the two are added: their sum would overflow.
        {"two counts past any list", ATKSTRAT_BASIC, 0, [](tTacticBasic& t) { t.num1 = t.num2 = 0x7FFF0000; }, 0},
        {"33 moves", ATKSTRAT_MISSILE_BASIC, 1, [](tTacticBasic& t) { t.numTr = 33; }, 0},
        {"a request outside the pool", ATKSTRAT_BASIC_LOCK, 0, [](tTacticBasic& t) { t.trReq[31] = 4096; }, 0},
        {"the missile's record in slot 0", ATKSTRAT_MISSILE, 0, [](tTacticBasic& t) { t.num1 = 1000; }, 1},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = savedWith(c.strat, c.slot, c.damage);
        cIA target;
        target.init();
        EXPECT_EQ(target.load(bytes.data(), bytes.size()), c.loads) << c.name;
        std::memset(ai().dataIA[1].attack.tactic, 0, sizeof ai().dataIA[1].attack.tactic);
    }
}

}  // namespace
