/*
 * Pins down how the cell grid packs its data and which cells it reports as free. Each cell has a
 * 32-bit word with two object ids and eight flags, and a 16-bit terrain word with tile, class and
 * high ground. The tests write through one accessor and read back the raw word or bytes, so a
 * field that touches its neighbour shows up. The later ones build on those fields: blocking by
 * class, free cells, the reserved border and coordinates outside the grid.
 */
#include "world/map/cell_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The grid is 384 KiB: keep it off the stack.
std::unique_ptr<cCellGrid> freshGrid() {
    // The tests count on untouched cells reading 0, so the grid is cleared before use.
    auto grid = std::make_unique<cCellGrid>();
    grid->clear();
    return grid;
}

TEST(CellGrid, BlockLayoutIsTheSavedOne) {
    auto grid = freshGrid();
    grid->setWord(3, 5, 0xA1B2C3D4u);
    grid->setTerrain(3, 5, 0x8123);
    const auto* bytes = reinterpret_cast<const uint8_t*>(grid.get());
    // Cell (x, y) at index x * 256 + y; little-endian words; terrain from 0x40000.
    const size_t cell = (3 * 256 + 5) * 4;
    EXPECT_EQ(bytes[cell + 0], 0xD4);
    EXPECT_EQ(bytes[cell + 3], 0xA1);
    const size_t terrain = 0x40000 + (3 * 256 + 5) * 2;
    EXPECT_EQ(bytes[terrain + 0], 0x23);
    EXPECT_EQ(bytes[terrain + 1], 0x81);
}

TEST(CellGrid, EveryFieldChangesAloneAndLeavesTheOthers) {
    // Start from every bit set so that a field that spills into its neighbours,
    // or a clear that takes too much, shows up.
    auto grid = freshGrid();
    grid->setWord(10, 20, 0xFFFFFFFFu);

    // The ground id takes the low 12 bits and the air id the next 12, so each call may change just
    // three hex digits of the word.
    grid->setObjTer(10, 20, 0x123);
    EXPECT_EQ(grid->word(10, 20), 0xFFFFF123u);
    grid->setObjAer(10, 20, 0x456);
    EXPECT_EQ(grid->word(10, 20), 0xFF456123u);
    EXPECT_EQ(grid->objTer(10, 20), 0x123);
    EXPECT_EQ(grid->objAer(10, 20), 0x456);
    EXPECT_EQ(grid->object(LAYER_GROUND, 10, 20), 0x123);
    EXPECT_EQ(grid->object(LAYER_AIR, 10, 20), 0x456);

    const uint32_t flags[] = {CELL_GROUND_ANCHOR, CELL_AIR_ANCHOR,     CELL_RESERV_TER,
                              CELL_RESERV_AER,    CELL_SEEN_FOOTPRINT, CELL_HAS_MINE,
                              CELL_EXPLODE_MINE,  CELL_KEEP_CLEAR};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        // The array has to list the flags in bit order, from bit 24 up to bit 31.
        EXPECT_EQ(flags[k], 1u << (24 + k));
        grid->clearBits(10, 20, flags[k]);
        EXPECT_EQ(grid->word(10, 20), 0xFF456123u & ~flags[k]);
        grid->set(10, 20, flags[k]);
        EXPECT_EQ(grid->word(10, 20), 0xFF456123u);
    }

    // An id wider than 12 bits cannot reach the flags above it.
    grid->setObjTer(10, 20, 0);
    grid->setObjAer(10, 20, 0);
    EXPECT_EQ(grid->word(10, 20), 0xFF000000u);
    // Only the low 12 bits of an id are kept: 0xF001 is stored as 1, and 0xF002 as 2 shifted up by
    // 12, which is 0x2000.
    grid->setObject(LAYER_GROUND, 10, 20, 0xF001);
    grid->setObject(LAYER_AIR, 10, 20, 0xF002);
    EXPECT_EQ(grid->word(10, 20), 0xFF002001u);
    // Neighbouring cells are untouched.
    EXPECT_EQ(grid->word(10, 19), 0u);
    EXPECT_EQ(grid->word(10, 21), 0u);
    EXPECT_EQ(grid->word(11, 20), 0u);
}

TEST(CellGrid, TerrainWordFields) {
    auto grid = freshGrid();
    // The tile is the low 12 bits, the class is bits 12 and 13, and high ground is bit 15. Here
    // 0x2000 shifted down by 12 gives class 2.
    grid->setTerrain(7, 7, 0x8000 | 0x2000 | 0x0ABC);
    EXPECT_EQ(grid->tile(7, 7), 0x0ABC);
    EXPECT_EQ(grid->terrainClass(7, 7), 2);
    EXPECT_TRUE(grid->highGround(7, 7));
    // The old class must be cleared first: merely adding 1 to the bits of class 2 would give 3.
    grid->setTerrainClass(7, 7, 1);
    EXPECT_EQ(grid->terrain(7, 7), 0x8000 | 0x1000 | 0x0ABC);
    grid->setTerrainClass(7, 7, 0);
    EXPECT_EQ(grid->terrain(7, 7), 0x8ABC);
    EXPECT_FALSE(grid->highGround(6, 7));
}

