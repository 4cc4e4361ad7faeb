// The computer player's works: which request becomes the next work, the
// order of the works, and a work's life from request to granted result.
#include <gtest/gtest.h>

#include <vector>

#include "ia_work_world.h"

namespace {

class IaWorksTest : public IaWorkWorld {
protected:
    // A credit request of the module: its cost is its credits, and it is
    // granted the moment it is chosen, which shows the choice at once.
    uint16_t credits(int32_t module, uint16_t num, uint16_t amount) {
        tIaStep t = requestOf(IAREQ_CREDITS, num, 0);
        t.credits = amount;
        return file(module, t);
    }
    // The module whose request was granted by one startWork, -1 for none.
    int32_t chosenBy(const std::vector<std::pair<int32_t, uint16_t>>& filed) {
        for (const auto& [k, r] : filed)
            if (req(r).status == IAREQST_GRANTED && !granted_[r]) {
                granted_[r] = true;
                return k;
            }
        return -1;
    }
    std::vector<bool> granted_ = std::vector<bool>(IA_REQUESTS, false);
};

// Priorities 60 and 30 share the works 2 : 1 through the history, in the
// order the running shares give; a slip in the history's sign or in the
// share's divisor changes the sequence.
TEST_F(IaWorksTest, HistorySharesTheWorksByPriority) {
    moduleOn(1, 60);
    moduleOn(2, 30);
    std::vector<std::pair<int32_t, uint16_t>> filed;
    for (uint16_t n = 1; n <= 6; ++n) {
        filed.push_back({1, credits(1, n, 10)});
        filed.push_back({2, credits(2, n, 10)});
    }
    std::vector<int32_t> sequence;
    for (int call = 0; call < 6; ++call) {
        ai().startWork();
        sequence.push_back(chosenBy(filed));
    }
    EXPECT_EQ(sequence, (std::vector<int32_t>{1, 2, 1, 1, 2, 1}));
    EXPECT_EQ(block().commitCred, 60);
    EXPECT_NEAR(block().mod[1].hist, 0.0f, 1e-6f);
}

struct ChoiceCase {
    const char* what;
    struct Module {
        int32_t k, prior;
        float hist;
        uint16_t cost;
    } modules[3];
    int32_t credits;
    int32_t chosen;       // -1: no work starts
    float histAfter[3];   // per listed module
};

TEST_F(IaWorksTest, TheChoiceFollowsValueTiesShutOutAndFreeCredits) {
    const ChoiceCase cases[] = {
        {"100 shuts out the lower ones, whose history stays", {{1, 100, 0.0f, 10}, {2, 80, 5.0f, 10}, {}}, 1000, 1,
         {0.0f, 5.0f, 0.0f}},
        {"equal values: the higher priority", {{1, 25, 0.5f, 10}, {2, 75, 0.0f, 10}, {}}, 1000, 2, {0.75f, -0.25f, 0.0f}},
        {"equal values and priorities: the lower module", {{5, 50, 0.0f, 10}, {3, 50, 0.0f, 10}, {}}, 1000, 3,
         {0.5f, -0.5f, 0.0f}},
        {"too dear: a free candidate instead", {{1, 90, 0.0f, 500}, {2, 10, 0.0f, 0}, {}}, 100, 2, {0.9f, -0.9f, 0.0f}},
        {"too dear and nothing free: no work, no history", {{1, 90, 0.0f, 500}, {2, 10, 0.0f, 200}, {}}, 100, -1,
         {0.0f, 0.0f, 0.0f}},
        {"the cost may use every free credit", {{1, 90, 0.0f, 100}, {2, 10, 0.0f, 0}, {}}, 100, 1, {-0.1f, 0.1f, 0.0f}},
        {"a module of priority 0 takes no part", {{1, 0, 9.0f, 10}, {2, 10, 0.0f, 10}, {}}, 1000, 2,
         {9.0f, 0.0f, 0.0f}},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        freshWorld();
        setCredits(c.credits);
        std::vector<std::pair<int32_t, uint16_t>> filed;
        for (const auto& m : c.modules) {
            if (m.k == 0) continue;
            moduleOn(m.k, m.prior, m.hist);
            filed.push_back({m.k, credits(m.k, 1, m.cost)});
        }
        granted_.assign(IA_REQUESTS, false);
        ai().startWork();
        EXPECT_EQ(chosenBy(filed), c.chosen);
        for (size_t i = 0; i < filed.size(); ++i) EXPECT_NEAR(block().mod[filed[i].first].hist, c.histAfter[i], 1e-6f) << i;
    }
}

// The request the scheduler saves for (the best candidate, dearer than the
// free credits) waits without timing out while the balance brings its price
// nearer; without a balance its wait runs on, and a request that is not the
// saved one keeps its own wait.
TEST_F(IaWorksTest, TheRequestSavedForDoesNotTimeOutWhileTheBalanceBringsItNearer) {
    struct Case {
        const char* what;
        int32_t income, costs;
        uint16_t cost;
        uint16_t waitedAfter;   // the dear request's time-out after one choice
    } const cases[] = {
        {"a balance of 1: the wait starts over", 101, 100, 500, 0},
        {"no balance: the wait runs on", 100, 100, 500, 599},
        {"affordable: granted, not saved for", 101, 100, 50, 599},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshWorld();
        setWindows(c.income, c.costs);
        setCredits(100);
        moduleOn(4, 95);
        moduleOn(9, 60);
        const uint16_t saved = credits(4, 1, c.cost);
        req(saved).timeOut = 599;
        // A free request of another module: served meanwhile, its wait untouched.
        const uint16_t free = credits(9, 1, 0);
        req(free).timeOut = 300;
        ai().startWork();
        EXPECT_EQ(req(saved).timeOut, c.waitedAfter);
        EXPECT_EQ(req(free).timeOut, 300);
        EXPECT_EQ(req(free).status, c.cost > 100 ? IAREQST_GRANTED : IAREQST_WAITING);
        EXPECT_EQ(req(saved).status, c.cost > 100 ? IAREQST_WAITING : IAREQST_GRANTED);
    }
}

// A unit request whose producer the player has none of makes the scheduler
// hold the producer's price back from other buildings: the soldiers (whose
// work puts the factory up) are served first, and the building waits without
// taking a turn of the fair share. Nothing is held back once the factory
// stands, without a balance to save from, when the credits pay for both, for
// a module whose need is urgent, or for the producer itself.
TEST_F(IaWorksTest, ABuildingWaitsWhileTheCreditsAreSavedForTheProducerAPlanWaitsFor) {
    constexpr uint16_t kSoldier = 2, kFactory = 13, kOther = 15;
    struct Case {
        const char* what;
        int32_t credits, balance;
        bool factoryStands;
        int32_t buildPrior;
        uint16_t buildType;
        bool buildTaken;
    } const cases[] = {
        {"saved for the factory: the soldier goes first", 1000, 1, false, 90, kOther, false},
        {"the factory stands", 1000, 1, true, 90, kOther, true},
        {"no balance to save from", 1000, 0, false, 90, kOther, true},
        {"the credits pay for the factory and the building", 1600, 1, false, 90, kOther, true},
        {"one short of both", 1599, 1, false, 90, kOther, false},
        {"an urgent need", 1000, 1, false, 100, kOther, true},
        {"the building is the factory", 1300, 1, false, 90, kFactory, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshWorld();
        types_[kFactory].price = 1200;
        types_[kOther].price = 400;
        types_[kSoldier].price = 150;
        setWindows(100 + c.balance, 100);
        setCredits(c.credits);
        if (c.factoryStands) unit(kFactory, kAi, 40, 40);
        moduleOn(IAMOD_ENERGY, c.buildPrior);
        moduleOn(IAMOD_ATTACK, 60);
        const uint16_t build = file(IAMOD_ENERGY, requestOf(IAREQ_BUILD, 1, c.buildType, 24, 20));
        const uint16_t soldier = file(IAMOD_ATTACK, requestOf(IAREQ_WORKER, 1, kSoldier));
        EXPECT_EQ(ai().producerWaitedFor(), c.factoryStands ? -1 : kFactory);
        ai().startWork();
        EXPECT_EQ(req(build).status, c.buildTaken ? IAREQST_TAKEN : IAREQST_WAITING);
        if (!c.buildTaken) {
            EXPECT_EQ(req(soldier).status, IAREQST_TAKEN);
            EXPECT_NEAR(block().mod[IAMOD_ENERGY].hist, 0.0f, 1e-6f);
        }
    }
}

// Within a module only the first batch after the granted ones counts, and
// of it the cheapest waiting request (the first on equal costs).
TEST_F(IaWorksTest, TheCandidateIsTheCheapestWaitingRequestOfTheFirstOpenBatch) {
    moduleOn(4, 50);
    const uint16_t granted = credits(4, 1, 1);
    req(granted).status = IAREQST_GRANTED;
    const uint16_t taken = credits(4, 2, 5);
    req(taken).status = IAREQST_TAKEN;
    credits(4, 2, 300);
    const uint16_t cheapest = credits(4, 2, 100);
    credits(4, 2, 100);
    credits(4, 3, 10);  // a later batch, cheaper still
    int32_t sum = 0;
    EXPECT_EQ(ai().collectCandidates(sum), 1);
    EXPECT_EQ(sum, 50);
    EXPECT_EQ(ai().workCandidates[4].request, cheapest);
    EXPECT_EQ(ai().workCandidates[4].cost, 100);
}

TEST_F(IaWorksTest, WorksRunByPriorityAndBySlotAmongEquals) {
    const int32_t priors[IA_WORKS] = {30, 0, 80, 30, 0, 80, 10};
    for (int32_t w = 0; w < 7; ++w) {
        if (priors[w] == 0) continue;
        block().mod[w + 1].prior = priors[w];
        step(w, 0).next = 1;
        step(w, 0).nMod = uint8_t(w + 1);
    }
    ai().sortWorks();
    ASSERT_EQ(block().numReqWork, 5);
    const std::vector<uint8_t> order(block().sortReqWork, block().sortReqWork + 5);
    EXPECT_EQ(order, (std::vector<uint8_t>{2, 5, 0, 3, 6}));
}

TEST_F(IaWorksTest, RepairCostIsThePriceOfTheMissingHitPointsAndNeverDividesByZero) {
    const uint16_t wreck = unit(2, kAi, 20, 20);
    struct Case {
        uint16_t maxHp, hp;
        int32_t cost;
    };
    for (const Case& c : {Case{200, 50, 225}, Case{200, 200, 0}, Case{0, 50, 0}}) {
        types_[2].maxHp = c.maxHp;
        objectPool[wreck].hp = c.hp;
        tIaStep t = requestOf(IAREQ_REPAIR, 1, 2);
        t.transp[0] = wreck;
        const uint16_t r = file(9, t);
        EXPECT_EQ(ai().requestCost(r), c.cost) << c.maxHp << "/" << c.hp;
        ai().removeRequest(kAi, 9, r);
    }
}

// A building request from start to grant: a builder is found and ordered,
// the building placed by it is claimed, and its completion grants the
// request, hands the credits back and frees the builder.
TEST_F(IaWorksTest, ABuildRequestLivesFromOrderToGrant) {
    const uint16_t builder = unit(0, kAi, 20, 20);
    moduleOn(4, 50);
    const uint16_t r = file(4, requestOf(IAREQ_BUILD, 1, 13, 24, 20));
    ai().startWork();
    ASSERT_EQ(req(r).status, IAREQST_TAKEN);
    EXPECT_EQ(block().commitCred, 300);
    EXPECT_EQ(block().numReqWork, 1);

    ai().runWork(0);
    ASSERT_EQ(depth(0), 2);
    EXPECT_EQ(step(0, 1).request, IAREQ_WORKER);
    EXPECT_EQ(step(0, 1).obj, builder);
    EXPECT_EQ(ai().objList[builder].alloc, int16_t(r));
    EXPECT_EQ(step(0, 0).status, IASTEP_ORDERED);
    const std::vector<tOrder> orders = recorder.of(builder);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].order, ORDEM_BUILD);
    EXPECT_EQ(orders[0].x, 24);
    EXPECT_EQ(orders[0].y, 20);
    EXPECT_EQ(orders[0].obj, 13);
    EXPECT_EQ(orders[0].path, 255);

