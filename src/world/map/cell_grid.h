// The battle's map of cells: one 32-bit word per cell saying which ground and
// air object stand on it, what is reserved, mines and placement marks, then one
// 16-bit terrain word per cell from the map file.
//
// The grid is always 256 x 256 whatever the map size; the word of cell (x, y)
// sits at index x * 256 + y. The whole block is saved and restored as it lies in
// memory and printed by the synchronisation dump, so its layout is fixed.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "objects/help_census.h"

static_assert(std::endian::native == std::endian::little,
              "the cell grid is saved as it lies in memory, little-endian");

constexpr int kGridSize = 256;
constexpr int kGridCells = kGridSize * kGridSize;

// Layers as the rest of the battle passes them.
constexpr int LAYER_AIR = 0;
constexpr int LAYER_GROUND = 1;

// Cell word bits.
constexpr uint32_t CELL_OBJ_TER_MASK = 0x00000FFFu;   // ground object id
constexpr int CELL_OBJ_AER_SHIFT = 12;
constexpr uint32_t CELL_OBJ_AER_MASK = 0x00FFF000u;   // air object id
constexpr uint32_t CELL_GROUND_ANCHOR = 1u << 24;     // the ground object's own cell
constexpr uint32_t CELL_AIR_ANCHOR = 1u << 25;        // the air object's own cell
constexpr uint32_t CELL_RESERV_TER = 1u << 26;        // taken or reserved on the ground
constexpr uint32_t CELL_RESERV_AER = 1u << 27;        // taken or reserved in the air
constexpr uint32_t CELL_SEEN_FOOTPRINT = 1u << 28;    // remembered building of another player
constexpr uint32_t CELL_HAS_MINE = 1u << 29;
constexpr uint32_t CELL_EXPLODE_MINE = 1u << 30;      // the mine goes off on its next step
constexpr uint32_t CELL_KEEP_CLEAR = 1u << 31;        // ring around a type-187 object
// A cell is free for placement when none of these is set (and its terrain is open).
constexpr uint32_t CELL_PLACEMENT_BLOCKERS = CELL_OBJ_TER_MASK | CELL_RESERV_TER | CELL_KEEP_CLEAR;

// Terrain word bits.
constexpr uint16_t TERRAIN_TILE_MASK = 0x0FFF;
constexpr int TERRAIN_CLASS_SHIFT = 12;
constexpr uint16_t TERRAIN_CLASS_MASK = 0x3000;
constexpr uint16_t TERRAIN_HIGH_GROUND = 0x8000;
constexpr int TERRAIN_CLASS_BORDER = 3;

// Object ids are 12 bits wide in the cell word, as the object pool holds 4096.
constexpr uint16_t kMaxCellObjectId = 0x0FFF;

class cCellGrid {
public:
    // Callers keep x and y inside the map; the index wraps into the grid rather
    // than ever leaving the block, so a stray coordinate cannot touch other memory.
    static constexpr int index(int x, int y) { return ((x & 0xFF) << 8) | (y & 0xFF); }
    static constexpr bool inGrid(int x, int y) {
        return x >= 0 && x < kGridSize && y >= 0 && y < kGridSize;
    }
    // Which terrain classes block a layer: air only class 3, ground any non-zero.
    static constexpr bool classBlocks(int layer, int terrainClass) {
        return layer == LAYER_GROUND ? terrainClass != 0 : terrainClass == 3;
    }

    // Zeroes both planes (start of every map read).
    void clear();
    // Reserves the map border on both layers and gives it terrain class 3.
    void markBorder(int width, int height);

    // --- cell word ---
    uint32_t word(int x, int y) const { return cells[index(x, y)]; }
    void setWord(int x, int y, uint32_t value) {
        if (cells == helpcensus::blockCells) helpcensus::dropBlocks();
        cells[index(x, y)] = value;
    }
    bool has(int x, int y, uint32_t bits) const { return (cells[index(x, y)] & bits) != 0; }
    // Flag bits; bits of the object ids (none of the callers') drop the census's blocks.
    void set(int x, int y, uint32_t bits) {
        if ((bits & (CELL_OBJ_TER_MASK | CELL_OBJ_AER_MASK)) != 0) helpcensus::dropBlocks();
        cells[index(x, y)] |= bits;
    }
    void clearBits(int x, int y, uint32_t bits) {
        if ((bits & (CELL_OBJ_TER_MASK | CELL_OBJ_AER_MASK)) != 0) helpcensus::dropBlocks();
        cells[index(x, y)] &= ~bits;
    }

