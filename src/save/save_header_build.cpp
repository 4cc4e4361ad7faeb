// The header the game writes in front of a save's body.
#include <cstring>

#include "base/app_state.h"
#include "base/random.h"
#include "battle/commands/battle_clock.h"
#include "battle/commands/multi.h"
#include "save/save_control.h"
#include "world/map/battle_map.h"
#include "world/player_table.h"

void buildSaveHeader(const char* name, tSaveHeader& out) {
    std::memset(&out, 0, sizeof out);
    std::memcpy(out.saveName, name, strnlen(name, kMaxSaveNameLength));
    out.headerSize = kSaveHeaderSize;
    const tGameSetup& setup = appState.gameSetup;
    std::memcpy(out.mapFile, setup.mapFile, sizeof out.mapFile);
    out.mapFile[sizeof out.mapFile - 1] = 0;
    out.singlePlayer = setup.singlePlayer;
    out.campaignTrack = setup.campaignTrack;
    out.gameType = setup.gameType;
    // The generator's state lies in 1..2^31-2: the truncation keeps it whole.
    out.seed = rnd ? int32_t(rnd->seed()) : 0;
    out.tick = multi ? multi->tickSyncAtual : 0;
    const tPlayerInfo* local = players ? players->info(PLAYER_LOCAL) : nullptr;
    out.localSide = local ? local->side : 0;
    out.playerCount = players ? players->count() : 0;
    for (int32_t p = 0; p < out.playerCount; ++p) {
        const tPlayerInfo* info = players->info(p);
        if (!info || info->kind == PLKIND_NONE) continue;
        if (info->side == 0) ++out.side0Players;
        else if (info->side == 1) ++out.side1Players;
    }
    if (battleClock) std::memcpy(out.clockText, battleClock->text(), sizeof out.clockText - 1);
    out.gameSetup = setup;
    out.mapInfo = appState.mapInfo;
    // The id of the map the battle plays: a load finds this map by it and
    // refuses the save on any other.
    if (battleMap) std::memcpy(out.mapInfo.mapId, battleMap->mapId, sizeof out.mapInfo.mapId);
}
