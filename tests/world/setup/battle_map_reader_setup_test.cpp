// Battle set-up's two reads of the map the game set-up names: the player
// information with the set-up's slots, then the body, each refusing what it
// cannot use; a plain map name of the maps folder; a packed map read to its
// own end.
#include "map_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/app_state.h"
#include "base/data_file.h"
#include "platform/files.h"
#include "test_support.h"
#include "world/map/map_info_reader.h"
#include "world/setup/battle_map_reader.h"

namespace {

class BattleMapSetupTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        savedSetup_ = appState.gameSetup;
        std::memset(&appState.gameSetup, 0, sizeof appState.gameSetup);
        savedPlayerHooks_ = playerTableHooks;
        savedMapHooks_ = mapReaderHooks;
        playerTableHooks.disableComputerPlayer = [](int32_t) {};
        playerTableHooks.setVisionShared = [](int32_t, int32_t) {};
        MapBody body;
        body.objects.push_back(rec(kNeutralPlayer, T_TREE, 12, 9));
        parts_ = mapParts(body, 40, 30);
        bytes_ = buildMapFile(parts_);
        name("Setup.MAP");
        testsupport::writeBytes(dir_.file("Setup.MAP"), bytes_);
        place_ = {dir_.path(), dir_.file("Veskarn.dat")};
    }
    void TearDown() override {
        appState.gameSetup = savedSetup_;
        playerTableHooks = savedPlayerHooks_;
        mapReaderHooks = savedMapHooks_;
        MapFixture::TearDown();
    }
    static void name(const std::string& text) {
        std::snprintf(appState.gameSetup.mapFile, sizeof appState.gameSetup.mapFile, "%s", text.c_str());
    }
    int readPlayers() {
        error_.clear();
        return cBattleMapReader(map_).readPlayerInformation(place_, error_);
    }
    int readBody() {
        error_.clear();
        return cBattleMapReader(map_).loadFromSetup(place_, error_);
    }

    testsupport::TempDir dir_;
    MapFileParts parts_;
    std::vector<uint8_t> bytes_;
    tMapPlace place_;
    tGameSetup savedSetup_;
    tPlayerTableHooks savedPlayerHooks_;
    tMapReaderHooks savedMapHooks_;
};

TEST_F(BattleMapSetupTest, ReadsThePlayersAndSizeFirstAndTheBodySecond) {
    ASSERT_EQ(readPlayers(), 1) << error_;
    EXPECT_EQ(map_.width, 40);
    EXPECT_EQ(map_.height, 30);
    EXPECT_EQ(table_->count(), 3);
    EXPECT_EQ(map_.gameType, 0);
    ASSERT_EQ(readBody(), 1) << error_;
    EXPECT_EQ(lists_->units(), 1);
    EXPECT_NE(grid_->objTer(12, 9), 0);
}

TEST_F(BattleMapSetupTest, RefusesAMissingMapABadMagicAndAShortSecondRead) {
    name("Missing.MAP");
    EXPECT_EQ(readPlayers(), 0);
    EXPECT_NE(error_.find("Missing.MAP"), std::string::npos) << error_;

    std::vector<uint8_t> bad = bytes_;
    bad[0] ^= 0xFF;
    testsupport::writeBytes(dir_.file("Bad.MAP"), bad);
    name("Bad.MAP");
    EXPECT_EQ(readPlayers(), 0);
    EXPECT_NE(error_.find("map header"), std::string::npos) << error_;

    name("Setup.MAP");
    ASSERT_EQ(readPlayers(), 1);
    // The file changes between the two reads: the second is checked alike.
    testsupport::writeBytes(dir_.file("Setup.MAP"), std::vector<uint8_t>(bytes_.begin(), bytes_.end() - 40));
    EXPECT_EQ(readBody(), 0);
    EXPECT_NE(error_.find("Setup.MAP"), std::string::npos) << error_;
    EXPECT_EQ(lists_->units(), 0);
}

// Set-ups come from saves and other players: only a file of the maps folder
// or of a folder below it (a joiner's downloaded maps), named by plain names.
TEST_F(BattleMapSetupTest, OnlyPlainNamesBelowTheMapsFolderAreOpened) {
    ASSERT_TRUE(plat::createDirectories(dir_.file("sub")));
    testsupport::writeBytes(dir_.file("sub/Setup.MAP"), bytes_);
    for (const std::string& path : {dir_.file("Setup.MAP"), std::string("../Setup.MAP"), std::string("sub/../Setup.MAP"),
                                    std::string("sub\\Setup.MAP"), std::string("sub//Setup.MAP"), std::string("sub/")}) {
        SCOPED_TRACE(path);
        name(path);
        EXPECT_EQ(readPlayers(), 0);
        EXPECT_EQ(readBody(), 0);
    }
    for (const char* path : {"Setup.MAP", "sub/Setup.MAP"}) {
        name(path);
        EXPECT_EQ(readPlayers(), 1) << path << " " << error_;
    }
}

