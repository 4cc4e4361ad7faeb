// The computer player's scheduler: slot rotation, module periods, request
// time-outs, and the script module's requests and module switching.
#include "ai_fixture.h"

namespace {

class IaScheduleTest : public AiFixture {
protected:
    // n ticks of every slot.
    void playerTicks(int n) {
        for (int i = 0; i < n * IA_PLAYERS; ++i) ai().tick();
    }
    tDataIA& block(int p) { return ai().dataIA[p]; }
    std::vector<uint16_t> scriptRequests(int p) {
        std::vector<uint16_t> out;
        for (uint16_t r = block(p).mod[IAMOD_SCRIPT].ptReq; r != 0; r = ai().reqList[r].next) out.push_back(r);
        return out;
    }
    // Requests of the pool in use by the script module's lists alone (the
    // other modules file their own once they run).
    int32_t poolUsedByScript(int p) {
        int32_t others = 0;
        for (int k = IAMOD_RES; k < IA_MODULES; ++k) others += block(p).mod[k].numReq;
        return ai().totalReq - others;
    }
    // A free resource site on the ground layer of the map.
    void freeSite(int x, int y) {
        types_[255].kind = TYPEKIND_OTHER;
        types_[255].ground = 1;
        unit(255, PLAYER_NEUTRAL, x, y);
    }
    // The gathering module holds a granted request for a refinery: the
    // condition the script module waits for to switch most modules on.
    void grantGathering(int p) {
        const uint16_t r = ai().addRequest(p, IAMOD_GATHER, requestOf(IAREQ_BUILD, 3, 17));
        ai().reqList[r].status = IAREQST_GRANTED;
        block(p).gather.workList[0] = {{r}, 40, 40, 17};
        block(p).gather.numWork = 1;
    }
};

TEST_F(IaScheduleTest, EachTickServesTheNextSlotAndOnlyActiveSlotsCountTheirTicks) {
    startAi({1}, 0);
    ai().tick();
    EXPECT_EQ(ai().curIa, 0);
    EXPECT_EQ(block(0).contPer, 0);
    ai().tick();
    EXPECT_EQ(ai().curIa, 1);
    EXPECT_EQ(block(1).contPer, 1);
    for (int i = 0; i < 6; ++i) ai().tick();
    EXPECT_EQ(ai().curIa, 7);
    ai().tick();
    EXPECT_EQ(ai().curIa, 0);
    playerTicks(2);
    EXPECT_EQ(block(1).contPer, 3);
}

TEST_F(IaScheduleTest, AModuleRunsOnlyOnPlayerTicksThatAreMultiplesOfItsPeriod) {
    startAi({0}, 0);
    block(0).mod[IAMOD_SCRIPT].st = 0;
    // No module has number 13: its first dispatch switches it off.
    block(0).mod[13].st = 1;
    block(0).mod[13].period = 3;
    playerTicks(2);
    EXPECT_EQ(block(0).mod[13].st, 1);
    playerTicks(1);
    EXPECT_EQ(block(0).mod[13].st, 0);
}

TEST_F(IaScheduleTest, TheScriptModuleStartsThenSwitchesOnWhatNeedsNoResources) {
    setSide(0, 0);
    startAi({0}, 0);
    freeSite(30, 30);  // gathering is to be had
    playerTicks(1);
    const tIaModule& script = block(0).mod[IAMOD_SCRIPT];
    EXPECT_EQ(script.st, 100);
    EXPECT_EQ(script.period, 2);
    EXPECT_EQ(script.prior, 80);
    playerTicks(1);
    // Switched on and, in the same tick, through their first runs.
    const int32_t want[IAMOD_COUNT] = {100, 0, 0, 9, 11, 12, 0, 0, 14, 0, 0, 17};
    for (int k = 1; k < IAMOD_COUNT; ++k) EXPECT_EQ(block(0).mod[k].st, want[k]) << "module " << k;
    EXPECT_EQ(block(0).mod[IAMOD_DIPLO].period, 10);
    EXPECT_EQ(block(0).mod[IAMOD_GATHER].prior, 95);
    EXPECT_TRUE(scriptRequests(0).empty());  // difficulty 0 places nothing
}

// A map without a free site where the player has no site of its own gives
// nothing to gather: research, attack and disposal do not wait for it. A site
// work of its own still under way (nothing granted yet) is something to gather.
TEST_F(IaScheduleTest, WithNothingToGatherTheModulesThatWaitForGatheringGoOn) {
    struct Case {
        const char* name;
        bool freeSite, ownWork;
    };
    // The free site stays on the map: it comes last.
    for (const Case c : {Case{"no site", false, false}, Case{"a site work of its own", false, true},
                         Case{"a free site", true, false}}) {
        SCOPED_TRACE(c.name);
        setSide(0, 0);
        startAi({0}, 0);
        if (c.freeSite) freeSite(30, 30);
        playerTicks(1);
        if (c.ownWork) {
            block(0).gather.workList[0] = {{0}, 40, 40, 17};
            block(0).gather.numWork = 1;
        }
        ai().curIa = 0;
        EXPECT_EQ(ai().nothingToGather(), !c.freeSite && !c.ownWork);
        playerTicks(1);
        for (int k : {IAMOD_RES, IAMOD_ATTACK, IAMOD_GARBAGE})
            EXPECT_EQ(block(0).mod[k].st != 0, !c.freeSite && !c.ownWork) << "module " << k;
    }
}

// A standalone site counts as gathering once its fourth gatherer is granted.
// A site worked by three whose fourth waits for money that never comes (no
// credits, no income) kept research, attack and disposal off for the rest of
// the battle; the script now switches them on. With the money for the
// gatherer, or the gatherer under way, the script still waits for it.
TEST_F(IaScheduleTest, AGatheringWaitingForMoneyThatWillNotComeLetsTheModulesThatWaitForItGoOn) {
    struct Case {
        const char* name;
        int32_t credits;
        uint8_t fourth;  // the fourth gatherer's request status
        bool on;
    };
    for (const Case c : {Case{"no money for the fourth gatherer", 0, IAREQST_WAITING, true},
                         Case{"the money for it", 100000, IAREQST_WAITING, false},
                         Case{"the fourth gatherer under way", 0, IAREQST_TAKEN, false}}) {
        SCOPED_TRACE(c.name);
        setSide(0, 0);
        startAi({0}, 0);
        freeSite(30, 30);  // there is something to gather
        types_[1].price = 500;
        economy_->debit(0, economy_->available(0) - c.credits, CRED_NONE);
        playerTicks(1);
        tIaGatherWork work{};
        work.x = work.y = 40;
        work.tipoConstr = 16;
        for (int k = 0; k < 5; ++k) {  // the site building, then gatherers 1..4 in slots 2..5
            const uint16_t r = ai().addRequest(0, IAMOD_GATHER, requestOf(k == 0 ? IAREQ_BUILD : IAREQ_UNIT, uint16_t(k + 1), k == 0 ? 16 : 1));
            ai().reqList[r].status = k < 4 ? IAREQST_GRANTED : c.fourth;
            work.nReq[k == 0 ? 0 : k + 1] = r;
        }
        block(0).gather.workList[0] = work;
        block(0).gather.numWork = 1;
        ai().curIa = 0;
        ASSERT_FALSE(ai().gatherRunning());
        ASSERT_FALSE(ai().nothingToGather());
        playerTicks(1);
        for (int k : {IAMOD_RES, IAMOD_ATTACK, IAMOD_GARBAGE})
            EXPECT_EQ(block(0).mod[k].st != 0, c.on) << "module " << k;
    }
}

TEST_F(IaScheduleTest, LevelsKeepModulesOff) {
    struct Case {
        uint8_t level;
        int32_t script, recon, attack, defAux;
    };
    const Case cases[] = {
        {IALEVEL_PASSIVE, 0, 0, 0, 0},
        {IALEVEL_CONSERVATIVE, 0, 0, 0, 13},
        {IALEVEL_EXPANSIONIST, 0, 9, 0, 13},
        {IALEVEL_AGGRESSIVE, 0, 9, 15, 13},
    };
    for (const Case& c : cases) {
        startAi({0}, 0);
        block(0).agLev = c.level;
        grantGathering(0);
        block(0).mod[IAMOD_INTEL].st = 4;  // its income condition is not this test's
        playerTicks(4);
        EXPECT_EQ(block(0).mod[IAMOD_SCRIPT].st, c.script) << int(c.level);
        EXPECT_EQ(block(0).mod[IAMOD_RECON].st, c.recon) << int(c.level);
        EXPECT_EQ(block(0).mod[IAMOD_ATTACK].st, c.attack) << int(c.level);
        EXPECT_EQ(block(0).mod[IAMOD_DEF_AUX].st, c.defAux) << int(c.level);
    }
}

TEST_F(IaScheduleTest, WhenEveryModuleIsOnTheScriptDropsItsRequestsAndStops) {
    setSide(0, 0);
    startAi({0}, 2);
    playerTicks(2);
    ASSERT_EQ(scriptRequests(0).size(), 3u);
    grantGathering(0);
    block(0).mod[IAMOD_INTEL].st = 4;
    const int32_t before = poolUsedByScript(0);
    playerTicks(2);
    EXPECT_EQ(block(0).mod[IAMOD_SCRIPT].st, 0);
    EXPECT_TRUE(scriptRequests(0).empty());
    EXPECT_EQ(poolUsedByScript(0), before - 3);
    for (int k = 1; k < IAMOD_COUNT; ++k) EXPECT_NE(block(0).mod[k].st, 0) << "module " << k;
}

TEST_F(IaScheduleTest, TheHumanSideAsksForOneBuilderMoreThanTheDifficulty) {
    struct Case {
        int32_t difficulty, builders;
        size_t requests;
    };
    for (const Case c : {Case{1, 0, 2}, Case{2, 0, 3}, Case{2, 2, 3}, Case{2, 3, 0}, Case{0, 0, 0}}) {
        setSide(0, 0);
        startAi({0}, c.difficulty);
        for (int i = 0; i < c.builders; ++i) unit(0, 0, 10 + 2 * i, 10);
        playerTicks(2);
        const std::vector<uint16_t> reqs = scriptRequests(0);
        EXPECT_EQ(reqs.size(), c.requests) << c.difficulty << " " << c.builders;
        for (uint16_t r : reqs) {
            EXPECT_EQ(ai().reqList[r].request, IAREQ_UNIT);
            EXPECT_EQ(ai().reqList[r].tipo, 0);
            EXPECT_EQ(ai().reqList[r].num, 1);
            EXPECT_EQ(ai().reqList[r].nMod, IAMOD_SCRIPT);
        }
        clearObjectPool();
        lists_->reset();
    }
}

TEST_F(IaScheduleTest, TheRobotSideAsksForAPlantThenAFactory) {
    setSide(0, 1);
    tree_->setResearchState(93, RSTATE_FORBID, 0);
    startAi({0}, 1);
    playerTicks(2);
    std::vector<uint16_t> reqs = scriptRequests(0);
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(ai().reqList[reqs[0]].tipo, 47);
    tree_->setResearchState(93, RSTATE_ALLOW, 0);
    ai().reqList[reqs[0]].status = ai().reqList[reqs[1]].status = IAREQST_GRANTED;
    playerTicks(4);
    reqs = scriptRequests(0);
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(ai().reqList[reqs[0]].tipo, 48);  // the upgraded plant once researched
    EXPECT_EQ(ai().reqList[reqs[0]].num, 1);
    EXPECT_EQ(ai().reqList[reqs[1]].tipo, 37);
    EXPECT_EQ(ai().reqList[reqs[1]].num, 2);
    EXPECT_EQ(ai().reqList[reqs[1]].request, IAREQ_BUILD);
}

TEST_F(IaScheduleTest, TheRobotSideWithAPlantAndAFactoryAsksForNothing) {
    setSide(0, 1);
    unit(47, 0, 20, 20);
    startAi({0}, 1);
    unit(37, 0, 30, 20);
    playerTicks(2);
    EXPECT_TRUE(scriptRequests(0).empty());
}

TEST_F(IaScheduleTest, AFailedScriptRequestWaitsFiveTicksAndARobotOneForgetsItsSite) {
    for (int side : {0, 1}) {
        setSide(0, side);
        startAi({0}, 1);
        playerTicks(2);
        // No work takes the requests (a granted one would end the script's
        // pass differently): this is about the countdown alone.
        block(0).mod[IAMOD_SCRIPT].prior = 0;
        const uint16_t r = scriptRequests(0).at(0);
        tIaStep& req = ai().reqList[r];
        req.status = IAREQST_FAILED;
        req.x = 12;
        req.y = 13;
        playerTicks(2);  // one script run, after the aging of its tick
        EXPECT_EQ(req.status, IAREQST_DEFERRED);
        EXPECT_EQ(req.timeOut, 5);
        EXPECT_EQ(req.x, side == 1 ? 0 : 12) << side;
        playerTicks(4);
        EXPECT_EQ(req.status, IAREQST_DEFERRED) << side;
        playerTicks(1);
        EXPECT_EQ(req.status, IAREQST_WAITING) << side;
    }
}

TEST_F(IaScheduleTest, GrantedScriptRequestsAreRemovedAndNewOnesPlacedOnTheNextRun) {
    setSide(0, 0);
    startAi({0}, 1);
    playerTicks(2);
    for (uint16_t r : scriptRequests(0)) ai().reqList[r].status = IAREQST_GRANTED;
    playerTicks(2);
    EXPECT_TRUE(scriptRequests(0).empty());
    EXPECT_EQ(poolUsedByScript(0), 0);
    playerTicks(2);
    EXPECT_EQ(scriptRequests(0).size(), 2u);  // still no builders
}

TEST_F(IaScheduleTest, ARequestWaitingSixHundredTicksFailsAndCancelsItsWork) {
    startAi({0}, 0);
    block(0).mod[IAMOD_SCRIPT].st = 0;
    ai().curIa = 0;
    const uint16_t granted = ai().addRequest(0, 4, requestOf(IAREQ_BUILD, 1, 12));
    const uint16_t waiting = ai().addRequest(0, 4, requestOf(IAREQ_BUILD, 2, 12));
    const uint16_t sameBatch = ai().addRequest(0, 4, requestOf(IAREQ_BUILD, 2, 12));
    const uint16_t later = ai().addRequest(0, 4, requestOf(IAREQ_BUILD, 3, 12));
    ai().reqList[granted].status = IAREQST_GRANTED;
    ai().reqList[sameBatch].status = IAREQST_TAKEN;
    tIaStep& work = block(0).reqWork[5].step[0];
    work.next = 1;
    work.num = waiting;
    ai().curIa = 7;
    playerTicks(599);
    EXPECT_EQ(ai().reqList[waiting].timeOut, 599);
    EXPECT_EQ(ai().reqList[later].timeOut, 0);  // not in the first batch
    EXPECT_EQ(ai().reqList[granted].timeOut, 0);
    EXPECT_EQ(work.status, IASTEP_OPEN);
    playerTicks(1);
    EXPECT_EQ(ai().reqList[waiting].status, IAREQST_FAILED);
    EXPECT_EQ(ai().reqList[waiting].timeOut, 0);
    EXPECT_EQ(ai().reqList[sameBatch].status, IAREQST_FAILED);
    EXPECT_EQ(work.status, IASTEP_CANCEL);
    EXPECT_EQ(work.timeOut, 599);  // an open step counts until it is cancelled
}

// A soldier request whose work puts up the factory that makes it waits for
// the factory; one whose factory nobody builds any more, or stands, or is
// missing, times out as any other (timed out while the factory went up, it
// left the factory half built for good).
TEST_F(IaScheduleTest, AUnitRequestWaitsForItsProducerGoingUpButNotForOneNobodyBuilds) {
    constexpr uint16_t kSoldier = 2, kFactory = 13;
    struct Case {
        const char* what;
        bool factory, incomplete, held;
        uint8_t status;
    };
    const Case cases[] = {
        {"no factory", false, false, false, IAREQST_FAILED},
        {"a factory going up for a work", true, true, true, IAREQST_TAKEN},
        {"a half-built factory no work holds", true, true, false, IAREQST_FAILED},
        {"a factory that stands", true, false, true, IAREQST_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearObjectPool();
        startAi({0}, 0);
        block(0).mod[IAMOD_SCRIPT].st = 0;
        ai().curIa = 0;
        int32_t producers[2] = {-1, -1};
        ASSERT_EQ(ai().producersOf(kSoldier, producers), 1);
        ASSERT_EQ(producers[0], kFactory);
        const uint16_t r = ai().addRequest(0, IAMOD_ATTACK, requestOf(IAREQ_UNIT, 1, kSoldier));
        ai().reqList[r].status = IAREQST_TAKEN;
        ai().reqList[r].timeOut = 599;
        tIaStep& work = block(0).reqWork[0].step[0];
        work = {};
        work.next = 1;
        work.num = r;
        if (c.factory) {
            const uint16_t f = unit(kFactory, 0, 20, 20);
            if (c.incomplete) objectPool[f].state = ST_INCOMPLETE;
            if (c.held) ai().objList[f].alloc = int16_t(r);
        }
        ai().curIa = 7;
        playerTicks(1);
        EXPECT_EQ(ai().reqList[r].status, c.status);
        EXPECT_EQ(work.status == IASTEP_CANCEL, c.status == IAREQST_FAILED);
        if (c.status == IAREQST_TAKEN) {
            EXPECT_EQ(ai().reqList[r].timeOut, 0) << "the wait starts again once it stands";
        }
    }
}

TEST_F(IaScheduleTest, ASecondaryWorkTimesOutAfterOneHundredFiftyTicks) {
    startAi({0}, 0);
    tIaStep& head = block(0).reqOrf[3].step[0];
    head.next = 1;
    head.timeOut = 135;  // a factory's start
    head.status = IASTEP_ORDERED;
    playerTicks(14);
    EXPECT_EQ(head.status, IASTEP_ORDERED);
    playerTicks(1);
    EXPECT_EQ(head.status, IASTEP_TIMED_OUT);
}

}  // namespace
