// The diplomacy module: player strengths, which computer sides may ally and
// when the weakest pair does, and the tribute shares paid to needy allies.
#include "ia_upkeep_world.h"

namespace {

class IaDiplo : public IaUpkeepWorld {
protected:
    // What the player may spend becomes `credits` (negative too).
    void money(int32_t p, int32_t credits) { players->info(p)->credits += credits - economy_->available(p); }
    void stat(int32_t p, int32_t row, uint16_t n) { players->state(p)->stats[row].words[6] = n; }
    // A table of `n` players, all computer players and mutual enemies.
    void players4(int32_t n) {
        table_->release();
        ASSERT_EQ(table_->allocate(n), 1);
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) table_->setStance(a == b ? STATUS_ALLY : STATUS_ENEMY, b, a);
        std::vector<int32_t> all;
        for (int p = 0; p < n; ++p) all.push_back(p);
        startAi(all, 2);
        ai().curIa = kAi;
    }
};

TEST_F(IaDiplo, StrengthSumsSitesMoneyArmyAndBuildingsEachCapped) {
    tPlayerState& s = *players->state(kAi);
    s.numOreList = 3;
    s.oreList[0] = tOreSite{0, 0, 255, kAi, 5, 5, 0, 100};   // kind 0: 100 x 90 / 60 = 150
    s.oreList[1] = tOreSite{0, 0, 255, kAi, 6, 5, 3, 200};   // kind 3: no rate, worth nothing
    s.oreList[2] = tOreSite{0, 0, 255, 1, 7, 5, 1, 200};     // another owner's
    money(kAi, 37500);                                       // 1000
    stat(kAi, STATROW_GROUND, 60);
    stat(kAi, STATROW_AIR, 15);                              // 75 of 150: 1000
    stat(kAi, STATROW_BUILDINGS, 150);                       // capped: 1000
    money(1, 80000);                                         // capped: 2000
    stat(1, STATROW_GROUND, 50);                             // robot side: 50 of 100
    setSide(1, 1);
    money(2, 0);
    players->state(2)->battleStatus = PLSTATUS_LOST;
    int32_t allied[8], value[8];
    ai().diploStrength(allied, value);
    EXPECT_EQ(value[kAi], 600 + 1000 + 1000 + 1000);
    EXPECT_EQ(value[1], 2000 + 1000);
    EXPECT_EQ(value[2], 0) << "out of the battle";
    // Player 0 is allied with 2 and at war with 1.
    EXPECT_EQ(allied[kAi], value[kAi] + value[2]);
    EXPECT_EQ(allied[1], value[1]);
    // A neutral counts half.
    stance(0, 1, STATUS_NEUTRAL);
    ai().diploStrength(allied, value);
    EXPECT_EQ(allied[1], value[1] + value[kAi] / 2);

    s.oreList[0].siteB = 250;                                // 375 ... 600 x 2000 x 0.002 = 1500
    s.oreList[1].siteA = 0;
    s.oreList[1].siteB = 200;                                // + 300 = 675 > 500: 2000
    ai().diploStrength(allied, value);
    EXPECT_EQ(value[kAi], 2000 + 1000 + 1000 + 1000);
}

TEST_F(IaDiplo, OnlyComputerSidesWithoutHumanOrLockedFriendsAndTwoEnemiesEachMayAlly) {
    struct Case {
        const char* what;
        void (*change)(cPlayerTable&);
        bool allowed;
    };
    const Case cases[] = {
        {"all computer players", nullptr, true},
        {"a's friend is a person", [](cPlayerTable& t) { t.info(2)->kind = PLKIND_HUMAN; }, false},
        {"a's friend is locked", [](cPlayerTable& t) { t.state(2)->diplomacyLocked = 1; }, false},
        {"a's hidden friend is a person", [](cPlayerTable& t) { t.info(2)->kind = PLKIND_HUMAN; t.info(2)->hidden = 1; }, true},
        {"a is locked", [](cPlayerTable& t) { t.state(0)->diplomacyLocked = 1; }, false},
        {"a and b are not at war",
         [](cPlayerTable& t) {
             t.setStance(STATUS_NEUTRAL, 1, 0);
             t.setStance(STATUS_NEUTRAL, 0, 1);
         },
         false},
        {"a's second enemy left", [](cPlayerTable& t) { t.state(3)->battleStatus = PLSTATUS_LOST; }, false},
    };
    for (const Case& c : cases) {
        players4(4);
        // Player 2 is player 0's friend; player 3 everybody's enemy.
        stance(0, 2, STATUS_ALLY);
        if (c.change) c.change(*table_);
        // The levels follow the kinds the case left.
        std::vector<int32_t> computers;
        for (int p = 0; p < 4; ++p)
            if (table_->info(p)->kind == PLKIND_COMPUTER) computers.push_back(p);
        const uint8_t hidden = table_->info(2)->hidden;
        startAi(computers, 2);
        if (c.change) c.change(*table_);
        table_->info(2)->hidden = hidden;
        EXPECT_EQ(ai().canFormAlliance(0, 1), c.allowed) << c.what;
    }
}

