// Collectors queueing at a drop-off whose one entry cell lies in a corridor
// between two buildings: the loaded ones waiting on either side of the entry
// must not shut in the emptied one standing on it, or the income stops for
// good. Played on a small map through the headless runner.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demo_copy.h"
#include "map_writer.h"
#include "objects/object.h"
#include "platform/files.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/economy/economy.h"
#include "world/player_table.h"

namespace {

using testsupport::TempDir;

constexpr int kCollectors = 6;
constexpr uint16_t kRobotDropOff = 36, kRobotFactory = 37, kRobotCollector = 31, kHeap = 256;
// The drop-off's anchor; its entry cell is two cells below it, and the
// factory below closes the corridor that cell lies in from the south.
constexpr int kDropX = 20, kDropY = 12;
// Two heaps, one on either side, so that loaded collectors come back to the
// entry from both ends of the corridor.
constexpr int kHeapX[2] = {8, 32}, kHeapY = 6;

// Ids in map order: the collectors 1..6, then the two heaps, the drop-off,
// the factory, and the other side's building.
constexpr uint16_t kHeapId = kCollectors + 1;

MapFileParts corridorMap() {
    MapFileParts m;
    m.header = makeMapHeader(48, 32);
    std::snprintf(m.header.title, sizeof m.header.title, "%s", "Corridor");
    m.terrain.assign(size_t(48) * 32, 0);
    for (int p = 0; p < 2; ++p) {
        tPlayerInfo info = makeMapPlayer(p, PLKIND_HUMAN, 1, p ? 44 : 4, p ? 28 : 4);
        info.stance[p] = STATUS_ALLY;
        m.players.push_back(info);
    }
    MapBody body;
    body.scenario = true;
    for (int k = 0; k < kCollectors; ++k) body.objects.push_back(makeMapObject(0, kRobotCollector, 14 + 2 * k, 20));
    for (int h = 0; h < 2; ++h) body.objects.push_back(makeMapObject(8, kHeap, kHeapX[h], kHeapY, 200000, 0));
    body.objects.push_back(makeMapObject(0, kRobotDropOff, kDropX, kDropY));
    body.objects.push_back(makeMapObject(0, kRobotFactory, kDropX, kDropY + 4));
    body.objects.push_back(makeMapObject(1, kRobotFactory, 44, 26));
    body.markers = {makeMapObject(0, 137, 4, 4), makeMapObject(1, 137, 44, 28)};
    setMapBody(m, body);
    return m;
}

// The credits player 0 earned in each window of `window` turns.
std::vector<int32_t> earnings(BattleRunner& runner, int windows, int window) {
    std::vector<int32_t> out;
    int32_t last = economy->available(0);
    for (int w = 0; w < windows; ++w) {
        for (int t = 0; t < window; ++t) runner.runTurn();
        const int32_t now = economy->available(0);
        out.push_back(now - last);
        last = now;
    }
    return out;
}

TEST(CollectorDock, CollectorsQueueingAtACorridorEntryKeepUnloading) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    ASSERT_TRUE(writeMapFile(plat::joinPath(dir.path(), "Maps/Corridor.MAP"), corridorMap()));
    std::vector<tScriptedOrder> orders(2);
    for (int h = 0; h < 2; ++h) {
        orders[size_t(h)].turn = 2;
        orders[size_t(h)].player = 0;
        orders[size_t(h)].order = tOrder{ORDEM_GATHER, uint8_t(kHeapX[h]), kHeapY, uint16_t(kHeapId + h), PATH_NONE};
        for (int k = 1; k <= kCollectors / 2; ++k) orders[size_t(h)].units.push_back(uint16_t(h * kCollectors / 2 + k));
    }
    BattleRunner runner;
    ASSERT_TRUE(runner.load(dir.path(), "Corridor.MAP", 0, error)) << error;
    runner.setOrders(orders);
    ASSERT_EQ(objectPool[kHeapId].tipo, kHeap);
    ASSERT_EQ(objectPool[kHeapId + 1].tipo, kHeap);
    const std::vector<int32_t> earned = earnings(runner, 6, 500);
    for (size_t w = 1; w < earned.size(); ++w) EXPECT_GT(earned[w], 0) << "window " << w;
    EXPECT_EQ(runner.droppedOrders(), 0);
}

}  // namespace
