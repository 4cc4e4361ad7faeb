// Generates the demo tilesets and fog masks and writes their sections.
#include "tileset_writer.h"

#include <algorithm>
#include <memory>

#include "base/byte_codec.h"
#include "battle/screen/screen_composition.h"
#include "data_file_writer.h"

namespace {

constexpr int kW = 48, kH = 24;

struct Rgb {
    int r, g, b;
};

// Palette of 256 colours: four ramps of 64 (ground, rock, water, road) from
// dark to light around each base colour.
std::array<uint8_t, 768> rampPalette(const Rgb (&bases)[4]) {
    std::array<uint8_t, 768> p{};
    for (int ramp = 0; ramp < 4; ++ramp)
        for (int i = 0; i < 64; ++i) {
            const int c = ramp * 64 + i;
            const int scale = 96 + i * 3;  // 96..285 of 192
            const int v[3] = {bases[ramp].r, bases[ramp].g, bases[ramp].b};
            for (int k = 0; k < 3; ++k) p[size_t(c * 3 + k)] = uint8_t(std::min(255, v[k] * scale / 192));
        }
    return p;
}

// A small deterministic hash for texture noise.
uint32_t noise(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// The palette index of pixel (x, y) of demo tile t.
uint8_t tilePixel(int t, int x, int y) {
    const uint32_t n = noise(uint32_t(x), uint32_t(y), uint32_t(t)) & 15;
    switch (t) {
    case DEMO_TILE_ROCK: return uint8_t(64 + 16 + n * 2 + ((x / 6 + y / 4) % 2) * 8);
    case DEMO_TILE_WATER: return uint8_t(128 + 24 + ((x + 2 * y) % 12 < 2 ? 20 : 0) + (n & 3));
    case DEMO_TILE_CLIFF: return uint8_t(64 + (y < 8 ? 40 : y < 16 ? 24 : 8) + (n & 7));
    case DEMO_TILE_ROAD: return uint8_t(192 + 28 + (y == 11 && x % 12 < 6 ? 30 : 0) + (n & 3));
    default: return uint8_t(20 + t * 4 + n);  // ground variants
    }
}

}  // namespace

tTilesetParts makeDemoTileset(int terrainSet) {
    // Urban: grey-brown ground, grey rock, grey-blue water, dark road.
    // Forest: green ground, brown rock, blue water, sandy road.
    static const Rgb urban[4] = {{120, 110, 90}, {130, 130, 135}, {60, 90, 130}, {70, 70, 75}};
    static const Rgb forest[4] = {{60, 120, 50}, {120, 95, 70}, {40, 80, 160}, {170, 150, 100}};
    tTilesetParts parts;
    parts.palettes.push_back(rampPalette(terrainSet == 0 ? urban : forest));
    // A second palette, slightly warmer, for the road tile: tiles may pick any palette.
    auto warm = parts.palettes[0];
    for (size_t i = 0; i < warm.size(); i += 3) warm[i] = uint8_t(std::min(255, warm[i] + 20));
    parts.palettes.push_back(warm);
    for (int t = 0; t < DEMO_TILE_COUNT; ++t) {
        tTilesetTile tile;
        tile.pixelOffset = uint32_t(parts.pixels.size());
        tile.palette = t == DEMO_TILE_ROAD ? 1 : 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) parts.pixels.push_back(tilePixel(t, x, y));
        // The minimap colour: the palette colour of the tile's middle pixel.
        const uint8_t mid = tilePixel(t, kW / 2, kH / 2);
        const auto& pal = parts.palettes[tile.palette];
        tile.red = pal[mid * 3u];
        tile.green = pal[mid * 3u + 1];
        tile.blue = pal[mid * 3u + 2];
        parts.tiles.push_back(tile);
    }
    return parts;
}

