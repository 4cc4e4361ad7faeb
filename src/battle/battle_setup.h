// What the battle loop and the outcome keep share with set-up and close.
#pragma once
#include <string>

#include "battle/battle.h"

// Set when the last set-up could not start its session (or load its world).
extern int32_t battleSyncFailed;
// Why the last set-up failed, for the headless tools ("" when it did not).
std::string& battleSetupError();
// The save the last set-up failed on (its map was read): the save, not the
// map, is to blame. Null when no save was refused.
struct tRefusedSave {
    std::string file;  // the save's own file name
    std::string why;   // what the load refused ("" when it did not say)
};
const tRefusedSave* battleSetupRefusedSave();
void storeBattleOutcome(const tBattleOutcome& outcome);

// The computer player (a library above the battle) joins the battle through
// these: started once the players are read and before the map's objects
// exist, its unit lists filled from those objects, released at close.
struct tComputerPlayerHooks {
    void (*start)() = nullptr;
    void (*fillUnitLists)() = nullptr;
    void (*release)() = nullptr;
};
extern tComputerPlayerHooks computerPlayerHooks;

// Saved games (a library above the battle) join set-up through this: a
// set-up with fromSave loads its save once the map is read and before the
// session starts (the session then resumes at the saved turn). 1 loaded, 0
// refused (the battle does not start).
struct tSavedBattleHooks {
    int (*loadAtStart)(const char* saveName) = nullptr;
    // Why the last load was refused (the block or the file it failed on).
    const char* (*loadProblem)() = nullptr;
    // The battle's save dialog: made once the session runs, released at close.
    void (*openDialog)() = nullptr;
    void (*closeDialog)() = nullptr;
    // Sets appState up for a battle that resumes the player's save file
    // `fileName` (a plain name ending in ".SAV"), as the front end's load page
    // does; 1 when it can start, else 0 with the set-up unchanged and `why`
    // saying why (the reason the menu's Load game gives).
    int (*setUpFromSave)(const char* fileName, std::string& why) = nullptr;
};
extern tSavedBattleHooks savedBattleHooks;

// After a saved game was loaded into the running battle: the battle's timer
// stands at 0 and the lockstep session starts again at the loaded turn. The
// session start's result (0: the battle cannot go on).
int restartBattleSession();
