// The running game's trigger action hooks: stances reach the battle driver,
// market words the market, voices the sound manager by name; the headless
// runner installs the same ones with the world hooks.
#include <gtest/gtest.h>

#include "app/trigger_action_hooks.h"
#include "app/world_hooks.h"
#include "battle/commands/multi.h"
#include "engine/sound_manager.h"
#include "world/works/market.h"
#include "world/rules/trigger_actions.h"

namespace {

class TriggerActionHooks : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = triggerShowHooks;
        triggerShowHooks = {};
    }
    void TearDown() override { triggerShowHooks = saved_; }
    tTriggerShowHooks saved_;
};

TEST_F(TriggerActionHooks, TheWorldHooksInstallTheActionsThatChangeTheBattle) {
    installWorldHooks();
    EXPECT_NE(triggerShowHooks.applyStance, nullptr);
    EXPECT_NE(triggerShowHooks.setMarketWord, nullptr);
    EXPECT_NE(triggerShowHooks.playVoice, nullptr);
    EXPECT_NE(triggerShowHooks.refreshRemembered, nullptr);
}

TEST_F(TriggerActionHooks, WithoutABattleTheHooksChangeNothing) {
    installTriggerActionHooks();
    cMulti* const savedMulti = multi;
    cMarket* const savedMarket = market;
    cSoundManager* const savedSound = soundManager;
    multi = nullptr;
    market = nullptr;
    soundManager = nullptr;
    triggerShowHooks.applyStance(0, 1, 2);
    triggerShowHooks.setMarketWord(1, 5);
    triggerShowHooks.playVoice("Alarm");
    triggerShowHooks.refreshRemembered();
    multi = savedMulti;
    market = savedMarket;
    soundManager = savedSound;
}

}  // namespace
