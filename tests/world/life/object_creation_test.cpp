// Object creation: the pool limit, the draws from rnd, registrations, the
// missile list and the rules at the map edge.
#include "map_fixture.h"
#include "world/life/object_timers.h"

namespace {

// Creates units, buildings, sites, doodads, effects and missiles through their creation functions,
// then compares the returned id with the grid, the lists and the pool record. An id of 0 means
// that nothing was made. Type records are adjusted before the call because creation reads them,
// and createUnit writes the cell it finally used back into the spawn passed to it. Random draws
// are measured as a difference around the call, so earlier draws do not matter.
TEST_F(MapFixture, CreationStopsAt4094ObjectsOfAnyKind) {
    int made = 0;
    for (int k = 0; k < 4094; ++k) {
        tFxSpawn s;
        s.type = T_MARK;
        made += createFx(s) != 0;
    }
    EXPECT_EQ(made, 4094);
    // Taken before the cell is marked as occupied, so the comparison at the end shows that the
    // refused calls left no bit behind.
    const uint32_t before = grid_->word(20, 20);
    tUnitSpawn unit{T_TANK, 0, 20, 20, kNoHero};
    grid_->setObject(LAYER_GROUND, 20, 20, 1);  // taken: a search would move the spawn
    EXPECT_EQ(createUnit(unit), 0);
    EXPECT_TRUE(unit.x == 20 && unit.y == 20) << "a full pool refuses before any search";
    // Freed again so that the refusals below can only come from the full pool, not from a taken
    // cell.
    grid_->setObject(LAYER_GROUND, 20, 20, 0);
    EXPECT_EQ(createBuilding(T_REFINERY, 0, 20, 20, false), 0);
    EXPECT_EQ(createSite(T_SITE, 8, 20, 20, 0, 0, 0, false), 0);
    EXPECT_EQ(createDoodad(T_TREE, 8, 20, 20, 0), 0);
    EXPECT_EQ(grid_->word(20, 20), before);
    EXPECT_EQ(lists_->units(), 0);
}

TEST_F(MapFixture, EachKindDrawsFromRndExactlyWhereItShould) {
    struct Case {
        const char* name;
        std::function<uint16_t()> create;
        int draws;
    };
    // The lambdas capture x by reference and run only in the loop below, so each one creates at
    // the current column: 10, 14, 18 and so on.
    int x = 10;
    const std::vector<Case> cases = {
        {"ground unit", [&] { tUnitSpawn s{T_TANK, 0, x, 10, kNoHero}; return createUnit(s); }, 1},
        {"box", [&] { tUnitSpawn s{T_BOX, 8, x, 10, kNoHero}; return createUnit(s); }, 0},
        {"building", [&] { return createBuilding(T_REFINERY, 0, x, 10, false); }, 0},
        {"tree", [&] { return createDoodad(T_TREE, 8, x, 10, 0); }, 0},
        {"site", [&] { return createSite(T_SITE, 8, x, 10, 0, 0, 0, false); }, 0},
        {"mine", [&] { tFxSpawn s; s.type = T_MINE; s.x = uint8_t(x); s.y = 10; return createFx(s); }, 1},
        {"scenery", [&] { tFxSpawn s; s.type = T_SCENERY; s.paramC = uint8_t(x); s.paramD = 10; return createFx(s); }, 1},
    };
    for (const Case& c : cases) {
        const int32_t before = random_.draws();
        EXPECT_NE(c.create(), 0) << c.name;
        EXPECT_EQ(random_.draws() - before, c.draws) << c.name;
        x += 4;
    }
}

TEST_F(MapFixture, AnEffectSoundDrawsItsNumberEvenWithoutSound) {
    types_[T_MINE].fxSound = 100;
    // With four sounds to choose from, creation draws a second time; the mine in the test before,
    // on the fixture's own record, draws once.
    types_[T_MINE].fxSoundCount = 4;
    tFxSpawn s;
    s.type = T_MINE;
    s.x = s.y = 12;
    const int32_t before = random_.draws();
    ASSERT_NE(createFx(s), 0);
    EXPECT_EQ(random_.draws() - before, 2);  // timer, then the sound
}

TEST_F(MapFixture, AUnitOnATakenCellMovesToTheNearestFreeOneAndRegisters) {
    tUnitSpawn first{T_TANK, 0, 20, 20, kNoHero};
    const uint16_t a = createUnit(first);
    tUnitSpawn second{T_TANK, 0, 20, 20, kNoHero};
    const uint16_t b = createUnit(second);
    ASSERT_NE(b, 0);
    EXPECT_FALSE(second.x == 20 && second.y == 20);
    EXPECT_EQ(grid_->objTer(20, 20), a);
    EXPECT_EQ(grid_->objTer(second.x, second.y), b);
    EXPECT_TRUE(grid_->has(second.x, second.y, CELL_GROUND_ANCHOR | CELL_RESERV_TER));
    EXPECT_TRUE(lista_->isGuard(b));  // the tank has a weapon range
    EXPECT_EQ(objectPool[b].state, ST_GUARD);
}

TEST_F(MapFixture, WithNoFreeCellLeftNoUnitIsMadeAndEveryUnitKeepsItsOwnCell) {
    // The outermost ring of cells takes no unit. This number must stay below the pool limit of
    // 4094, or the test would run into that limit instead of a full map.
    constexpr int kInterior = (kMapSide - 2) * (kMapSide - 2);
    std::vector<uint16_t> made;
    for (int k = 0; k < kInterior + 50; ++k) {
        tUnitSpawn s{T_TANK, 0, 20, 20, kNoHero};
        if (const uint16_t id = createUnit(s)) made.push_back(id);
    }
    EXPECT_EQ(int(made.size()), kInterior);
    EXPECT_EQ(lists_->units(), kInterior);
    int offCell = 0;
    // Had a later unit been put on a taken cell, that cell would name the later id and the earlier
    // unit would be counted here.
    for (uint16_t id : made) offCell += grid_->objTer(objectPool[id].xCel, objectPool[id].yCel) != id;
    EXPECT_EQ(offCell, 0);
}

TEST_F(MapFixture, TheChaseRangeIsFivePercentOfTheChasePercentAndSevenForType11) {
    types_[11].kind = TYPEKIND_UNIT;
    types_[11].ground = 0;
    struct Case { uint16_t type; int percent, range; };
    int x = 10;
    // Fractions are dropped: 7 percent of 150 is 10.5 and gives 10 for type 11, while 5 percent of
    // 100 gives 5 for the tank.
    for (const Case c : {Case{11, 150, 10}, Case{T_TANK, 100, 5}, Case{T_BUILDER, 0, 0}}) {
        tUnitSpawn s{c.type, 0, x, 10, kNoHero};
        const uint16_t id = createUnit(s);
        ASSERT_NE(id, 0) << c.type;
        EXPECT_EQ(objectPool[id].chasePercent, c.percent) << c.type;
        EXPECT_EQ(objectPool[id].chaseRange, c.range) << c.type;
        x += 4;
    }
}

TEST_F(MapFixture, ABuildingAtTheEdgeGetsItsRallyCellClamped) {
    // Both offsets lead off the map: 3 - 5 = -2 is raised to 1, and kMapSide - 2 + 9 is lowered to
    // kMapSide - 2.
    types_[T_REFINERY].exitX = -5;
    types_[T_REFINERY].exitY = 9;
    const uint16_t id = createBuilding(T_REFINERY, 0, 3, kMapSide - 2, false);
    ASSERT_NE(id, 0);
    EXPECT_EQ(objectPool[id].get<uint8_t>(OFS_RALLY_X), 1);
    EXPECT_EQ(objectPool[id].get<uint8_t>(OFS_RALLY_Y), kMapSide - 2);
    EXPECT_EQ(createBuilding(T_REFINERY, 0, 1, 10, false), 0);  // footprint would leave the map
    EXPECT_EQ(lists_->units(), 1);
}

TEST_F(MapFixture, ASecondUniqueBuildingTakesThePlayersSlot) {
    const uint16_t a = createBuilding(T_REFINERY, 1, 10, 10, false);
    // Creation does not refuse a second one as an owner change does; the slot simply names the
    // newer building.
    const uint16_t b = createBuilding(T_REFINERY, 1, 20, 10, false);
    ASSERT_NE(a, 0);
    EXPECT_EQ(uint16_t{table_->state(1)->keyBuildings[0]}, b);
}

TEST_F(MapFixture, ANinthMissileFliesButIsNotListed) {
    types_[110].kind = TYPEKIND_OTHER;
    types_[110].fxSound = 0xFFFF;
    for (int k = 0; k < 9; ++k) EXPECT_NE(launchIcbm(0, 10 + k, 10, 0), 0);
    // The list stops at its capacity, while the effect count below still shows nine missiles.
    EXPECT_EQ(battleMissiles().count, kMaxMissiles);
    EXPECT_EQ(lists_->effects(), 9);
}

TEST_F(MapFixture, ABurntTreeBecomesOneOfItsDeadTrees) {
    types_[T_TREE].setU16At(881, 245);
    types_[T_TREE].setU16At(883, 246);
    types_[T_TREE].setU8At(889, 2);
    for (uint16_t t : {245, 246}) {
        types_[t].kind = TYPEKIND_OTHER;
        // Covers the cell the object stands on. Without it the dead tree would give up that cell,
        // as the stump in the next test does.
        types_[t].footprint[3][4] = 1;
    }
    const uint16_t id = createDoodad(T_TREE, 8, 30, 30, 0);
    const int32_t before = random_.draws();
    becomeDeadTree(id);
    EXPECT_EQ(random_.draws() - before, 1);
    EXPECT_TRUE(+objectPool[id].tipo == 245 || objectPool[id].tipo == 246);
    EXPECT_EQ(objectPool[id].state, ST_DEAD_TREE);
    EXPECT_EQ(grid_->objTer(30, 30), id);
}

TEST_F(MapFixture, ATreeThatBurnsDownTakesItsDeadLookAndLeavesTheCellsItNoLongerCovers) {
    types_[T_TREE].setU16At(879, 50);  // burns down below 50 hit points
    types_[T_TREE].setU16At(881, 245);
    types_[T_TREE].setU8At(889, 1);
    types_[245].kind = TYPEKIND_OTHER;  // a stump that covers no cell
    const uint16_t id = createDoodad(T_TREE, 8, 30, 30, 0);
    ASSERT_EQ(grid_->objTer(30, 30), id);
    objectPool[id].state = ST_TREE_BURNING;
    // 10 is below the threshold of 50 set above, so a single timer pass is enough to burn the tree
    // down.
    objectPool[id].hp = 10;
    updateObjectTimers(2);
    EXPECT_EQ(+objectPool[id].tipo, 245);
    EXPECT_EQ(objectPool[id].state, ST_DEAD_TREE_BURNING);
    EXPECT_EQ(grid_->objTer(30, 30), 0);
}

}  // namespace
