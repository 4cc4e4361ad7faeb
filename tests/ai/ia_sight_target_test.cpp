// Which enemy the reconnaissance module asks to see, with the order world's
// research tree: met, still playing, not hidden, not allied, due for a count,
// and not better guarded against espionage than the player spies.
#include "ia_work_world.h"

namespace {

// Checks isSightTarget by starting each case from a world in which player 1 is a valid target and
// then changing one condition through a small function. The answer depends on the player table,
// the research tree, the turn and the reconnaissance module's block, so all of these are prepared
// before the change is applied and the question asked.
class IaSightTargetTest : public IaWorkWorld {
public:
    // For the case table's set-up functions.
    using IaWorkWorld::block;
    using IaWorkWorld::place;
    using IaWorkWorld::setTurn;
    using IaWorkWorld::table_;
    using IaWorkWorld::tree_;

protected:
    static constexpr int32_t kEnemy = 1, kAlly = 2;
    void SetUp() override {
        IaWorkWorld::SetUp();
        savedHooks_ = researchTreeHooks;
        // The hooks are global, so TearDown has to put the saved ones back or later tests would
        // inherit this answer.
        researchTreeHooks.intelligenceCentreActive = [](uint16_t) { return 1; };
        block().mod[IAMOD_RECON].st = 9;
        for (int p : {kEnemy, kAlly}) table_->state(kAi)->met[p] = 1;
    }
    void TearDown() override {
        researchTreeHooks = savedHooks_;
        IaWorkWorld::TearDown();
    }
    tResearchTreeHooks savedHooks_;
};

TEST_F(IaSightTargetTest, OnlyMetPlayingUnalliedDueAndNoBetterGuardedEnemiesAreTargets) {
    struct Case {
        const char* name;
        // The functions reach the fixture through a reference to the base class, where C++ does
        // not let a derived test use protected members; hence the public using declarations.
        void (*change)(IaSightTargetTest&);
        int32_t target;
        bool chosen;
    };
    const Case cases[] = {
        {"a met enemy never counted", [](IaSightTargetTest&) {}, kEnemy, true},
        {"an ally", [](IaSightTargetTest&) {}, kAlly, false},
        {"itself", [](IaSightTargetTest&) {}, kAi, false},
        {"not met", [](IaSightTargetTest& t) { t.table_->state(kAi)->met[kEnemy] = 0; }, kEnemy, false},
        {"lost", [](IaSightTargetTest& t) { t.table_->state(kEnemy)->battleStatus = PLSTATUS_LOST; }, kEnemy, false},
        {"hidden", [](IaSightTargetTest& t) { t.table_->info(kEnemy)->hidden = 1; }, kEnemy, false},
        {"first pass: counted once already",
         [](IaSightTargetTest& t) { t.block().recon.plUpdate[kEnemy] = 5; }, kEnemy, false},
        {"after the reset: counted 2,250 ticks ago",
         [](IaSightTargetTest& t) {
             t.block().mod[IAMOD_RECON].st = 10;
             t.block().recon.plUpdate[kEnemy] = 750;
             // 3000 - 750 = 2250 ticks is still too recent, while 749 in the next case gives 2251:
             // the wait must be exceeded, not just reached.
             t.setTurn(3000);
         },
         kEnemy, false},
        {"after the reset: counted 2,251 ticks ago",
         [](IaSightTargetTest& t) {
             t.block().mod[IAMOD_RECON].st = 10;
             t.block().recon.plUpdate[kEnemy] = 749;
             t.setTurn(3000);
         },
         kEnemy, true},
        {"counter-espionage equal to the own espionage",
         [](IaSightTargetTest& t) { t.table_->state(kEnemy)->keyBuildings[2] = t.place(21, kEnemy, 40, 40); }, kEnemy,
         true},
        {"counter-espionage above the own espionage",
         [](IaSightTargetTest& t) {
             t.table_->state(kEnemy)->keyBuildings[2] = t.place(21, kEnemy, 40, 40);
             // The enemy's building is the same as in the case before; only the player's own level
             // drops, which turns the tie into a refusal.
             t.tree_->setResearchState(65, RSTATE_FORBID, kAi);  // one espionage level fewer
         },
         kEnemy, false},
    };
    for (const Case& c : cases) {
        freshWorld();
        table_->state(kEnemy)->battleStatus = PLSTATUS_PLAYING;
        table_->info(kEnemy)->hidden = 0;
        table_->state(kEnemy)->keyBuildings[2] = 0;
        tree_->resetForBattle(1, 3, nullptr);
        setTurn(100);
        block().mod[IAMOD_RECON].st = 9;
        for (int p : {kEnemy, kAlly}) table_->state(kAi)->met[p] = 1;
        // The change must come last, since the lines above reset the very fields it touches. They
        // leave out plUpdate, so the later cases at st = 9 rely on freshWorld to clear the earlier
        // count.
        c.change(*this);
        EXPECT_EQ(ai().isSightTarget(c.target), c.chosen) << c.name;
    }
}

}  // namespace
