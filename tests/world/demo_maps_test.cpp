// The demo installation's maps load into a battle world headless, and the
// world they make is the same on every run.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "battle_world.h"
#include "demo_installation.h"
#include "global_heap.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "platform/files.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

// Checks that loading a map is repeatable by boiling the loaded world down to one 64-bit sum. fnv
// takes the running sum as its first argument, so calls chain and both the bytes and their order
// count. The suite writes one installation and reads its type info once; loadAndSum then builds a
// new battle world per call, sums it, and leaves a few counts in the fixture for the tests to
// read.
uint64_t fnv(uint64_t h, const void* data, size_t size) {
    const auto* b = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

std::vector<uint8_t> readAll(const std::string& path) {
    const std::string text = testsupport::readFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

class DemoMaps : public testing::Test {
protected:
    // Runs once for the whole suite. The order matters: the type info is read from the data file
    // that writeDemoInstallation has just written.
    static void SetUpTestSuite() {
        ensureHeap();
        dir_ = new TempDir;
        std::string error;
        ASSERT_TRUE(writeDemoInstallation(dir_->path(), error)) << error;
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
        // The player count is picked out of the raw header at offset 28, because the table is
        // allocated before readBody parses the map.
        const int32_t count = loadLe<int32_t>(bytes.data() + 28);
        EXPECT_EQ(world.table.allocate(count), 1);
        world.table.setLocal(0, 0);
        EXPECT_EQ(world.sight.loadSightShapes(dir_->file("Veskarn.dat")), 1);
        world.map.gameType = gameType;
        const bool ok = world.map.readBody(bytes.data(), bytes.size(), error);
        uint64_t h = 1469598103934665603ull;
        h = fnv(h, world.grid.get(), sizeof *world.grid);
        // Only live records count. Each is hashed as raw memory, so a change to the layout of
        // tObject changes the sums even when the maps load the same.
        for (uint16_t id = 1; id < kObjectPoolSize; ++id)
            if (world.lists.isLive(id)) h = fnv(h, &objectPool[id], sizeof(tObject));
        uint8_t saved[cObjectLists::kSavedBytes];
        world.lists.save(saved);
        h = fnv(h, saved, sizeof saved);
        // Seed and draw count catch a load that builds the same world but uses up a different
        // amount of randomness. Widening both to one type keeps padding out of the hash.
        const int64_t draws[2] = {world.random.seed(), world.random.draws()};
        h = fnv(h, draws, sizeof draws);
        // The world ends with this call, so the counts are copied out for the tests.
        units_ = world.lists.units();
        effects_ = world.lists.effects();
        triggerCount_ = world.trig.triggerCount;
        // Zero stands for a failed load, which is why callers compare the sum with 0 before using
        // it.
        return ok ? h : 0;
    }

    static TempDir* dir_;
    int32_t units_ = 0, effects_ = 0, triggerCount_ = 0;
};
TempDir* DemoMaps::dir_ = nullptr;

TEST_F(DemoMaps, EachDemoMapLoadsToTheSameWorldOnEveryRun) {
    struct Case {
        const char* name;
        int gameType;
        uint64_t golden;
    };
    const Case cases[] = {
        {"Duel.MAP", 1, 0xdfb67c899db8bb66ull},
        {"Crossroads.MAP", 2, 0x076d4dee35bb1513ull},
        {"Outpost.MAP", 0, 0xb288512e918179cdull},
    };
    for (const Case& c : cases) {
        std::string error;
        const uint64_t first = loadAndSum(c.name, c.gameType, error);
        EXPECT_NE(first, 0u) << c.name << ": " << error;
        EXPECT_GT(units_, 0) << c.name;
        // The second load runs in the same process, so state left over from the first would show
        // up here.
        EXPECT_EQ(loadAndSum(c.name, c.gameType, error), first) << c.name;
        std::printf("%s world checksum %016llx\n", c.name, static_cast<unsigned long long>(first));
        // A golden of 0 means no pinned value: the comparison is skipped, and the line printed
        // above supplies the sum to enter.
        if (c.golden != 0) {
            EXPECT_EQ(first, c.golden) << c.name;
        }
    }
}

TEST_F(DemoMaps, TheScenarioBringsItsTriggersAndObjects) {
    std::string error;
    ASSERT_NE(loadAndSum("Outpost.MAP", 0, error), 0u) << error;
    EXPECT_EQ(triggerCount_, 2);
    EXPECT_GE(effects_, 1);  // the mine
}

}  // namespace
