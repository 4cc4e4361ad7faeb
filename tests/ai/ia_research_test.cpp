// The research module: its lab request, the research the lab is put on, the
// research budget, and the research theft it plans at the hardest difficulty.
#include <gtest/gtest.h>

#include "ia_modules_world.h"
#include "world/economy/research_advice.h"

namespace {

class ResearchModule : public IaModulesWorld {
protected:
    // The module started and holding a lab of the player's side.
    uint16_t startWithLab(uint16_t labType = 19) {
        mod(IAMOD_RES).st = 1;
        run(IAMOD_RES);
        lab = unit(labType, kAi, 20, 20);
        grant(IAMOD_RES, lab);
        run(IAMOD_RES);  // state 2 sees the lab granted
        recorder.clear();
        return lab;
    }
    void wish(int32_t k, uint8_t research, uint16_t prior) {
        mod(k).pesqMod.pesq = research;
        mod(k).pesqMod.prior = prior;
    }
    void labOn(int32_t goal, int32_t step, bool researching) {
        objectPool[lab].set<int32_t>(OFS_LAB_GOAL, goal);
        objectPool[lab].set<int32_t>(OFS_LAB_STEP, step);
        objectPool[lab].set<uint8_t>(OFS_LAB_RESEARCHING, researching ? 1 : 0);
    }
    // The research the lab was sent to, 0 when it got no orders; the stop
    // must come first.
    int32_t orderedResearch() {
        const std::vector<tOrder> o = recorder.of(lab);
        if (o.empty()) return 0;
        EXPECT_EQ(o.size(), 2u);
        EXPECT_EQ(o[0].order, ORDEM_STOP_RESEARCH);
        EXPECT_EQ(o[1].order, ORDEM_RESEARCH | ORDER_QUEUE_BEHIND);
        return o.size() == 2 ? o[1].obj : -1;
    }
    uint16_t lab = 0;
};

TEST_F(ResearchModule, StartsWithALabRequestOfItsSideAndAPassivePlayerNeverAsks) {
    struct Case {
        int32_t side;
        uint8_t level;
        int32_t st;
        uint16_t labType;
    };
    for (const Case c : {Case{0, IALEVEL_CONSERVATIVE, 2, 19}, Case{1, IALEVEL_AGGRESSIVE, 2, 44},
                         Case{0, IALEVEL_PASSIVE, 0, 0}}) {
        freshWorld(c.side);
        block().agLev = c.level;
        block().res.plFreeze[3] = 77;
        setTurn(900);
        mod(IAMOD_RES).st = 1;
        run(IAMOD_RES);
        EXPECT_EQ(mod(IAMOD_RES).st, c.st) << c.side;
        const std::vector<uint16_t> r = requests(IAMOD_RES);
        if (c.labType == 0) {
            EXPECT_TRUE(r.empty());
            continue;
        }
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(req(r[0]).tipo, c.labType);
        EXPECT_EQ(req(r[0]).request, IAREQ_FACTORY);
        EXPECT_EQ(mod(IAMOD_RES).prior, 75);
        EXPECT_EQ(mod(IAMOD_RES).period, 2);
        EXPECT_EQ(block().res.priorSteal, 500);
        EXPECT_EQ(block().res.tickSteal, 900);
        EXPECT_EQ(block().res.plFreeze[3], 0);
    }
}

TEST_F(ResearchModule, LabRequestIsAskedAgainAfterAFailureOrALoss) {
    openTree({{151, 40}});
    mod(IAMOD_RES).st = 1;
    run(IAMOD_RES);
    const uint16_t r = requests(IAMOD_RES).at(0);
    req(r).status = IAREQST_FAILED;
    req(r).x = 9;
    run(IAMOD_RES);
    EXPECT_EQ(req(r).status, IAREQST_DEFERRED);
    EXPECT_EQ(req(r).timeOut, 15);
    EXPECT_EQ(req(r).x, 0);
    EXPECT_EQ(mod(IAMOD_RES).st, 2);

    lab = unit(19, kAi, 20, 20);
    grant(IAMOD_RES, lab);
    run(IAMOD_RES);
    EXPECT_EQ(mod(IAMOD_RES).st, 3);
    // The lab is destroyed while held: back to waiting, asked again at once.
    req(r).status = IAREQST_FINISHED;
    req(r).timeOut = 4;
    run(IAMOD_RES);
    EXPECT_EQ(mod(IAMOD_RES).st, 2);
    EXPECT_EQ(req(r).status, IAREQST_WAITING);
    EXPECT_EQ(req(r).timeOut, 0);
}

TEST_F(ResearchModule, LabGoesToTheStrongestWishOrToStrictlyBetterAdvice) {
    // Open researches with their advice priorities (the advice's scores).
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> open;
        std::vector<std::pair<int32_t, uint16_t>> wishes;  // module, priority
        int32_t expected;
    };
    const Case cases[] = {
        {"a wish above the advice", {{120, 30}, {121, 5}}, {{5, 40}}, 121},
        {"equal wishes: the lower module", {{120, 1}, {121, 1}, {122, 1}}, {{6, 40}, {4, 40}}, 120},
        {"advice equal to the wish does not replace it", {{120, 40}, {121, 1}}, {{5, 40}}, 121},
        {"advice above the wish replaces it", {{120, 41}, {121, 1}}, {{5, 40}}, 120},
        {"a completed wish is ignored", {{120, 30}}, {{5, 90}}, 120},
        {"no wish: the advice", {{132, 12}, {133, 11}}, {}, 132},
    };
    for (const Case& c : cases) {
        freshWorld(0);
        openTree(c.open);
        startWithLab();
        labOn(0, 0, false);
        // Module k wishes research 116 + k (4 -> 120, 5 -> 121, 6 -> 122).
        for (const auto& [k, prior] : c.wishes) wish(k, uint8_t(116 + k), prior);
        run(IAMOD_RES);
        EXPECT_EQ(orderedResearch(), c.expected) << c.what;
        EXPECT_EQ(mod(IAMOD_RES).st, 3) << c.what;
    }
}

