// Trigger action hooks answered by the battle driver.
#include "app/trigger_action_hooks.h"

#include "battle/multi.h"
#include "world/trigger_actions.h"

void installTriggerActionHooks() {
    // A stance set by a trigger is announced and shares or withdraws sight, as
    // a stance command of the player's first controller would.
    triggerShowHooks.applyStance = [](int32_t player, int32_t other, int32_t stance) {
        if (multi) multi->applyStance(player, 0, other, stance, 1);
    };
}
