// A demo battle without attack orders: an army that only guards takes on the
// enemy that walks into its reach.
#include <gtest/gtest.h>

#include "demo_copy.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "sim/battle_runner.h"
#include "test_support.h"

namespace {

bool isArmyUnit(uint16_t id, int player) {
    return objectLists->isUnit(id) && objectPool[id].player == player &&
           typeInfoOrEmpty(objectPool[id].tipo).kind == TYPEKIND_UNIT;
}

TEST(GuardBattle, UnitsUnderAGuardOrderFireAtEnemiesThatComeIntoReach) {
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    std::vector<tScriptedOrder> orders;
    // Only the robot army gets an order: it walks up to the human lines, whose
    // units keep the guard order the map gave them.
    ASSERT_TRUE(parseOrderStream("2 1 MOVE 13 16 0 all\n", orders, error)) << error;
    BattleRunner runner;
    ASSERT_TRUE(runner.load(dir.path(), "Skirmish.MAP", 0, error)) << error;
    runner.setOrders(orders);
    int guardsFiring = 0;
    for (int t = 0; t < 300; ++t) {
        runner.runTurn();
        for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
            if (!isArmyUnit(id, 0) || objectPool[id].state == ST_DYING) continue;
            if (objectPool[id].reload[0] != 0) ++guardsFiring;
        }
    }
    EXPECT_GT(guardsFiring, 0) << "a guarding unit fired at an enemy in reach";
    int robotsHit = 0;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id)
        if (isArmyUnit(id, 1) && (objectPool[id].state == ST_DYING || objectPool[id].hp < typeInfoOrEmpty(objectPool[id].tipo).maxHp))
            ++robotsHit;
    EXPECT_GT(robotsHit, 0);
}

}  // namespace
