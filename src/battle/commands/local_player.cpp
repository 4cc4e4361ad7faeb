// The local player looked up in the running battle's player table.
#include "battle/commands/local_player.h"

#include "world/player_table.h"

int32_t localPlayer() { return players ? players->localPlayer() : kNoLocalPlayer; }

int32_t localPlayerIndex() {
    const int32_t local = localPlayer();
    return local == kNoLocalPlayer ? 0 : local;
}

int localSide() {
    const tPlayerInfo* info = players ? players->info(PLAYER_LOCAL) : nullptr;
    return info && info->side == 1 ? 1 : 0;
}
