// The movement grid's masks, danger costs, path goals and speed levels.
#include <gtest/gtest.h>

#include <vector>

#include "move_sandbox.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/movement/move_grid.h"
#include "world/movement/move_unit.h"

// Until the masks are rebuilt all eight direction bits are set in both layers, so no cell can be
// left. Danger starts at 1, the same value that lowering stops at.
TEST(MoveGridMasksTest, FreshGridBlocksEverythingUntilTheMasksAreRebuilt) {
    auto grid = std::make_unique<cMoveGrid>();
    EXPECT_EQ(grid->mask(LAYER_GROUND, 10, 10), 0xFF);
    EXPECT_EQ(grid->mask(LAYER_AIR, 10, 10), 0xFF);
    EXPECT_EQ(grid->danger(LAYER_GROUND, 10, 10), 1);
    EXPECT_EQ(grid->goalsInUse(), 0);
}

TEST(MoveGridMasksTest, BorderStaysClosedAndTheCellsNextToItCannotStepOut) {
    // With 32 columns and 20 rows the border is column 0 and 31, row 0 and 19.
    MoveSandbox box(32, 20);
    cMoveGrid& g = box.grid();
    for (int x : {0, 31}) EXPECT_EQ(g.mask(LAYER_GROUND, x, 5), 0xFF);
    for (int y : {0, 19}) EXPECT_EQ(g.mask(LAYER_AIR, 5, y), 0xFF);
    EXPECT_EQ(g.mask(LAYER_GROUND, 5, 5), 0);
    // (1, 1): the west, north-west, north, north-east and south-west neighbours are border.
    EXPECT_EQ(g.mask(LAYER_GROUND, 1, 1), 0b11100011);
    // Bits run clockwise from north as bit 0. Column 30 touches the eastern border, which sets
    // bits 1, 2 and 3: north-east, east and south-east.
    EXPECT_EQ(g.mask(LAYER_AIR, 30, 10), 0b00001110);
}

TEST(MoveGridMasksTest, BlockingACellSetsTheBitPointingBackInEachNeighbour) {
    MoveSandbox box;
    cMoveGrid& g = box.grid();
    g.blockCell(10, 10, LAYER_GROUND);
    // A block is stored in the neighbours, not just in the cell itself: the neighbour in direction
    // d sees the blocked cell in the opposite direction, (d + 4) & 7. For the northern one, d = 0,
    // that is bit 4, south.
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(g.mask(LAYER_GROUND, 10 + kDirX[d], 10 + kDirY[d]), 1 << ((d + 4) & 7)) << d;
    EXPECT_EQ(g.mask(LAYER_GROUND, 11, 10), 1 << 6) << "the eastern neighbour gets bit 6";
    EXPECT_EQ(g.mask(LAYER_AIR, 11, 10), 0) << "layers are separate";
    g.unblockCell(10, 10, LAYER_GROUND);
    EXPECT_EQ(g.mask(LAYER_GROUND, 11, 10), 0);
}

TEST(MoveGridMasksTest, UnblockingLeavesCellsWhoseTerrainBlocksTheLayer) {
    MoveSandbox box;
    cMoveGrid& g = box.grid();
    struct Case { int terrainClass; int layer; bool stays; };
    // Classes 1 to 3 close the ground, but class 3 alone of those tested also closes the air.
    const Case cases[] = {{1, LAYER_GROUND, true}, {2, LAYER_GROUND, true}, {3, LAYER_GROUND, true},
                          {3, LAYER_AIR, true}, {1, LAYER_AIR, false}, {0, LAYER_GROUND, false}};
    for (const Case& c : cases) {
        // Changing the terrain class does not touch the masks. unblockCell looks at the class when
        // it is called, so the class has to be set before it.
        box.cells().setTerrainClass(20, 20, c.terrainClass);
        g.blockCell(20, 20, c.layer);
        g.unblockCell(20, 20, c.layer);
        EXPECT_EQ(g.mask(c.layer, 21, 20) != 0, c.stays) << c.terrainClass << "/" << c.layer;
        // The cases share one grid. Flattening the terrain and unblocking once more removes the
        // bits that stayed, or the next case would see them.
        box.cells().setTerrainClass(20, 20, 0);
        g.unblockCell(20, 20, c.layer);
    }
}

TEST(MoveGridMasksTest, BuildingFootprintBlocksOnlyItsMarkedCells) {
    MoveSandbox box;
    tTypeInfo& t = box.type(SANDBOX_REFINERY);
    std::memset(t.footprint, 0, sizeof t.footprint);
    // Indices are column and row, with the anchor at [3][4]. For an anchor at (20, 20), [3][4] is
    // (20, 20) itself and [0][0] is (17, 16).
    t.footprint[3][4] = 1;
    t.footprint[0][0] = 2;  // an access cell is not blocked
    box.place(40, SANDBOX_REFINERY, 20, 20);
    cMoveGrid& g = box.grid();
    EXPECT_EQ(g.mask(LAYER_GROUND, 21, 20), 1 << 6);
    EXPECT_EQ(g.mask(LAYER_GROUND, 17, 16), 0);
    // (18, 17) is the south-eastern neighbour of the access cell (17, 16) and would carry bit 7 if
    // that cell were blocked.
    EXPECT_EQ(g.mask(LAYER_GROUND, 18, 17), 0);
    g.unblockFootprint(40);
    EXPECT_EQ(g.mask(LAYER_GROUND, 21, 20), 0);
}

