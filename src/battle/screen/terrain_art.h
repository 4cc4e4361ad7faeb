// The battle's terrain tileset ("[TERRAIN_URBAN]" or "[TERRAIN_FOREST]"): the
// 48 x 24 tiles, their palettes converted to the screen's format in a normal
// and a half-bright version, and one minimap colour per tile.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/pixel_format.h"

constexpr int kTerrainTileBytes = 48 * 24;
constexpr int kTerrainHeaderSize = 12;        // tile count, palette count, pixel data size
constexpr int kTerrainTileRecordSize = 16;
constexpr int kTerrainPaletteBytes = 768;     // 256 x red, green, blue
constexpr int32_t kMaxTerrainTiles = 4096;    // a terrain word holds a 12-bit tile
constexpr int32_t kMaxTerrainPalettes = 256;

// The section of a terrain set (0 urban, 1 forest); null for any other set.
const char* terrainArtTag(int32_t terrainSet);

// A tile as the screen draws it.
struct tTerrainTile {
    const uint8_t* pixels = nullptr;   // 48 x 24 palette indices, row by row
    const uint16_t* palette = nullptr; // 256 screen colours, then the same at half brightness
    uint16_t minimap = 0;              // the tile's minimap colour in the screen's format
    uint16_t minimapHalf = 0;
    uint8_t red = 0, green = 0, blue = 0;
    uint32_t pixelOffset = 0;          // as the section gives them
    uint32_t paletteIndex = 0;
};

class cTerrainArt {
public:
    // Releases what it held and reads the section; 0 (logged, nothing held)
    // when the section is missing or malformed.
    int load(const std::string& path, const char* tag, const tPixelFormat& format);
    // Reads the tile records and palettes of the same section again and
    // converts them for `format`, keeping the pixel data. 0 (nothing changed)
    // when the section no longer matches what is held.
    int reload(const std::string& path, const char* tag, const tPixelFormat& format);
    // The same from the section's bytes (exactly one section).
    int adopt(const uint8_t* section, size_t size, const tPixelFormat& format);
    int adoptColours(const uint8_t* section, size_t size, const tPixelFormat& format);
    void release();

    bool loaded() const { return !tiles_.empty(); }
    int tileCount() const { return int(tiles_.size()); }
    int paletteCount() const { return paletteCount_; }
    const tTerrainTile& tile(int n) const { return tiles_[size_t(n)]; }
    size_t pixelBytes() const { return pixels_.size(); }

private:
    struct tCounts {
        uint32_t tiles, palettes, pixelBytes;
    };
    static bool readCounts(const uint8_t* section, size_t size, tCounts& out);
    static bool convert(const uint8_t* section, const tCounts& counts, const tPixelFormat& format,
                        std::vector<tTerrainTile>& tiles, std::vector<uint16_t>& palettes);
    // Turns the tiles' offsets and indices into pointers to what is held.
    void link();

    std::vector<tTerrainTile> tiles_;
    std::vector<uint16_t> palettes_;  // paletteCount x 512
    std::vector<uint8_t> pixels_;
    int paletteCount_ = 0;
};

// One RGB triple in a screen format.
uint16_t screenColour(const tPixelFormat& format, uint8_t red, uint8_t green, uint8_t blue);

// The whole section read from the data file (its size worked out from its
// counts and checked against the file); empty when it cannot be read.
std::vector<uint8_t> readTerrainSection(const std::string& path, const char* tag);
