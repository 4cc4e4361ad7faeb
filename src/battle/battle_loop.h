// The battle loop: one pass services the network, runs the turn and the game
// steps the protocol says are due, runs the interface and draws a frame when
// pacing allows. The world advances only through the protocol's answer.
#pragma once
#include <cstdint>

#include "platform/clock.h"

// The steps of later work that the loop calls; each may be null (nothing runs).
struct tBattleLoopHooks {
    void (*evaluateTriggers)() = nullptr;      // job 104, and once before the first pass
    void (*tickTriggerTimers)() = nullptr;     // once per turn while the world advances
    void (*computerPlayerStep)() = nullptr;    // job 103
    void (*refreshGhosts)() = nullptr;         // job 100
    void (*collectMinimapDots)() = nullptr;    // job 101
    void (*composeMinimap)() = nullptr;        // job 102
    void (*readMouseInput)() = nullptr;
    void (*runInterfaceFrame)() = nullptr;
    // Per executed turn, after its messages, on every machine alike: a
    // scripted command stream (the headless tools) gives its orders here.
    void (*turnScript)(int32_t turn) = nullptr;
    // The synchronisation check: reset before the first pass of a battle
    // (new or loaded), then once per new turn before its commands run.
    void (*syncCheckReset)() = nullptr;
    void (*syncCheckTurn)() = nullptr;
    // The computer players' state, as their saved block holds it: part of
    // the checksum the machines compare.
    uint64_t (*computerPlayersChecksum)() = nullptr;
};
extern tBattleLoopHooks battleLoopHooks;

// The world may advance: not paused and the object turn within the tick limit.
bool worldMayAdvance();
// What runBattle does before its first pass.
void beginBattleLoop();
// One pass; returns what the protocol's step clock answered (0 nothing due,
// 1 a step, 2 a new turn and its first step).
int32_t runBattlePass();
// The world checksum with the game speed and the pause, folded to 32 bits.
int32_t worldSyncHash();
// The checksum a new turn carries, measured anew on every turn.
int32_t turnSyncChecksum();
// The clock of a headless battle that has no timer of its own: it moves on
// by one tick on each pass with nothing due, so a battle runs at full speed.
plat::TickSource headlessClock();
void advanceHeadlessClock();
