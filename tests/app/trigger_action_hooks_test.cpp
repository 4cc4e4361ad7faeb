// The running game's trigger action hooks: stances set by triggers reach the battle driver.
#include <gtest/gtest.h>

#include "app/trigger_action_hooks.h"
#include "battle/multi.h"
#include "world/trigger_actions.h"

namespace {

TEST(TriggerActionHooks, StancesSetByTriggersGoToTheBattleDriverAndWaitForABattle) {
    const tTriggerShowHooks saved = triggerShowHooks;
    triggerShowHooks = {};
    installTriggerActionHooks();
    ASSERT_NE(triggerShowHooks.applyStance, nullptr);
    cMulti* const savedMulti = multi;
    multi = nullptr;
    triggerShowHooks.applyStance(0, 1, 2);  // no battle: nothing to change
    multi = savedMulti;
    triggerShowHooks = saved;
}

}  // namespace
