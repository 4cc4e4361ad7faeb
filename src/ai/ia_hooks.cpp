// Where the battle and the world reach the computer player: its start, unit
// lists and release at battle set-up and close, its step in the battle loop,
// and the questions and events of the world that concern it.
#include <memory>

#include "ai/ia.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"

namespace {

std::unique_ptr<cIA> battleAi;

void startComputerPlayers() {
    battleAi = std::make_unique<cIA>();
    ia = battleAi.get();
    ia->init();
}

void fillComputerPlayerLists() {
    if (!ia || !players) return;
    for (int32_t p = 0; p < players->count() && p < IA_PLAYERS; ++p)
        if (players->kind(p) == PLKIND_COMPUTER) ia->initUnitLists(p);
}

void releaseComputerPlayers() {
    if (ia) ia->release();
    ia = nullptr;
    battleAi.reset();
}

}  // namespace

void installComputerPlayerHooks() {
    computerPlayerHooks.start = startComputerPlayers;
    computerPlayerHooks.fillUnitLists = fillComputerPlayerLists;
    computerPlayerHooks.release = releaseComputerPlayers;
    battleLoopHooks.computerPlayerStep = [] {
        if (ia) ia->tick();
    };
    reconHooks.computerPlayerEnabled = [](int32_t player) { return ia && ia->level(player) != IALEVEL_DISABLED; };
    // A player whose battle is decided stops playing: level 0 for good.
    playerTableHooks.disableComputerPlayer = [](int32_t player) {
        if (ia) ia->handleEvent(player, IAEVENT_SET_LEVEL, IALEVEL_DISABLED, 0, 0);
    };
}
