// The movement grid's hooks that the player table and research tree answer.
#include <gtest/gtest.h>

#include <memory>

#include "global_heap.h"
#include "world/move_grid.h"
#include "world/move_grid_services.h"
#include "world/player_table.h"

// Installs the world's answers to the movement grid's hooks and calls them with a player table,
// then without one. Missing data has to give 0 or false: a sector off the records, a null table or
// an unloaded research tree. The globals are put back before the local table is destroyed.
TEST(MoveGridServicesTest, ThreatAndStatisticsComeFromThePlayerTable) {
    ensureHeap();
    const tMoveGridHooks saved = moveGridHooks;
    cPlayerTable* const savedPlayers = players;
    auto table = std::make_unique<cPlayerTable>();
    ASSERT_EQ(table->allocate(2), 1);
    players = table.get();
    installMoveGridWorldServices();
    table->state(1)->sectors[3][4].hostileGround = 7;
    EXPECT_EQ(moveGridHooks.sectorThreat(1, 3, 4), 7);
    // Swapped coordinates must miss the value stored at [3][4].
    EXPECT_EQ(moveGridHooks.sectorThreat(1, 4, 3), 0);
    EXPECT_EQ(moveGridHooks.sectorThreat(1, 40, 3), 0) << "a sector off the records";
    EXPECT_EQ(moveGridHooks.totalOfType(12, 0), 0);
    EXPECT_EQ(moveGridHooks.totalOfType(300, 0), 0);
    players = nullptr;
    EXPECT_EQ(moveGridHooks.sectorThreat(1, 3, 4), 0);
    EXPECT_FALSE(moveGridHooks.isResearchCompleted(59, 0)) << "no research tree loaded";
    players = savedPlayers;
    moveGridHooks = saved;
}
