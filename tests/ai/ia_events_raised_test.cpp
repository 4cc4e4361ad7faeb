// The computer player's events as the world raises them: a robot builder
// that morphs dies (removal event) before its building exists (morph event,
// which names no builder), and its work still gets the building.
#include "ai/ia.h"
#include "battle/commands/multi.h"
#include "behaviour_fixture.h"
#include "world/works/construction_states.h"

namespace {

// Carries removal events raised by the world into the fixture's own cIA, so stepping a morph
// exercises its real event handling. The globals ia and multi are swapped for each test and put
// back before the base fixture tears down.
class IaEventsRaised : public BehaviourFixture {
protected:
    void SetUp() override {
        BehaviourFixture::SetUp();
        savedIa_ = ia;
        savedMulti_ = multi;
        multi = &multi_;
        table_->info(0)->kind = PLKIND_COMPUTER;
        ASSERT_EQ(ai_->init(), 1);
        ia = ai_.get();
        // The hook reads the global ia when it fires, so ia must point at a live object whenever a
        // unit is removed.
        removalHooks.aiEvent = [](int32_t p, int32_t e, uint16_t a, uint16_t b) { ia->handleEvent(p, e, a, b, 0); };
    }
    void TearDown() override {
        ia = savedIa_;
        multi = savedMulti_;
        BehaviourFixture::TearDown();
    }
    std::unique_ptr<cIA> ai_ = std::make_unique<cIA>();
    cMulti multi_;
    cIA* savedIa_ = nullptr;
    cMulti* savedMulti_ = nullptr;
};

TEST_F(IaEventsRaised, AMorphedRobotBuilderHandsItsBuildingToTheBuildStepThatSentIt) {
    const uint16_t u = place(25, 0, 20, 20);
    // The order, the work cell and the build request below agree on type 36 at cell 20, 20.
    objectPool[u].order = {ORDEM_MORPH, 20, 20, 36, 255};
    objectPool[u].set<uint8_t>(OFS_WORK_X, 20);
    objectPool[u].set<uint8_t>(OFS_WORK_Y, 20);
    ai_->curIa = 0;
    ai_->enterUnit(u, 0, 0);
    tIaStep build{};
    build.request = IAREQ_BUILD;
    build.tipo = 36;
    build.x = build.y = 20;
    build.credits = 300;
    const uint16_t r = ai_->addRequest(0, IAMOD_ENERGY, build);
    tIaWork& w = ai_->dataIA[0].reqWork[0];
    w.step[0] = ai_->reqList[r];
    w.step[0].num = r;
    w.step[0].next = 1;
    // Copied once num is set, so the worker step also carries r; its credits are then zeroed,
    // leaving the 300 on the build step alone.
    w.step[1] = w.step[0];
    w.step[1].request = IAREQ_WORKER;
    w.step[1].tipo = 25;
    w.step[1].obj = u;
    w.step[1].status = IASTEP_BOUND;
    w.step[1].state = 1;
    w.step[1].credits = 0;
    ai_->objList[u].alloc = int16_t(r);
    ai_->dataIA[0].commitCred = 300;
    // Another player is current when player 0's events arrive, and must still be current
    // afterwards.
    ai_->curIa = 3;
    stepMorph(u);
    ASSERT_EQ(int(objectPool[u].state), ST_DYING);
    const uint16_t b = ai_->dataIA[0].objType[36];
    ASSERT_NE(b, 0) << "the building is in its list";
    EXPECT_EQ(ai_->objList[b].alloc, r);
    // The worker step outlives its builder: it stays bound, moves from state 1 to 2 and names no
    // unit.
    EXPECT_EQ(w.step[1].status, IASTEP_BOUND);
    EXPECT_EQ(w.step[1].state, 2);
    EXPECT_EQ(w.step[1].obj, 0);
    EXPECT_EQ(w.step[0].credits, 0);
    EXPECT_EQ(ai_->dataIA[0].commitCred, 0);
    EXPECT_EQ(ai_->dataIA[0].objType[25], 0) << "the builder left its list";
    EXPECT_EQ(ai_->curIa, 3);
}

}  // namespace
