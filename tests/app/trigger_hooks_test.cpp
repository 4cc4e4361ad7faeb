// The running game's trigger hooks: the battle loop evaluates and counts the
// timers down, map objects and the configuration reach the switches.
#include <gtest/gtest.h>

#include "app/configuration.h"
#include "app/trigger_hooks.h"
#include "app/world_hooks.h"
#include "battle/battle_loop.h"
#include "world/life/map_presence.h"
#include "world/life/object_timers.h"
#include "world/rules/trigger_evaluation.h"

namespace {

// Installs the hook tables and checks them in two ways: by address or for being filled, and by
// calling through them with a local cTriggers placed in the global triggers pointer. The tables
// are globals, so each test installs them itself before looking.
TEST(TriggerHooks, TheRunningGameHasTheTriggerHooksInstalled) {
    installWorldHooks();
    EXPECT_EQ(battleLoopHooks.evaluateTriggers, &evaluateBattleTriggers);
    EXPECT_EQ(battleLoopHooks.tickTriggerTimers, &tickBattleTriggerTimers);
    // The hooks have different signatures, so each is cast to const void* to fit one list; this
    // loop only asks that they are filled.
    for (const void* hook : {(const void*)presenceHooks.setTriggerSwitch, (const void*)timerHooks.switchSet,
                             (const void*)configurationHooks.battleSwitches,
                             (const void*)triggerResultHooks.currentTurn, (const void*)triggerResultHooks.setEndTick,
                             (const void*)triggerResultHooks.announce, (const void*)triggerResultHooks.endLocalBattle,
                             (const void*)triggerResultHooks.forgetPlayer, (const void*)triggerResultHooks.queueGuard,
                             (const void*)triggerResultHooks.recordVictory,
                             (const void*)triggerResultHooks.campaignSwitches})
        EXPECT_NE(hook, nullptr);
}

TEST(TriggerHooks, SwitchHooksReadAndWriteTheBattlesSwitches) {
    installWorldHooks();
    cTriggers data;
    triggers = &data;
    presenceHooks.setTriggerSwitch(244, 1);
    presenceHooks.setTriggerSwitch(300, 1);  // no such switch: nothing happens
    EXPECT_TRUE(timerHooks.switchSet(244));
    EXPECT_FALSE(timerHooks.switchSet(245));
    EXPECT_FALSE(timerHooks.switchSet(-1));
    // Only switch 244 is set and it comes out as bit 4 (0x0010), which fits a mask whose bit 0 is
    // switch 240.
    EXPECT_EQ(configurationHooks.battleSwitches(), 0x0010);
    data.cdTimer[0] = 3;
    battleLoopHooks.tickTriggerTimers();
    EXPECT_EQ(data.cdTimer[0], 2);
    // The hooks look up triggers at each call, so clearing it changes their answers without a new
    // install.
    triggers = nullptr;
    EXPECT_FALSE(timerHooks.switchSet(244));
    EXPECT_EQ(configurationHooks.battleSwitches(), 0);
    battleLoopHooks.evaluateTriggers();  // no battle: nothing to do
}

}  // namespace