TEST_F(IaDiplo, TheWeakestPairAlliesAgainstTheStrongestWhenTheGapHasHadItsTime) {
    // Strengths 200, 400 and 2000 from money alone; threshold: 9000 - (2000 - 200) / 2 = 8100.
    struct Case {
        int32_t turn;
        int32_t actor;
        int32_t strongest;
        bool allied;
    };
    const Case cases[] = {{8099, 0, 75000, false}, {8100, 0, 75000, true}, {8100, 1, 75000, false},
                          {30000, 0, 22500, false}};
    // The local player watches from the strongest side: no sight is shared.
    multi_->localPlayer = 2;
    for (const Case& c : cases) {
        players4(3);
        money(0, 7500);
        money(1, 15000);
        money(2, c.strongest);
        setTurn(c.turn);
        ai().curIa = c.actor;
        startModule(IAMOD_DIPLO);
        ai().runModule(IAMOD_DIPLO);
        EXPECT_EQ(players->relation(0, 1) == STATUS_ALLY, c.allied) << c.turn << " actor " << c.actor;
        EXPECT_EQ(players->relation(0, 2), STATUS_ENEMY);
    }
}

TEST_F(IaDiplo, TributeSharesStayWithinTheBudgetInMultiplesOfAHundred) {
    stance(0, 1, STATUS_ALLY);
    struct Case {
        int32_t own;
        int32_t ally1, ally2;
        int32_t budget;  // the credit request, 0 none
        int32_t share1, share2;
    };
    const Case cases[] = {
        {10999, 0, 0, 0, 0, 0},                 // surplus 9999: no cycle
        {11000, 5000, 5000, 0, 0, 0},           // needs exactly 4000: nothing to give
        {11000, 5000, 0, 1500, 0, 1500},        // surplus 10000: budget 1500
        // Shares of 50 x 1500 / 5050 = 14 and 1485: the first is cut to 0 and
        // both remainders leave the budget.
        {11000, 4950, 0, 1500 - 14 - 85, 0, 1400},
        // One ally's need is -100,000: the 64-bit products keep both shares
        // inside the capped budget of 65,000.
        {500000, 0, -99000, 65000 - 81 - 18, 2900, 62000},
    };
    for (const Case& c : cases) {
        restart(0, 2);
        startModule(IAMOD_DIPLO);
        money(kAi, c.own);
        money(1, c.ally1);
        money(2, c.ally2);
        setTurn(100);
        ai().runModule(IAMOD_DIPLO);
        const tIaDiploData& d = block().diplo;
        if (c.budget == 0) {
            EXPECT_EQ(d.credSt, 0) << c.own;
            EXPECT_EQ(d.credFreeze, 850) << c.own;
            continue;
        }
        ASSERT_EQ(d.credSt, 1) << c.own;
        EXPECT_EQ(req(d.credReq).request, IAREQ_CREDITS);
        EXPECT_EQ(req(d.credReq).credits, c.budget) << c.own;
        EXPECT_EQ(d.credPl[1], c.share1) << c.own;
        EXPECT_EQ(d.credPl[2], c.share2) << c.own;
        EXPECT_LE(int64_t(d.credPl[1]) + d.credPl[2], req(d.credReq).credits);
    }
}

TEST_F(IaDiplo, AGrantedTributeIsPaidToAlliesStillInTheBattle) {
    stance(0, 1, STATUS_ALLY);
    startModule(IAMOD_DIPLO);
    money(kAi, 20000);
    money(1, 0);
    money(2, 1000);
    setTurn(10);
    ai().runModule(IAMOD_DIPLO);
    const tIaDiploData& d = block().diplo;
    ASSERT_EQ(d.credSt, 1);
    const int32_t share1 = d.credPl[1], share2 = d.credPl[2];
    ASSERT_GT(share1, 0);
    ASSERT_GT(share2, 0);
    players->state(2)->battleStatus = PLSTATUS_LOST;  // left between reservation and payment
    req(d.credReq).status = IAREQST_GRANTED;
    ai().runModule(IAMOD_DIPLO);
    EXPECT_EQ(d.credSt, 0);
    EXPECT_EQ(d.credFreeze, 760);
    EXPECT_EQ(economy_->available(1), share1);
    EXPECT_EQ(economy_->available(2), 1000);
    EXPECT_EQ(economy_->available(kAi), 20000 - share1);
    EXPECT_TRUE(requestsOf(IAMOD_DIPLO).empty());
}

}  // namespace