    uint16_t objTer(int x, int y) const { return uint16_t(cells[index(x, y)] & CELL_OBJ_TER_MASK); }
    uint16_t objAer(int x, int y) const {
        return uint16_t((cells[index(x, y)] & CELL_OBJ_AER_MASK) >> CELL_OBJ_AER_SHIFT);
    }
    // The object writes keep the help census's blocks in step (helpcensus::noteCell).
    void setObjTer(int x, int y, uint16_t id) {
        const int i = index(x, y);
        uint32_t& w = cells[i];
        const uint16_t before = uint16_t(w & CELL_OBJ_TER_MASK);
        w = (w & ~CELL_OBJ_TER_MASK) | (uint32_t(id) & CELL_OBJ_TER_MASK);
        helpcensus::noteCell(cells, i, before, uint16_t(id & CELL_OBJ_TER_MASK));
    }
    void setObjAer(int x, int y, uint16_t id) {
        const int i = index(x, y);
        uint32_t& w = cells[i];
        const uint16_t before = uint16_t((w & CELL_OBJ_AER_MASK) >> CELL_OBJ_AER_SHIFT);
        w = (w & ~CELL_OBJ_AER_MASK) | ((uint32_t(id) << CELL_OBJ_AER_SHIFT) & CELL_OBJ_AER_MASK);
        helpcensus::noteCell(cells, i, before, uint16_t(id & kMaxCellObjectId));
    }
    // The object on a layer (LAYER_GROUND or LAYER_AIR).
    uint16_t object(int layer, int x, int y) const {
        return layer == LAYER_GROUND ? objTer(x, y) : objAer(x, y);
    }
    void setObject(int layer, int x, int y, uint16_t id) {
        if (layer == LAYER_GROUND) setObjTer(x, y, id); else setObjAer(x, y, id);
    }
    static constexpr uint32_t reservBit(int layer) {
        return layer == LAYER_GROUND ? CELL_RESERV_TER : CELL_RESERV_AER;
    }
    static constexpr uint32_t anchorBit(int layer) {
        return layer == LAYER_GROUND ? CELL_GROUND_ANCHOR : CELL_AIR_ANCHOR;
    }
    bool reserved(int layer, int x, int y) const { return has(x, y, reservBit(layer)); }

    // --- terrain plane ---
    uint16_t terrain(int x, int y) const { return terrainPlane[index(x, y)]; }
    void setTerrain(int x, int y, uint16_t value) { terrainPlane[index(x, y)] = value; }
    uint16_t tile(int x, int y) const { return terrainPlane[index(x, y)] & TERRAIN_TILE_MASK; }
    int terrainClass(int x, int y) const {
        return (terrainPlane[index(x, y)] & TERRAIN_CLASS_MASK) >> TERRAIN_CLASS_SHIFT;
    }
    void setTerrainClass(int x, int y, int terrainClass) {
        uint16_t& t = terrainPlane[index(x, y)];
        t = uint16_t((t & ~TERRAIN_CLASS_MASK) | ((terrainClass << TERRAIN_CLASS_SHIFT) & TERRAIN_CLASS_MASK));
    }
    bool highGround(int x, int y) const { return (terrainPlane[index(x, y)] & TERRAIN_HIGH_GROUND) != 0; }
    bool terrainBlocks(int layer, int x, int y) const { return classBlocks(layer, terrainClass(x, y)); }

    // --- the tests several rules share ---
    // No ground object, no ground reservation, open terrain.
    bool freeForGroundUnit(int x, int y) const {
        return (word(x, y) & (CELL_OBJ_TER_MASK | CELL_RESERV_TER)) == 0 && terrainClass(x, y) == 0;
    }
    // No ground object, no ground reservation, not kept clear, open terrain.
    bool freeForPlacement(int x, int y) const {
        return (word(x, y) & CELL_PLACEMENT_BLOCKERS) == 0 && terrainClass(x, y) == 0;
    }

    // A grid that goes stops the help census's blocks from following it.
    ~cCellGrid() {
        if (cells == helpcensus::blockCells) helpcensus::dropBlocks();
    }

    uint32_t cells[kGridCells];
    uint16_t terrainPlane[kGridCells];
};

static_assert(CELL_OBJ_TER_MASK == 0xFFF && CELL_OBJ_AER_SHIFT == 12 && kGridSize == 256,
              "the help census's blocks read the object ids of a 256 x 256 grid");
static_assert(sizeof(cCellGrid) == 0x60000, "cell grid block size");
static_assert(offsetof(cCellGrid, cells) == 0, "cell words first");
static_assert(offsetof(cCellGrid, terrainPlane) == 0x40000, "terrain plane after the cell words");

// Allocated by battle set-up; null outside a battle.
extern cCellGrid* cellGrid;
