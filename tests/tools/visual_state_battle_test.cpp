// The visual state feeds nothing back into the simulation: the demo battle
// gives the same look-free checksums with the update switched off.
#include <gtest/gtest.h>

#include <vector>

#include "base/random.h"
#include "demo_copy.h"
#include "objects/object_lists.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/map/cell_grid.h"
#include "world/looks/visual_state.h"
#include "world/sync/world_checksum.h"

namespace {

// The world checksum without what the look sets: the sprite parts, the draw
// flags, the recompute-look bit and the building's stored frame.
uint64_t lookFreeChecksum() {
    uint64_t h = kChecksumSeed;
    if (cellGrid) h = checksumBytes(h, cellGrid, sizeof *cellGrid);
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        if (!objectLists || !objectLists->isLive(id)) continue;
        tObject v = syncView(objectPool[id]);
        std::memset(v.parts, 0, sizeof v.parts);
        v.drawFlags = 0;
        v.statusFlags &= uint8_t(~STATUSF_LOOK_CHANGED);
        v.set<uint8_t>(OFS_DAMAGE_FRAME, 0);
        h = checksumBytes(h, &v, sizeof v);
    }
    const int64_t draws[2] = {rnd ? rnd->seed() : 0, rnd ? rnd->draws() : 0};
    return checksumBytes(h, draws, sizeof draws);
}

std::vector<uint64_t> play(const std::string& folder, bool look) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    EXPECT_TRUE(parseOrderStream(testsupport::readFile(folder + "/Maps/Skirmish.orders"), orders, error)) << error;
    BattleRunner runner;
    EXPECT_TRUE(runner.load(folder, "Skirmish.MAP", 0, error)) << error;
    runner.setOrders(orders);
    visualStateEnabled = look;
    std::vector<uint64_t> sums;
    for (int t = 0; t < 400; ++t) {
        runner.runTurn();
        sums.push_back(lookFreeChecksum());
    }
    visualStateEnabled = true;
    return sums;
}

TEST(VisualStateBattle, TheDemoBattleRunsTheSameWithTheLookSwitchedOff) {
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    const std::vector<uint64_t> with = play(dir.path(), true);
    const std::vector<uint64_t> without = play(dir.path(), false);
    ASSERT_EQ(with.size(), without.size());
    for (size_t t = 0; t < with.size(); ++t) ASSERT_EQ(with[t], without[t]) << "turn " << t + 1;
}

}  // namespace
