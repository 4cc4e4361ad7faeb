// The demo installation's maps load into a battle world headless, and the
// world they make is the same on every run.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>

#include "battle_world.h"
#include "demo_copy.h"
#include "global_heap.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "platform/files.h"
#include "world/setup/battle_map_reader.h"
#include "world/sync/world_checksum.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

// Copies the demo installation into a temporary folder once for the suite, loads its type data,
// then reads maps from that copy into battle worlds. Each load builds a new world, reads the map
// body and returns a checksum, leaving its counts and item codes in the fixture for the test to
// check. The type data must be read before a load and stays shared until the suite ends.
std::vector<uint8_t> readAll(const std::string& path) {
    const std::string text = testsupport::readFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

class DemoMaps : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureHeap();
        dir_ = new TempDir;
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_->path(), error)) << error;
        ASSERT_EQ(readTypeInfo(dir_->file("Veskarn.dat"), "[INFOTIPO]"), 1);
    }
    static void TearDownTestSuite() {
        releaseTypeInfo();
        delete dir_;
    }

    // Loads a demo map into a fresh battle world and sums the world up.
    uint64_t loadAndSum(const std::string& name, int gameType, std::string& error) {
        const std::vector<uint8_t> bytes = readAll(dir_->file("Maps/" + name));
        BattleWorld world;
        const int32_t count = loadLe<int32_t>(bytes.data() + 28);
        EXPECT_EQ(world.table.allocate(count), 1);
        world.table.setLocal(0, 0);
        EXPECT_EQ(world.sight.loadSightShapes(dir_->file("Veskarn.dat")), 1);
        world.map.gameType = gameType;
        const bool ok = cBattleMapReader(world.map).readBody(bytes.data(), bytes.size(), error);
        // worldChecksum takes no argument, so it has to run while this world is still alive; the
        // same holds for the counts copied below.
        const uint64_t h = worldChecksum();
        units_ = world.lists.units();
        effects_ = world.lists.effects();
        triggerCount_ = world.trig.triggerCount;
        // Cleared first, so that the codes of an earlier load cannot satisfy a later check. Pool
        // entry 0 is skipped: the items start at 1.
        codes_.clear();
        for (size_t i = 1; i < world.trig.itemPool.size(); ++i) codes_.insert(world.trig.itemPool[i].body[0]);
        // Zero stands for a refused map, with the reason left in error.
        return ok ? h : 0;
    }

    static TempDir* dir_;
    int32_t units_ = 0, effects_ = 0, triggerCount_ = 0;
    std::set<int> codes_;  // kind bytes of the loaded items (bit 7 on actions)
};
TempDir* DemoMaps::dir_ = nullptr;

TEST_F(DemoMaps, EachDemoMapLoadsToTheSameWorldOnEveryRun) {
    struct Case {
        const char* name;
        int gameType;
        const char* golden;
    };
    const Case cases[] = {
        {"Duel.MAP", 1, "map_load_duel"},
        {"Crossroads.MAP", 2, "map_load_crossroads"},
        {"Outpost.MAP", 0, "map_load_outpost"},
        {"Skirmish.MAP", 0, "map_load_skirmish"},
        {"Effects.MAP", 0, "map_load_effects"},
    };
    for (const Case& c : cases) {
        std::string error;
        const uint64_t first = loadAndSum(c.name, c.gameType, error);
        // Checked before the repeat below, since two refused loads would both give 0 and compare
        // equal.
        EXPECT_NE(first, 0u) << c.name << ": " << error;
        EXPECT_GT(units_, 0) << c.name;
        // The second load gets a new BattleWorld in the same process, so a difference points at
        // state outside the world or at values left unset.
        EXPECT_EQ(loadAndSum(c.name, c.gameType, error), first) << c.name;
        std::printf("%s world checksum %016llx\n", c.name, static_cast<unsigned long long>(first));
        testsupport::checkGolden(c.golden, first);
    }
}

TEST_F(DemoMaps, TheScenarioBringsItsTriggersAndObjects) {
    std::string error;
    ASSERT_NE(loadAndSum("Beacon.MAP", 0, error), 0u) << error;
    EXPECT_EQ(triggerCount_, 12);  // the outpost's race for both seats
    EXPECT_GE(effects_, 1);  // the mine
    for (int code = 1; code <= 26; ++code) EXPECT_TRUE(codes_.count(code)) << "condition " << code;
    // Actions carry bit 7 in their kind byte: action 24 is stored as 0x98, while condition 24 is
    // plain 0x18. One set can therefore hold both.
    for (int code = 1; code <= 56; ++code) {
        const bool unused = code == 46 || code == 25;  // 46 has no action; 25 is 24's twin
        EXPECT_TRUE(unused || codes_.count(0x80 | code)) << "action " << code;
    }
}

}  // namespace