TEST(MoveGridCostsTest, DangerIsCappedAt250AndFlooredAt1) {
    MoveSandbox box;
    cMoveGrid& g = box.grid();
    // Starting from 1, 24 raises of 10 give 241. One more would make 251, which is over the cap,
    // so 250 is stored and further raises change nothing.
    for (int i = 0; i < 24; ++i) g.raiseCost(10, 10, 0, LAYER_GROUND, 10);
    EXPECT_EQ(g.danger(LAYER_GROUND, 10, 10), 241);
    g.raiseCost(10, 10, 0, LAYER_GROUND, 10);
    EXPECT_EQ(g.danger(LAYER_GROUND, 10, 10), 250) << "245 + 10 stops at 250";
    g.raiseCost(10, 10, 0, LAYER_GROUND, 10);
    EXPECT_EQ(g.danger(LAYER_GROUND, 10, 10), 250);
    // Raising the starting 1 by 4 gives 5, and taking 10 from it must stop at 1 rather than go
    // below zero.
    g.raiseCost(30, 30, 0, LAYER_GROUND, 4);
    g.lowerCost(30, 30, 0, LAYER_GROUND, 10);
    EXPECT_EQ(g.danger(LAYER_GROUND, 30, 30), 1) << "5 - 10 stops at 1";
}

TEST(MoveGridCostsTest, RaisingCoversTheDiscOnTheMapOnly) {
    MoveSandbox box(32, 32);
    cMoveGrid& g = box.grid();
    // A disc of radius 2 around (1, 1) runs over the map's edge to column -1. Column 3 is exactly
    // 2 away and included, column 4 is not. As a byte -1 would be 255, hence the look at (255,
    // 255).
    g.raiseCost(1, 1, 2, LAYER_AIR, 10);
    EXPECT_EQ(g.danger(LAYER_AIR, 1, 1), 11);
    EXPECT_EQ(g.danger(LAYER_AIR, 3, 1), 11);
    EXPECT_EQ(g.danger(LAYER_AIR, 4, 1), 1);
    EXPECT_EQ(g.danger(LAYER_AIR, 255, 255), 1) << "cells off the map are left alone";
    EXPECT_EQ(g.danger(LAYER_GROUND, 1, 1), 1);
}

TEST(MoveGridGoalsTest, GoalsStackAndFallBackToTheOrderCell) {
    MoveSandbox box;
    cMoveGrid& g = box.grid();
    box.place(7, SANDBOX_GROUND, 5, 5);
    objectPool[7].order.x = 30;
    objectPool[7].order.y = 31;
    // Goals are a stack for each unit, so the one pushed last is headed for first. popGoal drops
    // the top and reports what is current afterwards; with nothing left that is the order's cell,
    // here (30, 31).
    g.pushGoal(7, 10, 11);
    g.pushGoal(7, 12, 13);
    int x = 0, y = 0;
    g.currentGoal(7, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(12, 13));
    g.popGoal(7, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 11));
    g.popGoal(7, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(30, 31));
    EXPECT_EQ(g.goalsInUse(), 0);
}

TEST(MoveGridGoalsTest, AFullGoalPoolAddsNothing) {
    MoveSandbox box;
    cMoveGrid& g = box.grid();
    // The pushes are spread over units 1 to 100 and go past the pool's size. One node is not
    // handed out, so the count stops at kGoalNodes - 1 and the remaining pushes are dropped
    // without harm to the lists.
    for (int i = 0; i < kGoalNodes + 5; ++i) g.pushGoal(uint16_t(1 + i % 100), 3, 4);
    EXPECT_EQ(g.goalsInUse(), kGoalNodes - 1);
    // Clearing one unit's list returns its nodes to the pool, which is what lets the next push
    // succeed.
    g.clearGoals(1);
    EXPECT_LT(g.goalsInUse(), kGoalNodes - 1);
    g.pushGoal(1, 9, 9);
    int x = 0, y = 0;
    g.currentGoal(1, x, y);
    EXPECT_EQ(x, 9);
}