    // The builder starts: the building stands incomplete at the site.
    objectPool[builder].order = {ORDEM_BUILD, 24, 20, 13, 255};
    const uint16_t building = unit(13, kAi, 24, 20);
    objectPool[building].state = ST_INCOMPLETE;
    ai().runWork(0);
    EXPECT_EQ(ai().objList[building].make, int16_t(r));
    EXPECT_EQ(step(0, 1).state, 2);
    EXPECT_EQ(req(r).status, IAREQST_TAKEN);

    objectPool[building].state = ST_NONE;
    recorder.clear();
    ai().runWork(0);
    EXPECT_EQ(req(r).status, IAREQST_GRANTED);
    EXPECT_EQ(req(r).obj, building);
    EXPECT_EQ(block().commitCred, 0);
    EXPECT_EQ(block().numReqWork, 0);
    EXPECT_EQ(step(0, 0).next, 0);
    EXPECT_EQ(ai().objList[builder].alloc, 0);
    ASSERT_EQ(recorder.of(builder).size(), 1u);
    EXPECT_EQ(recorder.of(builder)[0].order, ORDEM_GUARD);
}

TEST_F(IaWorksTest, AFailedPlanFailsTheRequestAndHandsEverythingBack) {
    const uint16_t builder = unit(0, kAi, 20, 20);
    moduleOn(4, 50);
    // The site's surroundings are more hostile than friendly.
    table_->state(kAi)->sectors[3][2].hostileFireGround = 5;
    const uint16_t r = file(4, requestOf(IAREQ_BUILD, 1, 13, 24, 20));
    ai().startWork();
    ai().runWork(0);
    EXPECT_EQ(req(r).status, IAREQST_FAILED);
    EXPECT_EQ(block().commitCred, 0);
    EXPECT_EQ(depth(0), 0);
    EXPECT_EQ(ai().objList[builder].alloc, 0);
}

