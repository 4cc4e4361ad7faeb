// Builds the terrain tileset sections ("[TERRAIN_URBAN]", "[TERRAIN_FOREST]")
// and the fog masks ("[FOG_MSK]"), and generates the demo artwork for both:
// ground, rock, water, cliffs and roads drawn by formula, and masks that
// blend each cell's corners with its neighbours'.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

class DataFileWriter;

struct tTilesetTile {
    uint32_t pixelOffset = 0;
    uint32_t palette = 0;
    uint8_t red = 0, green = 0, blue = 0;  // minimap colour
};

struct tTilesetParts {
    std::vector<tTilesetTile> tiles;
    std::vector<std::array<uint8_t, 768>> palettes;
    std::vector<uint8_t> pixels;
};

// Demo tile numbers (the demo maps use them).
enum : uint16_t {
    DEMO_TILE_GROUND = 0,     // 0..3: four ground variants
    DEMO_TILE_ROCK = 4,
    DEMO_TILE_WATER = 5,
    DEMO_TILE_CLIFF = 6,
    DEMO_TILE_ROAD = 7,
    DEMO_TILE_COUNT = 8,
};

// The demo tileset of terrain set 0 (urban) or 1 (forest).
tTilesetParts makeDemoTileset(int terrainSet);
// The section bytes as the parts stand (tests corrupt them).
std::vector<uint8_t> buildTerrainSection(const tTilesetParts& parts);

struct tFogMaskParts {
    std::vector<uint32_t> offsets;  // 256
    std::vector<uint8_t> data;
};
// Level of a mask's pixel pair (column 0..23, row 0..23) for a fog corner
// byte: corners bilinearly blended, 8 lit, 4 unseen, 0 unexplored.
uint8_t demoFogLevel(uint8_t corners, int column, int row);
tFogMaskParts makeDemoFogMasks();
std::vector<uint8_t> buildFogMaskSection(const tFogMaskParts& parts);

// The six interface cells sections: until the panels come, the whole
// viewport of each display mode shows the map.
std::vector<uint8_t> demoInterfaceCells(int displayMode);

// "[TERRAIN_URBAN]", "[TERRAIN_FOREST]", "[FOG_MSK]" and the six "[MAPA_CEL_*]".
void addDemoTilesets(DataFileWriter& data);
