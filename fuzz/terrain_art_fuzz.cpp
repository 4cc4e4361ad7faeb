// Fuzzes the terrain tileset and fog mask readers: a refused section leaves
// the art in use untouched; an accepted tileset has every tile inside its
// pixel data with a palette it holds, and accepted masks hold levels 0..8.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "battle/fog_mask.h"
#include "battle/terrain_art.h"
#include "tileset_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto goodTiles = buildTerrainSection(makeDemoTileset(0));
    static const auto goodMasks = buildFogMaskSection(makeDemoFogMasks());
    const tPixelFormat format = tPixelFormat::rgb565();
    cTerrainArt art;
    if (!art.adopt(goodTiles.data(), goodTiles.size(), format)) std::abort();
    const uint16_t colour = art.tile(1).palette[7];
    if (!art.adopt(data, size, format)) {
        if (art.tileCount() != DEMO_TILE_COUNT || art.tile(1).palette[7] != colour) std::abort();
    } else {
        for (int t = 0; t < art.tileCount(); ++t) {
            const tTerrainTile& tile = art.tile(t);
            if (tile.pixelOffset + size_t(kTerrainTileBytes) > art.pixelBytes()) std::abort();
            if (int(tile.paletteIndex) >= art.paletteCount()) std::abort();
            volatile uint16_t sink = tile.palette[511] ^ tile.pixels[kTerrainTileBytes - 1];
            (void)sink;
        }
    }
    cFogMask fog;
    if (!fog.adopt(goodMasks.data(), goodMasks.size())) std::abort();
    const uint8_t level = fog.mask(0x21)[9];
    if (!fog.adopt(data, size)) {
        if (fog.mask(0x21)[9] != level) std::abort();
    } else {
        for (int k = 0; k < kFogMaskCount; ++k) {
            const uint8_t* m = fog.mask(uint8_t(k));
            if ((m != nullptr) != fogMaskDrawn(k)) std::abort();
            for (int i = 0; m && i < kFogMaskBytes; ++i)
                if (m[i] > kFogMaskMaxLevel) std::abort();
        }
    }
    return 0;
}