// Slots of the set-up: a human, a computer and a closed seat, on a map whose
// three records are all human.
TEST_F(BattleMapSetupTest, TheSetUpsSlotsDecideThePlayersKindsNamesAndTheLocalPlayer) {
    for (tPlayerInfo& p : parts_.players) p.kind = PLKIND_HUMAN;
    testsupport::writeBytes(dir_.file("Setup.MAP"), buildMapFile(parts_));
    tGameSetup& s = appState.gameSetup;
    s.localId = 4, s.slotCount = 2, s.pauseRule = 1;
    s.slots[0] = tPlayerSlot{4, "Ana", 1, 0, PLKIND_HUMAN};
    s.slots[1] = tPlayerSlot{0, "Computer", 0, 1, PLKIND_COMPUTER};
    ASSERT_EQ(readPlayers(), 1) << error_;
    EXPECT_EQ(table_->kind(0), PLKIND_COMPUTER);
    EXPECT_EQ(table_->kind(1), PLKIND_HUMAN);
    EXPECT_EQ(table_->kind(2), PLKIND_NONE) << "a closed seat leaves its record out of the battle";
    EXPECT_EQ(table_->battleStatus(2), PLSTATUS_LOST);
    EXPECT_STREQ(table_->info(1)->name, "Ana");
    EXPECT_EQ(table_->localPlayer(), 1);
    EXPECT_EQ(int32_t(table_->state(0)->pauseTicks), 7200) << "the pause allowance of the set-up's rule";

    // Without slots (a headless run) the map's records stay as they are.
    s.slotCount = 0;
    ASSERT_EQ(readPlayers(), 1) << error_;
    for (int p = 0; p < 3; ++p) EXPECT_EQ(table_->kind(p), PLKIND_HUMAN) << p;
    EXPECT_EQ(table_->localPlayer(), 0);
}

TEST_F(BattleMapSetupTest, TheBuiltInRulesGiveSeatedPlayersTheStandardColoursCreditsAndEnemies) {
    for (tPlayerInfo& p : parts_.players)
        for (int k = 0; k < 3; ++k) p.stance[k] = STATUS_ALLY;
    testsupport::writeBytes(dir_.file("Setup.MAP"), buildMapFile(parts_));
    tGameSetup& s = appState.gameSetup;
    s.gameType = 1, s.slotCount = 2;
    s.slots[0] = tPlayerSlot{0, "Ana", 0, 0, PLKIND_HUMAN};
    s.slots[1] = tPlayerSlot{1, "Computer", 1, 1, PLKIND_COMPUTER};
    ASSERT_EQ(readPlayers(), 1) << error_;
    ASSERT_EQ(readBody(), 1) << error_;
    for (int p = 0; p < 3; ++p) EXPECT_EQ(int32_t(table_->info(p)->credits), 5000) << p;
    EXPECT_EQ(table_->relation(0, 1), STATUS_ENEMY);
    EXPECT_EQ(table_->stance(0, 0), STATUS_ALLY);
    EXPECT_NE(table_->colour(0), table_->colour(1));
}

// A campaign map packed in the data file: the data file goes on after it
// (its artwork, here a long sparse tail), and the map's voice table counts
// from the map's start in the data file.
TEST_F(BattleMapSetupTest, APackedMapIsReadToItsOwnEndAndItsVoiceClipsFromTheDataFile) {
    MapBody body;
    body.objects.push_back(rec(kNeutralPlayer, T_TREE, 12, 9));
    MapTrigger trigger;
    MapTriggerItem item;
    item.text = "the map's own last bytes";
    trigger.conditions.push_back(item);
    body.triggers.push_back(trigger);
    MapFileParts parts = mapParts(body, 40, 30);
    parts.header.voiceTableOffset = int32_t(buildMapFile(parts).size());
    std::vector<uint8_t> map = buildMapFile(parts);
    map.resize(map.size() + 4);  // an empty voice table
    constexpr long kMapStart = 1000;
    // Bytes before the map, the map, and bytes after it that are not the map's.
    std::vector<uint8_t> data(size_t(kMapStart) + map.size() + 64, 0xCD);
    std::fill_n(data.begin(), kMapStart, uint8_t(0xAB));
    std::copy(map.begin(), map.end(), data.begin() + kMapStart);
    testsupport::writeBytes(place_.dataFile, data);
    std::filesystem::resize_file(place_.dataFile, 80u << 20);

    static std::string dataFile;
    static std::string voicePath;
    static int64_t voiceStart = -1;
    static int32_t voiceOffset = -1;
    dataFile = place_.dataFile, voicePath.clear(), voiceStart = voiceOffset = -1;
    mapReaderHooks.openPackedMap = [](const char* packed, int64_t* bytes) -> std::FILE* {
        if (std::strcmp(packed, "CAMP01.MAP") != 0) return nullptr;
        std::FILE* f = plat::openFile(dataFile, "rb");
        if (f && std::fseek(f, kMapStart, SEEK_SET) != 0) std::fclose(f), f = nullptr;
        if (f) *bytes = bytesToEnd(f);
        return f;
    };
    mapReaderHooks.loadVoiceClips = [](const char* path, int32_t offset, int64_t start) {
        voicePath = path, voiceOffset = offset, voiceStart = start;
        return 1;
    };
    name("CAMP01.MAP");
    appState.gameSetup.campaignTrack = 1;
    ASSERT_EQ(readPlayers(), 1) << error_;
    ASSERT_EQ(readBody(), 1) << error_;
    EXPECT_EQ(lists_->units(), 1);
    ASSERT_EQ(triggers_.triggerPool.size(), 2u) << "record 0 and the map's trigger";
    EXPECT_STREQ(triggers_.textBlob.data(), "the map's own last bytes");
    EXPECT_EQ(voicePath, place_.dataFile);
    EXPECT_EQ(voiceOffset, int32_t(parts.header.voiceTableOffset));
    EXPECT_EQ(voiceStart, kMapStart);
}

}  // namespace