std::vector<uint8_t> buildTerrainSection(const tTilesetParts& parts) {
    ByteBuffer out;
    out.u32(uint32_t(parts.tiles.size()));
    out.u32(uint32_t(parts.palettes.size()));
    out.u32(uint32_t(parts.pixels.size()));
    for (const tTilesetTile& t : parts.tiles) {
        out.u32(t.pixelOffset);
        out.u32(t.palette);
        out.u16(0);  // filled at load: the minimap colour and its half-bright version
        out.u16(0);
        out.u8(t.red);
        out.u8(t.green);
        out.u8(t.blue);
        out.u8(0);
    }
    for (const auto& p : parts.palettes) out.bytes(p.data(), p.size());
    out.bytes(parts.pixels);
    return std::move(out.data());
}

uint8_t demoFogLevel(uint8_t corners, int column, int row) {
    // Corner bits: 0 bottom right, 1 bottom left, 2 top right, 3 top left;
    // the high nibble says unexplored, the low one unseen.
    auto value = [corners](int bit) {
        if (corners & (0x10 << bit)) return 0;
        return (corners & (1 << bit)) ? 4 : 8;
    };
    const int tl = value(3), tr = value(2), bl = value(1), br = value(0);
    // Pixel pair centres run 0.5 .. 23.5 of 24 in both directions.
    const int fx = 2 * column + 1, fy = 2 * row + 1;  // in 48ths
    const int top = tl * (48 - fx) + tr * fx, bottom = bl * (48 - fx) + br * fx;
    const int v = (top * (48 - fy) + bottom * fy + 48 * 48 / 2) / (48 * 48);
    return uint8_t(v);
}

tFogMaskParts makeDemoFogMasks() {
    tFogMaskParts parts;
    parts.offsets.assign(256, 0);
    for (int k = 0; k < 256; ++k) {
        parts.offsets[size_t(k)] = uint32_t(parts.data.size());
        for (int row = 0; row < 24; ++row)
            for (int column = 0; column < 24; ++column) parts.data.push_back(demoFogLevel(uint8_t(k), column, row));
    }
    return parts;
}

std::vector<uint8_t> buildFogMaskSection(const tFogMaskParts& parts) {
    ByteBuffer out;
    out.u32(uint32_t(parts.data.size()));
    for (uint32_t o : parts.offsets) out.u32(o);
    out.bytes(parts.data);
    return std::move(out.data());
}

std::vector<uint8_t> demoInterfaceCells(int displayMode) {
    const tScreenMode& mode = screenModeFor(displayMode);
    auto cells = std::make_unique<tInterfaceCells>();
    tInterfaceCells& c = *cells;
    std::fill(std::begin(c.panelCells), std::end(c.panelCells), int16_t(-1));
    std::fill(std::begin(c.boxCells), std::end(c.boxCells), int16_t(-1));
    std::fill(std::begin(c.econCells1), std::end(c.econCells1), int16_t(-1));
    std::fill(std::begin(c.econCells2), std::end(c.econCells2), int16_t(-1));
    for (int col = 0; col < kScreenColumns; ++col) {
        c.rowFirstBoxOpen[col] = c.rowFirstShown[col] = 0;
        c.rowLast[col] = uint8_t(col < mode.cols ? mode.rows - 1 : 0);
    }
    for (int x = 0; x < 1024; ++x) {
        c.mapTop[x] = -1;
        c.mapBottom[x] = uint16_t(x < mode.screenWidth ? mode.viewHeight : 0);
    }
    return encodeInterfaceCells(c);
}

void addDemoTilesets(DataFileWriter& data) {
    data.addSection("[TERRAIN_URBAN]", buildTerrainSection(makeDemoTileset(0)));
    data.addSection("[TERRAIN_FOREST]", buildTerrainSection(makeDemoTileset(1)));
    data.addSection("[FOG_MSK]", buildFogMaskSection(makeDemoFogMasks()));
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode)
            if (!data.hasSection(interfaceCellsTag(side, mode))) data.addSection(interfaceCellsTag(side, mode), demoInterfaceCells(mode));
}
