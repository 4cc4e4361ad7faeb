// The hooks through which the battle and the world reach the computer player.
#include "ai_fixture.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "world/intel/reconnaissance.h"
#include "world/rules/trigger_evaluation.h"

namespace {

// Runs the hook tables that installComputerPlayerHooks() fills and checks that each call lands on
// whatever computer player the global ia points to at that moment. SetUp copies the five global
// tables before installing, and TearDown puts them back before the base fixture is torn down, so
// the installed hooks don't outlive a test. One test asks through the hooks during a battle and
// after ia is cleared; the other takes a computer player through start, fill and release.
class IaHooksTest : public AiFixture {
protected:
    void SetUp() override {
        AiFixture::SetUp();
        saved_ = {battleLoopHooks, reconHooks, playerTableHooks, triggerResultHooks, computerPlayerHooks};
        installComputerPlayerHooks();
    }
    void TearDown() override {
        battleLoopHooks = saved_.loop;
        reconHooks = saved_.recon;
        playerTableHooks = saved_.table;
        triggerResultHooks = saved_.results;
        computerPlayerHooks = saved_.computer;
        AiFixture::TearDown();
    }
    struct Saved {
        tBattleLoopHooks loop;
        tReconHooks recon;
        tPlayerTableHooks table;
        tTriggerResultHooks results;
        tComputerPlayerHooks computer;
    } saved_;
};

TEST_F(IaHooksTest, TheWorldAsksTheBattlesComputerPlayer) {
    startAi({1}, 0);
    EXPECT_FALSE(reconHooks.computerPlayerEnabled(0));
    EXPECT_TRUE(reconHooks.computerPlayerEnabled(1));
    // Player 9 lies beyond the eight slots 0 to 7; the hook has to answer false for it.
    EXPECT_FALSE(reconHooks.computerPlayerEnabled(9));
    // The difficulty kept from the battle's start, not the set-up's now.
    ai().difficulty = 2;
    EXPECT_EQ(triggerResultHooks.computerDifficulty(), 2);
    battleLoopHooks.computerPlayerStep();
    // A started battle leaves curIa at 7, so a single step wraps it round to slot 0.
    EXPECT_EQ(ai().curIa, 0);
    ia = nullptr;
    EXPECT_FALSE(reconHooks.computerPlayerEnabled(1));
    battleLoopHooks.computerPlayerStep();  // outside a battle: nothing
}

TEST_F(IaHooksTest, TheBattleStartsFillsAndReleasesItsOwnComputerPlayer) {
    unit(0, 1, 10, 10);
    table_->info(1)->kind = PLKIND_COMPUTER;
    // Kept because start() replaces ia; comparing the two pointers shows that a new object was
    // made.
    cIA* const fixtureAi = ia;
    computerPlayerHooks.start();
    ASSERT_NE(ia, nullptr);
    EXPECT_NE(ia, fixtureAi);
    EXPECT_EQ(ia->level(1), IALEVEL_AGGRESSIVE_EXP);
    computerPlayerHooks.fillUnitLists();
    EXPECT_EQ(ia->dataIA[1].numObj, 1);
    computerPlayerHooks.release();
    EXPECT_EQ(ia, nullptr);
}

}  // namespace
