// The per-turn pass over the battle's objects: the world's per-turn jobs, the
// effect timers, every object's upkeep, abilities, automatic target choice
// and timer state, and the local player's spending advice.
#pragma once
#include <cstdint>

// The local-view and interface calls of the per-turn pass; empty ones do
// nothing (none of them changes a synchronised result).
struct tTimerHooks {
    void (*messageBoxCountdown)() = nullptr;
    void (*lowPowerAlert)(int32_t turn) = nullptr;
    void (*clearMinimapBlink)(uint16_t id) = nullptr;
    void (*showMessage)(int32_t text, int32_t soundConstant) = nullptr;
    // The world's jobs that rooms above the pass answer: the market's turn
    // and every player's sector scan (one reconnaissance round for all).
    void (*market)() = nullptr;
    void (*reconnaissance)() = nullptr;
    // A trigger switch is set (the switches of the triggers).
    bool (*switchSet)(int32_t number) = nullptr;
    // The research tree's research cost constant (the advice's measure).
    int32_t (*researchCostConstant)() = nullptr;
};
extern tTimerHooks timerHooks;

// Turns on which the spending advice is shown again (the interface's
// next-advice turn; starts at 0 each battle).
extern int32_t nextAdviceTurn;

// One turn of every object. `turn` is tickSyncAtual; odd-turn work runs only
// when it is odd.
void updateObjectTimers(int32_t turn);
// The spending advice for the local player (last step of updateObjectTimers).
void adviseSpending(int32_t turn);
