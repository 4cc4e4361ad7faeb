// The events the battle raises for the computer player: the one entry with
// its current player restored, the unit lists kept in step, and the hand-over
// of new objects to the works that asked for them.
#include "ia_pool_world.h"
#include "world/combat/damage.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/orders/work_orders.h"

namespace {

class IaEventsTest : public IaPoolWorld {
protected:
    // A work in slot w serving a new request of module 4; its steps are the
    // records given (step 0 first), each in use.
    uint16_t work(int32_t w, std::vector<tIaStep> steps) {
        const uint16_t r = ia_->addRequest(kAi, 4, steps[0]);
        ia_->reqList[r].status = IAREQST_TAKEN;
        for (size_t i = 0; i < steps.size(); ++i) {
            tIaStep& s = ia_->cur().reqWork[w].step[i];
            s = steps[i];
            s.num = r;
            s.next = 1;
        }
        return r;
    }
    static tIaStep step(uint8_t kind, uint16_t tipo, uint8_t status, uint8_t state = 0, uint16_t obj = 0) {
        tIaStep s = request(kind, 0, tipo);
        s.status = status;
        s.state = state;
        s.obj = obj;
        return s;
    }
    std::vector<uint16_t> list(int32_t type) const {
        std::vector<uint16_t> out;
        for (uint16_t id = ia_->cur().objType[type]; id != 0 && out.size() < 10; id = ia_->objList[id].next) out.push_back(id);
        return out;
    }
};

// Each handler runs for the player named and leaves the player the tick was
// serving as it was; events for slots without a level or players beyond 7
// change nothing.
TEST_F(IaEventsTest, AnEventServesItsPlayerAndPutsTheServedPlayerBack) {
    table_->info(kEnemy)->kind = PLKIND_COMPUTER;
    ASSERT_EQ(ia_->init(), 1);
    const uint16_t u = spawn(4, kEnemy, 10, 10);
    struct Case {
        int32_t player, type;
        bool entered;
    };
    const Case cases[] = {
        {kEnemy, IAEVENT_UNIT_GIVEN, true}, {kEnemy, IAEVENT_UNIT_REMOVED, false}, {kAlly, IAEVENT_UNIT_GIVEN, false},
        {8, IAEVENT_UNIT_GIVEN, false},     {9, IAEVENT_UNIT_GIVEN, false},        {kEnemy, 3, false},
        {kEnemy, 25, false},
    };
    for (const Case& c : cases) {
        ia_->curIa = 5;
        ia_->handleEvent(c.player, c.type, u, 0, 0);
        EXPECT_EQ(ia_->curIa, 5) << c.player << " " << c.type;
        EXPECT_EQ(ia_->objList[u].lastUp != -1, c.entered) << c.player << " " << c.type;
        EXPECT_EQ(ia_->dataIA[kEnemy].objType[4], c.entered ? u : 0) << c.player << " " << c.type;
    }
}

TEST_F(IaEventsTest, ALevelOfZeroSwitchesTheSlotOffAndEmptiesItsLists) {
    const uint16_t a = own(4, 10, 10), b = own(4, 11, 10);
    ia_->objList[a].alloc = 7;
    const uint16_t r = ia_->addRequest(kAi, 5, request(IAREQ_UNIT, 1, 4));
    ASSERT_NE(r, 0);
    ia_->handleEvent(kAi, IAEVENT_SET_LEVEL, 0, 0, 0);
    EXPECT_EQ(ia_->cur().agLev, IALEVEL_DISABLED);
    EXPECT_EQ(ia_->numIa, 0);
    EXPECT_EQ(ia_->totalReq, 0);
    for (uint16_t id : {a, b}) {
        EXPECT_EQ(ia_->objList[id].lastUp, -1) << "no longer in any list";
        EXPECT_EQ(ia_->objList[id].alloc, 0);
    }
    EXPECT_EQ(ia_->cur().objType[4], 0);
    // Switched off for good: a unit given later is not entered, nor can the level rise again.
    const uint16_t c = spawn(4, kAi, 12, 10);
    ia_->handleEvent(kAi, IAEVENT_UNIT_GIVEN, c, 0, 0);
    ia_->handleEvent(kAi, IAEVENT_SET_LEVEL, 5, 0, 0);
    EXPECT_EQ(ia_->objList[c].lastUp, -1);
    EXPECT_EQ(ia_->cur().agLev, IALEVEL_DISABLED);
}

TEST_F(IaEventsTest, ALevelAboveFiveIsIgnoredAndAValidOneRestartsTheModules) {
    ia_->cur().mod[6].st = 13;
    ia_->cur().mod[6].prior = 15;
    ia_->cur().mod[0].st = 0;
    ia_->handleEvent(kAi, IAEVENT_SET_LEVEL, 6, 0, 0);
    EXPECT_EQ(ia_->cur().agLev, IALEVEL_AGGRESSIVE_EXP);
    EXPECT_EQ(ia_->cur().mod[6].st, 13) << "nothing reset";
    ia_->handleEvent(kAi, IAEVENT_SET_LEVEL, 2, 0, 0);
    EXPECT_EQ(ia_->cur().agLev, IALEVEL_CONSERVATIVE);
    EXPECT_EQ(ia_->cur().mod[6].st, 0);
    EXPECT_EQ(ia_->cur().mod[6].prior, 0);
    EXPECT_EQ(ia_->cur().mod[0].st, 1) << "the script module starts again";
    EXPECT_EQ(ia_->numIa, 1);
}

TEST_F(IaEventsTest, ASetUpDifficultyAboveTwoIsClamped) {
    for (const auto& [byte, difficulty] : {std::pair{0, 0}, {2, 2}, {3, 2}, {255, 2}}) {
        appState.gameSetup.aiDifficulty = uint8_t(byte);
        ASSERT_EQ(ia_->init(), 1);
        EXPECT_EQ(ia_->difficulty, difficulty) << byte;
    }
}

TEST_F(IaEventsTest, AProducedUnitGoesToTheStepThatAskedForItsType) {
    struct Case {
        const char* name;
        uint8_t kind;
        bool byAlloc;
    };
    const Case cases[] = {{"a worker step claims it to use", IAREQ_WORKER, true},
                          {"a unit step claims it as its product", IAREQ_UNIT, false}};
    int32_t x = 10;
    for (const Case& c : cases) {
        ASSERT_EQ(ia_->init(), 1);
        ia_->curIa = kAi;
        const uint16_t factory = own(13, x, 30);
        const uint16_t r = work(2, {step(IAREQ_BUILD, 18, IASTEP_ORDERED), step(c.kind, 4, IASTEP_ORDERED),
                                    step(IAREQ_FACTORY, 13, IASTEP_BOUND, 0, factory)});
        ia_->objList[factory].alloc = int16_t(r);
        const uint16_t u = spawn(4, kAi, x + 2, 30);
        x += 10;
        ia_->handleEvent(kAi, IAEVENT_UNIT_PRODUCED, u, factory, 0);
        EXPECT_EQ(ia_->objList[u].alloc, c.byAlloc ? r : 0) << c.name;
        EXPECT_EQ(ia_->objList[u].make, c.byAlloc ? 0 : r) << c.name;
        EXPECT_EQ(list(4).front(), u) << c.name;
        EXPECT_EQ(ia_->cur().numObj, 2) << c.name;
    }
}

// A destroyed passenger leaves the transport step's list and the step is
// told with status 4; its request too when it named the unit.
TEST_F(IaEventsTest, ARemovedUnitLeavesItsListAndTellsEveryStepThatUsedIt) {
    const uint16_t u = own(4, 10, 10), other = own(4, 11, 10), transport = own(8, 12, 10);
    tIaStep carry = step(IAREQ_TRANSPORT, 8, IASTEP_BOUND, 9, transport);
    carry.transp[0] = u;
    carry.transp[1] = other;
    carry.numTransp = 2;
    tIaStep move = step(IAREQ_MOVE_UNIT, 0, IASTEP_ORDERED);
    move.transp[0] = u;
    const uint16_t r = work(0, {move, carry});
    ia_->reqList[r].transp[0] = u;
    ia_->objList[u].alloc = int16_t(r);
    ia_->handleEvent(kAi, IAEVENT_UNIT_REMOVED, u, 0, 0);
    const tIaWork& w = ia_->cur().reqWork[0];
    EXPECT_EQ(w.step[1].numTransp, 1);
    EXPECT_EQ(w.step[1].transp[0], other);
    EXPECT_EQ(w.step[1].status, IASTEP_LOST);
    EXPECT_EQ(w.step[0].status, IASTEP_LOST);
    EXPECT_EQ(ia_->reqList[r].status, IAREQST_FINISHED);
    EXPECT_EQ(list(4), std::vector<uint16_t>{other});
    EXPECT_EQ(ia_->objList[u].lastUp, -1);
    EXPECT_EQ(ia_->cur().numObj, 2);
}

TEST_F(IaEventsTest, ABuildingStartedByAHumanBuilderGoesToItsBuildStepAndFreesItsCredits) {
    const uint16_t builder = own(0, 20, 20);
    tIaStep build = step(IAREQ_BUILD, 13, IASTEP_ORDERED);
    build.credits = 100;
    const uint16_t r = work(1, {build, step(IAREQ_WORKER, 0, IASTEP_BOUND, 1, builder)});
    ia_->objList[builder].alloc = int16_t(r);
    ia_->cur().commitCred = 250;
    const uint16_t building = spawn(13, kAi, 22, 20);
    ia_->handleEvent(kAi, IAEVENT_BUILD_STARTED, building, builder, 0);
    const tIaWork& w = ia_->cur().reqWork[1];
    EXPECT_EQ(w.step[1].state, 2);
    EXPECT_EQ(w.step[0].obj, building);
    EXPECT_EQ(w.step[0].credits, 0);
    EXPECT_EQ(ia_->cur().commitCred, 150);
    EXPECT_EQ(ia_->objList[building].alloc, r);
    EXPECT_EQ(list(13), std::vector<uint16_t>{building});
}

// The robot builder dies as its building appears; the removal has told its
// step already, and the handler finds the work by the building's site.
TEST_F(IaEventsTest, AMorphingRobotBuilderLeavesItsStepRunningWithoutAUnit) {
    const uint16_t builder = own(25, 30, 30);
    tIaStep build = step(IAREQ_BUILD, 37, IASTEP_ORDERED);
    build.x = 31;
    build.y = 32;
    build.credits = 60;
    const uint16_t r = work(4, {build, step(IAREQ_WORKER, 25, IASTEP_BOUND, 1, builder)});
    ia_->objList[builder].alloc = int16_t(r);
    ia_->cur().commitCred = 60;
    ia_->handleEvent(kAi, IAEVENT_UNIT_REMOVED, builder, 0, 0);
    const uint16_t building = spawn(37, kAi, 31, 32);
    ia_->handleEvent(kAi, IAEVENT_MORPH_STARTED, building, 0, 0);
    const tIaWork& w = ia_->cur().reqWork[4];
    EXPECT_EQ(w.step[1].status, IASTEP_BOUND);
    EXPECT_EQ(w.step[1].state, 2);
    EXPECT_EQ(w.step[1].obj, 0);
    EXPECT_EQ(ia_->objList[building].alloc, r);
    EXPECT_EQ(ia_->cur().commitCred, 0);
    // A building at another site is not taken for this work.
    const uint16_t elsewhere = spawn(37, kAi, 40, 40);
    ia_->cur().reqWork[4].step[1].status = IASTEP_LOST;
    ia_->handleEvent(kAi, IAEVENT_MORPH_STARTED, elsewhere, 0, 0);
    EXPECT_EQ(ia_->objList[elsewhere].alloc, 0);
    EXPECT_EQ(w.step[1].status, IASTEP_LOST);
}

// A builder is made by the robots' main building, which a second builder
// morphs into for the work; when another builder turns up meanwhile the work
// drops that factory step, or the work fails, and the unfinished main building
// must come free again: held by the request for good, it never made a builder
// for any later work.
TEST_F(IaEventsTest, AMorphedFactoryComesFreeWhenItsWorkDropsTheStepOrFails) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the work fails" : "the step is dropped");
        const uint16_t builder = own(25, 5, 12);
        tIaStep site = step(IAREQ_BUILD, 40, IASTEP_OPEN);
        site.x = 13;
        site.y = 2;
        tIaStep factory = step(IAREQ_FACTORY, 36, IASTEP_ORDERED);
        factory.x = 5;
        factory.y = 12;
        tIaStep morph = step(IAREQ_WORKER, 25, IASTEP_BOUND, 1, builder);
        morph.x = 5;
        morph.y = 12;
        const uint16_t r = work(2, {site, step(IAREQ_WORKER, 25, IASTEP_OPEN), factory, morph});
        ia_->objList[builder].alloc = int16_t(r);
        ia_->handleEvent(kAi, IAEVENT_UNIT_REMOVED, builder, 0, 0);
        const uint16_t core = spawn(36, kAi, 5, 12);
        objectPool[core].state = ST_INCOMPLETE;
        ia_->handleEvent(kAi, IAEVENT_MORPH_STARTED, core, 0, 0);
        ASSERT_EQ(ia_->objList[core].alloc, r);
        if (fails) ia_->failWork(2);
        else ia_->releaseSteps(2, 1);
        EXPECT_EQ(ia_->objList[core].alloc, 0);
        EXPECT_EQ(ia_->cur().reqWork[2].step[2].next, 0);
        ia_->removeRequest(kAi, 4, r);
        ia_->cur().reqWork[2] = {};
    }
}

