// The movement grid's and power grid's hooks that the other battle-world
// services answer.
#include <gtest/gtest.h>

#include <memory>

#include "global_heap.h"
#include "guard_mask_writer.h"
#include "world/economy/power_grid.h"
#include "world/movement/move_grid.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/setup/world_services.h"

// Checks that the hooks filled in by installBattleWorldServices look up the global player table
// and guard map at each call, not at install time. The tests swap those globals around the calls:
// with the global null the hooks answer 0 or false, otherwise they answer from the object it
// points to. Both hook tables are process-wide, so each test copies what it replaces and puts it
// back at the end.
TEST(MoveGridServicesTest, ThreatAndStatisticsComeFromThePlayerTable) {
    ensureHeap();
    const tMoveGridHooks saved = moveGridHooks;
    cPlayerTable* const savedPlayers = players;
    auto table = std::make_unique<cPlayerTable>();
    ASSERT_EQ(table->allocate(2), 1);
    players = table.get();
    installBattleWorldServices();
    // The first index is x: the hook finds 7 at (3, 4), while the swapped pair (4, 3) reads an
    // untouched record.
    table->state(1)->sectors[3][4].hostileGround = 7;
    EXPECT_EQ(moveGridHooks.sectorThreat(1, 3, 4), 7);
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

TEST(MoveGridServicesTest, DiscsAndCirclesComeFromTheGuardMapWhileABattleHoldsIt) {
    const tMoveGridHooks savedMove = moveGridHooks;
    const tPowerGridHooks savedPower = powerGridHooks;
    installBattleWorldServices();
    const tCellOffset* cells = nullptr;
    EXPECT_EQ(moveGridHooks.discShape(3, &cells), 0) << "no battle, no shapes";
    // A circle's own centre would lie inside it, so 0 here can only come from the absent guard
    // map.
    EXPECT_EQ(powerGridHooks.inCircle(10, 10, 10, 10, 2), 0);

    auto battle = std::make_unique<cLista>();
    const std::vector<uint8_t> masks = buildGuardMaskSection(makeGuardMasks());
    ASSERT_TRUE(battle->adoptSightShapes(masks.data(), masks.size()));
    lista = battle.get();
    const int count = moveGridHooks.discShape(3, &cells);
    EXPECT_EQ(count, battle->shapeCount[3][kFullDisc]);
    // Equal pointers show that the hook lends the guard map's own cells, which live no longer than
    // the battle.
    EXPECT_EQ(cells, battle->shape(3, kFullDisc));
    const tCellOffset* powerCells = nullptr;
    EXPECT_EQ(powerGridHooks.sightDisc(3, &powerCells), count);
    // Past the largest shape a disc is the largest one, as a sight source's is.
    EXPECT_EQ(moveGridHooks.discShape(16, &cells), battle->shapeCount[15][kFullDisc]);
    EXPECT_EQ(cells, battle->shape(15, kFullDisc));
    EXPECT_EQ(powerGridHooks.sightDisc(40, &powerCells), battle->shapeCount[15][kFullDisc]);
    EXPECT_EQ(moveGridHooks.discShape(-1, &cells), 0) << "no disc";
    // With radius 2 the edge counts as inside: x 12 is 2 cells away, x 13 is 3.
    EXPECT_EQ(powerGridHooks.inCircle(10, 10, 12, 10, 2), 1);
    EXPECT_EQ(powerGridHooks.inCircle(10, 10, 13, 10, 2), 0);
    // Cleared before battle is destroyed at the end of the scope, or the global would dangle into
    // later tests.
    lista = nullptr;
    moveGridHooks = savedMove;
    powerGridHooks = savedPower;
}