TEST_F(ResearchModule, ALabNearlyDoneIsNotRedirectedAndOneOnTheGoalGetsNoOrders) {
    openTree({{120, 1}, {121, 1}});
    startWithLab();
    wish(5, 121, 40);
    // Research 120 at 90 % (progress 90 of 100 credits).
    researchTree->setProgress(120, 90 << 16, kAi);
    labOn(120, 120, true);
    run(IAMOD_RES);
    EXPECT_EQ(orderedResearch(), 0);
    researchTree->setProgress(120, 89 << 16, kAi);
    run(IAMOD_RES);
    EXPECT_EQ(orderedResearch(), 121);
    recorder.clear();
    labOn(121, 121, true);
    run(IAMOD_RES);
    EXPECT_EQ(orderedResearch(), 0);
}

TEST_F(ResearchModule, SwitchesOffWhenNothingIsLeft) {
    openTree({});
    startWithLab();
    run(IAMOD_RES);
    EXPECT_EQ(mod(IAMOD_RES).st, 0);
    EXPECT_TRUE(requests(IAMOD_RES).empty());
    EXPECT_TRUE(recorder.orders().empty());
}

TEST_F(ResearchModule, BudgetLevelFollowsIncomeWishesAndFullBudgetResearch) {
    // Price 100 over 10 turns: an average research rate of 3,000 a minute.
    struct Case {
        const char* what;
        bool full, wished;
        int32_t income, credits, refineRate;
        int32_t level;
    };
    const Case cases[] = {
        {"full budget research", true, false, 0, 0, 0, 100},
        {"wished: half the income's share", false, true, 3000, 0, 0, 50},
        {"wished: at least 10", false, true, 0, 0, 0, 10},
        {"wished: at most 100", false, true, 90000, 0, 0, 100},
        {"rich and earning: the wished share", false, false, 3000, 5000, 300, 50},
        {"earning below the refinery's pace", false, false, 3000, 5000, 3000, 20},
        {"not enough spare credits", false, false, 3000, 1999, 0, 20},
        {"the lower share has no floor", false, false, 1000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        freshWorld(0);
        openTree({{151, 1}});
        // 300 x rate / 90: a refine rate of 300 asks an income of 1,000.
        types_[17].setU32At(432, uint32_t(c.refineRate));
        setIncome(c.income);
        setCredits(c.credits);
        EXPECT_EQ(ai().researchBudgetLevel(c.full, c.wished), c.level) << c.what;
    }
    // A tree with no average rate (all free) gives the whole budget.
    freshWorld(0);
    openTree({{151, 1}}, 0);
    ASSERT_EQ(researchTree->averageRate(), 0);
    setIncome(500);
    EXPECT_EQ(ai().researchBudgetLevel(false, true), 100);
    EXPECT_EQ(ai().researchBudgetLevel(false, false), 100);
}

// The lab stands still (level 0) while the credits the scheduler holds back
// (the works' committed credits, the request it saves for, the producer a
// request waits for) are not paid
// within ten income windows (600 player ticks) at the balance; a lab already
// standing still stays so until they are there; a full-budget research is
// not held back. Otherwise the wished share (10 here).
TEST_F(ResearchModule, TheLabStandsStillWhileWhatTheSchedulerHoldsBackIsNotPaidWithinTenWindows) {
    struct Case {
        const char* what;
        int32_t balance, credits, commit;
        uint16_t saving;       // a credit request of the gathering module, 0 none
        int32_t levelBefore;
        uint8_t research;
        int32_t level;
        uint16_t factoryPrice = 0;  // a soldier asked for, whose factory the player lacks; 0 none
    } const cases[] = {
        {"nothing held back", 100, 0, 0, 0, 100, 151, 10},
        {"a saving paid in 600 ticks", 100, 0, 0, 1000, 100, 151, 10},
        {"a saving paid in 601 ticks", 100, 0, 0, 1002, 100, 151, 0},
        {"a saving and no balance", 0, 0, 0, 20, 100, 151, 0},
        {"committed credits paid in 601 ticks", 100, 0, 1002, 0, 100, 151, 0},
        {"committed credits there", 100, 500, 500, 0, 100, 151, 10},
        {"standing still: until the saving is there", 100, 0, 0, 1000, 0, 151, 0},
        {"standing still: the saving is there", 100, 1000, 0, 1000, 0, 151, 10},
        {"a full-budget research", 0, 0, 1002, 20, 100, 47, 100},
        {"a producer waited for, paid in 600 ticks", 100, 0, 0, 0, 100, 151, 10, 1000},
        {"a producer waited for, paid in 601 ticks", 100, 0, 0, 0, 100, 151, 0, 1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshWorld(0);
        // Price 100 over 10 turns: an average rate of 3,000 a minute, so an
        // income of 600 wishes 10 %.
        openTree({{151, 1}, {47, 1}});
        startWithLab();
        setWindows(600, 600 - c.balance);
        setCredits(c.credits);
        block().commitCred = c.commit;
        if (c.saving != 0) {
            mod(IAMOD_GATHER).st = 1;
            mod(IAMOD_GATHER).prior = 95;
            tIaStep t = requestOf(IAREQ_CREDITS, 1, 0);
            t.credits = c.saving;
            file(IAMOD_GATHER, t);
        }
        if (c.factoryPrice != 0) {
            types_[13].price = c.factoryPrice;
            mod(IAMOD_ATTACK).st = 15;
            mod(IAMOD_ATTACK).prior = 60;
            file(IAMOD_ATTACK, requestOf(IAREQ_WORKER, 1, 2));
        }
        wish(5, c.research, 40);
        table_->state(kAi)->res = c.levelBefore;
        run(IAMOD_RES);
        EXPECT_EQ(table_->state(kAi)->res, c.level);
    }
}

TEST_F(ResearchModule, PuttingTheLabOnAFullBudgetResearchSetsTheLevelTo100) {
    openTree({{47, 1}, {120, 1}});
    startWithLab();
    setIncome(0);
    wish(5, 47, 40);
    run(IAMOD_RES);
    EXPECT_EQ(orderedResearch(), 47);
    EXPECT_EQ(researchLevel(), 100);
    recorder.clear();
    wish(5, 120, 40);
    run(IAMOD_RES);
    EXPECT_EQ(orderedResearch(), 120);
    EXPECT_EQ(researchLevel(), 10);  // wished, no income: the floor
}

class ResearchTheft : public ResearchModule {
protected:
    void SetUp() override {
        ResearchModule::SetUp();
        openTree({{151, 1}});
        for (int32_t p : {kRival, kFriend}) {
            meet(p);
            table_->state(p)->stats[55].words[6] = 12;  // every object, total alive
        }
        ASSERT_NE(table_->statistic(STAT_TOTAL, 55, kRival), 0);
        mod(IAMOD_RES).st = 1;
        setTurn(1000);
        run(IAMOD_RES);
        setTurn(1000 + 1800);
    }
    tIaIntelWish& theft() { return mod(IAMOD_RES).intelMod; }
};

TEST_F(ResearchTheft, EqualTargetsAreDrawnOnceUnequalOnesNotAtAll) {
    // Both enemies: value = own spy level - their counter level, equal.
    stance(kAi, kFriend, STATUS_ENEMY);
    RndDrawCounter draws;
    ai().planResearchTheft();
    EXPECT_EQ(draws.count(), 1);
    EXPECT_EQ(theft().tipo, SPYOP_RESEARCH);
    EXPECT_TRUE(theft().plAlvo == kRival || theft().plAlvo == kFriend);
    EXPECT_EQ(theft().prior, 500);  // a new wish starts at the base priority
    // The ally's value is the time since its freeze: 1 and 2 differ.
    theft().tipo = IA_NO_INTEL_WISH;
    stance(kAi, kFriend, STATUS_ALLY);
    stance(kAi, kRival, STATUS_ALLY);
    block().res.plFreeze[kRival] = 5;
    block().res.plFreeze[kFriend] = 6;
    draws.reset();
    ai().planResearchTheft();
    EXPECT_EQ(draws.count(), 0);
    EXPECT_EQ(theft().plAlvo, kRival);
}

TEST_F(ResearchTheft, OnlyTheHardestDifficultyPlansAndOnlyAfterTheGap) {
    for (int32_t difficulty : {0, 1}) {
        ai().difficulty = difficulty;
        ai().planResearchTheft();
        EXPECT_EQ(theft().tipo, IA_NO_INTEL_WISH) << difficulty;
    }
    ai().difficulty = 2;
    setTurn(1000 + 1799);
    ai().planResearchTheft();
    EXPECT_EQ(theft().tipo, IA_NO_INTEL_WISH);
    // Robot side: the robot operation, against a robot player only.
    setSide(kAi, 1);
    setSide(kRival, 1);
    setTurn(1000 + 1800);
    ai().planResearchTheft();
    EXPECT_EQ(theft().tipo, SPYOP_RESEARCH_RB);
    EXPECT_EQ(theft().plAlvo, kRival);
}

TEST_F(ResearchTheft, TargetThatStopsQualifyingLosesTheWish) {
    stance(kAi, kFriend, STATUS_ENEMY);
    table_->state(kFriend)->battleStatus = PLSTATUS_LOST;
    ai().planResearchTheft();
    ASSERT_EQ(theft().plAlvo, kRival);
    struct Case {
        const char* what;
        void (*spoil)(cPlayerTable&);
    };
    const Case cases[] = {
        {"defeated", [](cPlayerTable& t) { t.state(kRival)->battleStatus = PLSTATUS_LOST; }},
        {"hidden", [](cPlayerTable& t) { t.info(kRival)->hidden = 1; }},
        {"no objects left", [](cPlayerTable& t) { t.state(kRival)->stats[55].words[6] = 0; }},
        {"other side", [](cPlayerTable& t) { t.info(kRival)->side = 1; }},
    };
    for (const Case& c : cases) {
        theft().tipo = SPYOP_RESEARCH;
        theft().plAlvo = kRival;
        theft().st = 0;
        table_->state(kRival)->battleStatus = PLSTATUS_PLAYING;
        table_->info(kRival)->hidden = 0;
        table_->info(kRival)->side = 0;
        table_->state(kRival)->stats[55].words[6] = 12;
        c.spoil(*table_);
        ai().planResearchTheft();
        EXPECT_EQ(theft().tipo, IA_NO_INTEL_WISH) << c.what;
    }
}

TEST_F(ResearchTheft, WaitingRaisesThePriorityAnAnswerResetsIt) {
    stance(kAi, kFriend, STATUS_ENEMY);
    table_->state(kFriend)->battleStatus = PLSTATUS_LOST;
    ai().planResearchTheft();
    ASSERT_EQ(theft().tipo, SPYOP_RESEARCH);
    // Waiting: 500 + elapsed x 700 / 1800, at most 1,200, in 64 bits.
    block().res.tickSteal = 1000;
    setTurn(1900);
    ai().planResearchTheft();
    EXPECT_EQ(block().res.priorSteal, 850);
    EXPECT_EQ(theft().prior, 500);  // written to the wish only once the gap has passed
    block().res.tickSteal = -2000000000;
    setTurn(2000000000);
    ai().planResearchTheft();
    EXPECT_EQ(theft().prior, 1200);
    // Answered: the wish goes, the next one waits 1,800 ticks again.
    theft().st = 1;
    setTurn(5000);
    ai().planResearchTheft();
    EXPECT_EQ(theft().tipo, IA_NO_INTEL_WISH);
    EXPECT_EQ(block().res.tickSteal, 5000);
    EXPECT_EQ(block().res.priorSteal, 500);
    // A frozen target is left alone until its freeze ends.
    block().res.plFreeze[kRival] = 9000;
    setTurn(6800);
    ai().planResearchTheft();
    EXPECT_EQ(theft().tipo, IA_NO_INTEL_WISH);
    setTurn(9000);
    ai().planResearchTheft();
    EXPECT_EQ(theft().plAlvo, kRival);
}

// A player that knows no site switches on its reconnaissance first; with its
// scout type still locked it asks for the scout's research, which switches the
// research module on, and asks for no scout it cannot have. Once researched,
// the scout is asked for and the wish withdrawn.
TEST_F(ResearchModule, ALockedScoutTypeIsResearchedFirstAndNeverRequested) {
    struct Case {
        int32_t side;
        uint16_t scout;
        int32_t research;
    };
    for (const Case c : {Case{0, 8, 17}, Case{1, 32, 97}}) {
        SCOPED_TRACE(c.side);
        freshWorld(c.side);
        openTree({{c.research, 40}});
        block().agLev = IALEVEL_EXPANSIONIST;
        ai().difficulty = 0;  // the script files no requests of its own
        mod(IAMOD_SCRIPT).st = 100;
        mod(IAMOD_RECON).st = 1;
        run(IAMOD_RECON);
        run(IAMOD_RECON);
        EXPECT_TRUE(requests(IAMOD_RECON).empty()) << "no request for a locked scout";
        EXPECT_EQ(block().recon.stScout, 0);
        EXPECT_EQ(mod(IAMOD_RECON).pesqMod.pesq, c.research);
        EXPECT_GT(mod(IAMOD_RECON).pesqMod.prior, 40);
        EXPECT_EQ(mod(IAMOD_RES).st, 0);
        run(IAMOD_SCRIPT);
        EXPECT_NE(mod(IAMOD_RES).st, 0) << "the wish switches research on without a site";

        researchTree->completeResearch(c.research, kAi);
        run(IAMOD_RECON);
        ASSERT_EQ(requests(IAMOD_RECON).size(), 1u);
        EXPECT_EQ(req(requests(IAMOD_RECON)[0]).tipo, c.scout);
        EXPECT_EQ(mod(IAMOD_RECON).pesqMod.pesq, 0);
    }
}

// While its type is locked the scout is never asked for, whatever else holds;
// its research is wished for, outbidding the lab's own advice by 300, only
// while the player gathers nothing and knows no free site.
TEST_F(ResearchModule, ALockedScoutIsNeverRequestedAndItsResearchIsWishedOnlyWhenNothingElseLeadsOn) {
    struct Case {
        const char* name;
        bool freeSite, ownSite, gathering;
        bool wished;
        bool scoutAtHand;  // a free unit of the locked type: the pool can give it, so it is asked for
    };
    const Case cases[] = {
        {"nothing known, nothing gathered", false, false, false, true, false},
        {"a free site known", true, false, false, false, false},
        {"its own site known", false, true, false, false, false},
        {"gathering", false, false, true, false, false},
        {"a free scout at hand", false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshWorld(0);
        openTree({{17, 40}, {60, 200}});
        block().agLev = IALEVEL_EXPANSIONIST;
        ai().difficulty = 0;
        tPlayerState& s = *table_->state(kAi);
        s.numOreList = c.freeSite || c.ownSite ? 1 : 0;
        s.oreList[0] = tOreSite{0, 0, 255, uint8_t(c.ownSite ? kAi : PLAYER_NEUTRAL), 10, 11, 0, 10};
        if (c.gathering) {
            const uint16_t site = file(IAMOD_GATHER, tIaStep{});
            req(site).status = IAREQST_GRANTED;
            block().gather.numWork = 1;
            block().gather.workList[0].tipoConstr = 17;
            block().gather.workList[0].nReq[0] = site;
        }
        if (c.scoutAtHand) unit(8, kAi, 40, 40);
        mod(IAMOD_RECON).st = 1;
        for (int pass = 0; pass < 3; ++pass) {
            setTurn(2000 * pass);
            run(IAMOD_RECON);
            if (!c.scoutAtHand) {
                EXPECT_TRUE(requests(IAMOD_RECON).empty()) << "pass " << pass;
            }
        }
        EXPECT_EQ(requests(IAMOD_RECON).size(), c.scoutAtHand ? 1u : 0u);
        EXPECT_EQ(block().recon.stScout, c.scoutAtHand ? 1 : 0);
        EXPECT_EQ(mod(IAMOD_RECON).pesqMod.pesq, c.wished ? 17 : 0);
        if (c.wished) {
            EXPECT_EQ(mod(IAMOD_RECON).pesqMod.prior, researchScore(17, kAi) + 300);
        }
    }
}

}  // namespace