// A factory still producing when its work ends keeps producing as a
// secondary work, and cancels the product 15 player ticks later.
TEST_F(IaWorksTest, AFactoryLeftProducingCancelsFifteenPlayerTicksLater) {
    const uint16_t factory = unit(13, kAi, 30, 30);
    moduleOn(4, 50);
    const uint16_t r = file(4, requestOf(IAREQ_UNIT, 1, 2));
    ai().startWork();
    ai().runWork(0);
    ASSERT_EQ(step(0, 1).obj, factory);
    ASSERT_EQ(recorder.of(factory).size(), 1u);
    EXPECT_EQ(recorder.of(factory)[0].order, ORDEM_MAKE);
    EXPECT_EQ(recorder.of(factory)[0].obj, 2);
    objectPool[factory].set<uint8_t>(OFS_PROD_COUNT, 1);

    ai().removeRequest(kAi, 4, r);
    ai().runWork(0);
    EXPECT_EQ(depth(0), 0);
    EXPECT_EQ(ai().objList[factory].alloc, int16_t(IA_SECONDARY_BASE));
    recorder.clear();
    for (int t = 0; t < 14 * IA_PLAYERS; ++t) ai().tick();
    EXPECT_TRUE(recorder.of(factory).empty());
    EXPECT_EQ(block().reqOrf[0].step[1].obj, factory);
    for (int t = 0; t < IA_PLAYERS; ++t) ai().tick();
    ASSERT_EQ(recorder.of(factory).size(), 1u);
    EXPECT_EQ(recorder.of(factory)[0].order, ORDEM_CANCEL_MAKE);
    EXPECT_EQ(block().reqOrf[0].step[0].next, 0);
    EXPECT_EQ(ai().objList[factory].alloc, 0);
}

}  // namespace

