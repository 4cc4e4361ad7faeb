// The terrain tileset and the fog masks: the data kit's sections load and
// convert, a display change converts the colours anew keeping the pixels, and
// every malformed section is refused with nothing held.
#include "battle/screen/terrain_art.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/byte_codec.h"
#include "battle/screen/fog_mask.h"
#include "data_file_writer.h"
#include "test_support.h"
#include "tileset_writer.h"

namespace {

using testsupport::TempDir;

// Puts both sections into one data file in the temporary directory and returns its path. The
// terrain bytes are stored under [TERRAIN_FOREST] whatever they hold, so a load that asks for
// another terrain tag finds no section. A failed write is reported but doesn't stop the test.
std::string writeData(const TempDir& dir, const std::vector<uint8_t>& terrain, const std::vector<uint8_t>& fog) {
    DataFileWriter data;
    data.addSection("[TERRAIN_FOREST]", terrain);
    data.addSection("[FOG_MSK]", fog);
    const std::string path = dir.file("data.dat");
    EXPECT_TRUE(data.write(path));
    return path;
}

TEST(TerrainArt, LoadsTheDemoTilesetWithConvertedPalettesAndMinimapColours) {
    TempDir dir;
    const tTilesetParts parts = makeDemoTileset(1);
    const std::string path = writeData(dir, buildTerrainSection(parts), buildFogMaskSection(makeDemoFogMasks()));
    cTerrainArt art;
    ASSERT_EQ(art.load(path, "[TERRAIN_FOREST]", tPixelFormat::rgb565()), 1);
    ASSERT_EQ(art.tileCount(), DEMO_TILE_COUNT);
    EXPECT_EQ(art.paletteCount(), 2);
    for (int t = 0; t < art.tileCount(); ++t) {
        const tTerrainTile& tile = art.tile(t);
        const auto& pal = parts.palettes[parts.tiles[size_t(t)].palette];
        // The first pixel, one within the first row and the last: a tile is 48 x 24 pixels, so its
        // last index is 1151.
        for (int i : {0, 13, 1151}) {
            const uint8_t index = parts.pixels[parts.tiles[size_t(t)].pixelOffset + size_t(i)];
            EXPECT_EQ(tile.pixels[i], index);
            // The reference keeps the top 5, 6 and 5 bits of the palette's three bytes: (255, 128,
            // 8) becomes 31, 32 and 1, which pack to 0xFC01.
            const uint16_t want = uint16_t((pal[index * 3u] >> 3) << 11 | (pal[index * 3u + 1] >> 2) << 5 |
                                           (pal[index * 3u + 2] >> 3));
            EXPECT_EQ(tile.palette[index], want);
            // The 256 entries after the normal ones hold the same colours at half brightness.
            // Shifting the whole word moves each channel's lowest bit into its neighbour, and
            // 0x7BEF clears those places, bits 15, 10 and 4: 0xFFFF gives 0x7BEF.
            EXPECT_EQ(tile.palette[256 + index], (want >> 1) & 0x7BEF);
        }
        const tTilesetTile& rec = parts.tiles[size_t(t)];
        // The minimap colour comes from the tile's own record, not from its pixels or palette.
        EXPECT_EQ(tile.minimap, uint16_t((rec.red >> 3) << 11 | (rec.green >> 2) << 5 | (rec.blue >> 3)));
        EXPECT_EQ(tile.minimapHalf, (tile.minimap >> 1) & 0x7BEF);
    }
}

TEST(TerrainArt, ReloadConvertsEveryColourForTheNewFormatAndKeepsThePixels) {
    TempDir dir;
    const std::string path =
        writeData(dir, buildTerrainSection(makeDemoTileset(1)), buildFogMaskSection(makeDemoFogMasks()));
    cTerrainArt art;
    ASSERT_EQ(art.load(path, "[TERRAIN_FOREST]", tPixelFormat::rgb565()), 1);
    // Kept as a pointer, not as a copy of the bytes: the check after the reload demands the same
    // address, so pixels moved to new storage would fail it even with equal contents.
    const uint8_t* pixels = art.tile(3).pixels;
    const uint16_t before = art.tile(3).palette[pixels[0]];
    const uint16_t minimapBefore = art.tile(3).minimap;
    const tPixelFormat f555 = tPixelFormat::rgb555();
    ASSERT_EQ(art.reload(path, "[TERRAIN_FOREST]", f555), 1);
    EXPECT_EQ(art.tile(3).pixels, pixels);
    EXPECT_EQ(art.tile(3).palette[pixels[0]], f555.fromRgb565(before));
    // The half colour is taken after the conversion to the new format. The bits to clear after the
    // shift depend on where the channels lie, so the 5-6-5 half can't stand in for it.
    EXPECT_EQ(art.tile(3).palette[256 + pixels[0]], f555.half(f555.fromRgb565(before)));
    EXPECT_EQ(art.tile(3).minimap, f555.fromRgb565(minimapBefore));
    EXPECT_EQ(art.tile(3).minimapHalf, f555.half(art.tile(3).minimap));
}

// The art is loaded as 5-6-5 and the refused call asks for 5-5-5, so a palette converted before
// the tile counts were compared could show in the entry read back.
TEST(TerrainArt, ReloadOfASectionThatNoLongerMatchesChangesNothing) {
    TempDir dir;
    tTilesetParts parts = makeDemoTileset(1);
    const std::string path = writeData(dir, buildTerrainSection(parts), buildFogMaskSection(makeDemoFogMasks()));
    cTerrainArt art;
    ASSERT_EQ(art.load(path, "[TERRAIN_FOREST]", tPixelFormat::rgb565()), 1);
    // Only a tile record goes; the section is then built anew around the shorter list, so what is
    // refused is the mismatch with the loaded art.
    parts.tiles.pop_back();
    const auto fewer = buildTerrainSection(parts);
    const uint16_t before = art.tile(0).palette[5];
    EXPECT_EQ(art.adoptColours(fewer.data(), fewer.size(), tPixelFormat::rgb555()), 0);
    EXPECT_EQ(art.tileCount(), DEMO_TILE_COUNT);
    EXPECT_EQ(art.tile(0).palette[5], before);
}

// The two ways in differ on failure. A refused adopt leaves the tileset held before it in place,
// while a refused load ends with nothing loaded and no pixel bytes, even though the same object
// held a good tileset just before.
TEST(TerrainArt, RefusesMalformedSectionsAndHoldsNothing) {
    using Parts = std::function<void(tTilesetParts&)>;
    using Bytes = std::function<void(std::vector<uint8_t>&)>;
    // A case spoils either the records before the section is built or the finished bytes
    // afterwards. The function left as {} is empty and tests false, so that stage is skipped.
    struct Case {
        const char* what;
        Parts parts;
        Bytes bytes;
    };
    // The offset 0xFFFFFFF0 is picked for its overflow: adding a tile's 1152 bytes in 32 bits
    // wraps round to 1136, which could pass for an end inside the data. The byte cases overwrite
    // header fields in place, the tile count at byte 0 and the pixel size at byte 8.
    const Case cases[] = {
        {"tile past the pixel data", [](tTilesetParts& p) { p.tiles[2].pixelOffset = uint32_t(p.pixels.size() - 10); }, {}},
        {"offset beyond all data", [](tTilesetParts& p) { p.tiles[0].pixelOffset = 0xFFFFFFF0u; }, {}},
        {"missing palette", [](tTilesetParts& p) { p.tiles[1].palette = 2; }, {}},
        {"no tiles", [](tTilesetParts& p) { p.tiles.clear(); }, {}},
        {"no palettes", [](tTilesetParts& p) { p.palettes.clear(); }, {}},
        {"cut short", {}, [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"trailing bytes", {}, [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"tile count too large", {}, [](std::vector<uint8_t>& b) { storeLe<uint32_t>(b.data(), 5000); }},
        {"huge pixel size", {}, [](std::vector<uint8_t>& b) { storeLe<uint32_t>(b.data() + 8, 0xFFFFFFFFu); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tTilesetParts parts = makeDemoTileset(0);
        if (c.parts) c.parts(parts);
        std::vector<uint8_t> bytes = buildTerrainSection(parts);
        if (c.bytes) c.bytes(bytes);
        cTerrainArt art;
        // A good tileset goes in first, so that the checks after the refusal have a count and a
        // colour to find unchanged.
        const auto good = buildTerrainSection(makeDemoTileset(0));
        ASSERT_EQ(art.adopt(good.data(), good.size(), tPixelFormat::rgb565()), 1);
        const uint16_t before = art.tile(1).palette[3];
        EXPECT_EQ(art.adopt(bytes.data(), bytes.size(), tPixelFormat::rgb555()), 0);
        EXPECT_EQ(art.tileCount(), DEMO_TILE_COUNT);
        EXPECT_EQ(art.tile(1).palette[3], before);
        // In a data file a section's end is where its counts say, so only
        // the record faults show there.
        if (!c.parts) continue;
        TempDir dir;
        const std::string path = writeData(dir, bytes, buildFogMaskSection(makeDemoFogMasks()));
        EXPECT_EQ(art.load(path, "[TERRAIN_FOREST]", tPixelFormat::rgb565()), 0);
        EXPECT_FALSE(art.loaded());
        EXPECT_EQ(art.pixelBytes(), 0u);
    }
}

TEST(TerrainArt, AMissingSectionOrTerrainSetHasNoTileset) {
    TempDir dir;
    const std::string path = writeData(dir, buildTerrainSection(makeDemoTileset(1)), {});
    cTerrainArt art;
    // The file is there but has no section of that name; the next call names a file that doesn't
    // exist. Both give 0, as a malformed section does.
    EXPECT_EQ(art.load(path, "[TERRAIN_URBAN]", tPixelFormat::rgb565()), 0);
    EXPECT_EQ(art.load(dir.file("none.dat"), "[TERRAIN_FOREST]", tPixelFormat::rgb565()), 0);
    EXPECT_STREQ(terrainArtTag(0), "[TERRAIN_URBAN]");
    EXPECT_STREQ(terrainArtTag(1), "[TERRAIN_FOREST]");
    EXPECT_EQ(terrainArtTag(2), nullptr);
    EXPECT_EQ(terrainArtTag(-1), nullptr);
}

TEST(FogMask, LoadsTheDemoMasksAndLeavesTheThreeUndrawnBytesWithout) {
    TempDir dir;
    const std::string path =
        writeData(dir, buildTerrainSection(makeDemoTileset(1)), buildFogMaskSection(makeDemoFogMasks()));
    cFogMask fog;
    ASSERT_EQ(fog.load(path, "[FOG_MSK]"), 1);
    for (int k : {0x00, 0x0F, 0xFF}) EXPECT_EQ(fog.mask(uint8_t(k)), nullptr) << k;
    // Top-left corner unexplored (bit 3 of the high nibble): black there, lit at the far corner.
    const uint8_t* m = fog.mask(0x88);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[0], 0);
    // A mask is 24 rows of 24 bytes, so row 23, column 23 is entry 575, the bottom-right corner.
    // Level 8 leaves a pixel at full brightness and 0 makes it black.
    EXPECT_EQ(m[23 * 24 + 23], 8);
    // Three corners unseen: half brightness there, nearly lit at the seen one.
    EXPECT_EQ(fog.mask(0x07)[23 * 24 + 23], 4);
    // Of the low nibble's four bits, 7 leaves only bit 3 clear, the top-left corner, which is
    // where entry 0 lies.
    EXPECT_GE(fog.mask(0x07)[0], 7);
    // Masks of neighbouring cells meet: the right edge of a cell whose right
    // corners are unseen matches the left edge of one whose left corners are.
    EXPECT_EQ(demoFogLevel(0x05, 23, 12), demoFogLevel(0x0A, 0, 12));
}

TEST(FogMask, RefusesOffsetsOutsideTheDataAndLevelsAboveEight) {
    struct Case {
        const char* what;
        std::function<void(tFogMaskParts&)> spoil;
        bool accepted;
    };
    // A drawn mask needs 576 bytes from its offset on, so one that starts 100 bytes before the end
    // of the data must be refused.
    const Case cases[] = {
        {"level 9", [](tFogMaskParts& p) { p.data[p.offsets[0x33] + 100] = 9; }, false},
        {"mask past the data", [](tFogMaskParts& p) { p.offsets[0x40] = uint32_t(p.data.size() - 100); }, false},
        {"offset far outside", [](tFogMaskParts& p) { p.offsets[0x01] = 0xFFFFFFFFu; }, false},
        {"an undrawn byte may point anywhere", [](tFogMaskParts& p) { p.offsets[0x0F] = 0xFFFFFFFFu; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tFogMaskParts parts = makeDemoFogMasks();
        c.spoil(parts);
        const auto bytes = buildFogMaskSection(parts);
        cFogMask fog;
        const auto good = buildFogMaskSection(makeDemoFogMasks());
        ASSERT_EQ(fog.adopt(good.data(), good.size()), 1);
        EXPECT_EQ(fog.adopt(bytes.data(), bytes.size()), c.accepted ? 1 : 0);
        // After a refusal the earlier mask must still be there. Its byte is found straight in the
        // good section, where the masks follow the header in order of fog byte, 576 bytes each:
        // 0x33 is 51, so 51 x 576 + 100 = 29476 past the header.
        EXPECT_EQ(fog.mask(0x33)[100], c.accepted ? parts.data[parts.offsets[0x33] + 100] : good[kFogMaskHeaderSize + 0x33 * 576 + 100]);
    }
    cFogMask fog;
    const auto good = buildFogMaskSection(makeDemoFogMasks());
    // One byte short of a good section, given to an object that has held nothing yet, so loaded()
    // must stay false.
    std::vector<uint8_t> shortData(good.begin(), good.end() - 1);
    EXPECT_EQ(fog.adopt(shortData.data(), shortData.size()), 0);
    EXPECT_FALSE(fog.loaded());
}

}  // namespace
