// The running game's menu hooks of the map reader: titles made from a map's
// file name are cut to the title places of the menu fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/menu_hooks.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "data_file_writer.h"
#include "engine/font_lib.h"
#include "frontend/join.h"
#include "frontend/menu.h"
#include "frontend/text_widgets.h"
#include "global_heap.h"
#include "map_writer.h"
#include "test_support.h"
#include "world/map/map_info_reader.h"

namespace {

// Runs the real reader with the installed hook over two maps that carry no title, so the title has
// to come from the file name, once too long for the place and once short enough. The hook measures
// with the global fonts and constants, which is why both are swapped for small ones with known
// widths.
TEST(MenuHooks, AMapTitleFromTheFileNameIsCutToTheNarrowestMenuFontPlace) {
    const tMapReaderHooks savedHooks = mapReaderHooks;
    const tMenuHooks savedMenuHooks = menuHooks;
    cFontLib* const savedFonts = fontLib;
    cConstTable* const savedConstants = constants;
    installMenuHooks();
    EXPECT_EQ(mapReaderHooks.titleFits, &mapTitleFits);

    ensureHeap();
    testsupport::TempDir dir;
    // Every character 10 pixels wide in all three fonts; font 1 has the
    // narrowest place: six characters (60 < 65) fit it, seven do not.
    std::vector<tFontRecord> records(3);
    for (tFontRecord& r : records) std::memset(r.charWidth, 10, sizeof r.charWidth), r.lastChar = 223;
    cFontLib fonts;
    ASSERT_EQ(fonts.loadRecords(records, nullptr), 1);
    std::vector<int32_t> values(300, 0);
    // Entries 242 to 244 are the title places of the three fonts, in pixels; the table has 300
    // entries so that these indexes exist.
    values[242] = 200, values[243] = 65, values[244] = 200;
    DataFileWriter data;
    data.addSection("[CONST_MENU]", buildConstSection(values));
    ASSERT_TRUE(data.write(dir.file("menu.dat")));
    cConstTable table;
    ASSERT_EQ(table.load(dir.file("menu.dat"), "[CONST_MENU]"), 1);
    // The globals now point at locals of this test, so they have to be put back before it returns
    // or they would dangle.
    fontLib = &fonts;
    constants = &table;

    MapFileParts map;
    map.header = makeMapHeader(20, 20);
    map.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 0, 5, 5));
    // An empty title in the header makes the reader fall back to the file name.
    std::memset(map.header.title, 0, sizeof map.header.title);
    ASSERT_TRUE(writeMapFile(dir.file("Riverlands.map"), map));
    tMapInfo info;
    ASSERT_EQ(readMapInfo(dir.file("Riverlands.map").c_str(), &info, 0), 1);
    // "Riverlands" is 10 characters, 100 pixels; cut to 6 it takes 60 and fits 65, while "Riverla"
    // would take 70.
    EXPECT_STREQ(info.title, "Riverl");
    ASSERT_TRUE(writeMapFile(dir.file("Ford.map"), map));
    ASSERT_EQ(readMapInfo(dir.file("Ford.map").c_str(), &info, 0), 1);
    // Four characters take 40 pixels, below even the narrowest place.
    EXPECT_STREQ(info.title, "Ford") << "a title that fits stays whole";

    fontLib = savedFonts;
    constants = savedConstants;
    mapReaderHooks = savedHooks;
    menuHooks = savedMenuHooks;
}

TEST(MenuHooks, JoiningFindsTheCurrentPlayersFoldersAndTheOnlineClientsState) {
    const tMenuHooks savedMenuHooks = menuHooks;
    const tJoinHooks savedJoinHooks = joinHooks;
    const tAppState savedState = appState;
    // pathApp is an array, so it is saved and restored by copying its bytes.
    char savedPath[sizeof pathApp];
    std::memcpy(savedPath, pathApp, sizeof pathApp);
    installMenuHooks();
    ASSERT_NE(menuHooks.onlineRequestPending, nullptr);
    ASSERT_NE(joinHooks.files, nullptr);
    EXPECT_FALSE(menuHooks.onlineRequestPending()) << "no online client, nothing pending";
    std::snprintf(pathApp, sizeof pathApp, "/games/veskarn");
    std::snprintf(appState.playerName, sizeof appState.playerName, "Ana");
    // The folders are built from pathApp and the player name when the hook is called, so both are
    // set first.
    tJoinFiles files = joinHooks.files();
    EXPECT_EQ(files.mapsFolder, "/games/veskarn/Maps");
    EXPECT_EQ(files.playerFolder, "/games/veskarn/Players/Ana");
    EXPECT_NE(files.openMapById, nullptr);
    EXPECT_NE(files.campaignSwitches, nullptr);
    EXPECT_NE(files.setCampaignEntry, nullptr);
    // Joined to the Players folder, this name would lead out of it; the hook answers with an empty
    // folder instead.
    std::snprintf(appState.playerName, sizeof appState.playerName, "../Ana");
    EXPECT_EQ(joinHooks.files().playerFolder, "") << "a name that is no plain name names no folder";
    std::memcpy(pathApp, savedPath, sizeof pathApp);
    appState = savedState;
    joinHooks = savedJoinHooks;
    menuHooks = savedMenuHooks;
}

}  // namespace
