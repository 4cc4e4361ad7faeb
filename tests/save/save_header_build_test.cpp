// The header the game writes in front of a save: the map it names is the map
// the battle plays, whatever the set-up's summary last held.
#include <gtest/gtest.h>

#include <cstring>

#include "base/app_state.h"
#include "save/save_control.h"
#include "save/save_header.h"
#include "world/map/battle_map.h"

namespace {

TEST(SaveHeaderBuild, TheHeaderNamesThePlayedMapsIdNotTheSummarys) {
    const tAppState savedApp = appState;
    cBattleMap* const savedMap = battleMap;
    cBattleMap played;
    played.mapId[0] = 0x5A, played.mapId[15] = 0xA5;
    battleMap = &played;
    std::memset(appState.mapInfo.mapId, 0x11, sizeof appState.mapInfo.mapId);
    std::memcpy(appState.mapInfo.title, "River", 6);
    tSaveHeader header;
    buildSaveHeader("Evening", header);
    EXPECT_EQ(std::memcmp(header.mapInfo.mapId, played.mapId, sizeof played.mapId), 0);
    EXPECT_STREQ(header.mapInfo.title, "River") << "the rest of the summary as the set-up holds it";
    EXPECT_STREQ(header.saveName, "Evening");
    battleMap = savedMap;
    appState = savedApp;
}

}  // namespace
