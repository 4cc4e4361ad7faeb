// Trigger action hooks answered by the battle driver, the market, the sound
// manager and the battle screen.
#include "app/trigger_action_hooks.h"

#include "battle/screen/battle_screen.h"
#include "battle/commands/multi.h"
#include "engine/sound_manager.h"
#include "world/works/market.h"
#include "world/rules/trigger_actions.h"

void installTriggerActionHooks() {
    // A stance set by a trigger is announced and shares or withdraws sight, as
    // a stance command of the player's first controller would.
    triggerShowHooks.applyStance = [](int32_t player, int32_t other, int32_t stance) {
        if (multi) multi->applyStance(player, 0, other, stance, 1);
    };
    // Market settings words 0..12 (codes 53..55), clamped by the market.
    triggerShowHooks.setMarketWord = [](int word, int32_t value) {
        if (market) market->setSetting(word, value);
    };
    // A map voice clip by its name among the map's clips, never a path.
    triggerShowHooks.playVoice = [](const char* name) {
        if (soundManager) soundManager->playVoiceClip(name);
    };
    triggerShowHooks.refreshRemembered = refreshRememberedBuildings;
}