TEST(CellGrid, TerrainClassBlocksLayers) {
    // Class 0 blocks neither layer, 1 and 2 block the ground only, and 3 blocks both.
    const bool air[4] = {false, false, false, true};
    const bool ground[4] = {false, true, true, true};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(cCellGrid::classBlocks(LAYER_AIR, c), air[c]) << c;
        EXPECT_EQ(cCellGrid::classBlocks(LAYER_GROUND, c), ground[c]) << c;
    }
}

TEST(CellGrid, FreeCellTests) {
    auto grid = freshGrid();
    struct Case {
        uint32_t word;
        int terrainClass;
        bool groundUnit;
        bool placement;
    } cases[] = {
        {0, 0, true, true},
        {5, 0, false, false},                     // a ground object
        {5u << 12, 0, true, true},                // only an air object above
        {CELL_RESERV_TER, 0, false, false},
        {CELL_RESERV_AER | CELL_HAS_MINE | CELL_SEEN_FOOTPRINT, 0, true, true},
        {CELL_KEEP_CLEAR, 0, true, false},        // units may stand there, nothing is built
        {0, 1, false, false},
        {0, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " class " << c.terrainClass);
        // One cell serves all rows, so both its word and its class are set each time and nothing
        // carries over from the row before.
        grid->setWord(40, 40, c.word);
        grid->setTerrainClass(40, 40, c.terrainClass);
        EXPECT_EQ(grid->freeForGroundUnit(40, 40), c.groundUnit);
        EXPECT_EQ(grid->freeForPlacement(40, 40), c.placement);
    }
}

TEST(CellGrid, BorderOfAFullSizeMap) {
    auto grid = freshGrid();
    grid->setTerrain(0, 100, 0x8055);
    grid->markBorder(256, 256);
    for (int i = 0; i < 256; ++i) {
        // The four pairs walk the four edges at once. ASSERT ends the test at the first bad cell
        // instead of reporting hundreds.
        for (auto [x, y] : {std::pair{i, 0}, std::pair{i, 255}, std::pair{0, i}, std::pair{255, i}}) {
            ASSERT_TRUE(grid->reserved(LAYER_GROUND, x, y) && grid->reserved(LAYER_AIR, x, y)) << x << "," << y;
            ASSERT_EQ(grid->terrainClass(x, y), 3) << x << "," << y;
        }
    }
    // Class 3 adds 0x3000 to the 0x8055 set before, giving 0xB055.
    EXPECT_EQ(grid->terrain(0, 100), 0xB055);  // tile and high ground kept
    EXPECT_EQ(grid->word(1, 1), 0u);
    EXPECT_EQ(grid->terrain(254, 254), 0u);
}

TEST(CellGrid, BorderOfASmallMapLeavesTheRestAlone) {
    auto grid = freshGrid();
    // The border of a 10 by 6 map is columns 0 and 9 and rows 0 and 5. Cell (8, 4) lies just
    // inside it, while column 10 and row 6 are beyond the map and stay 0.
    grid->markBorder(10, 6);
    EXPECT_TRUE(grid->reserved(LAYER_GROUND, 9, 3));
    EXPECT_TRUE(grid->reserved(LAYER_AIR, 4, 5));
    EXPECT_FALSE(grid->reserved(LAYER_GROUND, 8, 4));
    EXPECT_EQ(grid->word(10, 3), 0u);
    EXPECT_EQ(grid->word(4, 6), 0u);
    EXPECT_EQ(grid->terrain(10, 0), 0u);
}

TEST(CellGrid, StrayCoordinatesStayInsideTheBlock) {
    // A search that steps one cell past the edge must not write outside the grid.
    auto grid = freshGrid();
    // Coordinates wrap to 0 to 255, so -1 becomes 255 and 256 becomes 0. The write lands on a real
    // cell at the opposite edge, so a caller that must not touch it has to ask inGrid first.
    grid->setObjTer(-1, 256, 9);
    EXPECT_EQ(grid->objTer(255, 0), 9);
    EXPECT_FALSE(cCellGrid::inGrid(-1, 0));
    EXPECT_FALSE(cCellGrid::inGrid(0, 256));
    EXPECT_TRUE(cCellGrid::inGrid(255, 255));
}

}  // namespace