TEST_F(IaEventsTest, AnUnloadedPassengerLeavesTheArrivedTransportStep) {
    const uint16_t u = own(4, 10, 10), transport = own(8, 12, 10);
    tIaStep carry = step(IAREQ_TRANSPORT, 8, IASTEP_BOUND, 10, transport);
    carry.transp[0] = u;
    carry.numTransp = 1;
    const uint16_t r = work(0, {step(IAREQ_MOVE_UNIT, 0, IASTEP_ORDERED), carry});
    ia_->objList[transport].alloc = int16_t(r);
    ia_->handleEvent(kAi, IAEVENT_UNIT_UNLOADED, transport, u, 0);
    const tIaStep& s = ia_->cur().reqWork[0].step[1];
    EXPECT_EQ(s.state, 11);
    EXPECT_EQ(s.numTransp, 0);
}

TEST_F(IaEventsTest, AGivenHeroIsEnteredButNeverUsed) {
    const uint16_t hero = spawn(4, kAi, 10, 10), plain = spawn(4, kAi, 11, 10);
    objectPool[hero].variant = 2;
    ia_->handleEvent(kAi, IAEVENT_UNIT_GIVEN, hero, 0, 0);
    ia_->handleEvent(kAi, IAEVENT_UNIT_GIVEN, plain, 0, 0);
    ia_->handleEvent(kAi, IAEVENT_UNIT_GIVEN, plain, 0, 0);  // twice: entered once
    EXPECT_EQ(ia_->objList[hero].make, -1);
    EXPECT_EQ(ia_->objList[hero].alloc, -1);
    EXPECT_EQ(ia_->objList[plain].alloc, 0);
    EXPECT_EQ(list(4), (std::vector<uint16_t>{plain, hero}));
    EXPECT_EQ(ia_->cur().numObj, 2);
}

