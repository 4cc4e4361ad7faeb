// Trigger evaluation: the entry points the battle loop calls, and the hooks
// through which evaluation and results reach the layers above the world.
#pragma once
#include <cstdint>

#include "world/rules/trigger_data.h"

// What a decided result asks of the battle, the interface and the
// configuration. Each empty hook does nothing (recorded by tests).
struct tTriggerResultHooks {
    // The turn being executed (tickSyncAtual) and the battle's end tick.
    int32_t (*currentTurn)() = nullptr;
    // The battle clock's game time in whole seconds (hours x 3600 + minutes
    // x 60 + seconds); it stands still while the game is paused or past its
    // end tick. 64 bits: a clock's hours alone may hold more seconds than 32
    // bits do.
    int64_t (*clockSeconds)() = nullptr;
    void (*setEndTick)(int32_t tick) = nullptr;
    // A line for every player's screen messages (sound of constant 235) and history.
    void (*announce)(const char* line) = nullptr;
    // The local battle ends for the local player: the result box to show.
    void (*endLocalBattle)(int32_t resultCode, const char* resultText, int32_t defeat) = nullptr;
    // A lost player's remembered buildings are dropped.
    void (*forgetPlayer)(int32_t player) = nullptr;
    // The unit stands (ORDEM_GUARD, replacing its queued orders).
    void (*queueGuard)(uint16_t unit) = nullptr;
    // The local player won: campaign flags, carried switches, settings saved.
    void (*recordVictory)(const char* nextMapName) = nullptr;
    // The switch word stored for a campaign map (0 when none).
    uint16_t (*campaignSwitches)(int32_t track, const char* mapName) = nullptr;
    // A decided result, for the headless runner's result lines.
    void (*resultDecided)(int32_t player, int32_t won, int32_t turn) = nullptr;
    // The difficulty the computer players keep from battle start (a saved
    // game's own once loaded). Empty: the game set-up's, the same value in a
    // battle started from its set-up.
    int32_t (*computerDifficulty)() = nullptr;
};
extern tTriggerResultHooks triggerResultHooks;

// The battle loop's entry points (no battle: nothing happens).
void evaluateBattleTriggers();
void tickBattleTriggerTimers();
// Presets switches 240..255 for a map just loaded: the campaign word stored
// for `mapName` on the track, else the carried word; the carry is consumed.
void presetCarriedSwitches(cTriggers& t, int32_t campaignTrack, const char* mapName);
