// Battle set-up's two reads of the map the game set-up names: the player
// information, then the body, each refusing what it cannot use.
#include "map_fixture.h"

#include <cstring>

#include "base/app_state.h"
#include "test_support.h"

namespace {

// Each test starts with a valid 40 by 30 map on disk, holding one neutral tree at (12, 9), and
// with its path in the game set-up. The file's bytes stay in bytes_ so that a test can write a
// damaged copy.
class BattleMapSetupTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        // The set-up and the hooks are global; they are saved before being changed, and TearDown
        // restores them.
        savedSetup_ = appState.gameSetup;
        std::memset(&appState.gameSetup, 0, sizeof appState.gameSetup);
        savedPlayerHooks_ = playerTableHooks;
        // The player table's outward calls are replaced by ones that do nothing.
        playerTableHooks.disableComputerPlayer = [](int32_t) {};
        playerTableHooks.setVisionShared = [](int32_t, int32_t) {};
        MapBody body;
        body.objects.push_back(rec(kNeutralPlayer, T_TREE, 12, 9));
        MapFileParts parts = mapParts(body, 40, 30);
        bytes_ = buildMapFile(parts);
        name(dir_.file("Setup.MAP"));
        testsupport::writeBytes(dir_.file("Setup.MAP"), bytes_);
    }
    void TearDown() override {
        appState.gameSetup = savedSetup_;
        playerTableHooks = savedPlayerHooks_;
        MapFixture::TearDown();
    }
    static void name(const std::string& path) {
        std::snprintf(appState.gameSetup.mapFile, sizeof appState.gameSetup.mapFile, "%s", path.c_str());
    }

    testsupport::TempDir dir_;
    std::vector<uint8_t> bytes_;
    tGameSetup savedSetup_;
    tPlayerTableHooks savedPlayerHooks_;
};

TEST_F(BattleMapSetupTest, ReadsThePlayersAndSizeFirstAndTheBodySecond) {
    // This read alone yields the size, the players and the game type. The tree is checked only
    // after loadFromSetup, as one unit in the lists and an id in its cell.
    ASSERT_EQ(map_.readPlayerInformation(), 1);
    EXPECT_EQ(map_.width, 40);
    EXPECT_EQ(map_.height, 30);
    EXPECT_EQ(table_->count(), 3);
    EXPECT_EQ(map_.gameType, 0);
    std::string error;
    ASSERT_EQ(map_.loadFromSetup(error), 1) << error;
    EXPECT_EQ(lists_->units(), 1);
    EXPECT_NE(grid_->objTer(12, 9), 0);
}

TEST_F(BattleMapSetupTest, RefusesAMissingMapABadMagicAndAShortSecondRead) {
    name(dir_.file("Missing.MAP"));
    EXPECT_EQ(map_.readPlayerInformation(), 0);

    std::vector<uint8_t> bad = bytes_;
    // Flipping all bits of the first byte is certain to change it, whatever it was.
    bad[0] ^= 0xFF;
    testsupport::writeBytes(dir_.file("Bad.MAP"), bad);
    name(dir_.file("Bad.MAP"));
    EXPECT_EQ(map_.readPlayerInformation(), 0);

    name(dir_.file("Setup.MAP"));
    ASSERT_EQ(map_.readPlayerInformation(), 1);
    // The file changes between the two reads: the second is checked alike.
    testsupport::writeBytes(dir_.file("Setup.MAP"), std::vector<uint8_t>(bytes_.begin(), bytes_.end() - 40));
    std::string error;
    // The file is now 40 bytes short. The refusal has to name it in the error and leave no unit
    // behind.
    EXPECT_EQ(map_.loadFromSetup(error), 0);
    EXPECT_NE(error.find("Setup.MAP"), std::string::npos) << error;
    EXPECT_EQ(lists_->units(), 0);
}

}  // namespace