TEST(MoveGridSpeedTest, LoadAndResearchChangeTheSpeedLevel) {
    MoveSandbox box;
    cMoveGrid& g = box.grid();
    tObject& truck = objectPool[box.place(9, SANDBOX_TRANSPORT, 5, 5)];
    truck.set<uint16_t>(OFS_CARRIED_WEIGHT, 20);
    EXPECT_EQ(g.speedLevel(truck), 4) << "half the capacity of 40 is not over half";
    // One unit of weight over half of 40 costs a level, 4 - 1 = 3. Research 64 then adds the
    // effect of 2, giving 5.
    truck.set<uint16_t>(OFS_CARRIED_WEIGHT, 21);
    EXPECT_EQ(g.speedLevel(truck), 3);
    box.completedResearch = {64};
    box.researchEffect = 2;
    EXPECT_EQ(g.speedLevel(truck), 5);
    // Research 32 raises the capacity instead of the speed: 40 + 2 = 42. The load of 21 is now
    // exactly half, the penalty goes away, and 4 + 2 = 6.
    box.completedResearch = {32, 64};
    box.researchEffect = 2;
    EXPECT_EQ(g.loadCapacity(truck), 42);
    EXPECT_EQ(g.speedLevel(truck), 6) << "21 is not over half of 42";
}

TEST(MoveGridSpeedTest, SpeedLevelsOutsideTheRowAreClamped) {
    MoveSandbox box;
    cMoveGrid& g = box.grid();
    box.type(7).speedLevel = 14;
    tObject& tank = objectPool[box.place(9, 7, 5, 5)];
    box.completedResearch = {59};
    // 14 + 9 = 23 is held at 15, the last level of a row, and 14 - 40 = -26 is held at 0. Without
    // the clamp the level would index outside its row of speed records.
    box.researchEffect = 9;
    EXPECT_EQ(g.speedLevel(tank), 15);
    box.researchEffect = -40;
    EXPECT_EQ(g.speedLevel(tank), 0);
    g.setMoveTable(9, 2, 2);
    EXPECT_EQ(moveunit::level(tank), 0);
    int entry = -1, exit = -1;
    // The lookup goes the other way from setMoveTable: from the stored table entry and a speed
    // class back to the entry and exit headings. It succeeds for class 0 alone of the two tried.
    EXPECT_TRUE(g.findMoveTableIndex(moveunit::entry(tank), 0, entry, exit));
    EXPECT_EQ(entry, 2);
    EXPECT_EQ(exit, 2);
    EXPECT_FALSE(g.findMoveTableIndex(moveunit::entry(tank), 1, entry, exit)) << "another speed class";
}

// Every row of the speed rule: each type gains only from its own research,
// and the load and ability rows move the level by their own amount.
TEST(MoveGridSpeedTest, EachTypeRowOfTheSpeedRuleUsesItsOwnResearchAndCondition) {
    struct Row {
        uint16_t type;
        int research;  // -1: none
        void (*condition)(tObject&);
        int withCondition;
    };
    // Lambdas without captures convert to plain function pointers, so the rows can hold them. Each
    // one sets a single field on the unit.
    const auto none = [](tObject&) {};
    const auto carrying = [](tObject& o) { o.set<uint16_t>(OFS_CARRIED_COUNT, 7); };
    const auto heavy = [](tObject& o) { o.set<uint16_t>(OFS_CARRIED_WEIGHT, 21); };
    const auto ability = [](tObject& o) { o.set<uint8_t>(OFS_ABILITY_ON, 1); };
    const Row rows[] = {
        {1, -1, carrying, 5},  {31, -1, carrying, 5}, {2, -1, ability, 9},   {4, 59, none, 6},   {6, 59, none, 6},
        {7, 59, none, 6},      {8, 64, heavy, 5},     {9, 64, none, 6},      {28, 138, none, 6}, {30, 138, none, 6},
        {32, 139, heavy, 5},   {33, 139, none, 6},    {34, 140, none, 6},    {35, 140, none, 6}, {5, -1, none, 6},
        {3, -1, none, 6},
    };
    // 32 and 109 belong to no row, so they are granted in the first check of each row and must not
    // change its speed.
    const std::vector<int> all = {32, 59, 64, 109, 138, 139, 140};
    for (const Row& r : rows) {
        // A new sandbox for each row keeps type data, research and unit fields from carrying over.
        MoveSandbox box;
        cMoveGrid& g = box.grid();
        tTypeInfo& t = box.type(r.type);
        t.kind = TYPEKIND_UNIT;
        t.ground = 1;
        t.speedLevel = 6;
        t.setU16At(617, r.type == 2 ? 3 : 40);  // type 2: its bonus byte; 8 and 32: their capacity
        tObject& u = objectPool[box.place(9, r.type, 5, 5)];
        box.researchEffect = 2;
        box.completedResearch.clear();
        for (int other : all)
            if (other != r.research) box.completedResearch.push_back(other);
        EXPECT_EQ(g.speedLevel(u), 6) << r.type << " with the other rows' research";
        // Rows without research get the list {-1}, which matches nothing, and stay at 6. The
        // others go to 6 + 2 = 8.
        box.completedResearch = {r.research};
        EXPECT_EQ(g.speedLevel(u), r.research < 0 ? 6 : 8) << r.type << " with its research";
        // Research is cleared so that the condition acts alone: a load of 21 out of 40 gives 6 - 1
        // = 5, and type 2's bonus of 3 gives 6 + 3 = 9.
        box.completedResearch.clear();
        r.condition(u);
        EXPECT_EQ(g.speedLevel(u), r.withCondition) << r.type;
    }
}