namespace {

class IaSecondaryWorkTest : public IaWorksTest {
protected:
    // Work w serving request r (filed for module 4), made of the steps given.
    void setWork(int32_t w, uint16_t r, std::initializer_list<tIaStep> steps) {
        int32_t i = 0;
        for (tIaStep s : steps) {
            s.next = 1;
            s.num = r;
            s.nMod = 4;
            step(w, i++) = s;
        }
        req(r).status = IAREQST_TAKEN;
        ai().sortWorks();
    }
    static tIaStep bound(uint8_t kind, uint16_t tipo, uint16_t obj, uint8_t state, int x = 24, int y = 20) {
        tIaStep s = requestOf(kind, 0, tipo, x, y);
        s.obj = obj;
        s.status = IASTEP_BOUND;
        s.state = state;
        return s;
    }
};

// A builder let go while its building is still going up keeps building as a
// secondary work, and is let go when it stops; one that has not started is
// let go at once.
TEST_F(IaSecondaryWorkTest, ABuilderAtItsBuildingFinishesItAsASecondaryWork) {
    for (bool started : {true, false}) {
        SCOPED_TRACE(started ? "building under way" : "not started");
        freshWorld();
        const uint16_t builder = unit(0, kAi, 22, 20);
        const uint16_t site = unit(13, kAi, 24, 20);
        objectPool[site].state = ST_INCOMPLETE;
        if (started) {
            objectPool[builder].order = {ORDEM_BUILD, 24, 20, 13, 255};
            objectPool[builder].set<uint16_t>(OFS_WORK_TARGET, site);
        }
        const uint16_t r = file(4, requestOf(IAREQ_BUILD, 1, 13, 24, 20));
        tIaStep parent = requestOf(IAREQ_BUILD, 0, 13, 24, 20);
        parent.status = IASTEP_ORDERED;
        parent.timeOut = 100;  // the parent already waited this long
        setWork(0, r, {parent, bound(IAREQ_WORKER, 0, builder, 2)});
        ai().objList[builder].alloc = int16_t(r);
        ai().removeRequest(kAi, 4, r);
        ai().runWork(0);
        EXPECT_EQ(depth(0), 0);
        EXPECT_EQ(block().reqOrf[0].step[1].obj, started ? builder : 0);
        EXPECT_EQ(ai().objList[builder].alloc, started ? int16_t(IA_SECONDARY_BASE) : 0);
        EXPECT_EQ(recorder.of(builder).empty(), started) << "a builder let go stands guard";
        if (!started) continue;
        EXPECT_EQ(block().reqOrf[0].step[0].timeOut, 100) << "the wait so far counts toward the time-out";
        ai().runSecondaryWork(0);
        EXPECT_EQ(block().reqOrf[0].step[1].obj, builder) << "still building";
        objectPool[builder].order = {ORDEM_GUARD, 22, 20, 0, 255};
        ai().runSecondaryWork(0);
        EXPECT_EQ(block().reqOrf[0].step[0].next, 0);
        EXPECT_EQ(ai().objList[builder].alloc, 0);
        ASSERT_EQ(recorder.of(builder).size(), 1u);
        EXPECT_EQ(recorder.of(builder)[0].order, ORDEM_GUARD);
    }
}

// A transport whose work ends while it carries a rider of another work
// finishes the trip as a secondary work; with only its own passenger it
// unloads where it stands.
TEST_F(IaSecondaryWorkTest, ATransportWithRidersOfOtherWorksIsNotDropped) {
    for (bool rider : {true, false}) {
        SCOPED_TRACE(rider ? "with a rider" : "own passenger only");
        freshWorld();
        const uint16_t transport = unit(8, kAi, 30, 30);
        const uint16_t mine = unit(2, kAi, 10, 10);
        const uint16_t theirs = unit(2, kAi, 11, 10);
        const uint16_t ra = file(4, requestOf(IAREQ_MOVE_UNIT, 1, 0, 50, 50));
        const uint16_t rb = file(4, requestOf(IAREQ_MOVE_UNIT, 2, 0, 50, 50));
        tIaStep carry = bound(IAREQ_TRANSPORT, 8, transport, 9, 50, 50);
        carry.transp[0] = mine;
        carry.numTransp = 1;
        if (rider) carry.transp[carry.numTransp++] = theirs;
        setWork(0, ra, {bound(IAREQ_MOVE_UNIT, 0, mine, 0, 50, 50), carry});
        ai().objList[transport].alloc = int16_t(ra);
        ai().objList[mine].alloc = int16_t(ra);
        if (rider) {
            tIaStep riding = bound(IAREQ_TRANSPORT, 8, transport, 12, 50, 50);
            riding.transp[0] = theirs;
            riding.numTransp = 1;
            setWork(1, rb, {bound(IAREQ_MOVE_UNIT, 0, theirs, 0, 50, 50), riding});
            ai().objList[theirs].alloc = int16_t(rb);
        }
        ai().removeRequest(kAi, 4, ra);
        ai().runWork(0);
        EXPECT_EQ(depth(0), 0);
        if (rider) {
            EXPECT_TRUE(recorder.of(transport).empty());
            EXPECT_EQ(ai().objList[transport].alloc, int16_t(IA_SECONDARY_BASE));
            EXPECT_EQ(block().reqOrf[0].step[1].numTransp, 2);
            EXPECT_EQ(block().reqOrf[0].step[0].status, IASTEP_ORDERED);
            EXPECT_EQ(block().reqOrf[0].step[1].status, IASTEP_BOUND);
        } else {
            EXPECT_EQ(ai().objList[transport].alloc, 0);
            ASSERT_EQ(recorder.of(transport).size(), 1u);
            EXPECT_EQ(recorder.of(transport)[0].order, ORDEM_UNLOAD);
            EXPECT_EQ(recorder.of(transport)[0].x, 30);
            EXPECT_EQ(recorder.of(transport)[0].y, 32);
        }
    }
}

}  // namespace

