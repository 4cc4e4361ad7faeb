// The battle driver: `initBattle` turns the game set-up into a running battle,
// `runBattle` is the whole life of one battle on this machine (set-up, the
// loop of turns, steps and frames, close), `closeBattle` keeps the results the
// front end shows and releases everything. A single-player battle runs through
// the same lockstep protocol object, over the loop transport, as a networked one.
#pragma once
#include <cstdint>

#include "base/game_setup.h"
#include "battle/commands/running_battle.h"

// What the front end reads after a battle (also kept in appState:
// battleResult, battleTimeText).
struct tBattleOutcome {
    int32_t playerCount;     // players of the map (at most 8)
    int32_t localPlayer;     // the local player's number, 0..7
    int32_t status[8];       // per player: PLSTATUS_* of the player table (0 playing, 1 lost, 2 won)
    int32_t localLost;       // appState.battleResult[0]: 0 won, 1 lost
    int32_t localLeft;       // appState.battleResult[1]: 1 when the player left
    int32_t syncFailed;      // the session could not start or fell out of step
    int32_t turns;           // turns run
    char timeText[9];        // the battle clock at close, "hh:mm:ss"
};

// Sets a battle up from `setup`. Nonzero when the battle runs; 0 when the
// lockstep session could not start (the battle is then already set to quit).
int initBattle(const tGameSetup& setup, const tBattleEnvironment& env);
// The application's form: appState.gameSetup in the application's environment.
int initBattle();
// Keeps the results, leaves the session, writes the statistics to the log and
// releases every battle object. Safe to call when `initBattle` failed part way.
void closeBattle();
// The local player leaves the running battle: it ends after the current pass
// and its results say the player left. Nothing happens outside a battle.
void leaveRunningBattle();
// The same, quitting to the results as lost. The shared player table is left
// as it is while turns may still run here, so every machine keeps the same
// table; the local player's loss is written at close, for the results.
void quitRunningBattleAsLost();
// Runs one battle from appState.gameSetup; sets appState.appMode to the mode
// that follows it.
void runBattle(const tBattleEnvironment& env = {});
// A saved game of another map chosen inside the battle: once appState's
// set-up names it (fromSave), the running battle gives way to the save's own
// between passes, as a restart does.
void requestSavedBattle();
// The results of the last closed battle.
const tBattleOutcome& battleOutcome();