TEST_F(IaEventsTest, ABlockedSiteSendsOnlyOwnIdleUnitsAside) {
    types_[13].footprint[3][4] = 1;  // (x, y)
    types_[13].footprint[4][4] = 2;  // (x + 1, y)
    types_[13].footprint[3][5] = 4;  // (x, y + 1)
    types_[13].footprint[2][4] = 5;  // (x - 1, y): not a footprint value
    const uint16_t idle = own(4, 20, 20), moving = own(4, 21, 20), enemy = spawn(4, kEnemy, 20, 21);
    const uint16_t outside = own(4, 19, 20);
    objectPool[moving].stMoveGuard = ST_MOVE;
    ia_->handleEvent(kAi, IAEVENT_SITE_BLOCKED, 13, 20, 20);
    ASSERT_EQ(orders(idle).size(), 1u);
    EXPECT_EQ(orders(idle)[0].order, ORDEM_SCATTER);
    EXPECT_TRUE(orders(moving).empty());
    EXPECT_TRUE(orders(enemy).empty());
    EXPECT_TRUE(orders(outside).empty());
}

// The seven hooks of the world reach the battle's computer player.
TEST_F(IaEventsTest, EveryEventHookOfTheWorldReachesTheComputerPlayer) {
    const tRemovalHooks removal = removalHooks;
    const tDamageHooks damage = damageHooks;
    const tWorkOrderHooks work = workOrderHooks;
    const tTriggerShowHooks trigger = triggerShowHooks;
    const tIntelligenceHooks intel = intelligenceHooks;
    const tReconHooks recon = reconHooks;
    const tCreationHooks creation = creationHooks;
    installComputerPlayerEventHooks();
    const uint16_t a = spawn(4, kAi, 10, 10), b = spawn(4, kAi, 11, 10);
    removalHooks.aiEvent(kAi, IAEVENT_UNIT_GIVEN, a, 0);
    triggerShowHooks.aiEvent(kAi, IAEVENT_UNIT_GIVEN, b);
    EXPECT_EQ(list(4), (std::vector<uint16_t>{b, a}));
    damageHooks.aiEvent(kAi, IAEVENT_UNIT_REMOVED, a, 0, 0);
    EXPECT_EQ(list(4), std::vector<uint16_t>{b});
    ia_->cur().mod[IAMOD_RECON].st = 9;
    reconHooks.aiEvent(kAi, IAEVENT_KNOWLEDGE_RESET);
    EXPECT_EQ(ia_->cur().mod[IAMOD_RECON].st, 10);
    EXPECT_EQ(ia_->cur().mod[IAMOD_RECON].prior, 50);
    workOrderHooks.aiEvent(kAi, IAEVENT_NO_FREE_SITE, 13, 0, 0);
    intelligenceHooks.aiEvent(kAi, 14, 1, -1, 0);
    creationHooks.aiEvent(kAi, IAEVENT_ICBM_LAUNCHED, b);
    ia = nullptr;  // no battle: nothing to tell
    removalHooks.aiEvent(kAi, IAEVENT_UNIT_REMOVED, b, 0);
    EXPECT_EQ(list(4), std::vector<uint16_t>{b});
    removalHooks = removal;
    damageHooks = damage;
    workOrderHooks = work;
    triggerShowHooks = trigger;
    intelligenceHooks = intel;
    reconHooks = recon;
    creationHooks = creation;
}

}  // namespace