namespace {

// A plan that names the step already there keeps it (with what it has
// bound); another one replaces it.
TEST_F(IaWorksTest, ARePlannedStepIsKeptWhenItAsksForTheSame) {
    struct Case {
        const char* what;
        uint8_t oldKind, newKind;
        uint16_t oldTipo, newTipo;
        int oldX, newX;
        uint16_t oldObj;
        int32_t kept;
        int xAfter;
    };
    const Case cases[] = {
        {"same worker, same place", IAREQ_WORKER, IAREQ_WORKER, 0, 0, 20, 20, 7, 1, 20},
        {"the new one has no place", IAREQ_WORKER, IAREQ_WORKER, 0, 0, 20, 0, 7, 1, 20},
        {"nothing bound yet: it moves to the new place", IAREQ_WORKER, IAREQ_WORKER, 0, 0, 20, 30, 0, 1, 30},
        {"bound elsewhere", IAREQ_WORKER, IAREQ_WORKER, 0, 0, 20, 30, 7, 0, 20},
        {"another builder type", IAREQ_WORKER, IAREQ_WORKER, 0, 25, 20, 20, 7, 0, 20},
        {"another factory type", IAREQ_FACTORY, IAREQ_FACTORY, 12, 13, 20, 20, 7, 0, 20},
        {"units of other types are the same step", IAREQ_UNIT, IAREQ_UNIT, 2, 3, 20, 20, 7, 1, 20},
        {"another kind", IAREQ_WORKER, IAREQ_TRANSPORT, 0, 0, 20, 20, 7, 0, 20},
    };
    for (const Case& c : cases) {
        tIaStep old = requestOf(c.oldKind, 1, c.oldTipo, c.oldX, 20);
        old.next = 1;
        old.obj = c.oldObj;
        tIaStep fresh = requestOf(c.newKind, 1, c.newTipo, c.newX, c.newX ? 20 : 0);
        fresh.next = 1;
        EXPECT_EQ(ai().sameStep(old, fresh), c.kept) << c.what;
        EXPECT_EQ(old.x, c.xAfter) << c.what;
    }
    tIaStep unused{};
    tIaStep fresh = requestOf(IAREQ_WORKER, 1, 0);
    fresh.next = 1;
    EXPECT_EQ(ai().sameStep(unused, fresh), 0) << "an empty slot is filled";
}

}  // namespace
