// The headless battle runner plays the demo battle the same way every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "demo_installation.h"
#include "demo_maps.h"
#include "platform/files.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "sim/battle_runner.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

// Objects of a player still fighting: on the unit list and not dying.
int fighting(int player) {
    int n = 0;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id)
        if (objectLists->isUnit(id) && objectPool[id].player == player && objectPool[id].state != ST_DYING) ++n;
    return n;
}

// Plays the demo battle; `left` gets the objects each player still has
// fighting, then the number of objects in the world at the end.
std::vector<uint64_t> playDemoBattle(const std::string& folder, int turns, int* left = nullptr) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    EXPECT_TRUE(parseOrderStream(testsupport::readFile(folder + "/Maps/Skirmish.orders"), orders, error)) << error;
    EXPECT_FALSE(orders.empty());
    BattleRunner runner;
    EXPECT_TRUE(runner.load(folder, "Skirmish.MAP", 0, error)) << error;
    runner.setOrders(orders);
    std::vector<uint64_t> sums;
    for (int t = 0; t < turns; ++t) sums.push_back(runner.runTurn());
    EXPECT_EQ(runner.turn(), turns);
    if (left)
        left[0] = fighting(0), left[1] = fighting(1), left[2] = runner.objects();
    return sums;
}

TEST(SimBattle, TwoArmiesGivenAttackOrdersFightUntilOneSideIsDestroyedTheSameWayOnEveryRun) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(writeDemoInstallation(dir.path(), error)) << error;
    int left[3] = {};
    const std::vector<uint64_t> first = playDemoBattle(dir.path(), 1000, left);
    // Twelve units and a tower each: one side is gone, the other still stands.
    EXPECT_EQ(std::min(left[0], left[1]), 0);
    EXPECT_GT(std::max(left[0], left[1]), 0);
    // The dead were removed and their ids freed: fewer objects than the
    // map's 34 (armies, towers, trees and markers) remain.
    EXPECT_LT(left[2], 34);
    const std::vector<uint64_t> second = playDemoBattle(dir.path(), 1000);
    ASSERT_EQ(first.size(), second.size());
    for (size_t t = 0; t < first.size(); ++t) ASSERT_EQ(first[t], second[t]) << "turn " << t + 1;
    testsupport::checkGolden("battle_skirmish_1000", first.back());
}

TEST(SimBattle, TheStreamsOrdersMoveTheArmiesTowardEachOther) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(writeDemoInstallation(dir.path(), error)) << error;
    std::vector<tScriptedOrder> orders;
    ASSERT_TRUE(parseOrderStream(demoBattleOrders(), orders, error)) << error;
    BattleRunner runner;
    ASSERT_TRUE(runner.load(dir.path(), "Skirmish.MAP", 0, error)) << error;
    runner.setOrders(orders);
    for (int t = 0; t < 120; ++t) runner.runTurn();
    EXPECT_EQ(runner.droppedOrders(), 0);
    int east = 0, west = 0;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        if (!objectLists->isUnit(id) || typeInfoOrEmpty(objectPool[id].tipo).kind != TYPEKIND_UNIT) continue;
        if (objectPool[id].player == 0 && objectPool[id].xCel > 14) ++east;
        if (objectPool[id].player == 1 && objectPool[id].xCel < 33) ++west;
    }
    EXPECT_GT(east + west, 0);
}

TEST(SimBattle, OrderStreamLinesAreReadOrRefusedWithTheirLineNumber) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    ASSERT_TRUE(parseOrderStream("# c\n\n3 1 MOVE+ 10 12 0 5,6\n4 0 1 0 0 0 all\n", orders, error)) << error;
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].order.order, ORDEM_MOVE | ORDER_QUEUE_BEHIND);
    EXPECT_EQ(orders[0].units, (std::vector<uint16_t>{5, 6}));
    EXPECT_TRUE(orders[1].allUnits);
    EXPECT_EQ(orders[1].order.order, ORDEM_GUARD);
    const char* bad[] = {"1 0 MOVE 1 1 0\n", "1 9 MOVE 1 1 0 all\n", "1 0 FLY 1 1 0 all\n", "1 0 MOVE 300 1 0 all\n",
                         "1 0 MOVE 1 1 0 4096\n", "0 0 MOVE 1 1 0 all\n", "1 0 93 1 1 0 all\n",
                         "1 0 MOVE 1 1 0 all extra\n"};
    for (const char* text : bad) {
        orders.clear();
        EXPECT_FALSE(parseOrderStream(std::string("2 0 GUARD 0 0 0 all\n") + text, orders, error)) << text;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_TRUE(orders.empty());
    }
}

TEST(SimBattle, AMissingMapIsRefusedByName) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(writeDemoInstallation(dir.path(), error)) << error;
    BattleRunner runner;
    EXPECT_FALSE(runner.load(dir.path(), "Nowhere.MAP", 0, error));
    EXPECT_NE(error.find("Nowhere.MAP"), std::string::npos) << error;
}

}  // namespace
